/*
 * Tests the round-3 crawler kind loaded from the preset image. Each case drives one enemy over a
 * grid terrain, either through a KindRun harness (one tick per call) or by calling update
 * directly. The cases cover the loaded constants, the first tick that snaps it to the floor and
 * picks a direction, a full lap round a block, climbing a wall while keeping sub-pixel fractions,
 * the art offset cycle, the blinking death and the restart after a hurt.
 */
#include "enemies/round3/crawler.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round3::crawler::Crawler;

// Every run shares this one preset crawler; tests that change a field copy it first, as the death
// test does.
const Crawler& crawler() { return support::enemies::round3::preset_kind<Crawler>(); }

struct CrawlerRun : support::enemies::KindRun {
    CrawlerRun() : KindRun(crawler(), 0, 0, 256, 256) {}
};

// Only two probe entries are checked, plus the scalar fields the other tests depend on, such as
// mapping 890 and death gravity 0x1800.
TEST(Round3Crawler, LoadsItsConstants) {
    const Crawler& c = crawler();
    EXPECT_EQ(c.probes[0], (enemies::round3::crawler::Probe{0, -1}));
    EXPECT_EQ(c.probes[9], (enemies::round3::crawler::Probe{1, -1}));
    EXPECT_EQ(c.tile_wrap, 0x10);
    EXPECT_EQ(c.death_gravity, 0x1800);
    EXPECT_EQ(c.blink_ticks, 6);
    EXPECT_EQ(c.mapping, 890);
    EXPECT_EQ(c.death_routine, 5);
}

// The direction in work[3] picks the routine: 0 gives RIGHT and 1 gives LEFT. With the floor at y
// 40, y 39 snaps to 40. With a solid row at y 24..31 the same y stays at 39. y 32 also lands on
// 40. In every case the stale vx is zeroed.
TEST(Round3Crawler, SnapsToTheGridAndStartsInItsSpawnDirection) {
    struct Case {
        std::int32_t y;
        bool tile_above;
        std::int32_t direction;
        std::int32_t snapped;
        std::uint16_t routine;
    };
    for (const Case& c : {Case{39, false, 0, 40, Crawler::RIGHT}, Case{39, true, 1, 39, Crawler::LEFT},
                          Case{32, false, 1, 40, Crawler::LEFT}}) {
        CrawlerRun r;
        // fill takes x, y, width, height and material, as the block comment further down shows.
        r.terrain.fill(0, 40, 256, 8, 1);
        if (c.tile_above) r.terrain.fill(0, 24, 256, 8, 1);
        r.o.x = 100;
        r.o.y = c.y;
        r.o.vx = 0x12345;
        r.o.work[3] = c.direction;
        r.tick();
        EXPECT_EQ(r.o.y, c.snapped) << c.y;
        EXPECT_EQ(r.o.routine, c.routine) << c.y;
        EXPECT_EQ(r.o.vx, 0);
        EXPECT_EQ(r.o.mapping, 890);
        EXPECT_EQ(r.o.kill_routine, Crawler::DEATH);
    }
}

TEST(Round3Crawler, CirclesABlockTurningOnlyAtItsCorners) {
    for (const std::uint16_t start : {Crawler::RIGHT, Crawler::LEFT}) {
        CrawlerRun r;
        r.terrain.fill(64, 64, 32, 16, 1);  // x 64..95, y 64..79
        r.o.x = 80;
        r.o.y = 63;
        r.o.routine = start;
        struct Turn {
            std::uint16_t routine;
            std::int32_t x, y;
        };
        std::vector<Turn> turns;
        // One lap of 2 (33 + 17) steps round the block, and one step on.
        for (int t = 0; t < 2 * (33 + 17) + 1; ++t) {
            const std::uint16_t before = r.o.routine;
            const std::int32_t x = r.o.x, y = r.o.y;
            r.tick();
            // A turn is recorded with the new routine and the position before the tick, so each
            // expected corner is the free cell diagonal to the block, such as (96, 63).
            if (r.o.routine != before) turns.push_back({r.o.routine, x, y});
            // The crawler must never stand inside the block at any step of the lap.
            ASSERT_FALSE(r.terrain.solid_at(r.o.x, r.o.y)) << t;
        }
        const std::vector<Turn> clockwise = {{Crawler::DOWN, 96, 63}, {Crawler::LEFT, 96, 80},
                                             {Crawler::UP, 63, 80}, {Crawler::RIGHT, 63, 63}};
        const std::vector<Turn> anticlockwise = {{Crawler::DOWN, 63, 63}, {Crawler::RIGHT, 63, 80},
                                                 {Crawler::UP, 96, 80}, {Crawler::LEFT, 96, 63}};
        const auto& expected = start == Crawler::RIGHT ? clockwise : anticlockwise;
        ASSERT_EQ(turns.size(), expected.size()) << start;
        for (std::size_t k = 0; k < turns.size(); ++k) {
            EXPECT_EQ(turns[k].routine, expected[k].routine) << start << " turn " << k;
            EXPECT_EQ(turns[k].x, expected[k].x) << start << " turn " << k;
            EXPECT_EQ(turns[k].y, expected[k].y) << start << " turn " << k;
        }
        // After 101 ticks it is one pixel past its starting x, on the side its start direction
        // leads to.
        EXPECT_EQ(r.o.x, 80 + (start == Crawler::RIGHT ? 1 : -1));
        EXPECT_EQ(r.o.y, 63);
    }
}

// The floor is at y 64 and a wall fills x 120..127 above it; the crawler starts at x 110 heading
// right.
TEST(Round3Crawler, ClimbsAWallAheadAndKeepsItsFractions) {
    CrawlerRun r;
    r.terrain.fill(0, 64, 256, 8, 1).fill(120, 0, 8, 64, 1);
    r.o.x = 110;
    r.o.y = 63;
    r.o.routine = Crawler::RIGHT;
    r.o.vx = 0x0400;
    r.o.vy = 0x0321;
    r.tick();
    // The integer half of vx is the +1 step of a rightward move, added on top of the 0x0400
    // fraction; vy is untouched while moving along x.
    EXPECT_EQ(r.o.vx, 0x10400);
    EXPECT_EQ(r.o.vy, 0x0321);
    for (int t = 0; t < 10 && r.o.routine == Crawler::RIGHT; ++t) r.tick();
    EXPECT_EQ(r.o.routine, Crawler::UP);
    // It turns UP in the last free column, 119, after 9 steps. Its vx goes back to the bare
    // fraction, and vy's integer half becomes the upward step of −1.
    EXPECT_EQ(r.o.x, 119);
    EXPECT_EQ(r.o.vx, 0x0400);
    EXPECT_EQ(r.o.vy >> 16, -1);
}

// graphics_bases entry 0xA8 supplies the base added to the art offset.
TEST(Round3Crawler, TileBaseCycles) {
    CrawlerRun r;
    r.h.graphics_bases[0xA8] = 0x6100;
    r.terrain.fill(0, 64, 256, 8, 1);
    r.o.x = 50;
    r.o.y = 60;
    std::vector<std::int32_t> offsets;
    r.tick();
    EXPECT_EQ(r.o.art_word, 0x6104);  // computed before the first routine resets the offset
    for (int t = 0; t < 5; ++t) {
        r.tick();
        offsets.push_back(r.o.work[0]);
    }
    // work[0] grows by 4 a tick and wraps at tile_wrap 0x10, so after 12 it comes back to 0.
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{4, 8, 12, 0, 4}));
    // With the offset back at 4, the art word again equals the base 0x6100 plus 4.
    EXPECT_EQ(r.o.art_word, 0x6104);
}

// blink_ticks 1 ends the death on the kill tick itself; 6 leaves a blinking phase to check.
TEST(Round3Crawler, DiesBlinking) {
    for (const std::uint16_t blink : {std::uint16_t{6}, std::uint16_t{1}}) {
        Crawler c = crawler();
        c.blink_ticks = blink;
        support::enemies::CtxHarness h;
        support::GridTerrain terrain{64, 64};
        Enemy o;
        o.state = play::objects::ACTIVE;
        o.routine = Crawler::LEFT;
        o.kill_routine = Crawler::DEATH;
        o.hit_result = play::objects::HIT_KILLED;
        o.vx = -0x10000;
        // update is called directly, with an empty spawn and a small empty terrain, so the state
        // changes come only from the kill handling.
        auto ctx = h.ctx();
        c.update(ctx, o, play::spawns::Spawn{}, terrain);
        // A kill zeroes vx. It applies death_gravity only when the death does not end at once.
        EXPECT_EQ(o.ay, blink == 1 ? 0 : 0x1800);
        EXPECT_EQ(o.vx, 0);
        if (blink == 1) {
            EXPECT_EQ(o.state, play::objects::DYING);
            EXPECT_EQ(o.lingering, 0);
            continue;
        }
        o.state = play::objects::DYING;
        o.lingering = 1;
        std::vector<std::uint16_t> mappings;
        for (int t = 0; t < 5; ++t) {
            c.update(ctx, o, play::spawns::Spawn{}, terrain);
            mappings.push_back(o.mapping);
        }
        // The mapping alternates between 890 and 0 while it blinks, then stays hidden, and
        // lingering is cleared.
        EXPECT_EQ(mappings, (std::vector<std::uint16_t>{890, 0, 890, 0, 0}));
        EXPECT_EQ(o.lingering, 0);
    }
}

// A hurt crawler goes back through its first routine: y 63 over the floor at 64 snaps to 64, and
// the default direction gives RIGHT.
TEST(Round3Crawler, AHurtCrawlerStartsAgain) {
    CrawlerRun r;
    r.terrain.fill(0, 64, 256, 8, 1);
    r.o.x = 50;
    r.o.y = 63;
    r.o.routine = Crawler::LEFT;
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, Crawler::RIGHT);
    EXPECT_EQ(r.o.y, 64);
}

}  // namespace
