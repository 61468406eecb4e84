// The small combat operations: the report, a new life, the clean-up of dead
// projectiles, the player's pose, shots striking walls, the player's attacks
// as boxes and the ids still in play.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/combat_part.hpp"

namespace {

using play::objects::Projectile;
using support::combat_part::Part;

// Overrides only the fields that retain_projectiles reads on a default enemy shot.
Projectile shot(std::uint8_t alive, std::uint8_t armed, std::uint8_t holds, std::uint16_t tile) {
    Projectile p = Projectile::enemy_shot();
    p.alive = alive;
    p.contact_armed = armed;
    p.holds_tile = holds;
    p.tile = tile;
    return p;
}

// With no spawns, only the heading line is printed. Records are listed 8 bytes apart from $10000;
// type $24 prints the label kind gave it, and type $30, which has none, prints unported.
TEST(Report, OneLinePerSpawnWithLabelOrUnported) {
    Part p;
    EXPECT_EQ(p.c.report(), "Combat: 0 original spawn records; recovered enemy sequences\n");
    p.add(0x24, 256, -16, 0x4000);
    p.kind(0x24);
    p.add(0x30, 8, 9);
    EXPECT_EQ(p.c.report(), "Combat: 2 original spawn records; recovered enemy sequences\n"
                            "  $10000: (256,-16) flags=$4000 type=$24 handler=$20000 Enemy24 $00000 (scripted)\n"
                            "  $10008: (8,9) flags=$0000 type=$30 handler=$20000 unported\n");
}

TEST(RetainProjectiles, DeadShotsGoAndGiveTheirTilesBack) {
    // In order: a live shot, a dead armed shot, a dead shot holding tile 7, and a dead shot
    // holding no tile.
    std::vector<Projectile> list{shot(1, 0, 1, 5), shot(0, 1, 1, 6), shot(0, 0, 1, 7), shot(0, 0, 0, 8)};
    std::vector<std::uint16_t> free{1};
    auto kept = list;
    // With the flag true, a dead shot that is still armed stays; a dead shot holding a tile
    // returns that tile to free, and one holding none simply goes.
    combat::retain_projectiles(kept, true, free);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].tile, 5);
    EXPECT_EQ(kept[1].tile, 6);  // touching the player: kept for its check
    EXPECT_EQ(free, (std::vector<std::uint16_t>{1, 7}));
    // With the flag false, the armed dead shot goes as well and its tile 6 is appended after 7.
    combat::retain_projectiles(kept, false, free);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(free, (std::vector<std::uint16_t>{1, 7, 6}));
}

// new_life refills health, shurikens and ninjutsu from their full or start values, clears the
// weapon, contact and push state, and empties the projectile list. Of the three shots only 9 and
// 11 hold a tile, so only those return to free_tiles.
TEST(NewLife, ResetsThePerLifeState) {
    Part p;
    p.c.status.full_health = 8;
    p.c.status.health = 2;
    p.c.status.full_shurikens = 20;
    p.c.weapons.ninjutsu_start = 3;
    p.c.weapons.ninjutsu = 0;
    p.c.weapons.shield = 4;
    p.c.weapons.spread_shots.resize(2);
    p.c.weapons.spent_shurikens.resize(1);
    p.c.weapons.previous_strike = 7;
    p.c.weapons.sword.state = combat::weapons::STRIKE_QUEUED;
    p.c.weapons.sword_box = combat::mapping::Box{1, 2, 3, 4};
    p.c.weapons.spread_fired = p.c.weapons.powered = true;
    p.c.lists.projectiles = {shot(1, 0, 1, 9), shot(1, 0, 0, 10), shot(1, 0, 1, 11)};
    p.c.status.invulnerable_ticks = 30;
    p.c.status.player_dead = 1;
    p.c.pending.contact_result = 0;
    p.c.pending.strike_marks = {1, 10};
    p.c.push_state = 1;
    p.c.status.lives = 2;
    p.c.status.stage_score = 1234;
    // An enemy and an effect are added only to show that new_life leaves them in place.
    p.add_active(0x24, 10, 10);
    p.c.lists.effects.push_back(play::objects::Effect::pushed(3));
    p.c.new_life();
    EXPECT_TRUE(p.c.lists.projectiles.empty());
    EXPECT_EQ(p.c.lists.free_tiles, (std::vector<std::uint16_t>{9, 11}));
    EXPECT_EQ(p.c.weapons.shield, 0);
    EXPECT_EQ(p.c.weapons.ninjutsu, 3);
    EXPECT_TRUE(p.c.weapons.spread_shots.empty());
    EXPECT_TRUE(p.c.weapons.spent_shurikens.empty());
    EXPECT_FALSE(p.c.weapons.previous_strike);
    EXPECT_EQ(p.c.weapons.sword.state, combat::weapons::NO_SWING);
    EXPECT_FALSE(p.c.weapons.sword_box);
    EXPECT_FALSE(p.c.weapons.spread_fired);
    EXPECT_FALSE(p.c.weapons.powered);
    EXPECT_EQ(p.c.status.health, 8);
    EXPECT_EQ(p.c.status.shurikens, 20);
    EXPECT_EQ(p.c.status.invulnerable_ticks, 0);
    EXPECT_EQ(p.c.status.player_dead, 0);
    EXPECT_EQ(p.c.pending.contact_result, play::hits::HIT_NONE);
    EXPECT_EQ(p.c.pending.strike_marks, combat::StrikeMarks{});
    EXPECT_EQ(p.c.push_state, combat::PUSH_OFF);
    // Enemies, effects, lives and the score stay.
    EXPECT_EQ(p.c.lists.enemies.size(), 1u);
    EXPECT_EQ(p.c.lists.effects.size(), 1u);
    EXPECT_EQ(p.c.status.lives, 2);
    EXPECT_EQ(p.c.status.stage_score, 1234u);
}

TEST(SetPlayerPose, FlagsOfThePose) {
    Part p;
    p.c.front_layer = 1;
    // priority follows front_layer, and the pose number and mapping index are stored as given.
    p.c.set_player_pose(20, 0x0200, 7, true);
    EXPECT_EQ(p.c.input.player_mapping_index, 7u);
    EXPECT_EQ(p.c.weapons.pose, std::optional<std::size_t>{20});
    EXPECT_TRUE(p.c.weapons.linger);
    EXPECT_TRUE(p.c.weapons.reach_low);
    EXPECT_EQ(p.c.weapons.priority, 1);
    p.c.set_player_pose(20, 0x0300, 7, false);
    EXPECT_FALSE(p.c.weapons.linger);
    p.c.set_player_pose(29, 0x04FF, 7, false);
    EXPECT_TRUE(p.c.weapons.shots_pass);
    p.c.set_player_pose(29, 0x0500, 7, false);
    EXPECT_FALSE(p.c.weapons.shots_pass);

    // Blocking poses 3..35.
    std::vector<std::size_t> blocking;
    // Sweeps poses 0..75 and keeps those that set can_block; the 15 blocking poses all fall
    // between 3 and 35.
    for (std::uint32_t pose = 0; pose < 76; ++pose) {
        p.c.set_player_pose(pose, 0, 1, false);
        if (p.c.weapons.can_block) blocking.push_back(pose);
    }
    EXPECT_EQ(blocking, (std::vector<std::size_t>{3, 4, 5, 6, 10, 11, 12, 13, 15, 18, 19, 24, 27, 34, 35}));

    // Pose 17 keeps the spread fan's flag; any other pose clears it.
    p.c.weapons.spread_fired = true;
    p.c.set_player_pose(17, 0, 1, false);
    EXPECT_TRUE(p.c.weapons.spread_fired);
    p.c.set_player_pose(16, 0, 1, false);
    EXPECT_FALSE(p.c.weapons.spread_fired);
}

// With frame_counter 3 a hit bounces the shuriken and plays sound_table[40], read from the loaded
// table so the expected sound does not depend on its contents. A bounce copies the hit's position,
// id and priority.
TEST(StrikeWall, OddTicksBounceEvenTicksStick) {
    Part p;
    const combat::weapons::WallHit left{100, 50, -0x30000, 0x10000, 42, 205, 1};
    play::hits::CombatEvents events;
    p.c.frame_counter = 3;
    p.c.strike_wall(left, events);
    ASSERT_EQ(p.c.weapons.spent_shurikens.size(), 1u);
    const auto& bounce = p.c.weapons.spent_shurikens[0];
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{p.c.loaded.shared.sound_table[40]});
    EXPECT_EQ(bounce.spinning, 1u);
    EXPECT_EQ(bounce.step, -1);
    EXPECT_EQ(bounce.index, 14u - 3u);
    EXPECT_EQ(bounce.vx, 0xC000);
    EXPECT_EQ(bounce.vy, -0x40000);
    EXPECT_EQ(bounce.ay, 0x3400);
    EXPECT_EQ(bounce.timer, 31);
    EXPECT_EQ(bounce.flip, 0x0800);
    EXPECT_EQ((std::array{bounce.x, bounce.y}), (std::array{100, 50}));
    EXPECT_EQ(bounce.id, 42u);
    EXPECT_EQ(bounce.priority, 1);

    // A hit moving right and up bounces with step 1, zero vy, timer 23 and no flip, where the
    // leftward hit had step −1, timer 31 and flip $0800.
    const combat::weapons::WallHit up{100, 50, 0x30001, -0x10000, 43, 203, 0};
    p.c.strike_wall(up, events);
    const auto& rising = p.c.weapons.spent_shurikens[1];
    EXPECT_EQ(rising.step, 1);
    EXPECT_EQ(rising.index, 1u);
    EXPECT_EQ(rising.vx, play::objects::accelerate(0, -0xC001));
    EXPECT_EQ(rising.vy, 0);
    EXPECT_EQ(rising.timer, 23);
    EXPECT_EQ(rising.flip, 0);

    // With an even frame_counter the shuriken sticks, with no spin and no motion, yet it still
    // plays a sound, which makes two in all.
    p.c.frame_counter = 4;
    p.c.strike_wall(left, events);
    const auto& stuck = p.c.weapons.spent_shurikens[2];
    EXPECT_EQ(stuck.spinning, 0u);
    EXPECT_EQ((std::array{stuck.vx, stuck.vy, stuck.ax, stuck.ay}), (std::array{0, 0, 0, 0}));
    EXPECT_EQ(stuck.timer, 31);
    EXPECT_EQ(events.sounds.size(), 2u);

    // While powered, a wall hit adds no spent shuriken.
    p.c.weapons.powered = true;
    p.c.strike_wall(left, events);
    EXPECT_EQ(p.c.weapons.spent_shurikens.size(), 3u);
}

// player_attacks lists the player's live projectiles, then every spread shot, then the sword box.
// The enemy shot and the dead copy are left out. The own shot at (100, 50) boxes to (100, 58, 8,
// 8) at priority 1. The fan's 16.16 position (30, 40) gives (30, 32). The fan with mapping 999 is
// still listed, as index 1 with an empty box.
TEST(PlayerAttacks, BoxesOfShotsFanAndSword) {
    Part p;
    Projectile own;
    own.alive = 1;
    own.mapping = support::combat_part::BOXED;
    own.x = 100;
    own.y = 50;
    own.vx = -0x10000;
    own.priority = 1;
    own.art_word = 0x1000;
    p.c.lists.projectiles = {own, shot(1, 0, 0, 0)};
    Projectile dead = own;
    dead.alive = 0;
    p.c.lists.projectiles.push_back(dead);
    combat::weapons::SpreadShot fan;
    fan.mapping = support::combat_part::BOXED;
    fan.x = 30 << 16;
    fan.y = 40 << 16;
    fan.left = 1;
    p.c.weapons.spread_shots = {fan};
    fan.mapping = 999;
    p.c.weapons.spread_shots.push_back(fan);
    p.c.weapons.sword_box = combat::mapping::Box{5, 6, 7, 8};
    p.c.weapons.priority = 1;
    namespace at = combat::weapons::attacks;
    EXPECT_EQ(p.c.player_attacks(), (std::vector<at::PlayerAttack>{{at::SHURIKEN, 0, 100, 58, 8, 8, 1},
                                                                    {at::SPREAD, 0, 30, 32, 8, 8, 0},
                                                                    {at::SPREAD, 1, 0, 0, 0, 0, 0},
                                                                    {at::SWORD, 0, 5, 6, 7, 8, 1}}));
}

// Collects the strike ids still in play. Live projectiles with strike set contribute 11, while the
// idle one and the dead one (99) are skipped. The spread shot with strike set contributes 12, and
// the default one adds nothing. previous_strike contributes 13, and the sword's id 14 is listed
// only while its state is STRIKE_QUEUED.
TEST(HeldAttacks, IdsStillInPlay) {
    Part p;
    Projectile own;
    own.alive = 1;
    own.strike = 1;
    own.strike_id = 11;
    Projectile idle = own;
    idle.strike = 0;
    Projectile dead = own;
    dead.alive = 0;
    dead.strike_id = 99;
    p.c.lists.projectiles = {own, idle, dead};
    combat::weapons::SpreadShot fan;
    fan.strike = 1;
    fan.strike_id = 12;
    p.c.weapons.spread_shots = {fan, combat::weapons::SpreadShot{}};
    p.c.weapons.previous_strike = 13;
    p.c.weapons.sword = {combat::weapons::STRIKE_QUEUED, 14, 1, 0, 0};
    EXPECT_EQ(p.c.held_attacks(), (std::vector<std::uint32_t>{11, 12, 13, 14}));
    p.c.weapons.sword.state = combat::weapons::SWINGING;
    EXPECT_EQ(p.c.held_attacks(), (std::vector<std::uint32_t>{11, 12, 13}));
}

// Without anchors the origin is offset from the player position (100, 100); for example, pose 0
// unflipped gives (112, 52). Once anchors are set, the results follow the anchors instead of that
// position.
TEST(SwordOrigin, FromThePlayerOrItsAnchors) {
    combat::weapons::PlayerWeapons w;
    EXPECT_EQ(w.sword_origin(0, 100, 100, false), (combat::Point{112, 52}));
    EXPECT_EQ(w.sword_origin(10, 100, 100, true), (combat::Point{64, 124}));
    w.anchors = std::array{combat::Point{10, 20}, combat::Point{30, 40}};
    EXPECT_EQ(w.sword_origin(3, 100, 100, false), (combat::Point{22, 12}));
    EXPECT_EQ(w.sword_origin(4, 100, 100, false), (combat::Point{10, 20}));
    EXPECT_EQ(w.sword_origin(7, 100, 100, true), (combat::Point{2, 32}));
}

}  // namespace

namespace {

// Announces one drop at its own x plus the mount's x and speed.
class Announcer final : public enemies::Behavior {
public:
    std::string label(std::uint16_t) const override { return "announcer"; }
    void update(enemies::ctx::Ctx&, play::objects::Enemy&, const play::spawns::Spawn&,
                const game::terrain::Terrain&) const override {}
    std::uint8_t hit(const play::objects::Enemy&) const override { return 0; }
    std::uint8_t hit_by(const play::objects::Enemy&, std::uint16_t, std::uint8_t) const override { return 3; }
    std::vector<play::pickups::Drop> approaching_drops(const play::objects::Enemy& e,
                                                       const play::spawns::Spawn& s, std::int32_t x,
                                                       std::int32_t dx) const override {
        // The drop's x is the enemy's x plus the mount's x, its y is the spawn's y, and its speed
        // is the given dx.
        return {{e.x + x, s.y, dx, 1, 0}};
    }
};

// Only enemies that are active, have a roster behaviour and are not DYING announce drops, and they
// come in list order. The one at 10 gives 110 with spawn y 1 and the one at 40 gives 140 with y 4.
// The waiting enemy, the $30 enemy with no behaviour and the dying one at 50 give nothing.
TEST(ApproachingPickups, LiveObjectsWithABehaviourInListOrder) {
    Part p;
    p.c.loaded.roster.add(0x40, std::make_shared<Announcer>());
    p.add_active(0x40, 10, 1);
    p.add(0x40, 20, 2);           // waiting
    p.add_active(0x30, 30, 3);    // no behaviour
    p.add_active(0x40, 40, 4);
    p.add_active(0x40, 50, 5);
    // The last enemy, the one at x 50, is marked dying.
    p.c.lists.enemies.back().state = play::objects::DYING;  // gone
    EXPECT_EQ(p.c.approaching_pickups(100, 7),
              (std::vector<play::pickups::Drop>{{110, 1, 7, 1, 0}, {140, 4, 7, 1, 0}}));
}

}  // namespace
