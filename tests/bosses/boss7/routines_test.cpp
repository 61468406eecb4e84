// The swordsman's tick: the prologue's hits and guard, and the routines
// outside the attacks, on hand-set records.

#include <gtest/gtest.h>

#include <algorithm>

#include "boss7_fixture.hpp"

namespace {

using namespace boss7_test;
using play::hits::PaletteOp;
using play::objects::Enemy;
namespace signals = play::hits::signals;
namespace flag = bosses::boss7::flag;
namespace routine = bosses::boss7::routine;
namespace work = bosses::boss7::work;

// Gathers the op of each Palette signal in the list, in signal order, so a test can compare the
// whole palette sequence a tick or a run sent.
std::vector<PaletteOp> palette_ops(const std::vector<play::hits::Signal>& list) {
    std::vector<PaletteOp> out;
    for (const auto& p : all<signals::Palette>(list)) out.push_back(p.op);
    return out;
}

// Counts the palette ops in the list whose number matches; the shine test uses it to expect 30
// STEP_LINE ops and exactly one BACKDROP op.
std::size_t count_op(const std::vector<play::hits::Signal>& list, std::uint16_t number) {
    const auto ops = palette_ops(list);
    return static_cast<std::size_t>(
        std::count_if(ops.begin(), ops.end(), [&](const PaletteOp& op) { return op.number == number; }));
}

// Runs the start routine once by hand with the camera at (1000, 40): the boss's y takes the
// camera's y, home_x becomes 1032 (camera_x + 32), health starts at 0x4000, stamina at 20, the
// counters are cleared, and only the restart flag is left set.
TEST(Boss7Start, SetsTheBossUpAndShowsItsColours) {
    Fight f(routine::START);
    f.object.work[work::COUNTERS] = 0x123;
    // The context is built and edited here instead of calling f.tick(), so the camera values reach
    // update.
    enemies::ctx::Ctx c = f.ctx();
    c.camera_x = 1000;
    c.camera_y = 40;
    f.boss.update(c, f.object, {}, f.terrain);
    const Enemy& o = f.object;
    EXPECT_EQ(o.routine, routine::DROP_IN);
    EXPECT_EQ(o.y, 40);
    EXPECT_EQ(o.home_x, 1032);
    EXPECT_EQ(o.ay, 0x4000);
    EXPECT_EQ(o.vx, 0);
    EXPECT_EQ(o.mapping, 0x300);
    EXPECT_EQ(o.health, 0x4000);
    EXPECT_EQ(o.work[work::STAMINA], 20);
    EXPECT_EQ(o.work[work::COUNTERS], 0);
    EXPECT_EQ(flags(o), flag::RESTART);
    EXPECT_EQ(c.boss.forced_event, 5);
    EXPECT_EQ(palette_ops(f.harness.signals), (std::vector<PaletteOp>{PaletteOp::set_line(f.boss.start_palette, 1)}));

    // A caught player keeps the boss mode as it was.
    Fight caught(routine::START);
    caught.pose = 42;
    EXPECT_EQ(caught.tick().forced_event, 0);
}

TEST(Boss7DropIn, LandsPlaysItsAnimationThenShines) {
    Fight f(routine::DROP_IN);
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::RESTART);
    // Speeds are 16.16 fixed point: 0x90000 is 9 pixels a tick, one over the cap of 0x80000 that
    // the first tick leaves behind.
    f.object.vy = 0x90000;
    f.object.ay = 0x4000;
    f.tick();
    // Falling faster than 8 pixels a tick is capped and the gravity dropped.
    EXPECT_EQ(f.object.vy, 0x80000);
    EXPECT_EQ(f.object.ay, 0);
    EXPECT_EQ(f.object.work[work::ANIMATION], 0);
    // With the speed cleared, the following ticks run only the animation.
    f.object.vy = 0;
    // Animation 0 lasts 2 + 3 ticks; it ends on the sixth step.
    for (int t = 0; t < 5; ++t) f.tick();
    EXPECT_EQ(f.object.routine, routine::DROP_IN);
    // The sounds are cleared right before the deciding tick, so the expectation sees only what the
    // switch to SHINE plays.
    f.harness.sounds.clear();
    f.tick();
    EXPECT_EQ(f.object.routine, routine::SHINE);
    // The sound byte is read from the boss's data through b<> and mapped through the harness's
    // shared sound table; a one-element vector means it plays once.
    EXPECT_EQ(f.harness.sounds,
              (std::vector<std::uint8_t>{f.harness.shared.sound_table[f.boss.b<0x331FB>()]}));
}

// Runs the shine to its end and records, for each tick, the kind of the newest PlaneWindow signal;
// the window is {3, 0, 0} after the first tick and {3, 256, 32} after the second.
TEST(Boss7Shine, RisesDarkensSwapsArtAndRestores) {
    Fight f(routine::SHINE);
    int ticks = 0;
    std::vector<std::uint8_t> kinds;
    while (f.object.routine == routine::SHINE && ticks < 1000) {
        f.tick();
        ++ticks;
        // The harness keeps signals across ticks, so back() is the newest window sent so far, and
        // the assert only proves that at least one exists.
        const auto windows = all<signals::PlaneWindow>(f.harness.signals);
        ASSERT_FALSE(windows.empty());
        kinds.push_back(windows.back().kind);
        if (ticks == 1) {
            EXPECT_EQ(windows.back(), (signals::PlaneWindow{3, 0, 0}));
        }
        if (ticks == 2) {
            EXPECT_EQ(windows.back(), (signals::PlaneWindow{3, 256, 32}));
        }
    }
    // 126 ticks up, 15 levels of 8 ticks down to the dark, the art swap, and
    // 15 levels of 8 ticks back.
    EXPECT_EQ(ticks, 126 + 120 + 1 + 120);
    // The 367 ticks split by kind: 246 = 126 + 120 with kind 3, and 121 = 1 + 120 with kind 7.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 3), 246);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 7), 121);
    // Over the whole shine, a single BossArt signal is sent, carrying 7.
    EXPECT_EQ(all<signals::BossArt>(f.harness.signals), (std::vector<signals::BossArt>{{7}}));
    EXPECT_EQ(count_op(f.harness.signals, PaletteOp::STEP_LINE), 30u);
    EXPECT_EQ(count_op(f.harness.signals, PaletteOp::STEP_TO_STAGE), 30u);
    EXPECT_EQ(palette_ops(f.harness.signals).front(), PaletteOp::step_line({}, 2));
    ASSERT_EQ(count_op(f.harness.signals, PaletteOp::BACKDROP), 1u);
    EXPECT_EQ(f.object.routine, routine::DECIDE);
    // The shine hands over to DECIDE with its timer at 30, so the first choice waits that long.
    EXPECT_EQ(f.object.work[work::TIMER], 30);
}

// One row per choice: the player's offset from x 160, whether the boss is armed, the random seed,
// then the expected SUB, ANIMATION and whether PENDING ends up set.
struct DecideCase {
    const char* name;
    std::int32_t player_dx;
    bool armed;
    std::uint16_t random;
    std::int32_t sub;
    std::int32_t animation;
    std::uint32_t flags_set;
};

TEST(Boss7Decide, ChoosesTheAttackByDistanceArmsAndTheDraw) {
    const DecideCase cases[] = {
        {"near: the close attack", 40, false, 0, 0, 4, 0},
        {"far and unarmed: the lunge and slash", 120, false, 0, 4, 4 * 2, 0},
        {"far, armed, odd draw: the dash-through", 120, true, 1, 8, 4 * 3, flag::PENDING},
        {"far, armed, even draw: the rising slash", -120, true, 2, 16, 4 * 4, 0},
    };
    for (const DecideCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fight f;
        f.player_x = 160 + c.player_dx;
        f.harness.random = c.random;
        f.object.work[work::TIMER] = 0;
        // STRUCK is set in every row; the check below needs it cleared and RESTART set, whichever
        // attack is chosen.
        f.object.work[work::FLAGS] = static_cast<std::int32_t>((c.armed ? flag::ARMED : 0) | flag::STRUCK);
        f.tick();
        EXPECT_EQ(f.object.routine, routine::ATTACK);
        EXPECT_EQ(f.object.work[work::SUB], c.sub);
        EXPECT_EQ(f.object.work[work::ANIMATION], c.animation);
        // PENDING is set only for the dash-through row, where flags_set carries it.
        EXPECT_EQ(flags(f.object) & (flag::PENDING | flag::STRUCK | flag::RESTART), c.flags_set | flag::RESTART);
        // The draw is used only when armed and steps as 5r + 1: seed 1 becomes 6 and seed 2
        // becomes 11; unarmed rows leave the seed as it was.
        EXPECT_EQ(f.harness.random, c.armed ? static_cast<std::uint16_t>(5 * c.random + 1) : c.random);
    }
}

// With the player far off at x 400, the timer runs down by 1 a tick unarmed and by 3 armed: 5
// becomes 4 or 2, and no attack starts.
TEST(Boss7Decide, WaitsOutItsTimerFasterWhenArmed) {
    for (const bool armed : {false, true}) {
        Fight f;
        f.player_x = 400;
        f.object.work[work::TIMER] = 5;
        f.object.work[work::FLAGS] = static_cast<std::int32_t>(armed ? flag::ARMED : 0);
        f.tick();
        EXPECT_EQ(f.object.routine, routine::DECIDE);
        EXPECT_EQ(f.object.work[work::TIMER], armed ? 2 : 4);
    }
}

// With two of the boss's values overwritten through set<>, a player 150 pixels past x 160 makes
// the decide routine dash: SUB stays 0, vx becomes -0x30000 (3 pixels a tick to the left), mapping
// becomes 0x3F0, PENDING is set, and one sound is played from sound_bytes.
TEST(Boss7Decide, DashesInFromAfarAndPlaysItsSound) {
    Fight f;
    set<0x33288>(f.boss, 200);
    set<0x344A2>(f.boss, 100);
    f.player_x = 160 + 150;
    f.object.work[work::TIMER] = 0;
    f.tick();
    EXPECT_EQ(f.object.work[work::SUB], 0);
    EXPECT_EQ(f.object.vx, -0x30000);
    EXPECT_EQ(f.object.mapping, 0x3F0);
    EXPECT_NE(flags(f.object) & flag::PENDING, 0u);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.boss.sound_bytes[f.boss.b<0x3329D>()]}));
}

// Pose 43 sends DECIDE to CAUGHT, which zeroes vx and shows mapping 760; the next tick in CAUGHT
// forces event 6 and sends a single GameFlags signal of 0x1000.
TEST(Boss7Decide, CaughtPlayerAndLunge) {
    Fight caught;
    caught.pose = 43;
    caught.object.vx = 0x10000;
    caught.tick();
    EXPECT_EQ(caught.object.routine, routine::CAUGHT);
    EXPECT_EQ(caught.object.mapping, 760);
    EXPECT_EQ(caught.object.vx, 0);
    // The signals are cleared so the GameFlags check sees only the CAUGHT tick.
    caught.harness.signals.clear();
    EXPECT_EQ(caught.tick().forced_event, 6);
    EXPECT_EQ(all<signals::GameFlags>(caught.harness.signals), (std::vector<signals::GameFlags>{{0x1000}}));

    // An armed boss with the player 50 pixels to its left: the plain tick leaves it deciding, then
    // the same record updated with player_flag set starts the lunge: SUB 4, facing 0, and vx equal
    // to the negated k<0x3446E>.
    Fight lunge;
    lunge.player_x = 160 - 50;
    lunge.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::ARMED);
    // Without the player flag there is no lunge.
    lunge.tick();
    EXPECT_EQ(lunge.object.routine, routine::DECIDE);
    enemies::ctx::Ctx c = lunge.ctx();
    c.boss.player_flag = 1;
    lunge.object.work[work::ANIMATION] = 0x0300;
    lunge.boss.update(c, lunge.object, {}, lunge.terrain);
    EXPECT_EQ(lunge.object.routine, routine::ATTACK);
    EXPECT_EQ(lunge.object.work[work::SUB], 4);
    EXPECT_EQ(lunge.object.facing, 0);
    EXPECT_EQ(lunge.object.vx, -lunge.boss.k<0x3446E>());
    EXPECT_EQ(flags(lunge.object) & (flag::LUNGING | flag::ARMED), flag::LUNGING | flag::ARMED);
}

TEST(Boss7Parry, TheSecondMarkedParryInARowTakesTheDefault) {
    Fight f;
    f.pose = 40;
    // The clank is looked up through the shared table, while the default parry's sound below comes
    // from the boss's own sound_bytes.
    const std::uint8_t clank = f.harness.shared.sound_table[f.boss.b<0x3439F>()];
    // First: the parry chosen by height (boss 152 − player 160 + 27 = 19, below 24).
    f.object.hit_result = play::objects::HIT_DEFLECTED;
    f.tick();
    EXPECT_EQ(f.object.routine, routine::PARRY);
    EXPECT_EQ(f.object.work[work::ANIMATION] & 0xFF, 4 * 7);
    // 30, less this tick's count down.
    EXPECT_EQ(f.object.work[work::GUARD_TIME], 29);
    // The low nibble of COUNTERS counts marked parries; the first deflection makes it 1.
    EXPECT_EQ(f.object.work[work::COUNTERS] & 0xF, 1);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{clank}));
    EXPECT_EQ(f.harness.effects.size(), 1u);
    // Second, inside the clank cooldown: no spark, the default parry and its sound.
    f.harness.sounds.clear();
    f.object.hit_result = play::objects::HIT_DEFLECTED;
    f.tick();
    EXPECT_EQ(f.object.work[work::ANIMATION] & 0xFF, 4 * 6);
    EXPECT_EQ(flags(f.object) & flag::DEFAULT_PARRY, flag::DEFAULT_PARRY);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.boss.sound_bytes[f.boss.b<0x342BB>()]}));
    // The count stays at one, so the second deflection adds no spark.
    EXPECT_EQ(f.harness.effects.size(), 1u);
    // A third while the default parry runs changes nothing.
    f.object.hit_result = play::objects::HIT_DEFLECTED;
    f.tick();
    EXPECT_EQ(f.object.work[work::ANIMATION] & 0xFF, 4 * 6);
    // The counter still rises to 2 even though the running default parry keeps its animation.
    EXPECT_EQ(f.object.work[work::COUNTERS] & 0xF, 2);
}

// Each row gives a pose (optional, so the fixture can also run without one), the player's y, the
// expected animation, and the parry counter before and after.
TEST(Boss7Parry, HeightAndUnmarkedPosesPickTheParry) {
    struct Case {
        std::optional<std::size_t> pose;
        std::int32_t player_y;
        std::int32_t animation;
        std::int32_t before, after;
    };
    // Unmarked poses never count; a strike from below takes the high parry.
    const Case cases[] = {{5, 160, 4 * 7, 1, 1}, {5, 200, 4 * 8, 1, 1}, {40, 200, 4 * 8, 0, 1}};
    for (const Case& c : cases) {
        Fight f;
        f.pose = c.pose;
        f.player_y = c.player_y;
        f.object.work[work::COUNTERS] = c.before;
        f.object.hit_result = play::objects::HIT_DEFLECTED;
        f.tick();
        EXPECT_EQ(f.object.work[work::ANIMATION] & 0xFF, c.animation);
        EXPECT_EQ(f.object.work[work::COUNTERS] & 0xF, c.after);
    }
}

// The first hurt hit on a flashing boss sets it ACTIVE, takes the 5 points below 0x4000 off
// stamina (20 to 15), refills health to 0x4000, sets the guard time to 15 and the cooldown from
// w<0x34626>, and starts the series count in bits 4..7 of COUNTERS at 1.
TEST(Boss7Hit, ARealHitCostsStaminaAndAFastSeriesKnocksBack) {
    Fight f(routine::ATTACK);
    f.object.work[work::SUB] = 99;
    f.object.work[work::STAMINA] = 20;
    // One of the boss's values is overwritten to 2 before the series starts.
    set<0x345B9>(f.boss, 2);
    f.object.health = 0x4000 - 5;
    f.object.state = play::objects::FLASHING;
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    EXPECT_EQ(f.object.state, play::objects::ACTIVE);
    EXPECT_EQ(f.object.work[work::STAMINA], 15);
    // The invulnerability holds the guard time.
    EXPECT_EQ(f.object.work[work::GUARD_TIME], 15);
    EXPECT_EQ(f.object.cooldown, f.boss.w<0x34626>());
    EXPECT_EQ(f.object.health, 0x4000);
    EXPECT_EQ((f.object.work[work::COUNTERS] >> 4) & 0xF, 1);
    // Inside the series countdown the second hit knocks the boss back.
    f.object.routine = routine::ATTACK;
    // The mapping is set before the second hit, which then takes the cooldown from w<0x34632> and
    // moves to KNOCKED_BACK.
    f.object.mapping = f.boss.w<0x342FA>();
    f.object.health = 0x4000 - 1;
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    EXPECT_EQ(f.object.cooldown, f.boss.w<0x34632>());
    EXPECT_EQ(f.object.routine, routine::KNOCKED_BACK);
    EXPECT_EQ(f.object.vx, -f.boss.k<0x345D0>());
    EXPECT_EQ(f.object.vy, f.boss.k<0x345E4>());
    EXPECT_EQ(f.object.ay, f.boss.k<0x33660>());
    // Counted down once by the knock-back routine in the same tick.
    EXPECT_EQ(f.object.work[work::TIMER], f.boss.k<0x345F6>() - 1);
}

// In the stamina phase a hurt hit leaves health at 10, while stamina falls from 12 to 9.
TEST(Boss7Hit, InTheStaminaPhaseHealthIsKeptAndStaminaFollowsIt) {
    Fight f(routine::ATTACK);
    f.object.work[work::SUB] = 99;
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::STAMINA_PHASE);
    f.object.work[work::STAMINA] = 12;
    f.object.health = 10;
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    EXPECT_EQ(f.object.health, 10);
    EXPECT_EQ(f.object.work[work::STAMINA], 9);
}

// Landing from a knock-back with the timer at 0 always clears the parry counter. Outside the
// stamina phase, stamina 0 leads back to DECIDE, while -1 starts the phase change with stamina 12,
// health 13, mapping 0x300 and both phase flags. In the stamina phase, 3 leads to DECIDE, while -1
// leads to the final attack at SUB 20.
TEST(Boss7KnockedBack, LandingLeadsOnByStaminaAndPhase) {
    struct Case {
        std::uint32_t flags;
        std::int32_t stamina;
        std::uint16_t routine;
        std::int32_t sub;
    };
    const Case cases[] = {
        {0, 0, routine::DECIDE, 0},
        {0, -1, routine::PHASE_CHANGE, 0},
        {flag::STAMINA_PHASE, 3, routine::DECIDE, 0},
        {flag::STAMINA_PHASE, -1, routine::ATTACK, 20},
    };
    for (const Case& c : cases) {
        Fight f(routine::KNOCKED_BACK);
        f.object.work[work::TIMER] = 0;
        f.object.work[work::FLAGS] = static_cast<std::int32_t>(c.flags);
        f.object.work[work::STAMINA] = c.stamina;
        f.object.work[work::COUNTERS] = 3;
        f.object.health = 7;
        f.tick();
        EXPECT_EQ(f.object.routine, c.routine);
        EXPECT_EQ(f.object.work[work::SUB], c.sub);
        EXPECT_EQ(f.object.work[work::COUNTERS] & 0xF, 0);
        if (c.routine == routine::PHASE_CHANGE) {
            EXPECT_EQ(f.object.work[work::STAMINA], 12);
            EXPECT_EQ(f.object.health, 13);
            EXPECT_EQ(f.object.mapping, 0x300);
            EXPECT_EQ(flags(f.object) & (flag::SECOND_PHASE | flag::STAMINA_PHASE),
                      flag::SECOND_PHASE | flag::STAMINA_PHASE);
        }
        if (c.sub == 20) {
            EXPECT_NE(flags(f.object) & flag::FINAL_ATTACK, 0u);
        }
    }
    // Still in the air: nothing more than the speeds.
    Fight air(routine::KNOCKED_BACK);
    air.object.work[work::TIMER] = 0;
    air.object.vy = -0x20000;
    air.tick();
    EXPECT_EQ(air.object.routine, routine::KNOCKED_BACK);
    EXPECT_EQ(air.object.mapping, air.boss.w<0x33FD2>());
}

// From timer 0, each END tick forces event 6 and sends one GameFlags signal; NextSubstage comes on
// the 128th, with mapping and lingering left at 0.
TEST(Boss7End, HandsTheStageOnExactly128TicksAfterItStarts) {
    Fight f(routine::END);
    f.object.work[work::TIMER] = 0;
    int ticks = 0;
    while (all<signals::NextSubstage>(f.harness.signals).empty() && ticks < 300) {
        EXPECT_EQ(f.tick().forced_event, 6);
        ++ticks;
    }
    EXPECT_EQ(ticks, 128);
    EXPECT_EQ(all<signals::GameFlags>(f.harness.signals).size(), 128u);
    EXPECT_EQ(f.object.mapping, 0);
    EXPECT_EQ(f.object.lingering, 0);
    // Routine numbers without a case of their own end the same way.
    Fight other(200);
    // A timer of 127 is one tick short of the 128 that END counts to, so a single tick hands the
    // stage on.
    other.object.work[work::TIMER] = 127;
    other.tick();
    EXPECT_EQ(all<signals::NextSubstage>(other.harness.signals).size(), 1u);
}

// The first dying tick, with random 7 and the camera at (500, 20), sends five effects of kind 12
// showing mappings 0x300 + 184 + i. All five share one spot from two draws: r1 = 36 gives x 536,
// and r2 = 181 gives y 201.
TEST(Boss7Dying, ShowersTheDeathFramesAndFadesToWhite) {
    Fight f(routine::DYING);
    f.object.work[work::TIMER] = 1;
    f.harness.random = 7;
    enemies::ctx::Ctx c = f.ctx();
    c.camera_x = 500;
    c.camera_y = 20;
    f.boss.update(c, f.object, {}, f.terrain);
    // Animation 23: five frames of 2..6 ticks.
    ASSERT_EQ(f.harness.effects.size(), 5u);
    const std::uint16_t r1 = 5 * 7 + 1, r2 = static_cast<std::uint16_t>(5 * r1 + 1);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& e = f.harness.effects[i];
        EXPECT_EQ(e.kind, 12);
        EXPECT_EQ(e.mapping, 0x300 + 8 * 23 + i);
        EXPECT_EQ(e.x, 500 + r1 % 320);
        EXPECT_EQ(e.y, 20 + r2 % 224);
        EXPECT_EQ(e.art_word, 0x2000);
    }
    // The fourth frame's timers are {5, 10}.
    EXPECT_EQ(f.harness.effects[3].timers, (std::array<std::uint16_t, 2>{5, 10}));
    EXPECT_EQ(all<signals::GameFlags>(f.harness.signals), (std::vector<signals::GameFlags>{{0x1002}}));
    // The first tick also sends GameFlags 0x1002 and sets PHASE_BITS to 0x100.
    EXPECT_EQ(f.object.work[work::PHASE_BITS], 0x100);
    // Every 2 ticks one more white level: 14 more, then the end routine.
    int ticks = 1;
    while (f.object.routine == routine::DYING && ticks < 100) {
        f.tick();
        ++ticks;
    }
    // The 29 ticks are the first one plus 14 levels at 2 ticks each.
    EXPECT_EQ(ticks, 29);
    EXPECT_EQ(f.object.routine, routine::END);
}

// With player_flag set the teleport waits at SUB 0. On the next tick it moves to SUB 4, takes the
// player's y of 120 and an x clamped to 288, and clears PENDING, keeping ARMED and STAMINA_PHASE.
TEST(Boss7Teleport, AppearsBesideThePlayerAndBlinks) {
    Fight f(routine::TELEPORT);
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::ARMED | flag::PENDING | flag::STAMINA_PHASE);
    f.player_x = 400;
    f.player_y = 120;
    // Held while the player flag is set.
    enemies::ctx::Ctx c = f.ctx();
    c.boss.player_flag = 1;
    f.boss.update(c, f.object, {}, f.terrain);
    EXPECT_EQ(f.object.work[work::SUB], 0);
    f.tick();
    EXPECT_EQ(f.object.work[work::SUB], 4);
    EXPECT_EQ(f.object.y, 120);
    // 400 + 40, clamped to the camera's right limit 288.
    EXPECT_EQ(f.object.x, 288);
    EXPECT_EQ(flags(f.object), flag::ARMED | flag::STAMINA_PHASE);
}

// Pose 70 with the boss at y 170 sends it to TELEPORT; pose 65 knocks it back and takes stamina
// from 10 to 2; pose 66 leaves it deciding.
TEST(Boss7Poses, ThrowsOutOfAWallOrKnocksBack) {
    Fight wall;
    wall.pose = 70;
    wall.object.y = 170;
    wall.tick();
    EXPECT_EQ(wall.object.routine, routine::TELEPORT);

    Fight open;
    open.pose = 65;
    open.object.work[work::STAMINA] = 10;
    open.tick();
    EXPECT_EQ(open.object.routine, routine::KNOCKED_BACK);
    EXPECT_EQ(open.object.work[work::STAMINA], 2);

    Fight other;
    other.pose = 66;
    other.tick();
    EXPECT_EQ(other.object.routine, routine::DECIDE);
}

// Each row gives the pose, the player's offset from x 160, the side passed in the context, the
// expected ShovePlayer values and the guard time left from 5.
TEST(Boss7Guard, PushesThePlayerAwayWhileGuarding) {
    struct Case {
        std::size_t pose;
        std::int32_t player_dx;
        std::uint8_t side;
        std::vector<std::int32_t> pushes;
        std::int32_t guard;
    };
    // Pose 40 pushes 2 pixels toward the side's direction at offset 100 but not at 111, and the
    // guard drops to 4. Pose 29 pushes at 100 but not at 120, and the guard drops to 1 at both
    // offsets and to 0 at 130.
    const Case cases[] = {
        {40, 100, 1, {2}, 4},
        {40, 100, 0, {-2}, 4},
        {40, 111, 1, {}, 4},
        {29, 100, 1, {2}, 1},
        {29, 120, 1, {}, 1},
        {29, 130, 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pose << " " << c.player_dx);
        Fight f;
        f.pose = c.pose;
        f.player_x = 160 + c.player_dx;
        f.object.work[work::GUARD_TIME] = 5;
        enemies::ctx::Ctx ctx = f.ctx();
        ctx.boss.side = c.side;
        ctx.boss.reference_x = 300;
        ctx.boss.reference_y = 100;
        f.boss.update(ctx, f.object, {}, f.terrain);
        std::vector<std::int32_t> pushes;
        for (const auto& s : all<signals::ShovePlayer>(f.harness.signals)) pushes.push_back(s.value);
        EXPECT_EQ(pushes, c.pushes);
        EXPECT_EQ(f.object.work[work::GUARD_TIME], c.guard);
    }
}

}  // namespace

namespace {

// Reads the sub-step of the routine from the work slots.
std::int32_t sub_of(const Enemy& o) { return o.work[work::SUB]; }

// The first phase change with the player near runs the retreat attack at SUB 12, facing 0, and
// marks RETREAT_USED, so it happens once.
TEST(Boss7PhaseChange, RetreatsOnceThenFadesWhiteAndArmsItself) {
    Fight near(routine::PHASE_CHANGE);
    near.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::SECOND_PHASE | flag::STAMINA_PHASE);
    near.player_x = 150;
    near.tick();
    EXPECT_EQ(near.object.routine, routine::ATTACK);
    EXPECT_EQ(sub_of(near.object), 12);
    EXPECT_EQ(near.object.facing, 0);
    EXPECT_NE(flags(near.object) & flag::RETREAT_USED, 0u);

    Fight f(routine::PHASE_CHANGE);
    // Once the retreat is used, a patched value of 4 lets the fade start. It sets SUB 4, clears
    // SECOND_PHASE and RETREAT_USED, sets the timer to 2, sends one kind-13 effect from x 160 and
    // plays sound 5.
    set<0x1EF02>(f.boss, 4);
    f.object.work[work::FLAGS] =
        static_cast<std::int32_t>(flag::SECOND_PHASE | flag::STAMINA_PHASE | flag::RETREAT_USED);
    f.player_x = 150;
    f.tick();
    EXPECT_EQ(sub_of(f.object), 4);
    EXPECT_EQ(f.object.mapping, f.boss.w<0x33D46>());
    EXPECT_EQ(flags(f.object) & (flag::SECOND_PHASE | flag::RETREAT_USED), 0u);
    EXPECT_EQ(f.object.work[work::TIMER], 2);
    ASSERT_EQ(f.harness.effects.size(), 1u);
    EXPECT_EQ(f.harness.effects[0].kind, 13);
    EXPECT_EQ(f.harness.effects[0].stage, 2);
    EXPECT_EQ(f.harness.effects[0].kind_arg, 1);
    EXPECT_EQ(f.harness.effects[0].origin_x, 160);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.harness.shared.sound_table[5]}));

    // Fifteen white levels up and fifteen down, two ticks each.
    f.harness.signals.clear();
    int up = 0;
    while (sub_of(f.object) == 4 && up < 100) {
        f.tick();
        ++up;
    }
    EXPECT_EQ(up, 30);
    // There are 45 WHITEN ops, three for each of the 15 levels.
    EXPECT_EQ(count_op(f.harness.signals, PaletteOp::WHITEN), 45u);
    f.harness.signals.clear();
    f.harness.sounds.clear();
    int down = 0;
    while (sub_of(f.object) == 8 && down < 100) {
        f.tick();
        ++down;
    }
    EXPECT_EQ(down, 30);
    EXPECT_EQ(count_op(f.harness.signals, PaletteOp::STEP_TO_STAGE), 30u);
    const auto ops = palette_ops(f.harness.signals);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), PaletteOp::step_line(f.boss.flash_palette, 1)), 15);
    EXPECT_EQ(sub_of(f.object), 12);
    EXPECT_EQ(f.object.mapping, f.boss.w<0x33E8E>());
    EXPECT_NE(f.harness.effects[0].flags & 4u, 0u);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.harness.shared.sound_table[6]}));
    // At the end of the fade: SUB 12, mapping w<0x33E8E>, bit 4 set on the first effect's flags,
    // sound 6, and effect program number 5 in OBJECT_STATE.
    EXPECT_EQ(bosses::boss7::program::number(static_cast<std::uint32_t>(f.object.work[work::OBJECT_STATE])), 5u);

    // The effect program ran its first tick with the fade's last; three more,
    // then its end arms the boss on the next.
    f.harness.signals.clear();
    int armed = 0;
    while (f.object.routine == routine::PHASE_CHANGE && armed < 100) {
        f.tick();
        ++armed;
    }
    // Four more ticks bring the boss back to DECIDE, armed. Along the way it sends BossArt 8 and
    // at least one kind-12 effect.
    EXPECT_EQ(armed, 4);
    EXPECT_EQ(f.object.routine, routine::DECIDE);
    EXPECT_NE(flags(f.object) & flag::ARMED, 0u);
    EXPECT_EQ(all<signals::BossArt>(f.harness.signals), (std::vector<signals::BossArt>{{8}}));
    EXPECT_GE(std::count_if(f.harness.effects.begin(), f.harness.effects.end(),
                            [](const play::objects::Effect& e) { return e.kind == 12; }),
              1);
}

}  // namespace
