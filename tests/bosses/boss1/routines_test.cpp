// The walker's routines one tick at a time, over the "boss1" preset's
// constants, with a hand-built context: the player, camera, attack box and
// action code are what each case sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "bosses/boss1/boss1.hpp"
#include "play/hits.hpp"
#include "support/cart/boss_presets/boss1.hpp"
#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

namespace b1 = bosses::boss1;
namespace sig = play::hits::signals;
using play::hits::PaletteOp;
using combat::mapping::Box;
using play::objects::Enemy;

// Loads the walker from the "boss1" preset image once, in a function-local static, so every test
// shares one Boss1 and pays for the load only once. A failed load throws std::logic_error from the
// initialiser, so the static is left unset and the next call tries the load again.
const b1::Boss1& walker() {
    static const b1::Boss1 boss = [] {
        auto loaded = b1::Boss1::load(support::preset_image("boss1"));
        if (!loaded) throw std::logic_error(loaded.error());
        return *std::move(loaded);
    }();
    return boss;
}

// Constants of the shared walker. A test that needs a changed constant copies this struct and
// builds its own Boss1 from the copy, as WeaponsNeedThePlayersBodyAndAPositiveBox does, so the
// shared walker stays unchanged for the other tests.
const b1::Constants& k() { return walker().constants(); }

// Pose n's box as the preset writes it: (n, -n, 10 + 2n, 20 + n).
Box pose_box(std::int32_t n) { return Box{n, -n, 10 + 2 * n, 20 + n}; }

// Each test gets a fresh fixture. The plain fields are the inputs that tick() copies into a new
// context every tick, and e is the enemy the walker updates. By default the player stands at (100,
// 200), 200 pixels left of the boss at (300, 200).
struct Walker : testing::Test {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{1024, 512};
    Enemy e;
    std::int32_t player_x = 100;
    std::int32_t player_y = 200;
    std::int32_t camera_x = 0;
    std::uint8_t player_facing = 0;
    // An empty optional means the context carries no action code. DecidesByTheActionCode relies on
    // this to reach the fallback that chooses by the player's height and by shot points.
    std::optional<std::uint16_t> action;
    std::optional<Box> attack_box;
    // What the last tick left in the context's boss block.
    enemies::ctx::BossBlock block;

    // Registers mappings 920 to 929 from the same preset under their own numbers, so that update
    // can resolve e.mapping, e.g. 923 for pose 3. Mapping 1 is the player's body, which the weapon
    // strikes need.
    Walker() {
        for (std::uint16_t n = 0; n < 10; ++n) {
            auto m = combat::mapping::Mapping::load(support::preset_image("boss1"), static_cast<std::uint16_t>(920 + n));
            if (!m) throw std::logic_error(m.error());
            h.mappings.emplace(static_cast<std::uint16_t>(920 + n), *m);
        }
        // The player's body: 16 wide, 32 tall, centred 16 above the feet.
        h.mappings.emplace(1, combat::mapping::Mapping{{}, 0, -16, 8, 16});
        // The boss starts active at (300, 200) with 6 health. Each case that needs another
        // routine, position or mapping sets it before its first tick.
        e.state = play::objects::ACTIVE;
        e.x = 300;
        e.y = 200;
        e.health = 6;
        e.hit_result = play::objects::HIT_NONE;
    }

    // One tick as the enemy driver runs it; the lists hold this tick's output.
    void tick() {
        // Signals, sounds and projectiles are cleared, so after a tick they hold only that tick's
        // output. h.effects is not cleared: it accumulates across ticks, and the explosion tests
        // count on its running size.
        h.signals.clear();
        h.sounds.clear();
        h.projectiles.clear();
        // A dying enemy whose lingering has reached 0 is skipped entirely, and its age does not
        // advance. The kill test treats lingering 0 as the end of the part.
        if (e.state == play::objects::DYING && e.lingering == 0) return;
        // Age rises before update, so the first tick sees age 1.
        // SecondIntroWaitCountsAtOnceOnAFourthTick therefore sets age 15 so that update sees 16.
        ++e.age;
        enemies::ctx::Ctx ctx = h.ctx();
        ctx.player_x = player_x;
        ctx.player_y = player_y;
        ctx.camera_x = camera_x;
        ctx.player_facing = player_facing;
        ctx.boss.action = action;
        ctx.boss.attack_box = attack_box;
        walker().update(ctx, e, play::spawns::Spawn{}, terrain);
        // The boss block is copied after update, so tests can read forced_event, attack_met and
        // attack_mark as this tick left them.
        block = ctx.boss;
        e.damage_taken = 0;
        // move runs only for a live enemy. It adds the acceleration to the velocity and then
        // moves, which is why the charge tests expect vx to equal the capped velocity plus ax.
        // Velocities are 16.16 fixed point, so 0x10000 is one pixel.
        if (e.live()) support::enemies::move(e);
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }

    // Returns a reference into e.work, so a test can both seed and read a work slot through the b1
    // index names.
    std::int32_t& w(std::size_t n) { return e.work[n]; }

    // Collects only the palette ops, in the order the tick emitted them.
    std::vector<PaletteOp> palette_ops() const {
        std::vector<PaletteOp> out;
        for (const auto& s : h.signals)
            if (auto p = play::hits::read<sig::Palette>(s)) out.push_back(p->op);
        return out;
    }

    bool has(const play::hits::Signal& s) const { return play::hits::contains(h.signals, s); }
};

// With camera_x 16, the first tick places the boss at 16 + 200 = 216.
TEST_F(Walker, StartsAtTheCameraAndHoldsThePlayerThroughTheIntro) {
    camera_x = 16;
    tick();
    EXPECT_EQ(e.health, 6);
    EXPECT_EQ(e.x, 216);
    EXPECT_EQ(e.hit_routine, b1::REEL);
    EXPECT_EQ(e.kill_routine, b1::REEL);
    EXPECT_EQ(e.flash_timer, 6);
    EXPECT_EQ(w(b1::COUNT_D), 12);
    EXPECT_EQ(e.mapping, 920);
    EXPECT_EQ(e.routine, b1::INTRO_1);
    // The first tick raises no forced event yet; the intro forces event 6 only from the second
    // tick on.
    EXPECT_EQ(block.forced_event, 0);
    EXPECT_TRUE(has(play::hits::build(sig::HoldPlayer{})));

    // Intro wait 1 (14) runs out on tick 15; the second wait counts its 3
    // + 1 on ages divisible by 4: 16, 20, 24, 28.
    int walked_at = 0;
    // The loop starts at t = 2 because the first tick has already run. It stops on the tick the
    // routine becomes WALK.
    for (int t = 2; t <= 40 && walked_at == 0; ++t) {
        tick();
        EXPECT_TRUE(has(play::hits::build(sig::HoldPlayer{}))) << t;
        EXPECT_EQ(block.forced_event, 6) << t;
        if (e.routine == b1::WALK) walked_at = t;
    }
    EXPECT_EQ(walked_at, 28);
    EXPECT_EQ(e.flash_timer, 6);
    // The tick after the walk begins no longer forces the hold event.
    tick();
    EXPECT_EQ(block.forced_event, 0);
}

// The routine is set straight to INTRO_2 with COUNT_C 0, and age 15 becomes 16 inside tick(), so
// this tick both ends that wait and counts once in INTRO_3.
TEST_F(Walker, SecondIntroWaitCountsAtOnceOnAFourthTick) {
    // Tick 16 ends the first wait: its own count comes at once.
    e.routine = b1::INTRO_2;
    w(b1::COUNT_C) = 0;
    e.age = 15;
    tick();
    EXPECT_EQ(e.routine, b1::INTRO_3);
    EXPECT_EQ(w(b1::COUNT_C), 2);
}

// With the walk timer at 0 or 1 the boss steps 3 pixels toward the player, reloads the timer to 6
// and resets the pose to 0. Higher timers only count down, with no step and no pose change. A
// player at 100 makes it step left, to 297.
TEST_F(Walker, StepsTowardThePlayerOnlyWhenTheWalkTimerRunsOut) {
    struct Case {
        std::uint16_t timer;
        std::int32_t player_x;
        std::int32_t x_after;
        std::uint16_t timer_after;
        std::int32_t pose_after;
    };
    const std::vector<Case> cases = {
        {0, 500, 303, 6, 0},
        {1, 500, 303, 6, 0},
        {2, 500, 300, 1, 3},
        {6, 500, 300, 5, 3},
        {0, 100, 297, 6, 0},
    };
    // Each case starts from a fresh Enemy, so no routine, timer or box carries over from the
    // previous case. Mapping 923 matches pose 3, which the box check below uses.
    for (const Case& c : cases) {
        e = Enemy{};
        e.state = play::objects::ACTIVE;
        e.x = 300;
        e.y = 200;
        e.routine = b1::WALK;
        e.flash_timer = c.timer;
        w(b1::POSE) = 3;
        e.mapping = 923;
        player_x = c.player_x;
        tick();
        EXPECT_EQ(e.x, c.x_after) << c.timer << " " << c.player_x;
        EXPECT_EQ(e.flash_timer, c.timer_after) << c.timer;
        EXPECT_EQ(w(b1::POSE), c.pose_after) << c.timer;
        EXPECT_EQ(e.facing, c.player_x >= 300 ? 1 : 0);
        EXPECT_EQ(e.routine, b1::WALK);
        // Walking, the body's box is the pose's grown by the margins.
        const Box drawn = pose_box(3);
        // Pose 3's box is (3, -3, 16, 23), so the walking box is (3, -3, 24, 33).
        EXPECT_EQ(e.stored_box, (Box{drawn.x, drawn.y, drawn.half_width + 8, drawn.half_height + 10}));
        EXPECT_EQ(w(b1::HIT_ZONE), b1::ZONE_BODY);
    }
}

// With the walk timer run out, a player 39 pixels away (300 - 261) turns the boss to DECIDE
// without a step. At 40 pixels it keeps walking and steps to 297, so the reach is under 40.
TEST_F(Walker, DecidesOnceThePlayerIsInReach) {
    e.routine = b1::WALK;
    e.flash_timer = 0;
    player_x = 261;  // 39 pixels away
    tick();
    EXPECT_EQ(e.routine, b1::DECIDE);
    EXPECT_EQ(e.x, 300);
    player_x = 260;  // 40: out of reach again
    e.routine = b1::WALK;
    tick();
    EXPECT_EQ(e.routine, b1::WALK);
    EXPECT_EQ(e.x, 297);
}

// Each case sets the action code, or leaves it out, and the walker must pick its routine from it.
TEST_F(Walker, DecidesByTheActionCode) {
    struct Case {
        const char* what;
        std::optional<std::uint16_t> action;
        std::int32_t player_y;
        std::optional<enemies::ctx::ShotPoint> shot;
        std::uint16_t routine;
        bool guarding;
    };
    // Given codes choose directly: 1 gives attack A, 0 and 16 give attack B, and 5, 29, 56 and 300
    // give a guard. With no code, a player level with the boss or below it counts as code 1, and a
    // player even one pixel higher counts as code 16. A shot point on plane 0 near the player at x
    // 100 counts as code 5 (x 140 and 60 do, 141 does not). A shot point on plane 1 is ignored.
    const std::vector<Case> cases = {
        {"code 1: attack A", 1, 200, {}, b1::ATTACK_A, false},
        {"code 5: guard", 5, 200, {}, b1::GUARD, true},
        {"code 16: attack B", 16, 200, {}, b1::ATTACK_B, false},
        {"code 0: attack B", 0, 200, {}, b1::ATTACK_B, false},
        {"code 29: guard", 29, 200, {}, b1::GUARD, true},
        {"code 56: guard", 56, 200, {}, b1::GUARD, true},
        {"code 300: guard", 300, 200, {}, b1::GUARD, true},
        {"no code, player level: 1", {}, 200, {}, b1::ATTACK_A, false},
        {"no code, player below: 1", {}, 230, {}, b1::ATTACK_A, false},
        {"no code, player above: 16", {}, 199, {}, b1::ATTACK_B, false},
        {"a shot by the player: 5", {}, 199, enemies::ctx::ShotPoint{140, 120, 0}, b1::GUARD, true},
        {"a shot just below: 5", {}, 200, enemies::ctx::ShotPoint{60, 208, 0}, b1::GUARD, true},
        {"a shot too far: 1", {}, 200, enemies::ctx::ShotPoint{141, 200, 0}, b1::ATTACK_A, false},
        {"a shot too high: 1", {}, 200, enemies::ctx::ShotPoint{100, 119, 0}, b1::ATTACK_A, false},
        {"a shot on the other plane: 1", {}, 200, enemies::ctx::ShotPoint{100, 200, 1}, b1::ATTACK_A, false},
    };
    // Every case re-enters DECIDE with its flags cleared and step 9. When the walker attacks, step
    // is reset to 0 and timer_b to 7, and both show up in the checks below.
    for (const Case& c : cases) {
        e.routine = b1::DECIDE;
        w(b1::FLAGS) = 0;
        e.step = 9;
        action = c.action;
        player_y = c.player_y;
        h.shot_points.clear();
        if (c.shot) h.shot_points.push_back(*c.shot);
        tick();
        EXPECT_EQ(e.routine, c.routine) << c.what;
        EXPECT_EQ((w(b1::FLAGS) & b1::GUARDING) != 0, c.guarding) << c.what;
        // Only the attacks reset timer_b and step, so the guard cases skip these checks.
        if (!c.guarding) {
            EXPECT_EQ(e.timer_b, 7) << c.what;
            EXPECT_EQ(e.step, 0) << c.what;
        }
        EXPECT_EQ(w(b1::HIT_ZONE), b1::ZONE_BODY) << c.what;
    }
}

// One change seen during an attack. A step of 0xFF marks the tick the routine left the attack. The
// defaulted == lets whole sequences be compared at once.
struct StepRecord {
    int tick;
    std::uint8_t step;
    std::uint16_t mapping;
    std::vector<std::uint8_t> sounds;
    friend bool operator==(const StepRecord&, const StepRecord&) = default;
};

// A player at 280 stands 20 pixels from the boss, within the reach of under 40 shown above, so the
// attack ends in a guard.
TEST_F(Walker, AttackAStepsSoundAndBoxes) {
    e.routine = b1::ATTACK_A;
    e.timer_b = 7;
    player_x = 280;
    // The changes of the attack's own step counter (e.step) and its sounds:
    // its step 0 lasts 7 ticks, step 1 the step time (9), step 2 that and the
    // extra (13), step 3 the step time again.
    std::vector<StepRecord> changes;
    std::uint8_t step = 0;
    // Thirty-eight ticks cover all four steps: 7 + 9 + 13 + 9 = 38.
    for (int t = 1; t <= 38; ++t) {
        const std::uint8_t before = e.step;
        tick();
        if (e.routine != b1::ATTACK_A) {
            changes.push_back({t, 0xFF, e.mapping, h.sounds});
            break;
        }
        // The box of the step shown this tick.
        if (before == 3) {
            EXPECT_EQ(w(b1::HIT_ZONE), b1::ZONE_BODY) << t;
        } else {
            EXPECT_EQ(w(b1::HIT_ZONE), b1::ZONE_GUARDED) << t;
        }
        // A tick is recorded only when the step changed or a sound played.
        if (e.step != step || !h.sounds.empty()) {
            changes.push_back({t, e.step, e.mapping, h.sounds});
            step = e.step;
        }
    }
    // Step 1 starts at tick 7 with mapping 921 and sound 0xB1. Step 2 starts at tick 16 (7 + 9),
    // step 3 at tick 29 (16 + 13), and the attack ends at tick 38 back on mapping 920.
    EXPECT_EQ(changes, (std::vector<StepRecord>{{7, 1, 921, {0xB1}}, {16, 2, 922, {}}, {29, 3, 925, {}},
                                                 {38, 0xFF, 920, {}}}));
    // The player is in reach: the attack ends in the guard.
    EXPECT_EQ(e.routine, b1::GUARD);
    EXPECT_EQ(w(b1::FLAGS) & b1::GUARDING, b1::GUARDING);
    EXPECT_EQ(w(b1::POSE), 0);
}

// Mapping 922 is pose 2, whose box is (2, -2, 14, 22). A guarded step grows only the height, by 6,
// to 28. Step 3 on mapping 923 gets the body margins instead: width 16 + 8, height 23 + 10.
TEST_F(Walker, GuardedStepsGrowTheBoxHeightAndTheLastStepTheBody) {
    e.routine = b1::ATTACK_A;
    e.timer_b = 5;
    e.mapping = 922;
    tick();
    EXPECT_EQ(e.stored_box, (Box{2, -2, 14, 22 + 6}));
    e.step = 3;
    e.mapping = 923;
    tick();
    EXPECT_EQ(e.stored_box, (Box{3, -3, 16 + 8, 23 + 10}));
}

// Attack B enters step 1 at tick 7 with mapping 924 and sound 0xB2, and step 2 at tick 18 with
// mapping 927. It ends at tick 29. Because the player at 500 is out of reach, it then walks with
// the walk timer at 6 and the guarding flag cleared.
TEST_F(Walker, AttackBEndsAfterItsThirdStepAndWalksWhenThePlayerIsAway) {
    e.routine = b1::ATTACK_B;
    e.timer_b = 7;
    player_x = 500;
    std::vector<StepRecord> changes;
    std::uint8_t step = 0;
    for (int t = 1; t <= 40; ++t) {
        tick();
        // Throughout attack B, every tick's zone is the guarded one.
        EXPECT_TRUE(e.routine != b1::ATTACK_B || w(b1::HIT_ZONE) == b1::ZONE_GUARDED) << t;
        if (e.routine != b1::ATTACK_B) {
            changes.push_back({t, 0xFF, e.mapping, h.sounds});
            break;
        }
        if (e.step != step || !h.sounds.empty()) {
            changes.push_back({t, e.step, e.mapping, h.sounds});
            step = e.step;
        }
    }
    EXPECT_EQ(changes, (std::vector<StepRecord>{{7, 1, 924, {0xB2}}, {18, 2, 927, {}}, {29, 0xFF, 920, {}}}));
    EXPECT_EQ(e.routine, b1::WALK);
    EXPECT_EQ(e.flash_timer, 6);
    EXPECT_EQ(w(b1::FLAGS) & b1::GUARDING, 0);
}

// While the threat code 5 stays, the guard holds for 11 ticks. On the 12th tick, when COUNT_D runs
// out, it becomes attack A with timer_b 7 and step 0, reloads COUNT_D to 12 and drops the guarding
// flag.
TEST_F(Walker, AGuardHeldAgainstAThreatTurnsIntoAttackA) {
    e.routine = b1::GUARD;
    w(b1::FLAGS) = b1::GUARDING;
    w(b1::COUNT_D) = 12;
    action = 5;
    for (int t = 1; t < 12; ++t) {
        tick();
        ASSERT_EQ(e.routine, b1::GUARD) << t;
    }
    tick();
    EXPECT_EQ(e.routine, b1::ATTACK_A);
    EXPECT_EQ(e.timer_b, 7);
    EXPECT_EQ(e.step, 0);
    EXPECT_EQ(w(b1::COUNT_D), 12);
    EXPECT_EQ(w(b1::FLAGS) & b1::GUARDING, 0);
}

// Code 1 is no threat. When the boss faces the player (facing 0, player left of it) it walks at
// once, setting COUNT_C to 13 and COUNT_D to 12.
TEST_F(Walker, AGuardWithoutAThreatWalksWhenFacingThePlayerElseWaits) {
    e.routine = b1::GUARD;
    w(b1::FLAGS) = b1::GUARDING;
    w(b1::COUNT_D) = 3;
    action = 1;
    e.facing = 0;
    player_x = 100;  // on the side the boss faces
    tick();
    EXPECT_EQ(e.routine, b1::WALK);
    EXPECT_EQ(w(b1::COUNT_C), 13);
    EXPECT_EQ(w(b1::COUNT_D), 12);

    e.routine = b1::GUARD;
    w(b1::FLAGS) = b1::GUARDING;
    w(b1::COUNT_D) = 3;
    // With the player behind it, the boss stays in GUARD but drops the guarding flag and leaves
    // COUNT_D at 3. Thirteen ticks later it walks.
    player_x = 400;  // behind it
    tick();
    EXPECT_EQ(e.routine, b1::GUARD);
    EXPECT_EQ(w(b1::FLAGS) & b1::GUARDING, 0);
    EXPECT_EQ(w(b1::COUNT_D), 3);
    // The release counts down 13 ticks from the one that set it.
    int walked = 0;
    for (int t = 1; t <= 20 && walked == 0; ++t) {
        tick();
        if (e.routine == b1::WALK) walked = t;
    }
    EXPECT_EQ(walked, 13);
}

// The guard's box and zone depend on the action code and on the player's facing.
TEST_F(Walker, TheGuardsBoxFollowsTheFacingsAndTheActionCode) {
    struct Case {
        std::uint16_t action;
        std::uint8_t player_facing;
        std::optional<Box> box;
        std::int32_t zone;
    };
    // The boss faces right (1); the player's flag 1 is facing left.
    const Box b = pose_box(0);
    // Code 1 with player facing 1 gives the full margins and exposes the body. Codes 3, 29 and 40
    // keep that box but are guarded. Player facing 0 drops the width margin and is guarded. Codes
    // 50 and 73 leave no box and no zone.
    const std::vector<Case> cases = {
        {1, 1, Box{b.x, b.y, b.half_width + 8, b.half_height + 10}, b1::ZONE_BODY},
        {3, 1, Box{b.x, b.y, b.half_width + 8, b.half_height + 10}, b1::ZONE_GUARDED},
        {29, 1, Box{b.x, b.y, b.half_width + 8, b.half_height + 10}, b1::ZONE_GUARDED},
        {40, 1, Box{b.x, b.y, b.half_width + 8, b.half_height + 10}, b1::ZONE_GUARDED},
        {1, 0, Box{b.x, b.y, b.half_width, b.half_height + 10}, b1::ZONE_GUARDED},
        {49, 0, Box{b.x, b.y, b.half_width, b.half_height + 10}, b1::ZONE_GUARDED},
        {50, 1, std::nullopt, b1::ZONE_NONE},
        {73, 1, std::nullopt, b1::ZONE_NONE},
    };
    for (const Case& c : cases) {
        e.routine = b1::GUARD;
        e.mapping = 920;
        e.facing = 1;
        w(b1::FLAGS) = 0;
        w(b1::COUNT_C) = 50;
        action = c.action;
        player_facing = c.player_facing;
        tick();
        EXPECT_EQ(e.stored_box, c.box) << c.action << " " << int{c.player_facing};
        EXPECT_EQ(w(b1::HIT_ZONE), c.zone) << c.action << " " << int{c.player_facing};
    }
}

// Mapping 922's box on the boss at 300 reaches x 316. The attack box centred at 321 with
// half-width 6 starts at 315, so they overlap by one pixel. Centred at 322 it starts at 316 and
// only touches, which does not count.
TEST_F(Walker, ThePlayersAttackMeetingTheBossLeavesTheBlockMark) {
    e.routine = b1::WALK;
    e.flash_timer = 50;
    e.mapping = 922;  // box (2, -2, 14, 22)
    e.facing = 0;
    player_x = 500;
    attack_box = Box{300 + 2 + 14 + 5, 198, 6, 4};
    tick();
    EXPECT_EQ(block.attack_met, 1);
    EXPECT_EQ(block.attack_mark, 0x21);
    // The boss turned to face the player first: its box is mirrored.
    e.routine = b1::WALK;
    e.mapping = 922;
    e.facing = 1;
    attack_box = Box{300 - 2 - 14 - 5, 198, 6, 4};
    tick();
    EXPECT_EQ(block.attack_met, 1);
    // Out of reach, and in the reel, nothing is met.
    attack_box = Box{300 + 2 + 14 + 6, 198, 6, 4};
    e.routine = b1::WALK;
    e.mapping = 922;
    tick();
    EXPECT_EQ(block.attack_met, 0);
    // In the reel the boss has no box, so even an attack centred on it meets nothing.
    e.routine = b1::REEL;
    w(b1::COUNT_B) = 9;
    attack_box = Box{300, 198, 6, 4};
    tick();
    EXPECT_EQ(block.attack_met, 0);
}

// A hurt during the walk enters the reel. The same tick counts the reel's delay down to 1, zeroes
// vx and clears hit_result.
TEST_F(Walker, AHitReelsWindsUpAndCharges) {
    e.routine = b1::WALK;
    e.flash_timer = 4;
    e.hit_result = play::objects::HIT_HURT;
    e.vx = 0x10000;
    player_x = 500;
    tick();
    // The reel's first tick counts its delay down at once.
    EXPECT_EQ(e.routine, b1::REEL);
    EXPECT_EQ(w(b1::DELAY), 1);
    EXPECT_EQ(e.vx, 0);
    EXPECT_EQ(e.hit_result, play::objects::HIT_NONE);

    // Record the pose each tick until the charge.
    std::vector<std::int32_t> poses;
    std::vector<std::int32_t> xs;
    for (int t = 2; t <= 60 && e.routine != b1::CHARGE; ++t) {
        tick();
        poses.push_back(w(b1::POSE));
        xs.push_back(e.x);
        // On the reel's second tick the boss turns toward the player at 500 (facing 1), shows
        // mapping 926 (pose 6), and sets FLASH to 8 and COUNT_D to 12.
        if (t == 2) {
            EXPECT_EQ(w(b1::FLASH), 8);
            EXPECT_EQ(w(b1::COUNT_D), 12);
            EXPECT_EQ(e.facing, 1);
            EXPECT_EQ(e.mapping, 926);
        }
        EXPECT_FALSE(e.stored_box) << t;
        EXPECT_EQ(w(b1::HIT_ZONE), b1::ZONE_NONE) << t;
    }
    // Pose 6 counts its 5 from the tick that shows it and changes on the
    // fifth, 7 and 8 their 3 likewise; then the wind-up: poses 0..3, 4 ticks
    // each but 14 for pose 3 (entered from pose 2), 2 pixels back per pose.
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 4; ++i) expected.push_back(6);
    for (int i = 0; i < 3; ++i) expected.push_back(7);
    for (int i = 0; i < 3; ++i) expected.push_back(8);
    for (int i = 0; i < 4; ++i) expected.push_back(0);
    for (int i = 0; i < 4; ++i) expected.push_back(1);
    for (int i = 0; i < 4; ++i) expected.push_back(2);
    for (int i = 0; i < 14; ++i) expected.push_back(3);
    expected.push_back(5);
    EXPECT_EQ(poses, expected);
    // The wind-up moves the boss back from 300 to 294.
    EXPECT_EQ(xs[xs.size() - 2], 294);
    // The charge's first motion: 2.875 pixels back.
    EXPECT_EQ(xs.back(), 291);
    EXPECT_EQ(e.routine, b1::CHARGE);
    EXPECT_EQ(e.mapping, 925);
    EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{0xB3}));
    // Away from the player at 3 px a tick, pulled back at 1/8 px.
    EXPECT_EQ(e.vx, -0x30000 + 0x2000);
    EXPECT_EQ(e.ax, 0x2000);
    EXPECT_EQ(w(b1::FLAGS) & b1::WINDING_UP, 0);
}

// With FLASH at 3 and health 2, four ticks emit the flasher colours once and then the health
// colours twice. The fourth tick emits nothing, and FLASH ends at 0.
TEST_F(Walker, TheHitFlashAlternatesTheFlasherAndTheHealthColours) {
    e.routine = b1::WALK;
    e.health = 2;
    w(b1::FLASH) = 3;
    const auto flash = PaletteOp::set_line(k().flasher.colours, 1);
    const auto health = PaletteOp::set_line(k().health_palette.palettes[1], 1);
    std::vector<PaletteOp> ops;
    for (int t = 0; t < 4; ++t) {
        tick();
        for (const auto& op : palette_ops()) ops.push_back(op);
    }
    EXPECT_EQ(ops, (std::vector<PaletteOp>{flash, health, health}));
    EXPECT_EQ(w(b1::FLASH), 0);
}

TEST_F(Walker, TheHealthColoursFollowHealthLessOne) {
    // The palette index is health minus one, held to 0..2: health 0 and 1 give 0, 2 gives 1, and
    // both 3 and 60 give 2.
    for (const auto& [health, palette] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 2},
                                          std::pair{60, 2}}) {
        e.routine = b1::WALK;
        e.health = static_cast<std::uint16_t>(health);
        // The flash's last tick shows the health colours.
        w(b1::FLASH) = 0x00010002;
        tick();
        EXPECT_EQ(palette_ops(), (std::vector<PaletteOp>{PaletteOp::set_line(
                                     k().health_palette.palettes[static_cast<std::size_t>(palette)], 1)}))
            << health;
    }
}

// In the reel, with DELAY 0, codes 29 and 3 shove the player 2 pixels away from the boss, while
// code 1 and no code do not. The left wall's last column is 79. A player at 96 is 17 pixels from
// it and is not shoved; a player at 97 is 18 pixels from it and is. The right side mirrors this
// against column 512. An attack box with half-width 30 raises the needed space: at 111 the player
// is 32 pixels from the wall and is still not shoved.
TEST_F(Walker, APushingPlayerIsMovedAwayWhenTheSpotBehindHimIsFree) {
    struct Case {
        const char* what;
        std::optional<std::uint16_t> action;
        std::int32_t player_x;
        std::optional<Box> attack;
        bool wall;
        std::optional<std::int32_t> shove;
    };
    // The boss stands at 300; a wall cell at x 64..79 (player left) or
    // 512..527 (player right), at the player's feet.
    const std::vector<Case> cases = {
        {"code 29, left", 29, 200, {}, false, -2},
        {"code 29, right", 29, 400, {}, false, 2},
        {"pushing code 3", 3, 200, {}, false, -2},
        {"code 1 does not push", 1, 200, {}, false, {}},
        {"no code", {}, 200, {}, false, {}},
        {"left, wall 17 behind", 29, 96, {}, true, {}},
        {"left, wall 18 behind", 29, 97, {}, true, -2},
        {"attack box 30 wide, wall 32 behind", 29, 111, Box{0, 0, 30, 4}, true, {}},
        {"right, wall 17 behind", 29, 495, {}, true, {}},
        {"right, wall 18 behind", 29, 494, {}, true, 2},
    };
    for (const Case& c : cases) {
        // The terrain is rebuilt in each case, so walls from an earlier case do not remain.
        terrain = support::GridTerrain{1024, 512};
        if (c.wall) terrain.fill(64, 176, 16, 32, 1).fill(512, 176, 16, 32, 1);
        e.routine = b1::REEL;
        w(b1::DELAY) = 0;
        w(b1::FLAGS) = 0;
        w(b1::COUNT_B) = 9;
        action = c.action;
        attack_box = c.attack;
        player_x = c.player_x;
        tick();
        std::optional<std::int32_t> shove;
        for (const auto& s : h.signals)
            if (auto v = play::hits::read<sig::ShovePlayer>(s)) shove = v->value;
        EXPECT_EQ(shove, c.shove) << c.what;
    }
}

TEST_F(Walker, TheChargeIsCappedPerAxisAndStopsAtTheArenasEdges) {
    struct Cap {
        std::int32_t v, a, v_after, a_after;
    };
    // Each axis of the charge's velocity is capped at ±0x28000 (2.5 px). A velocity beyond the
    // cap, such as -0x30000 or 0x28001, is clamped to the cap, and that axis's acceleration is
    // zeroed. A velocity exactly at the cap keeps its acceleration, even though move then carries
    // it past the cap.
    for (const Cap& c : {Cap{-0x30000, 0x2000, -0x28000, 0}, Cap{0x28000, 0x2000, 0x28000, 0x2000},
                         Cap{0x28001, -5, 0x28000, 0}, Cap{-0x28000, 7, -0x28000, 7}}) {
        e.routine = b1::CHARGE;
        e.facing = 1;
        e.x = 200;
        e.vx = c.v;
        e.ax = c.a;
        e.vy = c.v;
        e.ay = c.a;
        tick();
        // The driver then adds the acceleration and moves.
        EXPECT_EQ(e.vx, c.v_after + c.a_after) << c.v;
        EXPECT_EQ(e.ax, c.a_after) << c.v;
        EXPECT_EQ(e.vy, c.v_after + c.a_after) << c.v;
        EXPECT_EQ(e.ay, c.a_after) << c.v;
    }

    struct Edge {
        std::uint8_t facing;
        std::int32_t x;
        bool going;
    };
    camera_x = 1000;
    // With the camera at 1000, a charge heading right stops at x 1280 (camera + 280), and one
    // heading left stops at 976 (camera - 24). Only the edge it heads toward matters, so x 900
    // facing right keeps going.
    for (const Edge& c : {Edge{1, 1279, true}, Edge{1, 1280, false}, Edge{0, 1000, true}, Edge{0, 977, true},
                          Edge{0, 976, false}, Edge{1, 900, true}}) {
        e.routine = b1::CHARGE;
        w(b1::FLAGS) = b1::WINDING_UP;
        e.facing = c.facing;
        e.x = c.x;
        e.vx = 0;
        e.ax = 0;
        e.mapping = 925;
        w(b1::POSE) = 5;
        tick();
        EXPECT_EQ(e.routine, c.going ? b1::CHARGE : b1::WALK) << int{c.facing} << " " << c.x;
        if (c.going) {
            EXPECT_EQ(w(b1::HIT_ZONE), b1::ZONE_BODY);
            EXPECT_EQ(e.stored_box, pose_box(5));
        } else {
            // A stopped charge returns to the walk with timer 6, pose 0, mapping 920, cleared
            // flags and no box.
            EXPECT_EQ(e.flash_timer, 6);
            EXPECT_EQ(w(b1::POSE), 0);
            EXPECT_EQ(e.mapping, 920);
            EXPECT_EQ(w(b1::FLAGS), 0);
            EXPECT_FALSE(e.stored_box);
        }
    }
}

// When the charge meets the player's attack, it leaves mark 0x22 and forces event 1 while facing 0
// or event 2 while facing 1.
TEST_F(Walker, TheChargeMeetingThePlayersAttackThrowsThePlayer) {
    e.routine = b1::CHARGE;
    e.facing = 0;
    e.x = 200;
    e.mapping = 925;
    attack_box = Box{205, 195, 4, 4};
    tick();
    EXPECT_EQ(block.attack_met, 1);
    EXPECT_EQ(block.attack_mark, 0x22);
    EXPECT_EQ(block.forced_event, 1);
    e.facing = 1;
    e.x = 200;
    attack_box = Box{195, 195, 4, 4};
    tick();
    EXPECT_EQ(block.forced_event, 2);
}

TEST_F(Walker, WeaponsStrikeThePlayerThroughTheirBoxes) {
    struct Case {
        const char* what;
        std::uint16_t routine;
        std::uint16_t mapping;
        std::uint8_t facing;
        std::int32_t player_x;
        std::uint8_t state;
        std::optional<std::pair<std::int32_t, std::int32_t>> at;  // where the strike lands
        std::uint8_t contact;
        std::uint8_t event;
    };
    // Weapon A: 30 ahead, 20 up, 16 x 12, a contact; weapon B: 24 ahead, 8
    // up, 20 x 14, as a shot. The player's body: x +- 8, y - 32 .. y. The
    // guard keeps the boss's facing as the case gives it.
    const std::vector<Case> cases = {
        {"A to the right", b1::GUARD, 925, 1, 330, play::objects::ACTIVE, std::pair{330, 240}, 1, 0},
        {"A to the left", b1::GUARD, 925, 0, 270, play::objects::ACTIVE, std::pair{270, 240}, 1, 0},
        {"A behind", b1::GUARD, 925, 0, 330, play::objects::ACTIVE, {}, 0, 0},
        {"A at its edge", b1::GUARD, 925, 1, 353, play::objects::ACTIVE, std::pair{353, 240}, 1, 0},
        {"A past its edge", b1::GUARD, 925, 1, 354, play::objects::ACTIVE, {}, 0, 0},
        {"B as a shot, player right", b1::GUARD, 927, 1, 324, play::objects::ACTIVE, std::pair{323, 190}, 0, 0},
        {"B as a shot, player left", b1::GUARD, 927, 0, 276, play::objects::ACTIVE, std::pair{277, 190}, 0, 0},
        {"A in the charge throws", b1::CHARGE, 925, 1, 330, play::objects::ACTIVE, std::pair{330, 240}, 1, 2},
        {"B in the charge", b1::CHARGE, 927, 0, 276, play::objects::ACTIVE, std::pair{277, 190}, 0, 0},
        {"flashing", b1::GUARD, 925, 1, 330, play::objects::FLASHING, std::pair{330, 240}, 1, 0},
        {"dying", b1::EXPLODE, 925, 1, 330, play::objects::DYING, {}, 0, 0},
        {"another pose", b1::GUARD, 926, 1, 330, play::objects::ACTIVE, {}, 0, 0},
    };
    // Each case builds a fresh Enemy with lingering 1, so the dying case is updated rather than
    // skipped by tick()'s early return. The pose is set to match the mapping.
    for (const Case& c : cases) {
        e = Enemy{};
        e.state = c.state;
        e.lingering = 1;
        e.x = 300;
        e.y = 200;
        e.routine = c.routine;
        e.flash_timer = 50;
        e.facing = c.facing;
        e.mapping = c.mapping;
        w(b1::POSE) = c.mapping - 920;
        camera_x = 200;
        player_x = c.player_x;
        player_y = 200;
        tick();
        // Without a landing point, the case expects no projectile at all.
        if (!c.at) {
            EXPECT_TRUE(h.projectiles.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(h.projectiles.size(), 1u) << c.what;
        const auto& p = h.projectiles[0];
        EXPECT_EQ((std::pair{p.x, p.y}), *c.at) << c.what;
        EXPECT_EQ(p.contact, c.contact) << c.what;
        EXPECT_EQ(p.contact_damage, 3) << c.what;
        EXPECT_EQ(p.mapping, 1) << c.what;
        EXPECT_EQ(p.lifetime, 1) << c.what;
        EXPECT_EQ(block.forced_event, c.event) << c.what;
    }
}

// With the player's body mapping removed, no weapon strike is made.
TEST_F(Walker, WeaponsNeedThePlayersBodyAndAPositiveBox) {
    e.routine = b1::WALK;
    e.flash_timer = 50;
    e.facing = 1;
    e.mapping = 925;
    w(b1::POSE) = 5;
    player_x = 330;
    h.mappings.erase(1);
    tick();
    EXPECT_TRUE(h.projectiles.empty());

    // With weapon A's half-height set to 0, no strike is made either, even with the body restored.
    // update is called directly here, so the lists are not cleared, and they are still empty from
    // the earlier tick.
    b1::Constants changed = k();
    changed.weapon_a.half_height = 0;
    const b1::Boss1 flat(changed);
    h.mappings.emplace(1, combat::mapping::Mapping{{}, 0, -16, 8, 16});
    enemies::ctx::Ctx ctx = h.ctx();
    ctx.player_x = 330;
    ctx.player_y = 200;
    flat.update(ctx, e, play::spawns::Spawn{}, terrain);
    EXPECT_TRUE(h.projectiles.empty());
}

// A kill during a guard starts a long death sequence, traced below to the tick the part ends.
TEST_F(Walker, AKillDuringAGuardReelsExplodesFadesAndEndsThePart) {
    e.routine = b1::GUARD;
    w(b1::FLAGS) = b1::GUARDING;
    w(b1::POSE) = 0;
    e.state = play::objects::DYING;
    e.lingering = 1;
    e.health = 0;
    e.hit_result = play::objects::HIT_KILLED;
    player_x = 500;
    // A fixed random seed makes the explosion offsets and mirroring the same on every run.
    h.random = 0x1234;

    struct Seen {
        int tick;
        std::uint16_t routine;
    };
    std::vector<Seen> routines;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> fades;  // palette ops 2 and 3 with their line
    std::vector<std::uint8_t> sounds;
    int next_substage = 0;
    int ended = 0;
    std::size_t effects_at_explode = 0;
    std::size_t effects_at_fade = 0;
    for (int t = 1; t <= 400 && ended == 0; ++t) {
        const std::uint16_t before = e.routine;
        tick();
        if (e.routine != before || t == 1) routines.push_back({t, e.routine});
        if (e.routine == b1::EXPLODE && before == b1::REEL) effects_at_explode = h.effects.size();
        if (e.routine == b1::FADE && before == b1::EXPLODE) effects_at_fade = h.effects.size();
        for (const auto& op : palette_ops())
            if (op.number == PaletteOp::WHITEN || op.number == PaletteOp::STEP_LINE) fades.emplace_back(op.number, op.line);
        sounds.insert(sounds.end(), h.sounds.begin(), h.sounds.end());
        for (const auto& s : h.signals) {
            // The part-ending signal must be both the only one of its kind and the last signal of
            // its tick.
            if (s.tag() == sig::NextSubstage::TAG) {
                ++next_substage;
                EXPECT_EQ(&s, &h.signals.back()) << "the part ends after the tick's last fade";
            }
        }
        if (e.lingering == 0) ended = t;
        // Event 6 is forced on every tick that began in the explosions or the fade, and on no
        // other tick.
        EXPECT_EQ(block.forced_event, before == b1::EXPLODE || before == b1::FADE ? 6 : 0) << t;
    }
    // The reel plays out as for a hurt (12 ticks), then 128 ticks of
    // explosions, 32 of whitening, 4 of waiting and 10 of fading.
    ASSERT_EQ(routines.size(), 3u);
    EXPECT_EQ(routines[0].routine, b1::REEL);
    EXPECT_EQ(routines[1].tick, 12);
    EXPECT_EQ(routines[1].routine, b1::EXPLODE);
    EXPECT_EQ(routines[2].tick, 12 + 128);
    EXPECT_EQ(routines[2].routine, b1::FADE);
    EXPECT_EQ(ended, 12 + 128 + 32 + 4 + 10);
    EXPECT_EQ(next_substage, 1);
    EXPECT_EQ(e.state, play::objects::DYING);
    EXPECT_EQ(e.mapping, 0);
    EXPECT_EQ(e.vx, 0);

    std::vector<std::pair<std::uint16_t, std::uint8_t>> expected;
    for (int i = 0; i < 16; ++i) {
        expected.emplace_back(PaletteOp::WHITEN, 1);
        expected.emplace_back(PaletteOp::WHITEN, 2);
    }
    for (int i = 0; i < 5; ++i) expected.emplace_back(PaletteOp::STEP_LINE, 2);
    EXPECT_EQ(fades, expected);

    // The defeat voice once, the vanish command once, death sounds every 20
    // ticks from the first explosion tick until the whitening ends (ticks
    // 13, 33, ..., 133 and 153).
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 0xDE), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 0xA9), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 0xB4), 8);
    EXPECT_EQ(sounds.front(), 0xDE);
    // 32 explosions of two pieces and 4 pairs at the feet while exploding.
    EXPECT_EQ(effects_at_fade - effects_at_explode, 2u * 32 + 2 * 4);
}

// timer_b indexes the blast offsets. Index 12 is (18, -24), and with the blast height -12 both
// pieces land at (318, 200 - 24 - 12) = (318, 164).
TEST_F(Walker, ExplosionsWalkTheBlastOffsetsAndMirrorByTheRandomState) {
    e.routine = b1::EXPLODE;
    e.state = play::objects::DYING;
    e.lingering = 1;
    e.flash_timer = 3;
    e.timer_b = 12;
    w(b1::COUNT_D) = 50;
    h.random = 6;
    tick();
    ASSERT_EQ(h.effects.size(), 2u);
    // Offset 12 is (18, -24); the blast height is -12.
    for (const auto& fx : h.effects) {
        EXPECT_EQ((std::pair{fx.x, fx.y}), (std::pair{318, 200 - 24 - 12}));
        EXPECT_EQ(fx.kind, 1);
        EXPECT_EQ(fx.vx, 0);
    }
    EXPECT_EQ(h.effects[0].facing, 0);
    EXPECT_EQ(h.effects[1].facing, 1);  // the low bit of 6 is clear
    // Making the explosion changes the random state from 6 to 31, and timer_b advances to 13.
    EXPECT_EQ(h.random, 31);
    EXPECT_EQ(e.timer_b, 13);
    // Index 13 wraps to offset 0 at the next explosion.
    e.flash_timer = 7;
    // h.effects keeps the first pair, so this tick's pair sits at indices 2 and 3.
    tick();
    ASSERT_EQ(h.effects.size(), 4u);
    EXPECT_EQ((std::pair{h.effects[2].x, h.effects[2].y}), (std::pair{300 - 18, 200 + 0 - 12}));
    EXPECT_EQ(h.effects[3].facing, 0);  // 31 is odd
    // After wrapping to offset 0, the index advances to 1.
    EXPECT_EQ(e.timer_b, 1);
}

}  // namespace
