// Starting the player's attacks: the request table, swing or throw, the
// attack limit, the spread fan, the automatic aim and the end of an attack
// that met something.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/player_combat.hpp"

namespace {

using combat::weapons::MODE_AUTOMATIC;
using combat::weapons::MODE_SWORD;
using combat::weapons::MODE_THROW;
using support::player_combat::Armed;
using support::player_combat::sound;

// One row per request: the request number, weapon mode, powered flag and riding value, then the
// expected result. For a throw, height is the projectile's y offset from the player.
struct RequestCase {
    std::uint8_t request;
    std::uint8_t mode;
    bool powered;
    std::uint8_t riding;
    std::uint8_t result;  // 0 swing, 1 throw
    std::uint8_t kind;    // the swing's kind, or the throw's start height below the player
    std::int32_t height = 0;
};

class Requests : public ::testing::TestWithParam<RequestCase> {};

// start_player_attack returns 0 for a swing and 1 for a throw. The refusal cases and the spread
// fan both return 2.
TEST_P(Requests, KindAndResult) {
    const RequestCase& k = GetParam();
    Armed a;
    a.c.weapons.mode = k.mode;
    a.c.weapons.powered = k.powered;
    a.c.status.riding = k.riding;
    EXPECT_EQ(a.c.start_player_attack(k.request, 100, 200, false), k.result);
    if (k.result == 0) {
        EXPECT_EQ(a.c.weapons.sword.state, combat::weapons::SWINGING);
        EXPECT_EQ(a.c.weapons.sword.kind, k.kind);
        // A swing spends no shuriken: the fixture's 10 remain.
        EXPECT_EQ(a.c.status.shurikens, 10);
    } else {
        ASSERT_EQ(a.c.lists.projectiles.size(), 1u);
        // The throw starts at the player's y plus the row's height; for example request 1 gives
        // 200 - 26 = 174.
        EXPECT_EQ(a.c.lists.projectiles[0].y, 200 + k.height);
        EXPECT_EQ(a.c.weapons.sword.state, combat::weapons::NO_SWING);
    }
}

// Powered swings pick other kinds: request 0 gives kind 0 or 7, request 1 gives 1 or 8. Request 4
// gives kind 3 unless riding is 1, which gives kind 4. In sword mode request 6 swings as kind 2
// rather than firing the fan.
INSTANTIATE_TEST_SUITE_P(
    Table, Requests,
    ::testing::Values(RequestCase{0, MODE_SWORD, false, 2, 0, 0}, RequestCase{0, MODE_SWORD, true, 2, 0, 7},
                      RequestCase{1, MODE_SWORD, false, 2, 0, 1}, RequestCase{1, MODE_SWORD, true, 2, 0, 8},
                      RequestCase{2, MODE_SWORD, false, 2, 0, 2}, RequestCase{3, MODE_SWORD, true, 2, 0, 9},
                      RequestCase{4, MODE_SWORD, false, 2, 0, 3}, RequestCase{4, MODE_SWORD, false, 1, 0, 4},
                      RequestCase{5, MODE_SWORD, false, 2, 0, 5}, RequestCase{6, MODE_SWORD, false, 2, 0, 2},
                      RequestCase{7, MODE_SWORD, true, 2, 0, 10}, RequestCase{8, MODE_SWORD, false, 2, 0, 11},
                      RequestCase{9, MODE_SWORD, true, 2, 0, 14},
                      // Kinds 3, 4 and 5 swing in every mode.
                      RequestCase{5, MODE_AUTOMATIC, false, 2, 0, 5}, RequestCase{4, MODE_AUTOMATIC, false, 2, 0, 3},
                      // Throws by height class; none: -47.
                      RequestCase{0, MODE_THROW, false, 2, 1, 0, -47}, RequestCase{1, MODE_THROW, false, 2, 1, 0, -26},
                      RequestCase{2, MODE_THROW, false, 2, 1, 0, -51}, RequestCase{3, MODE_THROW, false, 2, 1, 0, -51},
                      RequestCase{7, MODE_THROW, false, 2, 1, 0, -33}, RequestCase{8, MODE_THROW, false, 2, 1, 0, -64},
                      RequestCase{9, MODE_THROW, false, 2, 1, 0, -41},
                      // In throw mode requests 4 and 5 throw too.
                      RequestCase{4, MODE_THROW, false, 2, 1, 0, -51}, RequestCase{4, MODE_THROW, false, 1, 1, 0, -41},
                      RequestCase{5, MODE_THROW, false, 2, 1, 0, -47}, RequestCase{5, MODE_THROW, true, 2, 1, 0, -47},
                      // No target near: the automatic choice throws.
                      RequestCase{0, MODE_AUTOMATIC, false, 2, 1, 0, -47}));

// Three throws: facing right, facing left, then powered and airborne. Each spends one shuriken (10
// to 7), counts one shot and plays 0xA0.
TEST(StartPlayerAttack, AThrowIsAShotOfThePlayer) {
    Armed a;
    a.c.weapons.mode = MODE_THROW;
    a.c.weapons.priority = 1;
    a.c.weapons.throw_speed = 0x8000;
    a.c.activation_counter = 41;
    EXPECT_EQ(a.c.start_player_attack(0, 100, 200, false), 1);
    EXPECT_EQ(a.c.start_player_attack(0, 100, 200, true), 1);
    a.c.weapons.powered = true;
    a.c.weapons.airborne = true;
    a.c.weapons.throw_lift = 0x0380;  // 7 after the shift, 6 with the low bit cleared
    EXPECT_EQ(a.c.start_player_attack(0, 100, 200, false), 1);
    ASSERT_EQ(a.c.lists.projectiles.size(), 3u);
    const auto& right = a.c.lists.projectiles[0];
    // The start is 16 pixels ahead of x 100, and y is 200 - 47. Facing left mirrors x to 84 along
    // with step_x, vx and facing.
    EXPECT_EQ(right.x, 116);
    EXPECT_EQ(right.y, 153);
    EXPECT_EQ(right.step_x, 8);
    EXPECT_EQ(right.vx, 0x8000);
    EXPECT_EQ(right.vy, 0);
    EXPECT_EQ(right.mapping, 202);
    EXPECT_EQ(right.lifetime, 255);
    EXPECT_EQ(right.alive, 1);
    EXPECT_EQ(right.hostile, 0);
    EXPECT_EQ(right.priority, 1);
    EXPECT_EQ(right.contact_damage, 1);
    // The id is activation_counter + 1, so 41 gives 42.
    EXPECT_EQ(right.id, 42u);
    EXPECT_EQ(right.facing, 0);
    const auto& left = a.c.lists.projectiles[1];
    EXPECT_EQ(left.x, 84);
    EXPECT_EQ(left.step_x, -8);
    EXPECT_EQ(left.vx, -0x8000);
    EXPECT_EQ(left.facing, 1);
    // The lift adds 6 to the first throw's y of 153, giving 159. Powered throws carry contact
    // damage 3.
    EXPECT_EQ(a.c.lists.projectiles[2].y, 159);
    EXPECT_EQ(a.c.lists.projectiles[2].contact_damage, 3);
    EXPECT_EQ(a.c.status.shurikens, 7);
    EXPECT_EQ(a.c.status.stat_counters.shots, 3u);
    EXPECT_EQ(a.c.weapons.sounds, (std::vector<std::uint8_t>{0xA0, 0xA0, 0xA0}));
}

// Each refusal returns 2: frozen input, melee-only while in throw mode, and no shurikens left.
TEST(StartPlayerAttack, Refusals) {
    Armed a;
    a.c.input.frozen = 1;
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 2);
    a.c.input.frozen = 0;
    a.c.weapons.mode = MODE_THROW;
    a.c.input.melee_only = 1;
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 2);
    a.c.input.melee_only = 0;
    a.c.status.shurikens = 0;
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 2);
    // Infinite shurikens throw without counting.
    a.c.input.infinite_shurikens = 1;
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 1);
    EXPECT_EQ(a.c.status.shurikens, 0);
    // Out of shurikens in automatic mode: a swing.
    a.c.input.infinite_shurikens = 0;
    a.c.weapons.mode = MODE_AUTOMATIC;
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 0);
    // The single 0xA0 comes from the infinite-shuriken throw; the fallback swing adds no weapon
    // sound.
    EXPECT_TRUE(a.c.weapons.sounds == std::vector<std::uint8_t>{0xA0});
}

TEST(StartPlayerAttack, EightLiveAttacksAreTheLimit) {
    Armed a;
    a.c.weapons.spent_shurikens.resize(5);
    a.c.weapons.spread_shots.resize(2);
    a.c.weapons.previous_strike = 3;
    // live_attacks sums 5 spent shurikens, 2 spread shots and the one previous strike, which makes
    // 8.
    EXPECT_EQ(a.c.live_attacks(), 8u);
    a.c.weapons.mode = MODE_THROW;
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 2);
    EXPECT_EQ(a.c.status.shurikens, 9);  // spent all the same
    EXPECT_TRUE(a.c.lists.projectiles.empty());
    a.c.weapons.mode = MODE_SWORD;
    // At the limit swings are refused too, and they spend nothing, so the count stays at 9.
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 2);
    EXPECT_EQ(a.c.start_player_attack(4, 0, 0, false), 2);
    EXPECT_EQ(a.c.status.shurikens, 9);
    EXPECT_EQ(a.c.weapons.sounds, (std::vector<std::uint8_t>{}));
    a.c.status.riding = 1;
    EXPECT_EQ(a.c.start_player_attack(4, 0, 0, false), 2);
    // A riding request 4 is refused yet still plays sound 33.
    EXPECT_EQ(a.c.weapons.sounds, (std::vector<std::uint8_t>{sound(33)}));
    a.c.start_combo_cut();
    EXPECT_EQ(a.c.weapons.sword.state, combat::weapons::NO_SWING);
    // One fewer: the seventh leaves room for one more.
    a.c.weapons.previous_strike.reset();
    // With the previous strike gone, 7 attacks are live, so the swing is allowed and brings the
    // count back to 8.
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 0);
    EXPECT_EQ(a.c.live_attacks(), 8u);
}

// Starting a swing while the old one has a queued strike moves that strike's id into
// previous_strike, so the strike can still land after the swing is reset.
TEST(StartPlayerAttack, ANewSwingKeepsTheQueuedStrikeOfTheOld) {
    Armed a;
    a.c.weapons.mode = MODE_SWORD;
    EXPECT_EQ(a.c.start_player_attack(4, 0, 0, false), 0);  // kind 3
    EXPECT_EQ(a.c.weapons.sounds, (std::vector<std::uint8_t>{sound(33)}));
    a.c.weapons.sword.state = combat::weapons::STRIKE_QUEUED;
    a.c.weapons.sword.strike_id = 17;
    a.c.weapons.sword.timer = 5;
    EXPECT_EQ(a.c.start_player_attack(0, 0, 0, false), 0);
    EXPECT_EQ(a.c.weapons.previous_strike, 17u);
    // The new swing restarts with its timer and strike id cleared, and the next swing id is 2.
    EXPECT_EQ(a.c.weapons.sword, (combat::weapons::Sword{combat::weapons::SWINGING, 0, 2, 0, 0}));
    a.c.start_combo_cut();
    EXPECT_EQ(a.c.weapons.sword.swing_id, 3u);
    EXPECT_EQ(a.c.weapons.previous_strike, 17u);  // only a queued strike moves
}

// One row per aim check: the target's offset from the player at (100, 200), the facing, reach_low,
// and the expected distance. 0x7FFF means no target.
struct AimCase {
    std::int32_t dx;
    std::int32_t dy;  // the target's y below the player's
    bool left;
    bool reach_low;
    std::int32_t distance;
};

class Aim : public ::testing::TestWithParam<AimCase> {};

TEST_P(Aim, NearestTarget) {
    const AimCase& k = GetParam();
    Armed a;
    a.c.weapons.reach_low = k.reach_low;
    a.c.input.aim_targets.push_back({100 + k.dx, 200 + k.dy, 0});
    EXPECT_EQ(a.c.find_nearest_enemy(100, 200, k.left), k.distance);
}

// The distance is |dx| + |dy|, so (30, -20) gives 50. Behind the player the reach is 16 pixels:
// -16 is found and -17 is not, mirrored when facing left. Below, 16 is found and 17 is not, unless
// reach_low extends that to 80.
INSTANTIATE_TEST_SUITE_P(Table, Aim,
                         ::testing::Values(AimCase{30, -20, false, false, 50}, AimCase{-16, 0, false, false, 16},
                                           AimCase{-17, 0, false, false, 0x7FFF}, AimCase{16, 0, true, false, 16},
                                           AimCase{17, 0, true, false, 0x7FFF}, AimCase{-40, 0, true, false, 40},
                                           AimCase{0, 16, false, false, 16}, AimCase{0, 17, false, false, 0x7FFF},
                                           AimCase{0, 80, false, true, 80}, AimCase{0, 81, false, true, 0x7FFF}));

// Only the enemy at x 150 (distance 50) is eligible. The 0x8C spikes, the off-screen enemy and the
// enemy on priority 1 are all skipped. The boss is skipped while art_word holds a value and found
// at distance 20 once it is cleared.
TEST(FindNearestEnemy, EnemiesOfThePlayersLayerAndTheBoss) {
    Armed a;
    a.enemy(0x24, 150, 200);
    a.enemy(0x8C, 110, 200);  // the spikes are never aimed at
    const std::size_t hidden = a.enemy(0x24, 105, 200);
    a.c.lists.enemies[hidden].off_screen = 1;
    const std::size_t other = a.enemy(0x24, 108, 200);
    a.c.lists.enemies[other].priority = 1;
    EXPECT_EQ(a.c.find_nearest_enemy(100, 200, false), 50);
    const std::size_t boss = a.enemy(enemies::BOSS_CODE, 120, 200);
    a.c.lists.enemies[boss].art_word = 0x8000;
    EXPECT_EQ(a.c.find_nearest_enemy(100, 200, false), 50);
    a.c.lists.enemies[boss].art_word.reset();
    EXPECT_EQ(a.c.find_nearest_enemy(100, 200, false), 20);
}

TEST(StartPlayerAttack, AutomaticSwingsBelow64Pixels) {
    // Automatic mode swings when the nearest distance is 63 and throws at 64.
    for (const auto& [dx, result] : {std::pair{63, 0}, std::pair{64, 1}}) {
        Armed a;
        a.enemy(0x24, 100 + dx, 200);
        EXPECT_EQ(a.c.start_player_attack(0, 100, 200, false), result) << dx;
    }
    // A distance the game cached wins over the search.
    Armed a;
    a.c.weapons.nearest = 10;
    EXPECT_EQ(a.c.start_player_attack(0, 100, 200, false), 0);
}

// Request 6 fires the fan and returns 2. Eight shots take 10 shurikens down to 2 and play sound 3.
TEST(FireSpread, EightShotsFanOut) {
    Armed a;
    a.c.weapons.priority = 1;
    a.c.activation_counter = 5;
    EXPECT_EQ(a.c.start_player_attack(6, 100, 200, false), 2);
    const auto& shots = a.c.weapons.spread_shots;
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(a.c.status.shurikens, 2);
    EXPECT_TRUE(a.c.weapons.spread_fired);
    EXPECT_EQ(a.c.weapons.sounds, (std::vector<std::uint8_t>{sound(3)}));
    EXPECT_EQ(a.c.status.stat_counters.shots, 8u);
    for (std::uint8_t i = 0; i < 8; ++i) {
        const auto [vx, vy] = a.c.weapons.spread_velocities[i];
        // Ids run 6 to 13, starting after activation_counter 5. Each shot starts two velocity
        // steps out from the player and 24 pixels up, in 16.16 fixed point, with mapping 209 - i
        // and fan index 7 down to 0.
        EXPECT_EQ(shots[i].id, 6u + i);
        EXPECT_EQ(shots[i].vx, vx);
        EXPECT_EQ(shots[i].x, (100 << 16) + 2 * vx);
        EXPECT_EQ(shots[i].y, (200 << 16) + 2 * vy - (24 << 16));
        EXPECT_EQ(shots[i].mapping, 209 - i);
        EXPECT_EQ(shots[i].fan_index, i ^ 7);
        EXPECT_EQ(shots[i].priority, 1);
        EXPECT_EQ(shots[i].damage, 1);
    }
    Armed b;
    b.c.weapons.powered = true;
    b.c.fire_spread(100, 200, true);
    // Facing left negates vx and shifts fan indexes to 7..14. Powered shots do 3 damage.
    EXPECT_EQ(b.c.weapons.spread_shots[0].vx, -b.c.weapons.spread_velocities[0].first);
    EXPECT_EQ(b.c.weapons.spread_shots[0].fan_index, 7);
    EXPECT_EQ(b.c.weapons.spread_shots[7].fan_index, 14);
    EXPECT_EQ(b.c.weapons.spread_shots[0].damage, 3);
}

// The fan stops at the shurikens left (3 shots from 3) or at the live limit: 5 spent plus 3 new
// makes 8, and 10 shurikens drop to 7. With none left nothing fires, spread_fired stays false and
// no sound plays.
TEST(FireSpread, StopsAtTheShurikensOrTheLimit) {
    Armed a;
    a.c.status.shurikens = 3;
    a.c.fire_spread(0, 0, false);
    EXPECT_EQ(a.c.weapons.spread_shots.size(), 3u);
    EXPECT_TRUE(a.c.weapons.spread_fired);
    Armed none;
    none.c.status.shurikens = 0;
    none.c.fire_spread(0, 0, false);
    EXPECT_TRUE(none.c.weapons.spread_shots.empty());
    EXPECT_FALSE(none.c.weapons.spread_fired);
    EXPECT_TRUE(none.c.weapons.sounds.empty());
    Armed full;
    full.c.weapons.spent_shurikens.resize(5);
    full.c.fire_spread(0, 0, false);
    EXPECT_EQ(full.c.weapons.spread_shots.size(), 3u);
    EXPECT_EQ(full.c.status.shurikens, 7);
    // With no melee-only rule the fan fires in throw mode; in sword mode
    // request 6 is a swing.
    Armed sword;
    sword.c.weapons.mode = MODE_SWORD;
    EXPECT_EQ(sword.c.start_player_attack(6, 0, 0, false), 0);
    EXPECT_TRUE(sword.c.weapons.spread_shots.empty());
}

TEST(SpendProjectileAttack, EndsTheAttackAndIgnoresBadIndexes) {
    namespace at = combat::weapons::attacks;
    Armed a;
    a.c.weapons.mode = MODE_THROW;
    a.c.start_player_attack(0, 0, 0, false);
    a.c.weapons.spread_shots.resize(1);
    play::hits::CombatEvents events;
    // Out-of-range indexes and a sword with no swing are ignored without sound. Valid indexes kill
    // the shuriken, set the spread shot's age to 0xFFFF, and play sound 39 each.
    a.c.spend_projectile_attack(at::SHURIKEN, 5, events);
    a.c.spend_projectile_attack(at::SPREAD, 1, events);
    a.c.spend_projectile_attack(at::SWORD, 0, events);
    EXPECT_TRUE(events.sounds.empty());
    a.c.spend_projectile_attack(at::SHURIKEN, 0, events);
    a.c.spend_projectile_attack(at::SPREAD, 0, events);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 0);
    EXPECT_EQ(a.c.weapons.spread_shots[0].age, 0xFFFF);
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{sound(39), sound(39)}));

    // Each row is a swing kind, its hit sound, the recoil it reports, and whether the swing ends.
    // Kinds 3 and 4 recoil with sound 36, while kind 5 keeps swinging with sound 38; the box is
    // cleared in every case.
    for (const auto& [kind, hit, recoil, ends] :
         {std::tuple{0, 34, 0, true}, std::tuple{1, 35, 0, true}, std::tuple{3, 36, 1, true},
          std::tuple{4, 36, 1, true}, std::tuple{5, 38, 0, false}, std::tuple{9, 34, 0, true}}) {
        Armed s;
        s.c.weapons.sword = {combat::weapons::SWINGING, 0, 1, 3, static_cast<std::uint8_t>(kind)};
        s.c.weapons.sword_box = combat::mapping::Box{1, 2, 3, 4};
        play::hits::CombatEvents e;
        s.c.spend_projectile_attack(at::SWORD, 0, e);
        EXPECT_EQ(e.sounds, (std::vector<std::uint8_t>{sound(static_cast<std::uint8_t>(hit))})) << kind;
        EXPECT_EQ(e.recoil, recoil) << kind;
        EXPECT_FALSE(s.c.weapons.sword_box);
        EXPECT_EQ(s.c.weapons.sword.state == combat::weapons::NO_SWING, ends) << kind;
    }
}

}  // namespace
