#include "enemies/round7/crawler.hpp"

#include <gtest/gtest.h>

#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Enemy;
using enemies::round7::crawler::Crawler;

// The preset's crawler: mapping 1200, climbing at -1 px a tick, waits of 30 +
// (r & 15), wall probe 8, nudge 2, side probe 6, leaps at 3 px across and -2
// px up with gravity 0x2000, head probe 16, landing inset 3, a death blink
// of 5 ticks.
const Crawler& crawler() { return support::enemies::preset_kind<Crawler>(); }

// A crawler at (100, y) beside a wall from x 104 to 119 and y 0 to 255.
struct CrawlerRun : support::enemies::KindRun {
    explicit CrawlerRun(std::int32_t y = 100) : KindRun(crawler(), 100, y, 256, 256) {
        terrain.fill(104, 0, 16, 256, 1);
    }
};

TEST(Round7Crawler, FirstTickFindsItsWallAndStepsAwayFromIt) {
    struct Case {
        bool wall;
        std::uint8_t facing;
        std::int32_t x;
    };
    for (const Case& c : {Case{true, 1, 98}, Case{false, 0, 102}}) {
        support::enemies::KindRun r(crawler(), 100, 100, 256, 256);
        if (c.wall) r.terrain.fill(104, 0, 16, 256, 1);
        r.o.vx = 0x12345;
        r.o.y_fraction = 0x4000;
        r.tick();
        EXPECT_EQ(r.o.facing, c.facing);
        EXPECT_EQ(r.o.x, c.x);
        EXPECT_EQ(r.o.routine, 1);
        EXPECT_EQ(r.o.kill_routine, 3);
        EXPECT_EQ(r.o.mapping, 1200);
        EXPECT_EQ(r.o.vx, 0);
        EXPECT_EQ(r.o.vy, -0x10000);
        // Random state 0 -> 1: a wait of 30 + 1.
        EXPECT_EQ(r.h.random, 1);
        EXPECT_EQ(r.o.work[0], 31);
        EXPECT_EQ(r.o.y, 99);
    }
}

TEST(Round7Crawler, ReversesUnderACeilingWithItsFractionKept) {
    CrawlerRun r(84);
    r.terrain.fill(96, 72, 8, 8, 1);  // a ledge at y 72..79 over the crawler
    r.tick();
    r.o.vy = static_cast<std::int32_t>(0xFFFF8000u);  // -1 px plus half
    std::int32_t turned_at = 0;
    for (int t = 0; t < 10 && turned_at == 0; ++t) {
        const std::int32_t y = r.o.y;
        r.tick();
        if (r.o.vy > 0) turned_at = y;
    }
    EXPECT_EQ(turned_at, 80);  // (98, 79) is the ledge's
    EXPECT_EQ(r.o.vy, 0x18000);
}

TEST(Round7Crawler, ReversesAtTheWallsEnd) {
    support::enemies::KindRun r(crawler(), 100, 100, 256, 256);
    r.terrain.fill(104, 88, 16, 16, 1);  // a wall from y 88 to 103
    r.tick();
    r.o.work[0] = 1000;
    std::int32_t lowest = r.o.y;
    std::int32_t highest = r.o.y;
    for (int t = 0; t < 30; ++t) {
        r.tick();
        lowest = std::max(lowest, r.o.y);
        highest = std::min(highest, r.o.y);
    }
    // It turns on the tick the side probe (x + 6, y) leaves the wall.
    EXPECT_EQ(highest, 87);
    EXPECT_EQ(lowest, 104);
    EXPECT_EQ(r.o.routine, 1);
}

TEST(Round7Crawler, LeapsAcrossAndLandsOnTheCellEdgeFacingTheWall) {
    struct Case {
        bool leftward;
        std::int32_t landed_x;
        std::uint8_t facing;
    };
    for (const Case& c : {Case{true, 43, 0}, Case{false, 213, 1}}) {
        support::enemies::KindRun r(crawler(), c.leftward ? 100 : 58, 150, 256, 256);
        r.terrain.fill(c.leftward ? 104 : 40, 0, 16, 256, 1);
        r.terrain.fill(c.leftward ? 40 : 208, 0, 8, 256, 1);
        r.tick();
        r.o.work[0] = 1;
        r.tick();
        EXPECT_EQ(r.o.routine, 2);
        EXPECT_EQ(r.o.vx, c.leftward ? -0x30000 : 0x30000);
        EXPECT_EQ(r.o.ay, 0x2000);
        EXPECT_EQ(r.o.work[1], -1);
        EXPECT_EQ(r.o.work[0], 30 + 6);  // random 1 -> 6
        r.until(1, 100);
        EXPECT_EQ(r.o.x, c.landed_x);
        EXPECT_EQ(r.o.x % 8, c.leftward ? 3 : 5);
        EXPECT_EQ(r.o.facing, c.facing);
        EXPECT_EQ(r.o.vx, 0);
        EXPECT_EQ(r.o.ay, 0);
        EXPECT_EQ(r.o.x_fraction, 0);
        // The old crawl resumes: up 1 px a tick.
        EXPECT_EQ(r.o.vy, -0x10000);
    }
}

TEST(Round7Crawler, ALeapUnderACeilingKeepsItsHeightButGoesOn) {
    CrawlerRun r(150);
    r.terrain.fill(72, 0, 8, 128, 1);  // a pillar hanging to y 127
    r.tick();
    r.o.work[0] = 1;
    r.tick();
    // The leap goes 3 px a tick from x 98: at x 80 the probe x + dx reaches 77.
    while (r.o.x > 80) r.tick();
    const auto height = [&r] { return (std::int64_t{r.o.y} << 16) + r.o.y_fraction; };
    const std::int64_t before = height();
    const std::int32_t x = r.o.x;
    r.tick();  // (77, y - 2 - 16) is the pillar's
    // Only this tick's gravity moves it.
    EXPECT_EQ(height(), before + 0x2000);
    EXPECT_EQ(r.o.x, x - 3);
    EXPECT_EQ(r.o.routine, 2);
}

TEST(Round7Crawler, KilledItFallsBlinkingThenIsGone) {
    Crawler once = crawler();
    once.blink_ticks = 1;
    struct Case {
        const Crawler* kind;
        int blinks;
    };
    for (const Case& c : {Case{&crawler(), 4}, Case{&once, 0}}) {
        CrawlerRun r;
        r.kind = c.kind;
        r.tick();
        r.o.hit_result = play::objects::HIT_KILLED;
        r.tick();
        EXPECT_EQ(r.o.routine, 4);
        EXPECT_EQ(r.o.ay, c.blinks == 0 ? 0 : 0x3000);
        EXPECT_EQ(r.o.mapping, 0);
        EXPECT_EQ(r.o.work[2], 1200);
        std::vector<std::uint16_t> shown;
        while (r.o.live() && shown.size() < 10) {
            r.tick();
            shown.push_back(r.o.mapping);
        }
        EXPECT_FALSE(r.o.live());
        EXPECT_EQ(static_cast<int>(shown.size()), c.blinks);
        if (c.blinks == 4) {
            EXPECT_EQ(shown, (std::vector<std::uint16_t>{1200, 0, 1200, 0}));
        }
    }
}

TEST(Round7Crawler, AHurtStartsItAgainFromWhereItIs) {
    CrawlerRun r;
    r.tick();
    r.ticks(3);
    const std::int32_t y = r.o.y;
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, 1);
    EXPECT_EQ(r.o.x, 96);  // nudged a second time
    EXPECT_EQ(r.o.y, y - 1);
}

}  // namespace
