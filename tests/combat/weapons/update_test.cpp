// The player's attacks per tick: the sword's timeline and box, the strikes
// it queues, spread shots steering and striking, spent shurikens.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "combat/combat.hpp"
#include "support/combat/player_combat.hpp"

namespace {

using combat::weapons::NO_SWING;
using combat::weapons::Sword;
using support::player_combat::Armed;
using support::player_combat::sound;
using support::player_combat::SWORD_BOX_X;

// Starts a swing of the given kind at timer 0 with the player in the given pose.
Armed swinging(std::uint8_t kind, std::uint32_t pose) {
    Armed a;
    a.c.weapons.sword = {combat::weapons::SWINGING, 0, 1, 0, kind};
    a.c.weapons.pose = pose;
    return a;
}

// Runs the swing tick by tick; for each tick whether a box was live, until
// the swing ends or `ticks` have run.
// The tick that ends the swing reads '.'.
std::string timeline(Armed& a, int ticks, const std::function<void(int)>& before = {}) {
    // A tick counts as live only if the box exists and has a nonzero half width, so a zero-width
    // fallback box reads '.'.
    std::string out;
    for (int t = 0; t < ticks && a.c.weapons.sword.state != NO_SWING; ++t) {
        if (before) before(t);
        a.attacks();
        out += a.c.weapons.sword_box && a.c.weapons.sword_box->half_width != 0 ? 'X' : '.';
    }
    return out;
}

// Kind 0 in pose 5 has a live box on ticks 4 to 11, and the fifteenth tick ends the swing. Kind 1
// keeps its box for only four ticks. Kind 5 in pose 29 runs 31 ticks with its box on ticks 20 to
// 27.
TEST(Sword, FifteenTickSwingRunsTimers0To13) {
    Armed a = swinging(0, 5);
    EXPECT_EQ(timeline(a, 40), "....XXXXXXXX...");  // the 15th tick ends it
    EXPECT_EQ(a.c.weapons.sword.state, NO_SWING);
    Armed b = swinging(1, 12);
    EXPECT_EQ(timeline(b, 40), "....XXXX.......");
    Armed five = swinging(5, 29);
    EXPECT_EQ(timeline(five, 40), "....................XXXXXXXX...");
}

TEST(Sword, EndsWhenThePoseLeavesIt) {
    Armed a = swinging(2, 18);
    // The pose is 18 for ticks 0-2, 37 for ticks 3-5 and 40 from tick 6. The swing runs through
    // pose 37 and ends on tick 6, when the pose becomes 40.
    EXPECT_EQ(timeline(a, 40, [&](int t) { a.c.weapons.pose = t < 3 ? 18 : t < 6 ? 37 : 40; }), "....XX.");
    // On its first tick the pose is not asked.
    Armed b = swinging(2, 40);
    // Pose 40 from the start passes tick 0 and ends the swing on tick 1.
    EXPECT_EQ(timeline(b, 40), "..");
}

TEST(Sword, KindThreeLingersWhileThePoseAsks) {
    // The frame word's high byte 2 of poses 20, 53 and 60 holds the swing.
    Armed a = swinging(3, 20);
    // The frame word 0x0200 is set only on ticks 14 to 17, which brings the box back for exactly
    // those four ticks.
    const auto pose = [&](int t) {
        a.c.set_player_pose(20, t >= 14 && t < 18 ? 0x0200 : 0x0100, 1, false);
    };
    EXPECT_EQ(timeline(a, 40, pose), "....XXXX......XXXX.");
    EXPECT_EQ(a.c.weapons.sword.state, NO_SWING);
    Armed b = swinging(3, 53);
    // Held at 0x0200 throughout, pose 53 keeps the box live from tick 4 onward.
    EXPECT_EQ(timeline(b, 40, [&](int) { b.c.set_player_pose(53, 0x0200, 1, false); }).substr(0, 16),
              "....XXXXXXXXXXXX");
}

TEST(Sword, KindFourHasABoxFromTickZero) {
    Armed a = swinging(4, 59);
    // Kind 4 in pose 59 has a box on each of 200 ticks and never ends by itself.
    EXPECT_EQ(timeline(a, 200), std::string(200, 'X'));
    EXPECT_NE(a.c.weapons.sword.state, NO_SWING);
}

TEST(Sword, SwingSoundsOnItsTick) {
    // Each row is a kind, a pose, the tick of the swing sound and the sound. The sound must play
    // on that tick only.
    for (const auto& [kind, pose, tick, snd] :
         {std::tuple{0, 5u, 4, 4}, std::tuple{5, 29u, 20, 37}, std::tuple{7, 6u, 8, 5}}) {
        Armed a = swinging(static_cast<std::uint8_t>(kind), pose);
        for (int t = 0; t <= tick; ++t) {
            const auto events = a.attacks();
            const bool heard = std::count(events.sounds.begin(), events.sounds.end(), sound(static_cast<std::uint8_t>(snd))) != 0;
            EXPECT_EQ(heard, t == tick) << kind << " at " << t;
        }
    }
    // Kind 3 plays no sound during its first eight ticks.
    Armed quiet = swinging(3, 20);
    for (int t = 0; t < 8; ++t) EXPECT_TRUE(quiet.attacks().sounds.empty());
}

TEST(SwordBox, PlacedFromTheOriginMirroredFacingLeft) {
    Armed a;
    // The box sits 12 pixels ahead of the origin plus SWORD_BOX_X and 48 pixels up, with half
    // sizes 12. Facing left mirrors the x offset.
    EXPECT_EQ(a.c.sword_box(0, 4, false, 100, 200, false),
              (combat::mapping::Box{100 + 12 + SWORD_BOX_X, 200 - 48, 12, 12}));
    EXPECT_EQ(a.c.sword_box(0, 4, false, 100, 200, true),
              (combat::mapping::Box{100 - 12 - SWORD_BOX_X, 200 - 48, 12, 12}));
    // Outside the window: mapping 0's box, or nothing.
    EXPECT_EQ(a.c.sword_box(0, 3, false, 100, 200, false), (combat::mapping::Box{}));
    combat::mapping::Mapping zero;
    zero.box_half_width = 2;
    a.c.loaded.mappings[0] = zero;
    // Outside the window the box comes from mapping 0, which is empty by default. With half width
    // 2 set there, the box is (112, 152) with half height 0.
    EXPECT_EQ(a.c.sword_box(0, 3, false, 100, 200, false), (combat::mapping::Box{112, 152, 2, 0}));
    EXPECT_EQ(a.c.sword_box(3, 9, true, 100, 200, false).half_width, 12);
    // Once anchors are set, the box's x starts from an anchor instead of the origin: 1 + 0 +
    // SWORD_BOX_X and 30 + 12 + SWORD_BOX_X.
    a.c.weapons.anchors = std::array{combat::Point{1, 2}, combat::Point{30, 40}};
    EXPECT_EQ(a.c.sword_box(4, 0, false, 100, 200, false).x, 1 + 0 + SWORD_BOX_X);
    EXPECT_EQ(a.c.sword_box(1, 4, false, 100, 200, false).x, 30 + 12 + SWORD_BOX_X);
}

TEST(Sword, StrikesEachEnemyOncePerSwingAndOneEnemyPerTick) {
    Armed a = swinging(0, 5);
    a.enemy(0x24, 122, 160);
    a.enemy(0x24, 122, 160);
    a.kind(0x24);
    for (int t = 0; t < 4; ++t) a.attacks(100, 200);
    EXPECT_FALSE(a.c.lists.enemies[0].pending_strike);
    // The strike id is strike_counter + 1, so 20 gives 21.
    a.c.strike_counter = 20;
    // On tick 4 the box first appears and queues a strike on enemy 0 only, even though enemy 1
    // overlaps too. The strike's origin (112, 152) is the origin offset by 12 across and 48 up.
    a.attacks(100, 200);
    ASSERT_TRUE(a.c.lists.enemies[0].pending_strike);
    EXPECT_FALSE(a.c.lists.enemies[1].pending_strike);
    const combat::Strike s = *a.c.lists.enemies[0].pending_strike;
    EXPECT_EQ(s.strike_id, 21u);
    EXPECT_EQ(s.swing_id, 1u);
    EXPECT_EQ(s.origin, (combat::Point{112, 152}));
    EXPECT_EQ(s.damage, 1);
    EXPECT_EQ(s.sound, sound(34));
    EXPECT_EQ(a.c.weapons.sword.state, combat::weapons::STRIKE_QUEUED);
    EXPECT_EQ(a.c.weapons.sword.strike_id, 21u);
    // It lands; a kind-0 swing ends with it.
    a.tick(100, 200);
    EXPECT_EQ(a.c.lists.enemies[0].health, 2);
    EXPECT_EQ(a.c.lists.enemies[0].strike_value, 1u);
    EXPECT_EQ(a.c.weapons.sword.state, NO_SWING);

    // Kind 5 swings on: the second enemy next, never the first again.
    Armed b = swinging(5, 29);
    b.enemy(0x24, 104, 192, 9);
    b.enemy(0x24, 104, 192, 9);
    b.kind(0x24);
    // Each tick queues from the swing and then lands; after 28 ticks both enemies have dropped
    // from 9 to 6.
    for (int t = 0; t < 28; ++t) {
        b.attacks(100, 200);
        b.tick(100, 200);
    }
    EXPECT_EQ(b.c.lists.enemies[0].health, 6);
    EXPECT_EQ(b.c.lists.enemies[1].health, 6);
}

TEST(Sword, HeavyKindsRecoilAndAnswerSevenPasses) {
    Armed a = swinging(4, 59);
    a.enemy(0x24, 110, 208);
    // Reaction 7 makes the box pass the enemy without queueing a strike.
    a.kind(0x24).reaction = 7;
    a.attacks(100, 200);
    EXPECT_FALSE(a.c.lists.enemies[0].pending_strike);
    a.kind(0x24).reaction = 3;
    a.attacks(100, 200);
    ASSERT_TRUE(a.c.lists.enemies[0].pending_strike);
    EXPECT_TRUE(a.c.lists.enemies[0].pending_strike->heavy);
    EXPECT_TRUE(a.c.lists.enemies[0].pending_strike->recoil);
    a.tick(100, 200);
    // The landed heavy strike leaves a recoil mark, and check_player reports it.
    EXPECT_EQ(a.c.pending.strike_marks.recoil, 1);
    EXPECT_EQ(a.c.check_player(100, 200, false, 0, 0, {}).recoil, 1);
}

TEST(SpreadShots, SteerFlyAndStrike) {
    Armed a;
    a.c.fire_spread(100, 200, false);
    ASSERT_EQ(a.c.weapons.spread_shots.size(), 8u);
    const auto before = a.c.weapons.spread_shots[0];
    a.attacks();
    const auto& s = a.c.weapons.spread_shots[0];
    EXPECT_EQ(s.age, 1);
    // Each tick adds the 16.16 velocity to the position and one to the age.
    EXPECT_EQ(s.x, before.x + before.vx);
    EXPECT_EQ(s.y, before.y + before.vy);
    // A deflecting enemy turns the shot from its fan index; a later enemy is
    // still struck on the same tick.
    Armed b;
    b.c.fire_spread(100, 200, false);
    b.c.weapons.spread_shots.resize(1);
    // The shot's next position in pixels; both enemies are placed 8 pixels below it.
    const std::int32_t x = (b.c.weapons.spread_shots[0].x + b.c.weapons.spread_shots[0].vx) >> 16;
    const std::int32_t y = (b.c.weapons.spread_shots[0].y + b.c.weapons.spread_shots[0].vy) >> 16;
    b.enemy(0x24, x, y + 8);
    b.kind(0x24).reaction = 7;
    b.enemy(0x28, x, y + 8);
    b.kind(0x28);
    b.attacks();
    // The first enemy's reaction 7 sets a turn on the shot, yet the second enemy still gets a
    // pending strike and the shot's strike count becomes 1.
    EXPECT_EQ(b.c.weapons.spread_shots[0].turn, (play::objects::Turn{1, 7, 1, 4}));
    ASSERT_TRUE(b.c.lists.enemies[1].pending_strike);
    EXPECT_EQ(b.c.weapons.spread_shots[0].strike, 1u);
    // Steering on odd old ages only.
    b.c.weapons.spread_shots[0].strike = 0;
    b.c.lists.enemies[1].pending_strike.reset();
    b.c.lists.enemies.clear();
    b.c.lists.spawns.clear();
    b.attacks();
    const auto& steered = b.c.weapons.spread_shots[0];
    // Steering takes direction entry 8: its low three bits offset the mapping from 202, and bits
    // 0x1800 give the flip.
    const std::uint16_t w = b.c.weapons.directions[8];
    EXPECT_EQ(steered.turn.index, 8);
    EXPECT_EQ(steered.steered, 1);
    EXPECT_EQ(steered.mapping, 202 + (w & 7));
    EXPECT_EQ(steered.flip, w & 0x1800);
}

TEST(SpreadShots, AgeAndSpanEndThem) {
    Armed a;
    combat::weapons::SpreadShot s;
    s.x = 100 << 16;
    s.y = 100 << 16;
    s.mapping = 202;
    // The age-254 shot is gone after one tick, as is the shot at x 385; the one at x 384 stays.
    s.age = 254;
    combat::weapons::SpreadShot far = s;
    far.age = 0;
    far.x = 385 << 16;
    combat::weapons::SpreadShot near = far;
    near.x = 384 << 16;
    a.c.weapons.spread_shots = {s, far, near};
    a.attacks();
    ASSERT_EQ(a.c.weapons.spread_shots.size(), 1u);
    EXPECT_EQ(a.c.weapons.spread_shots[0].x, 384 << 16);
}

TEST(SpentShurikens, TurnEveryFourTicksAndWrap) {
    Armed a;
    combat::weapons::SpentShuriken s;
    s.spinning = 1;
    s.step = 1;
    s.index = 27;
    s.timer = 8;
    // vy becomes -0x40000 + 0x3400 = -0x3CC00, and its arithmetic shift by 16 gives y -4.
    s.vy = -0x40000;
    s.ay = 0x3400;
    combat::weapons::SpentShuriken back = s;
    back.index = 0;
    back.step = -1;
    back.timer = 2;
    a.c.weapons.spent_shurikens = {s, back};
    a.c.update_spent_shurikens();
    const auto& first = a.c.weapons.spent_shurikens[0];
    // Index 27 stepping +1 wraps to 0 on timer 8, which then counts down to 7.
    EXPECT_EQ(first.index, 0u);
    EXPECT_EQ(first.timer, 7);
    EXPECT_EQ(first.vy, -0x40000 + 0x3400);
    EXPECT_EQ(first.y, -4);
    EXPECT_EQ(a.c.weapons.spent_shurikens[1].index, 0u);  // timer 2: no turn
    a.c.update_spent_shurikens();
    // One of the two is removed on the second update. The survivor, at timer 4, turns index 0 to
    // 1.
    ASSERT_EQ(a.c.weapons.spent_shurikens.size(), 1u);
    for (int t = 0; t < 3; ++t) a.c.update_spent_shurikens();
    EXPECT_EQ(a.c.weapons.spent_shurikens[0].index, 1u);  // timer 4 turned it
    Armed b;
    back.timer = 4;
    b.c.weapons.spent_shurikens = {back};
    // Stepping -1 from index 0 wraps to 27, and the flip is taken from that direction entry.
    b.c.update_spent_shurikens();
    EXPECT_EQ(b.c.weapons.spent_shurikens[0].index, 27u);
    EXPECT_EQ(b.c.weapons.spent_shurikens[0].flip, b.c.weapons.directions[27] & 0x1800);
}

TEST(UpdateAttacks, FrozenDoesNothing) {
    Armed a = swinging(0, 5);
    a.c.input.frozen = 1;
    a.c.lists.effects.push_back(play::objects::Effect::pushed(3));
    // While frozen, the tick returns no events and the swing timer does not advance, even with an
    // effect in the list.
    EXPECT_EQ(a.attacks(), play::hits::CombatEvents{});
    EXPECT_EQ(a.c.weapons.sword.timer, 0);
}

}  // namespace
