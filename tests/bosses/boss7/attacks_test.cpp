// The swordsman's attacks, attached-object programs, weapons, shadows and
// after-images, on hand-set records.

#include <gtest/gtest.h>

#include <algorithm>

#include "boss7_fixture.hpp"
#include "bosses/boss7/state.hpp"

namespace {

using namespace boss7_test;
using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
namespace signals = play::hits::signals;
namespace flag = bosses::boss7::flag;
namespace routine = bosses::boss7::routine;
namespace work = bosses::boss7::work;

// Builds a fight already in the ATTACK routine at step `sub`, replacing the whole flags word
// (ARMED unless told otherwise); every other work word keeps what Fight's constructor gave it, so
// TIMER starts at 100.
Fight attack(std::int32_t sub, std::uint32_t flags = flag::ARMED) {
    Fight f(routine::ATTACK);
    f.object.work[work::SUB] = sub;
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flags);
    return f;
}

TEST(Boss7Attacks, TheDashThroughAlternatesBetweenStrikeAndVolleys) {
    Fight f = attack(8);
    std::vector<std::int32_t> subs, animations;
    // Each round puts the boss back at step 8 on the mapping w<0x337AE>() with a timer of 2, so
    // one tick takes the step out of its wait, and the rounds show which step it picks each time
    // it leaves.
    for (int round = 0; round < 5; ++round) {
        f.object.routine = routine::ATTACK;
        f.object.work[work::SUB] = 8;
        f.object.mapping = f.boss.w<0x337AE>();
        f.object.work[work::TIMER] = 2;
        f.tick();
        subs.push_back(f.object.work[work::SUB]);
        animations.push_back(f.object.work[work::ANIMATION]);
    }
    const std::int32_t strike = f.boss.k<0x3437A>(), volleys = f.boss.k<0x3436A>();
    // Four of the five rounds go to step 24 with the strike animation; only the fourth goes to
    // step 20 with the volleys animation.
    EXPECT_EQ(subs, (std::vector<std::int32_t>{24, 24, 24, 20, 24}));
    EXPECT_EQ(animations, (std::vector<std::int32_t>{strike, strike, strike, volleys, strike}));
    // Waiting on its mapping, the timer only counts.
    f.object.work[work::SUB] = 8;
    f.object.mapping = f.boss.w<0x337AE>();
    // Unlike the rounds above that start at 2, a timer of 5 is not run out by one tick.
    f.object.work[work::TIMER] = 5;
    f.tick();
    EXPECT_EQ(f.object.work[work::SUB], 8);
    EXPECT_EQ(f.object.work[work::TIMER], 4);
}

TEST(Boss7Attacks, AnEmptyVolleyListFallsAtOnce) {
    Fight f = attack(20);
    // With the volley list cleared there is nothing to fire, so step 8 moves on to step 12 on the
    // first tick and spawns no projectile.
    f.boss.sequence.clear();
    f.object.work[work::ATTACK_STEP] = 8;
    // A rising vy shows that the fall zeroes the speed and sets the gravity from k<0x33660>() on
    // its own.
    f.object.vy = -0x10000;
    f.tick();
    EXPECT_EQ(f.object.work[work::ATTACK_STEP], 12);
    EXPECT_EQ(f.object.vy, 0);
    EXPECT_EQ(f.object.ay, f.boss.k<0x33660>());
    EXPECT_EQ(f.object.mapping, f.boss.start_mapping());
    EXPECT_EQ(f.object.work[work::ANIMATION], f.boss.recovery_animation());
    EXPECT_TRUE(f.harness.projectiles.empty());
}

TEST(Boss7Attacks, VolleysFireTheListEveryPeriod) {
    Fight f = attack(20);
    set<0x33972>(f.boss, 3);
    f.object.work[work::ATTACK_STEP] = 8;
    // With the timer at 3, shots land on ticks 3, 6, 9 and 12, one every three ticks.
    f.object.work[work::TIMER] = 3;
    f.object.work[work::FLAGS] |= static_cast<std::int32_t>(flag::ENDED);
    int ticks = 0;
    std::vector<int> shots_at;
    // The cap of 100 ticks ends the loop even if the step never leaves 8.
    while (f.object.work[work::ATTACK_STEP] == 8 && ticks < 100) {
        const std::size_t before = f.harness.projectiles.size();
        f.tick();
        ++ticks;
        if (f.harness.projectiles.size() > before) shots_at.push_back(ticks);
    }
    EXPECT_EQ(shots_at, (std::vector<int>{3, 6, 9, 12}));
    // The step leaves on tick 13, one tick after the last shot.
    EXPECT_EQ(ticks, 13);
    ASSERT_EQ(f.harness.projectiles.size(), 4u);
    // The entries 0, 3, 8 and 5 name their mappings.
    EXPECT_EQ(f.harness.projectiles[2].mapping, 0x300 + 0xC8);
    // The height offset k<0x1F1EC>() is the same one energy() subtracts in Boss7Energy, here from
    // the boss's y of 152.
    EXPECT_EQ(f.harness.projectiles[0].y, 152 - f.boss.k<0x1F1EC>());
    // The fourth shot (the count was 3) plays the volley sound.
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.harness.shared.sound_table[f.boss.b<0x339E9>()]}));
}

TEST(Boss7Attacks, TheFinalAttackEndsInTheDyingRoutine) {
    Fight f = attack(20, flag::ARMED | flag::FINAL_ATTACK | flag::STAMINA_PHASE | flag::ENDED);
    f.object.work[work::ATTACK_STEP] = 4;
    f.object.work[work::TIMER] = 2;
    f.object.work[work::TOGGLE] = 5;
    f.object.mapping = 0x350;
    // The expected sounds are sound_bytes indexed by the byte read back at this address, followed
    // by 0xFF.
    set<0x33956>(f.boss, 0x0003);
    f.tick();
    EXPECT_EQ(f.object.routine, routine::DYING);
    // The dying routine starts one mapping on from 0x350, takes its timer from k<0x3393C>() and
    // clears the toggle word.
    EXPECT_EQ(f.object.mapping, 0x351);
    EXPECT_EQ(f.object.work[work::TIMER], f.boss.k<0x3393C>());
    EXPECT_EQ(f.object.work[work::TOGGLE], 0);
    EXPECT_EQ(f.harness.sounds,
              (std::vector<std::uint8_t>{f.boss.sound_bytes[f.boss.b<0x33956>()], 0xFF}));
}

TEST(Boss7Attacks, TheUnarmedSlashThrowsItsPieces) {
    Fight f = attack(4, 0);
    const std::uint16_t throw_mapping = f.boss.w<0x3340E>();
    // The ANIMATION word of 4 * 2 selects animation 2, whose first frame shows the throw mapping
    // for one tick, so the pieces go out on the restart tick itself.
    f.boss.animations[2] = {{throw_mapping, 1}, {0x100, 5}};
    set<0x33425>(f.boss, 3);
    f.object.work[work::ANIMATION] = 4 * 2;
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::RESTART);
    f.tick();
    ASSERT_EQ(f.harness.projectiles.size(), 4u);
    // Records 2, 2, 1 and 0 of the spawn points, mirrored for a boss facing right.
    const Projectile& first = f.harness.projectiles[0];
    // Offsets are taken from the boss's position (160, 152) set by Fight.
    EXPECT_EQ(first.x, 160 - 8);
    EXPECT_EQ(first.y, 152 - 10);
    EXPECT_EQ(first.vx, 16);
    EXPECT_EQ(first.vy, 2);
    EXPECT_EQ(first.mapping, 0x3D5);
    EXPECT_EQ(first.contact_damage, 3);
    EXPECT_EQ(first.param_b, 0xFFFF);
    EXPECT_EQ(f.harness.projectiles[2].x, 160 - 4);
    EXPECT_EQ(f.harness.projectiles[3].mapping, 0x3D1);
    // This sound goes through the shared sound table, not through the boss's sound_bytes.
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.harness.shared.sound_table[f.boss.b<0x3341D>()]}));
}

TEST(Boss7Attacks, TheJumpFiresAFan) {
    Fight f = attack(12, 0);
    // Animation 3, picked by the word 4 * 3, shows 0x100 for one tick before the fan fires.
    f.boss.animations[3] = {{0x100, 1}, {0x101, 4}};
    set<0x336A2>(f.boss, 0);
    set<0x336B9>(f.boss, 1);
    // Entry {10, 20} drives the first shot and entry {-5, 0} the second.
    f.boss.half_turn[8] = {10, 20};
    f.boss.half_turn[0] = {-5, 0};
    f.object.work[work::ANIMATION] = 4 * 3;
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::RESTART);
    f.tick();
    ASSERT_EQ(f.harness.projectiles.size(), 2u);
    const Projectile& a = f.harness.projectiles[0];
    // Record 1: direction 8, shift 1, the player to the right.
    EXPECT_EQ(a.x, 160 - 4);
    EXPECT_EQ(a.y, 152 - 9);
    // 320 and -640 are the entry {10, 20} scaled by 32 with y negated; the second shot's -80 is -5
    // scaled by 16.
    EXPECT_EQ(a.vx, 320);
    EXPECT_EQ(a.vy, -640);
    EXPECT_EQ(a.mapping, 0x3E3);
    EXPECT_EQ(a.flip, 0);
    const Projectile& b = f.harness.projectiles[1];
    EXPECT_EQ(b.vx, -80);
    // Of the two shots, only the one moving left is flipped.
    EXPECT_EQ(b.flip, 1);
}

// Counts projectiles with a lifetime of 2, the pieces a program attaches each tick, so a
// free-flying hook is left out of the count.
std::size_t pieces(const Fight& f) {
    return static_cast<std::size_t>(std::count_if(f.harness.projectiles.begin(), f.harness.projectiles.end(),
                                                  [](const Projectile& p) { return p.lifetime == 2; }));
}

TEST(Boss7Programs, TheSwordTrailAndItsEchoes) {
    Fight f(routine::CAUGHT);
    f.pose = 42;
    f.boss.animations[10] = {{0x200, 2}, {0x201, 1}};
    f.boss.animations[11] = {{0x210, 2}};
    // The program reads its trail animation number from this constant (4 * 10 picks animation 10)
    // and its echo animation from 0x1E57C (animation 11).
    set<0x1E4BC>(f.boss, 4 * 10);
    set<0x1E57C>(f.boss, 4 * 11);
    set<0x1E58C>(f.boss, 0x0012);
    // Program 1 starts at origin (100, 80); the boss itself stays in CAUGHT throughout.
    bosses::boss7::start_program(f.object, 1, 100, 80, false);
    std::vector<std::size_t> counts;
    std::vector<std::uint16_t> first;
    for (int t = 0; t < 9; ++t) {
        f.tick();
        counts.push_back(pieces(f));
        first.push_back(f.harness.projectiles.empty() ? 0xFFFF : f.harness.projectiles[0].mapping);
    }
    // Last tick's pieces are taken back before this tick's are attached.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 1, 2, 2, 2, 1, 0}));
    // The 0xFFFF at the end marks the ninth tick, after which no projectile is left.
    EXPECT_EQ(first, (std::vector<std::uint16_t>{0x200, 0, 0x201, 0x210, 0x210, 0x210, 0x210, 0x210, 0xFFFF}));
    // When the program is done its number in OBJECT_STATE falls back to 0, STRUCK is set and the
    // trail sound has played once.
    EXPECT_EQ(bosses::boss7::program::number(static_cast<std::uint32_t>(f.object.work[work::OBJECT_STATE])), 0u);
    EXPECT_NE(flags(f.object) & flag::STRUCK, 0u);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.harness.shared.sound_table[f.boss.trail_sound()]}));
}

TEST(Boss7Programs, AttachedPiecesCarryTheirWords) {
    Fight f(routine::CAUGHT);
    f.pose = 42;
    f.boss.animations[10] = {{0x200, 4}};
    set<0x1E4BC>(f.boss, 4 * 10);
    // A negative origin x is carried to the piece as it stands.
    bosses::boss7::start_program(f.object, 1, -20, 80, false);
    f.tick();
    ASSERT_EQ(f.harness.projectiles.size(), 1u);
    const Projectile& p = f.harness.projectiles[0];
    EXPECT_EQ(p.x, -20);
    EXPECT_EQ(p.y, 80);
    EXPECT_EQ(p.param_a, 0x2000);
    EXPECT_EQ(p.param_b, 2);
    // 4 is the preset's trail_damage.
    EXPECT_EQ(p.contact_damage, 4);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.hostile, 1);
}

TEST(Boss7Programs, TheChainThrowsTheHookThatReelsThePlayerIn) {
    Fight f(routine::CAUGHT);
    f.pose = 42;
    f.boss.animations[12] = {{0x220, 2}};
    set<0x1F2E4>(f.boss, 4 * 12);
    bosses::boss7::start_program(f.object, 3, 100, 80, false);
    // The chain's own frames still run for the first two ticks, so only one attached piece exists.
    f.tick();
    f.tick();
    EXPECT_EQ(pieces(f), 1u);
    f.tick();
    // Age 2: past the chain's frames, the hook flies.
    ASSERT_EQ(f.harness.projectiles.size(), 1u);
    Projectile& hook = f.harness.projectiles[0];
    // The hook starts from the program origin (100, 80) moved by k<0x1F342>() and k<0x1F366>(),
    // and flies left at k<0x1F346>().
    EXPECT_EQ(hook.x, 100 - f.boss.k<0x1F342>());
    EXPECT_EQ(hook.y, 80 + f.boss.k<0x1F366>());
    EXPECT_EQ(hook.vx, -f.boss.k<0x1F346>());
    EXPECT_EQ(hook.mapping, f.boss.w<0x1F414>());
    ASSERT_TRUE(hook.frame_cycle);
    EXPECT_EQ((*hook.frame_cycle)[1].mapping, f.boss.w<0x1F424>());
    // 7 is the preset's chain_damage, and the program has moved on to number 4 once the hook is
    // out.
    EXPECT_EQ(hook.contact_damage, 7);
    EXPECT_EQ(bosses::boss7::program::number(static_cast<std::uint32_t>(f.object.work[work::OBJECT_STATE])), 4u);
    EXPECT_NE(flags(f.object) & flag::STRUCK, 0u);

    // Marks the hook as caught 50 to the left of the origin and changes the pose; the signals are
    // cleared so only this tick's shove is checked.
    hook.caught = 1;
    hook.x = 150;
    f.pose = 1;
    f.harness.signals.clear();
    f.tick();
    // Reeled to the hook less 32, within the camera's 40..280.
    EXPECT_EQ(all<signals::ShovePlayer>(f.harness.signals), (std::vector<signals::ShovePlayer>{{118 - 200}}));
    // Pose 40 ends the reel: the hook is killed and the program number returns to 0.
    f.pose = 40;
    f.tick();
    EXPECT_EQ(f.harness.projectiles[0].alive, 0);
    EXPECT_EQ(bosses::boss7::program::number(static_cast<std::uint32_t>(f.object.work[work::OBJECT_STATE])), 0u);
}

TEST(Boss7Weapons, AStruckBladeBurstsAndMarksTheStep) {
    Fight f(routine::CAUGHT);
    f.pose = 42;
    // The blade's animation is 13, and the mapping 0x300 + 8 * 13 + 2 is its third frame in the
    // preset's layout.
    set<0x33B42>(f.boss, 4 * 13);
    f.object.mapping = 0x300 + 8 * 13 + 2;
    // Age 2 has bit 1 set, so the blade is shown on this tick.
    f.object.age = 2;
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::weapon(2));
    f.tick();
    ASSERT_EQ(f.harness.projectiles.size(), 1u);
    Projectile& blade = f.harness.projectiles[0];
    EXPECT_EQ(blade.kind, 2);
    EXPECT_EQ(blade.param_a, 0x2000);
    EXPECT_EQ(blade.flip, 1);
    // 8 is the preset's weapon_damage; the blade keeps the weapon's kind 2.
    EXPECT_EQ(blade.contact_damage, 8);
    EXPECT_EQ(blade.x, 160 - 12);
    EXPECT_EQ(blade.y, 152 - 8);
    EXPECT_EQ(blade.mapping, f.boss.w<0x1F124>());
    EXPECT_EQ(blade.box_mode, 2u);
    // Off the age's bit 1 it hides.
    f.object.age = 4;
    f.tick();
    EXPECT_EQ(f.harness.projectiles[0].mapping, 0);
    // A struck blade found on an age with bit 1 set bursts: it is removed, its weapon flag gives
    // way to STRUCK, a sound plays and three burst effects appear at its x.
    f.harness.projectiles[0].struck = 1;
    f.object.age = 6;
    f.tick();
    EXPECT_TRUE(f.harness.projectiles.empty());
    EXPECT_EQ(flags(f.object) & (flag::weapon(2) | flag::STRUCK), flag::STRUCK);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.boss.sound_bytes[2]}));
    ASSERT_EQ(f.harness.effects.size(), 3u);
    EXPECT_EQ(f.harness.effects[0].mapping, 0x3A0);
    EXPECT_EQ(f.harness.effects[0].x, 160 - 12);
}

TEST(Boss7Weapons, MarksClearWhenTheirPoseEnds) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::uint16_t mapping;
        std::optional<std::size_t> pose;
        std::uint64_t age;
        bool kept;
    };
    // This fight is used only to read the mappings the cases need.
    Fight probe;
    const std::uint16_t start = probe.boss.start_mapping(), hold = probe.boss.w<0x337AE>();
    const Case cases[] = {
        {"the lunge's blade at the start mapping", 1, start, 42, 2, false},
        {"the lunge's blade off bit 1", 1, start, 42, 1, true},
        {"the lunge's blade elsewhere", 1, 0x123, 42, 2, true},
        {"the chain's weapon while held", 3, static_cast<std::uint16_t>(hold + 1), 42, 2, true},
        {"the chain's weapon after", 3, 0x123, 42, 2, false},
        {"a recoil interrupts", 3, probe.boss.w<0x33FD2>(), 42, 1, false},
        {"a thrown player interrupts", 1, 0x123, 70, 1, false},
    };
    // Each case is a fresh CAUGHT fight with one weapon flag; "kept" means both the flag and its
    // single projectile survive the tick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight f(routine::CAUGHT);
        f.pose = c.pose;
        f.object.mapping = c.mapping;
        f.object.age = c.age;
        f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::weapon(c.kind));
        f.tick();
        EXPECT_EQ((flags(f.object) & flag::weapon(c.kind)) != 0, c.kept);
        EXPECT_EQ(f.harness.projectiles.size(), c.kept ? 1u : 0u);
    }
}

TEST(Boss7Shadows, RiseLeaveATrailAndHandOnTheirRelease) {
    Fight f(routine::CAUGHT);
    f.pose = 42;
    // The released trail later takes this value as its vy.
    set<0x37D6A>(f.boss, 16);
    set<0x37D8E>(f.boss, -0x40000);
    // A kind-13 effect sitting at its origin (100, 100), with a copy placed at x 400.
    Effect shadow = Effect::pushed(13);
    shadow.x = shadow.origin_x = 100;
    shadow.y = shadow.origin_y = 100;
    f.harness.effects.push_back(shadow);
    // Out of view, a shadow goes out at once.
    Effect far = shadow;
    far.x = 400;
    f.harness.effects.push_back(far);
    f.tick();
    ASSERT_EQ(f.harness.effects.size(), 2u);
    EXPECT_EQ(f.harness.effects[1].alive, 0);
    // The first tick raises the shadow 4, from 100 to 96, and moves it to stage 4.
    EXPECT_EQ(f.harness.effects[0].stage, 4);
    EXPECT_EQ(f.harness.effects[0].y, 96);
    // 96, 92, 88, then the base 84: the trail starts there.
    int ticks = 1;
    while (f.harness.effects.size() == 2 && ticks < 20) {
        f.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 5);
    ASSERT_EQ(f.harness.effects.size(), 3u);
    EXPECT_EQ(f.harness.effects[0].y, 84);
    EXPECT_EQ(f.harness.effects[0].stage, 12);
    const Effect& trail = f.harness.effects[2];
    EXPECT_EQ(trail.kind, 13);
    EXPECT_EQ(trail.kind_arg, 1);
    EXPECT_EQ(trail.origin_y, 84);
    EXPECT_EQ(trail.frame, 1);
    EXPECT_EQ(trail.art_word, 0x2000);
    // The trail was run in the same pass: it starts rising from its own base.
    EXPECT_EQ(trail.stage, 4);
    // Released, the first rises out of sight and releases the next.
    f.harness.effects[0].flags = 4;
    f.tick();
    EXPECT_EQ(f.harness.effects[0].stage, 16);
    // 84 up to 68 in four ticks, and out on the fifth, releasing its trail
    // (frame 1 at the same x) in the same pass.
    int rising = 0;
    while (f.harness.effects[0].alive != 0 && rising < 20) {
        f.tick();
        ++rising;
    }
    // The trail it hands on has stage 16 and the vy set from 0x37D8E.
    EXPECT_EQ(rising, 5);
    EXPECT_EQ(f.harness.effects[2].stage, 16);
    EXPECT_EQ(f.harness.effects[2].vy, -0x40000);
}

TEST(Boss7AfterImages, FollowAFastBossEveryThirdTick) {
    // The dash strike waiting on its timer keeps its mapping.
    Fight f = attack(24);
    // A timer of 100 holds the strike in place while the boss moves at 0x80000 per tick, fast
    // enough to leave kind-29 after-images.
    f.object.work[work::ATTACK_STEP] = 4;
    f.object.work[work::TIMER] = 100;
    f.object.vx = 0x80000;
    f.object.mapping = 0x345;
    std::vector<std::size_t> counts;
    for (int t = 0; t < 4; ++t) {
        f.tick();
        counts.push_back(static_cast<std::size_t>(std::count_if(
            f.harness.effects.begin(), f.harness.effects.end(), [](const Effect& e) { return e.kind == 29; })));
    }
    // One image on the first tick and the next on the fourth.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 2}));
    const Effect& e = f.harness.effects[0];
    EXPECT_EQ(e.mapping, 0x345);
    // The image copies the boss's mapping and facing and lasts a count of 6.
    EXPECT_EQ(e.count, 6);
    EXPECT_EQ(e.facing, 1);
    EXPECT_EQ(e.art_word, 0x2000);
}

}  // namespace

namespace {

TEST(Boss7Attacks, TheCloseAttackStartsTheSwordTrailAndLunges) {
    Fight f = attack(0, 0);
    const std::uint16_t swing = f.boss.w<0x333B6>(), step = f.boss.w<0x333D4>();
    set<0x333DC>(f.boss, 2);
    set<0x333FC>(f.boss, 1);
    // Animation 1, picked by the word 4: the swing for 1 tick, the step for 2, then 0x100 for 3.
    f.boss.animations[1] = {{swing, 1}, {step, 2}, {0x100, 3}};
    f.object.work[work::ANIMATION] = 4;
    f.object.work[work::FLAGS] = static_cast<std::int32_t>(flag::RESTART);
    f.tick();
    const auto state = static_cast<std::uint32_t>(f.object.work[work::OBJECT_STATE]);
    // The first tick starts program 1, the sword-trail program of TheSwordTrailAndItsEchoes.
    EXPECT_EQ(bosses::boss7::program::number(state), 1u);
    const std::int32_t x = 160 + f.boss.k<0x1E49E>(), y = 152 - f.boss.k<0x1E4B0>();
    // The origin packs y in the high 16 bits and x in the low 16, so an x of -2 would be stored as
    // 0xFFFE under y.
    EXPECT_EQ(static_cast<std::uint32_t>(f.object.work[work::OBJECT_ORIGIN]),
              (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu));
    // The step frame: the speed (against the facing) with 2 ticks left, none with 1.
    f.tick();
    EXPECT_EQ(f.object.vx, -f.boss.k<0x333E4>());
    f.tick();
    EXPECT_EQ(f.object.vx, 0);
    // At the animation's end the boss jumps.
    for (int t = 0; t < 4; ++t) f.tick();
    EXPECT_EQ(f.object.work[work::SUB], 12);
    EXPECT_EQ(f.object.work[work::ANIMATION], f.boss.k<0x333A8>());
}

TEST(Boss7Attacks, APendingDashWaitsUntilThePlayerIsNear) {
    Fight f = attack(0, flag::PENDING);
    f.object.vx = -0x30000;
    f.player_x = 160 + 100;
    // With the player 100 to the right, the dash speed is kept; at 50 to the right it stops and
    // PENDING is cleared.
    f.tick();
    EXPECT_EQ(f.object.vx, -0x30000);
    f.player_x = 160 + 50;
    f.tick();
    EXPECT_EQ(f.object.vx, 0);
    EXPECT_EQ(flags(f.object) & flag::PENDING, 0u);
}

}  // namespace
