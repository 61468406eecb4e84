#include "enemies/round3/grabber.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round3::grabber::Grabber;
namespace signals = play::hits::signals;

// The preset's grabber: home 32 px below its top, grabs within 16 x 24 px of
// the top, escape count 4.
const Grabber& grabber() { return support::enemies::round3::preset_kind<Grabber>(); }

constexpr std::uint32_t PRESSED_JUMP = 1u << (16 + 4);
constexpr std::uint32_t PRESSED_ATTACK = 1u << (16 + 5);

struct GrabberRun : support::enemies::KindRun {
    GrabberRun() : KindRun(grabber(), 100, 200) {
        player_x = 400;
        player_y = 168;
    }
    std::size_t placements() const {
        std::size_t n = 0;
        for (const auto& s : h.signals) n += play::hits::read<signals::PlacePlayer>(s).has_value();
        return n;
    }
};

TEST(Round3Grabber, WindsUpThenRisesWhenThePlayerComesNear) {
    GrabberRun r;
    r.ticks(4);
    EXPECT_EQ(r.o.routine, Grabber::WAIT);
    EXPECT_EQ(r.o.work[0], 200);
    EXPECT_EQ(r.o.mapping, 903);  // base + wind-up 3, set before the tick's routine
    r.ticks(20);
    EXPECT_EQ(r.o.y, 200);
    r.player_x = 179;  // within the notice range, out of reach
    r.player_y = 100;
    r.tick();
    EXPECT_EQ(r.o.routine, Grabber::RISING);
    EXPECT_EQ(r.o.y, 198);
    // It passes the top by one move and is put back on it.
    r.ticks(16);
    EXPECT_EQ(r.o.y, 166);
    r.tick();
    EXPECT_EQ(r.o.routine, Grabber::TOP);
    EXPECT_EQ(r.o.y, 168);
}

TEST(Round3Grabber, ImmunePosesAreNeverGrabbed) {
    for (const std::size_t pose : {30u, 41u, 42u, 43u, 46u, 54u, 62u}) {
        GrabberRun r;
        r.pose = pose;
        r.player_x = 100;
        r.ticks(200);
        EXPECT_EQ(r.placements(), 0u) << pose;
        EXPECT_LT(r.o.routine, Grabber::PULL) << pose;
    }
    GrabberRun r;
    r.pose = 45;
    r.player_x = 100;
    r.ticks(8);
    EXPECT_GT(r.placements(), 0u);
}

TEST(Round3Grabber, PullsThePlayerInAndHoldsUntilFreed) {
    GrabberRun r;
    r.ticks(4);
    r.player_x = 110;  // 10 px off
    r.player_y = 180;
    r.tick();
    ASSERT_EQ(r.o.routine, Grabber::PULL);
    EXPECT_EQ(r.o.work[3], -10);
    EXPECT_EQ(r.o.work[4], -12);
    // One pixel a tick toward the point above the grabber.
    r.tick();
    EXPECT_EQ(r.o.routine, Grabber::PULLING);
    EXPECT_EQ(r.player_x, 109);
    EXPECT_EQ(r.player_y, r.o.y + 1 - 32 + 11);  // placed before the grabber's move
    r.ticks(11);
    EXPECT_EQ(r.o.routine, Grabber::HOLDING);
    EXPECT_EQ(r.o.work[5], 3);
    EXPECT_EQ(r.player_x, 100);
    // Held: the marker on every fourth tick, placed each tick.
    r.o.work[1] = 0;
    int marked = 0;
    for (int t = 0; t < 8; ++t) {
        r.tick();
        marked += r.marker == Grabber::HOLD_MARKER;
    }
    EXPECT_EQ(marked, 2);
    // Attack does not count; three presses use up the grace, four more free.
    r.buttons = PRESSED_ATTACK;
    r.ticks(5);
    int presses = 0;
    r.buttons = PRESSED_JUMP;
    while (r.o.routine == Grabber::HOLDING && presses < 20) {
        r.tick();
        ++presses;
    }
    EXPECT_EQ(presses, 7);
    EXPECT_EQ(r.o.routine, Grabber::RESTING);
    r.buttons = 0;
    r.player_x = 400;
    r.ticks(20);
    EXPECT_EQ(r.o.routine, Grabber::WAIT);
}

TEST(Round3Grabber, Escape) {
    struct Case {
        std::int32_t counter, grace;
        std::uint16_t ticks;
        std::uint32_t buttons;
        bool escaped;
        std::int32_t counter_after, grace_after;
    };
    const Case cases[] = {
        {0, 3, 1, 0x10, false, 0, 2},   // grace
        {0, 0, 1, 0x10, false, 1, 0},
        {3, 0, 1, 0x01, true, 4, 0},    // Left
        {3, 0, 0x20, 0x08, false, 3, 0},  // a decay tick first
        {0, 0, 0x20, 0x00, false, 0, 0},  // never below 0
        {3, 0, 1, 0x20, false, 3, 0},   // Attack is not an escape button
    };
    for (const Case& c : cases) {
        Enemy o;
        o.work[1] = c.counter;
        o.work[5] = c.grace;
        o.flash_timer = c.ticks;
        EXPECT_EQ(Grabber::escape(4, 0x1F, c.buttons, o), c.escaped) << c.counter << " " << c.buttons;
        EXPECT_EQ(o.work[1], c.counter_after);
        EXPECT_EQ(o.work[5], c.grace_after);
    }
}

TEST(Round3Grabber, PullMovesThePlayerBoxWithThePlayer) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    ctx.aim_x = 50;
    ctx.aim_y = 60;
    ctx.player_box = combat::mapping::Box{48, 50, 8, 16};
    Enemy o;
    o.x = 100;
    o.y = 200;
    o.work[3] = 3;
    o.work[4] = 0;
    Grabber::pull(-32, ctx, o);
    EXPECT_EQ(o.work[3], 2);
    EXPECT_EQ(ctx.player_x, 98);
    EXPECT_EQ(ctx.player_y, 168);
    EXPECT_EQ(ctx.aim_x, 98);
    EXPECT_EQ(ctx.player_box->x, 96);
    EXPECT_EQ(ctx.player_box->y, 158);
    ASSERT_EQ(h.signals.size(), 1u);
    EXPECT_EQ(play::hits::read<signals::PlacePlayer>(h.signals[0]), (signals::PlacePlayer{98, 168}));
}

TEST(Round3Grabber, SinksBackNoLowerThanHome) {
    GrabberRun r;
    r.ticks(4);
    r.player_x = 179;
    r.player_y = 0;
    r.ticks(18);
    ASSERT_EQ(r.o.routine, Grabber::TOP);
    r.player_x = 400;  // gone: it sinks at once
    std::int32_t lowest = 0;
    for (int t = 0; t < 60; ++t) {
        r.tick();
        lowest = std::max(lowest, r.updated_y);
    }
    EXPECT_EQ(lowest, 200);
    EXPECT_EQ(r.o.routine, Grabber::WAIT);
}

TEST(Round3Grabber, HurtLosesATickAndKilledBursts) {
    GrabberRun r;
    r.ticks(4);
    r.player_x = 179;
    r.player_y = 0;
    r.ticks(3);
    ASSERT_EQ(r.o.routine, Grabber::RISING);
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, 0x28);
    r.tick();
    EXPECT_EQ(r.o.routine, Grabber::RISING);

    r.o.hit_result = play::objects::HIT_KILLED;
    r.h.effects.clear();
    r.h.sounds.clear();
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_EQ(r.o.lingering, 0);
    EXPECT_EQ(r.o.mapping, 0);
    EXPECT_EQ(r.h.effects.size(), 1u + 7u);  // the kill's spark, the burst's four blasts and three fragments
}

TEST(Round3Grabber, OffScreenItWaits) {
    GrabberRun r;
    r.o.off_screen = 1;
    r.ticks(3);
    EXPECT_EQ(r.o.routine, 0);
    EXPECT_EQ(r.o.flash_timer, 0);
    // The preset's death routine is the one an off-screen grabber still runs.
    r.o.routine = Grabber::OFF_SCREEN_RUNS;
    r.tick();
    EXPECT_FALSE(r.o.live());
}

}  // namespace
