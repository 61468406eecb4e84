/*
 * Drives enemies::run through one or more ticks for a single spawned enemy and checks what each
 * tick leaves behind. The checks cover when a waiting object activates, how activation resets it,
 * the placeholder path for codes with no registered behaviour, and hits, kills and velocity
 * integration. They also cover the off-screen flag and the priority taken from the art word. The
 * Run fixture supplies the shared pieces. ctx() builds a context with a fixed camera from the
 * harness, spawn() and waiting() make the object, and ported() registers a ScriptedBehavior in the
 * roster. Those behaviours record their calls and expose hooks each test overrides.
 */
#include "enemies/run.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using play::spawns::Spawn;
using support::enemies::ScriptedBehavior;

// The camera position every context uses, so spawn and window coordinates below are written
// relative to it.
constexpr std::int32_t CAMERA_X = 1000;
constexpr std::int32_t CAMERA_Y = 200;
// No test registers this code with ported(), so the roster has no behaviour for it and run takes
// the placeholder path.
constexpr std::uint16_t UNPORTED = 0x20;

class Run : public ::testing::Test {
protected:
    // A view 398 pixels wide: 39 pixels each side of the console's picture.
    enemies::ctx::Ctx ctx(std::int32_t left = -39, std::int32_t right = 359) {
        // Starts from the harness's context so its effects, sounds, children and shared data are
        // the ones the tests inspect. Window edges are offsets from camera_x, as the activation
        // cases show.
        enemies::ctx::Ctx c = harness.ctx();
        c.camera_x = CAMERA_X;
        c.camera_y = CAMERA_Y;
        c.window_left = left;
        c.window_right = right;
        return c;
    }

    // By default the object sits 100 pixels right of and below the camera, inside every window
    // used. Placeholder 345 is the mapping an unported object is expected to show.
    static Spawn spawn(std::uint16_t code, std::int32_t x = CAMERA_X + 100, std::int32_t y = CAMERA_Y + 100,
                       std::uint16_t flags = 0) {
        Spawn s;
        s.code = code;
        s.x = x;
        s.y = y;
        s.flags = flags;
        s.placeholder = 345;
        return s;
    }

    // The object as made from its spawn with index 0; the tests treat this state as WAITING and
    // compare positions against s.x.
    static Enemy waiting(const Spawn& s) { return Enemy::from_spawn(0, s); }

    // Frame 128 is the default because it is a multiple of 64, so the every-64th-tick flag
    // activates on it unless a case passes another frame.
    void run(enemies::ctx::Ctx& c, Enemy& e, const Spawn& s, std::uint64_t frame = 128) {
        enemies::run(roster, c, e, s, frame, terrain);
    }
    void run(Enemy& e, const Spawn& s, std::uint64_t frame = 128) {
        auto c = ctx();
        run(c, e, s, frame);
    }

    // The returned pointer shares ownership with the roster, so hooks set after registration take
    // effect on the next run and calls can be read back afterwards.
    std::shared_ptr<ScriptedBehavior> ported(std::uint16_t code) {
        auto b = std::make_shared<ScriptedBehavior>();
        roster.add(code, b);
        return b;
    }

    support::enemies::CtxHarness harness;
    enemies::Roster roster;
    support::GridTerrain terrain{2048, 512};
};

TEST_F(Run, ActivationWindow) {
    struct Case {
        const char* what;
        std::uint16_t code;
        std::int32_t x, y;
        std::uint16_t flags;
        std::uint64_t frame;
        std::size_t live, queued;
        bool activates;
    };
    // MID_Y is 112 below the camera; the vertical cases measure their 143/144-pixel limits from
    // it.
    constexpr std::int32_t MID_X = CAMERA_X + 100, MID_Y = CAMERA_Y + 112;
    // Horizontally an object activates up to 63 pixels beyond either window edge and not at 64.
    // Code 0xB8 ignores the window and uses -63..383 from the camera, so 80 left fails for it but
    // not for another code. Flag 0x8000 never activates, and 0x1000 activates on frame 128 but not
    // 127. Live objects plus queued children must total under 12: 10+1 activates, while 11+1 and
    // 12+0 do not.
    const Case cases[] = {
        {"64 left of the window", UNPORTED, CAMERA_X - 39 - 64, MID_Y, 0, 128, 0, 0, false},
        {"63 left of the window", UNPORTED, CAMERA_X - 39 - 63, MID_Y, 0, 128, 0, 0, true},
        {"64 right of the window", UNPORTED, CAMERA_X + 359 + 64, MID_Y, 0, 128, 0, 0, false},
        {"63 right of the window", UNPORTED, CAMERA_X + 359 + 63, MID_Y, 0, 128, 0, 0, true},
        {"the leader's window ignores the wider view", 0xB8, CAMERA_X - 80, MID_Y, 0, 128, 0, 0, false},
        {"another code there", UNPORTED, CAMERA_X - 80, MID_Y, 0, 128, 0, 0, true},
        {"the leader 63 left of the picture", 0xB8, CAMERA_X - 63, MID_Y, 0, 128, 0, 0, true},
        {"the leader 383 right", 0xB8, CAMERA_X + 383, MID_Y, 0, 128, 0, 0, true},
        {"the leader 384 right", 0xB8, CAMERA_X + 384, MID_Y, 0, 128, 0, 0, false},
        {"143 above the middle", UNPORTED, MID_X, MID_Y - 143, 0, 128, 0, 0, true},
        {"144 above the middle", UNPORTED, MID_X, MID_Y - 144, 0, 128, 0, 0, false},
        {"143 below the middle", UNPORTED, MID_X, MID_Y + 143, 0, 128, 0, 0, true},
        {"144 below the middle", UNPORTED, MID_X, MID_Y + 144, 0, 128, 0, 0, false},
        {"never", UNPORTED, MID_X, MID_Y, 0x8000, 128, 0, 0, false},
        {"every 64th tick, on tick 127", UNPORTED, MID_X, MID_Y, 0x1000, 127, 0, 0, false},
        {"every 64th tick, on tick 128", UNPORTED, MID_X, MID_Y, 0x1000, 128, 0, 0, true},
        {"11 live and 1 queued", UNPORTED, MID_X, MID_Y, 0, 128, 11, 1, false},
        {"10 live and 1 queued", UNPORTED, MID_X, MID_Y, 0, 128, 10, 1, true},
        {"12 live", UNPORTED, MID_X, MID_Y, 0, 128, 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The queued children count toward the activation limit alongside live_count.
        harness.children.assign(c.queued, enemies::Child{});
        auto context = ctx();
        context.live_count = c.live;
        const Spawn s = spawn(c.code, c.x, c.y, c.flags);
        Enemy e = waiting(s);
        run(context, e, s, c.frame);
        EXPECT_EQ(e.state, c.activates ? play::objects::ACTIVE : play::objects::WAITING);
        // Activation adds exactly one to live_count; a refused activation leaves it unchanged.
        EXPECT_EQ(context.live_count, c.live + (c.activates ? 1 : 0));
        // The spawn's flags reach the context whether or not the object activates.
        EXPECT_EQ(context.spawn_flags, c.flags);
    }
}

// With the window set to the picture itself (0..320), the -63/383 limits match those of code 0xB8
// in the previous test.
TEST_F(Run, TheConsolesWindow) {
    for (const auto& [x, activates] : {std::pair{CAMERA_X - 64, false}, std::pair{CAMERA_X - 63, true},
                                       std::pair{CAMERA_X + 383, true}, std::pair{CAMERA_X + 384, false}}) {
        auto context = ctx(0, 320);
        const Spawn s = spawn(UNPORTED, x, CAMERA_Y + 112);
        Enemy e = waiting(s);
        run(context, e, s);
        // Any non-zero state counts as activated here, as WAITING is the only state this test
        // expects to stay zero.
        EXPECT_EQ(e.state != 0, activates) << x;
    }
}

// Activation clears velocity, fractions, timers and work before the first update runs in the same
// tick, so the update sees vx 0. home_x comes from the object's current x (130 right), not the
// spawn's 100. The update's vx 0x10000 is one pixel in 16.16, which lands x on 131 after
// integration.
TEST_F(Run, ActivationResetsTheObjectAndRunsTheFirstTick) {
    const auto behaviour = ported(0x24);
    std::int32_t vx_seen = -1;
    behaviour->on_update = [&](enemies::ctx::Ctx&, Enemy& e) {
        vx_seen = e.vx;
        e.vx = 0x10000;
    };
    const Spawn s = spawn(0x24, CAMERA_X + 100, CAMERA_Y + 100, 0x4000);
    Enemy e = waiting(s);
    e.x = CAMERA_X + 130;  // moved since it was made
    e.work.fill(7);
    e.vx = e.vy = e.ax = e.ay = 99;
    e.x_fraction = e.y_fraction = 9;
    e.flash_timer = e.timer_b = 5;
    e.sub_state = e.spare_a = 3;
    e.routine = 12;
    auto context = ctx();
    run(context, e, s);
    EXPECT_EQ(behaviour->calls, (std::vector<std::string>{"activate", "update"}));
    EXPECT_EQ(vx_seen, 0);
    EXPECT_EQ(e.state, play::objects::ACTIVE);
    EXPECT_EQ(context.live_count, 1u);
    EXPECT_EQ(e.work, (std::array<std::int32_t, 20>{}));
    EXPECT_EQ(e.home_x, CAMERA_X + 130);
    EXPECT_EQ(e.x, CAMERA_X + 131);  // integrated after the first update
    EXPECT_EQ(e.vy, 0);
    EXPECT_EQ(e.y_fraction, 0);
    EXPECT_EQ(e.flash_timer + e.timer_b + e.sub_state + e.spare_a + e.routine, 0);
    EXPECT_EQ(e.priority, 1);
    EXPECT_EQ(e.age, 1u);
}

// The empty activate hook leaves the object waiting, yet update still runs that tick; live_count
// rises only for an object that activation left active.
TEST_F(Run, AnActivationThatLeavesTheObjectWaitingCountsNothing) {
    const auto behaviour = ported(0x24);
    behaviour->on_activate = [](enemies::ctx::Ctx&, Enemy&) {};
    const Spawn s = spawn(0x24);
    Enemy e = waiting(s);
    auto context = ctx();
    run(context, e, s);
    EXPECT_EQ(behaviour->calls, (std::vector<std::string>{"activate", "update"}));
    EXPECT_EQ(context.live_count, 0u);
}

// An unported object activates with the spawn's placeholder as its mapping. Its velocity is never
// applied, so x stays at the spawn's x even with vx set.
TEST_F(Run, AnUnportedObjectShowsItsPlaceholder) {
    const Spawn s = spawn(UNPORTED);
    Enemy e = waiting(s);
    run(e, s);
    EXPECT_EQ(e.state, play::objects::ACTIVE);
    EXPECT_EQ(e.mapping, 345);
    // Never integrated.
    e.vx = 0x20000;
    run(e, s);
    EXPECT_EQ(e.x, s.x);
}

// A hurt hit switches to FLASHING with cooldown 8 and flash_timer 16, consumes the damage and hit
// result, and emits one small spark but no sound. Flashing lasts 16 ticks counting the hurt tick,
// after which the object is ACTIVE with both timers at zero.
TEST_F(Run, AnUnportedObjectFlashesWhenHurt) {
    const Spawn s = spawn(UNPORTED);
    Enemy e = waiting(s);
    run(e, s);
    e.hit_result = play::objects::HIT_HURT;
    e.damage_taken = 3;
    run(e, s);
    EXPECT_EQ(e.state, play::objects::FLASHING);
    EXPECT_EQ(e.cooldown, 8);
    EXPECT_EQ(e.flash_timer, 16);
    EXPECT_EQ(e.damage_taken, 0);
    EXPECT_EQ(e.hit_result, play::objects::HIT_NONE);
    ASSERT_EQ(harness.effects.size(), 1u);
    EXPECT_EQ(harness.effects[0].kind, 5);  // the small spark
    // Ticks that end flashing, the hurt tick first.
    int flashing = 1;
    for (int tick = 0; tick < 100 && e.state == play::objects::FLASHING; ++tick) {
        run(e, s);
        flashing += e.state == play::objects::FLASHING;
    }
    EXPECT_EQ(flashing, 16);
    EXPECT_EQ(e.state, play::objects::ACTIVE);
    EXPECT_EQ(e.flash_timer, 0);
    EXPECT_EQ(e.cooldown, 0);
    EXPECT_TRUE(harness.sounds.empty());
}

// A deflected hit plays the shared hit sound and emits the same small spark, but the object stays
// ACTIVE.
TEST_F(Run, AnUnportedObjectDeflectsWithTheHitSound) {
    const Spawn s = spawn(UNPORTED);
    Enemy e = waiting(s);
    run(e, s);
    e.hit_result = play::objects::HIT_DEFLECTED;
    run(e, s);
    EXPECT_EQ(harness.sounds, (std::vector<std::uint8_t>{harness.shared.hit_sound}));
    ASSERT_EQ(harness.effects.size(), 1u);
    EXPECT_EQ(harness.effects[0].kind, 5);
    EXPECT_EQ(e.state, play::objects::ACTIVE);
}

// A kill adds the object's 300 to the stage score, except when no_score is exactly 1 (2 still
// scores). The sum saturates: 0xFFFFFF00 + 300 would pass 32 bits and ends at 0xFFFFFFFF. Score,
// lingering, mapping and motion are cleared and the object is no longer live.
TEST_F(Run, AnUnportedObjectKilledExplodesAndIsGone) {
    struct Case {
        std::uint8_t sparks;
        std::uint8_t no_score;
        std::uint32_t stage_score;
        std::uint32_t expected;
    };
    for (const Case& c : {Case{1, 0, 500, 800}, Case{0, 0, 0xFFFFFF00, 0xFFFFFFFF}, Case{1, 1, 500, 500},
                          Case{1, 2, 500, 800}}) {
        harness.effects.clear();
        harness.sounds.clear();
        harness.stage_score = c.stage_score;
        const Spawn s = spawn(UNPORTED);
        Enemy e = waiting(s);
        e.state = play::objects::DYING;
        e.lingering = 1;
        e.hit_result = play::objects::HIT_KILLED;
        e.score = 300;
        e.sparks = c.sparks;
        e.mapping = 345;
        e.vx = e.ay = 5;
        auto context = ctx();
        context.no_score = c.no_score;
        run(context, e, s);
        EXPECT_EQ(harness.stage_score, c.expected);
        EXPECT_EQ(e.score, 0u);
        EXPECT_EQ(e.lingering, 0);
        EXPECT_EQ(e.mapping, 0);
        EXPECT_EQ(e.vx + e.ay, 0);
        EXPECT_FALSE(e.live());
        // The large spark when sparks are on, then the explosion's pieces
        // and its sound.
        const std::size_t pieces = harness.shared.explosion_count;
        // With sparks on, the large spark (kind 6) comes first; the explosion's explosion_count
        // pieces follow, the last of kind 1, with one explosion sound.
        ASSERT_EQ(harness.effects.size(), pieces + c.sparks);
        if (c.sparks != 0) {
            EXPECT_EQ(harness.effects[0].kind, 6);
        }
        EXPECT_EQ(harness.effects.back().kind, 1);
        EXPECT_EQ(harness.sounds, (std::vector<std::uint8_t>{harness.shared.explosion.sound}));
        // Gone: the next tick changes nothing.
        const Enemy gone = e;
        run(e, s);
        EXPECT_EQ(e, gone);
    }
}

// A ported kind dies through its own dying step. A kind with score off adds nothing and keeps
// e.score, while a scoring kind moves its 300 into the stage score. Either way the tick ages the
// object by one, counts cooldown down from 2 to 1, clears damage_taken and keeps lingering.
TEST_F(Run, APortedKindDiesThroughItsOwnRoutine) {
    const auto kind = ported(0x94);
    kind->score = false;
    kind->on_dying = [](enemies::ctx::Ctx&, Enemy& e) { e.vy = 0x18000; };
    const auto scoring = ported(0x24);
    for (const auto& [code, expected] : {std::pair{std::uint16_t{0x94}, 0u}, std::pair{std::uint16_t{0x24}, 300u}}) {
        harness.stage_score = 0;
        const Spawn s = spawn(code);
        Enemy e = waiting(s);
        e.state = play::objects::DYING;
        e.lingering = 1;
        e.hit_result = play::objects::HIT_KILLED;
        e.score = 300;
        e.cooldown = 2;
        e.damage_taken = 4;
        run(e, s);
        EXPECT_EQ(harness.stage_score, expected) << code;
        EXPECT_EQ(e.score, 300 - expected) << code;
        EXPECT_EQ(e.age, 1u);
        EXPECT_EQ(e.cooldown, 1);
        EXPECT_EQ(e.damage_taken, 0);
        EXPECT_EQ(e.lingering, 1);
    }
    // Its dying step moves it; the default dying step is the update.
    EXPECT_EQ(kind->calls, (std::vector<std::string>{"dying"}));
    EXPECT_EQ(scoring->calls, (std::vector<std::string>{"update"}));
}

// Positions are 16.16 fixed point: acceleration is added to vx first, then vx is added to x and
// x_fraction. For example 0x18000 + 0x8000 gives vx 0x20000, and fraction 0x8000 + 0x20000 is
// 0x28000, so x moves 2 with fraction 0x8000. vx clamps at the int32 limits rather than wrapping.
// A negative step floors, so -0x8000 from fraction 0 moves x by -1 and leaves 0x8000.
TEST_F(Run, Integration) {
    struct Case {
        std::int32_t vx, ax;
        std::uint16_t fraction;
        std::int32_t vx_after;
        std::int32_t dx;
        std::uint16_t fraction_after;
    };
    const Case cases[] = {
        {0x7FFFFFFF, 1, 0, 0x7FFFFFFF, 0x7FFF, 0xFFFF},
        {-0x8000, 0, 0, -0x8000, -1, 0x8000},
        {static_cast<std::int32_t>(0x80000000), -1, 0x1234, static_cast<std::int32_t>(0x80000000), -0x8000, 0x1234},
        {0x18000, 0x8000, 0x8000, 0x20000, 2, 0x8000},
    };
    const auto behaviour = ported(0x24);
    for (const Case& c : cases) {
        const Spawn s = spawn(0x24);
        Enemy e = waiting(s);
        e.state = play::objects::ACTIVE;
        e.vx = c.vx;
        e.ax = c.ax;
        e.x_fraction = c.fraction;
        run(e, s);
        EXPECT_EQ(e.vx, c.vx_after) << c.vx;
        EXPECT_EQ(e.x, s.x + c.dx) << c.vx;
        EXPECT_EQ(e.x_fraction, c.fraction_after) << c.vx;
    }
    // A kind that moves itself is not integrated.
    behaviour->integrate = false;
    const Spawn s = spawn(0x24);
    Enemy e = waiting(s);
    e.state = play::objects::ACTIVE;
    e.vx = 0x50000;
    run(e, s);
    EXPECT_EQ(e.x, s.x);
}

// After the tick, an object 96 or more pixels beyond either window edge is flagged off screen,
// while 95 is not. Vertically, 255 below the middle is still in, but 256 above it is out.
TEST_F(Run, FarOutsideTheViewAfterMoving) {
    ported(0x24);
    for (const auto& [x, off] : {std::pair{CAMERA_X + 359 + 95, 0}, std::pair{CAMERA_X + 359 + 96, 1},
                                 std::pair{CAMERA_X - 39 - 95, 0}, std::pair{CAMERA_X - 39 - 96, 1}}) {
        const Spawn s = spawn(0x24, x, CAMERA_Y + 112 + 255);
        Enemy e = waiting(s);
        e.state = play::objects::ACTIVE;
        run(e, s);
        EXPECT_EQ(e.off_screen, off) << x;
    }
    const Spawn s = spawn(0x24, CAMERA_X, CAMERA_Y + 112 - 256);
    Enemy e = waiting(s);
    e.state = play::objects::ACTIVE;
    run(e, s);
    EXPECT_EQ(e.off_screen, 1);
}

// The priority bit follows the art word set by the update: 0x8123, with its top bit set, gives
// priority 1, and 0x2000 gives 0.
TEST_F(Run, TheArtWordsPriorityAfterAnUpdate) {
    const auto behaviour = ported(0x24);
    behaviour->on_update = [](enemies::ctx::Ctx&, Enemy& e) { e.art_word = 0x8123; };
    const Spawn s = spawn(0x24);
    Enemy e = waiting(s);
    run(e, s);
    EXPECT_EQ(e.priority, 1);
    behaviour->on_update = [](enemies::ctx::Ctx&, Enemy& object) { object.art_word = 0x2000; };
    run(e, s);
    EXPECT_EQ(e.priority, 0);
}

}  // namespace
