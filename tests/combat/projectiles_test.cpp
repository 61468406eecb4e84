// The shots' tick: motion programs, culling, the player's shots against
// enemies and the stage, the enemy shots' touch of the player and of solid
// ground, and shots shot down by the player's attacks.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/player_combat.hpp"

namespace {

using play::hits::CombatEvents;
using play::objects::Projectile;
using support::player_combat::Armed;
using support::player_combat::sound;

// update_projectiles takes this flag to pick which shots it runs; the tests pair PLAYER_SIDE with
// player_shot() and ENEMY_SIDE with enemy_shot().
constexpr bool PLAYER_SIDE = false;
constexpr bool ENEMY_SIDE = true;

// A live player shot with lifetime 255 and 1 contact damage; with age 254 it ends on its next
// tick, as EndOutsideTheSpanByMoreThan64 shows.
Projectile player_shot(std::int32_t x, std::int32_t y) {
    Projectile p;
    p.alive = 1;
    p.x = x;
    p.y = y;
    p.mapping = 202;
    p.lifetime = 255;
    p.contact_damage = 1;
    p.id = 1;
    return p;
}

// Built from Projectile::enemy_shot(), so every field not set here keeps that factory's value.
Projectile enemy_shot(std::int32_t x, std::int32_t y) {
    Projectile p = Projectile::enemy_shot();
    p.x = x;
    p.y = y;
    p.mapping = 202;
    p.contact_damage = 1;
    return p;
}

// One update tick with a fresh CombatEvents; the player box defaults to empty, and the zero
// argument and the fixture's terrain are passed unchanged.
CombatEvents run(Armed& a, bool side, std::int32_t camera_x = 0, combat::mapping::Box player = {}) {
    CombatEvents events;
    a.c.update_projectiles(side, player, camera_x, 0, a.terrain, events);
    return events;
}

// With the camera at 200 a shot lives from x 136 to 584: 64 left of the camera, and 64 past a
// 320-wide view on the right (200 + 320 + 64 = 584).
TEST(PlayerShots, EndOutsideTheSpanByMoreThan64) {
    for (const auto& [x, alive] : {std::pair{135, 0}, std::pair{136, 1}, std::pair{584, 1}, std::pair{585, 0}}) {
        Armed a;
        a.c.lists.projectiles = {player_shot(x, 100)};
        run(a, PLAYER_SIDE, 200);
        EXPECT_EQ(a.c.lists.projectiles[0].alive, alive) << x;
    }
    // The lifetime, and a 16.16 motion far above the camera.
    Armed a;
    // Three shots: one at age 254 runs out its lifetime, one at y -64 moving by -0x10000 ends
    // above the camera, and one at y -65 with no 16.16 speed survives because the above-camera
    // test is not applied to it.
    a.c.lists.projectiles = {player_shot(100, 100), player_shot(100, -64), player_shot(100, -65)};
    a.c.lists.projectiles[0].age = 254;
    a.c.lists.projectiles[1].vy = -0x10000;
    run(a, PLAYER_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[1].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[2].alive, 1);  // no 16.16 motion: no such test
}

TEST(PlayerShots, MoveByStepThenSaturatingSpeed) {
    Armed a;
    Projectile p = player_shot(100, 100);
    p.step_x = 8;
    p.vx = 0x7FFFFFF0;
    p.ax = 0x100;
    p.vy = 0x18000;
    a.c.lists.projectiles = {p};
    run(a, PLAYER_SIDE, 0);
    const Projectile& q = a.c.lists.projectiles[0];
    EXPECT_EQ(q.vx, 0x7FFFFFFF);
    EXPECT_EQ(q.y, 101);
    EXPECT_EQ(q.fy, 0x8000);
    EXPECT_EQ(q.age, 1);
    EXPECT_EQ(q.anim, 1);
}

// Five enemies of kind 0x24: one out of reach at x 500, one already holding a strike, one on
// priority layer 1, the target, and one after it. The shot steps to x 108, so the target's strike
// starts at (108, 100), carries damage 3 and sound(39), and takes strike_id 10 from the counter at
// 9; the enemy after it gets nothing.
TEST(PlayerShots, QueueAStrikeOnTheFirstEnemyTheyTouch) {
    Armed a;
    a.enemy(0x24, 500, 108);
    const std::size_t taken = a.enemy(0x24, 108, 108);
    a.c.lists.enemies[taken].pending_strike = combat::Strike{};
    const std::size_t other_layer = a.enemy(0x24, 108, 108);
    a.c.lists.enemies[other_layer].priority = 1;
    const std::size_t target = a.enemy(0x24, 108, 108);
    a.enemy(0x24, 108, 108);
    a.kind(0x24);
    Projectile p = player_shot(100, 100);
    p.step_x = 8;
    p.contact_damage = 3;
    a.c.lists.projectiles = {p};
    // Incremented before use: the strike comes out as 10.
    a.c.strike_counter = 9;
    run(a, PLAYER_SIDE);
    const Projectile& q = a.c.lists.projectiles[0];
    EXPECT_EQ(q.strike, 1u);
    EXPECT_EQ(q.strike_id, 10u);
    ASSERT_TRUE(a.c.lists.enemies[target].pending_strike);
    const combat::Strike& s = *a.c.lists.enemies[target].pending_strike;
    EXPECT_EQ(s.strike_id, 10u);
    EXPECT_EQ(s.origin, (combat::Point{108, 100}));
    EXPECT_TRUE(s.shot);
    EXPECT_EQ(s.damage, 3);
    EXPECT_EQ(s.sound, sound(39));
    EXPECT_FALSE(a.c.lists.enemies[target + 1].pending_strike);
    // A shot with a queued strike is not culled this tick.
    a.c.lists.projectiles[0].age = 300;
    run(a, PLAYER_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 1);
}

// Reaction 7 on an enemy's kind sets a turn on the shot instead of ending it: index 0 for this
// right-moving shot, step +1 and 4 steps left.
TEST(PlayerShots, AnswerSevenTurnsTheShotAside) {
    Armed a;
    a.enemy(0x24, 108, 108);  // not below the shot's y + 24: it turns downward (+1)
    a.kind(0x24).reaction = 7;
    const std::size_t second = a.enemy(0x28, 108, 108);
    a.kind(0x28);
    Projectile p = player_shot(100, 100);
    p.step_x = 8;
    a.c.lists.projectiles = {p};
    run(a, PLAYER_SIDE);
    const Projectile& q = a.c.lists.projectiles[0];
    EXPECT_EQ(q.turn, (play::objects::Turn{1, 0, 1, 4}));
    // The next enemy in the list is still struck on the same tick.
    EXPECT_TRUE(a.c.lists.enemies[second].pending_strike);

    // Code $18 turns by the frame counter; a left-moving shot starts at 14.
    for (const auto& [counter, step] : {std::pair{0, 1}, std::pair{1, -1}, std::pair{2, -1}, std::pair{3, -3}}) {
        // Each counter from 0 to 3 runs on a fresh fixture, so no turn carries over between cases.
        Armed b;
        b.enemy(0x18, 92, 108);
        b.kind(0x18).reaction = 7;
        b.c.frame_counter = static_cast<std::uint64_t>(counter);
        Projectile left = player_shot(100, 100);
        left.step_x = -8;
        b.c.lists.projectiles = {left};
        run(b, PLAYER_SIDE);
        EXPECT_EQ(b.c.lists.projectiles[0].turn, (play::objects::Turn{1, 14, static_cast<std::int8_t>(step), 4})) << counter;
    }
}

// Turn indices run 0 to 27 and wrap: 27 + 1 gives 0 with steps_left going 2 to 1, and 0 - 1 gives
// 27 with steps_left going 1 to 0. On this turn the shot drops step_x, takes mapping 202 plus the
// low three bits of directions[0], and takes vx from spread_velocities at those bits xor 7.
TEST(Shots, TurningWrapsAndSteers) {
    Armed a;
    Projectile p = player_shot(100, 100);
    p.age = 1;  // even on this tick
    p.step_x = 8;
    p.turn = {1, 27, 1, 2};
    a.c.lists.projectiles = {p};
    run(a, PLAYER_SIDE);
    const Projectile& q = a.c.lists.projectiles[0];
    const std::uint16_t w = a.c.weapons.directions[0];
    EXPECT_EQ(q.turn, (play::objects::Turn{1, 0, 1, 1}));
    EXPECT_EQ(q.mapping, 202 + (w & 7));
    EXPECT_EQ(q.step_x, 0);
    EXPECT_EQ(q.vx, a.c.weapons.spread_velocities[(w & 7) ^ 7].first);
    Armed b;
    p.turn = {1, 0, -1, 1};
    b.c.lists.projectiles = {p};
    run(b, PLAYER_SIDE);
    EXPECT_EQ(b.c.lists.projectiles[0].turn.index, 27);
    EXPECT_EQ(b.c.lists.projectiles[0].turn.steps_left, 0);
}

// Two filled areas at y 96: a 40-wide strip of fill 15 from x 120 and an 8-wide block of fill 3
// from x 200. Stepping 8 from x 100, the shot reaches x 204 on the thirteenth tick; the test
// expects exactly one spark at y 96, one sound(41), the shot removed, and one spent shuriken with
// the shot's id 33 at x 204.
TEST(PlayerShots, WallsMakeSpentShurikensAndSparksComeOncePerEntry) {
    Armed a;
    a.terrain.fill(200, 96, 8, 8, 3);
    a.terrain.fill(120, 96, 40, 8, 15);
    Projectile p = player_shot(100, 100);
    p.step_x = 8;
    p.id = 33;
    a.c.lists.projectiles = {p};
    std::size_t sparks = 0;
    std::vector<std::uint8_t> sounds;
    // Stops early once the list empties; retain_projectiles drops dead shots between ticks.
    for (int tick = 0; tick < 13 && !a.c.lists.projectiles.empty(); ++tick) {
        const CombatEvents events = run(a, PLAYER_SIDE);
        sounds.insert(sounds.end(), events.sounds.begin(), events.sounds.end());
        combat::retain_projectiles(a.c.lists.projectiles, false, a.c.lists.free_tiles);
    }
    for (const auto& e : a.c.lists.effects) sparks += e.kind == 22 ? 1u : 0u;
    EXPECT_EQ(sparks, 1u);
    ASSERT_EQ(a.c.lists.effects.size(), 1u);
    EXPECT_EQ(a.c.lists.effects[0].y, 96);
    EXPECT_EQ(a.c.lists.effects[0].stage, 2);
    EXPECT_EQ(sounds, (std::vector<std::uint8_t>{sound(41)}));
    EXPECT_TRUE(a.c.lists.projectiles.empty());
    ASSERT_EQ(a.c.weapons.spent_shurikens.size(), 1u);
    EXPECT_EQ(a.c.weapons.spent_shurikens[0].id, 33u);
    EXPECT_EQ(a.c.weapons.spent_shurikens[0].x, 204);
    EXPECT_EQ(a.c.weapons.spent_shurikens[0].timer, 31);  // an even tick: stuck
}

// After one tick the shots at x -96 and at y 368 are flagged off_screen but still alive, the one
// at x -95 is not flagged, and the left-culled shot at -200 ends at once. On the next tick the
// flagged shot ends before it moves, even with vx set.
TEST(EnemyShots, OffScreenEndsAtTheNextUpdate) {
    Armed a;
    a.c.lists.projectiles = {enemy_shot(-96, 100), enemy_shot(-95, 100), enemy_shot(100, 112 + 256), enemy_shot(-200, 100)};
    a.c.lists.projectiles[3].left_cull = 1;
    a.c.lists.projectiles[3].vx = 0x10000;
    run(a, ENEMY_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[0].off_screen, 1);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 1);
    EXPECT_EQ(a.c.lists.projectiles[1].off_screen, 0);
    EXPECT_EQ(a.c.lists.projectiles[2].off_screen, 1);
    EXPECT_EQ(a.c.lists.projectiles[3].alive, 0);  // left of the span with left culling
    a.c.lists.projectiles[0].vx = 0x10000;
    run(a, ENEMY_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[0].x, -96);  // ended before it moved
    EXPECT_EQ(a.c.lists.projectiles[1].alive, 1);
}

// A shot stepping from x 90 to 98 enters the fill-1 block from x 96 and stops there, still alive;
// the one entering the fill-7 block at x 164 does not stop. One tick later the stopped shot ends
// at x 98, plays its break_sound 0x55 and leaves a kind-8 effect with mapping 520.
TEST(EnemyShots, StopInTheGroundAndBreakTheTickAfter) {
    Armed a;
    a.terrain.fill(96, 96, 16, 16, 1);
    a.terrain.fill(160, 96, 8, 8, 7);
    Projectile p = enemy_shot(90, 100);
    p.step_x = 8;
    p.break_sound = {1, 0x55};
    a.c.lists.projectiles = {p, enemy_shot(156, 100)};
    a.c.lists.projectiles[1].step_x = 8;
    run(a, ENEMY_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[0].stopped, 1);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 1);
    EXPECT_EQ(a.c.lists.projectiles[1].stopped, 0);  // material 7 lets shots through
    const CombatEvents events = run(a, ENEMY_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[0].x, 98);
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{0x55}));
    ASSERT_EQ(a.c.lists.effects.size(), 1u);
    EXPECT_EQ(a.c.lists.effects[0].kind, 8);
    EXPECT_EQ(a.c.lists.effects[0].mapping, 520);

    // A bouncing shot bounces off instead, and moves once.
    Armed b;
    b.terrain.fill(96, 96, 16, 16, 1);
    Projectile bouncer = enemy_shot(90, 100);
    bouncer.step_x = 8;
    bouncer.bounce = 1;
    b.c.lists.projectiles = {bouncer};
    run(b, ENEMY_SIDE);
    run(b, ENEMY_SIDE);
    // The bouncer reaches x 98 and bounces, and its reversed vx of -0x20000 carries it 2 pixels
    // back to 96; it takes mapping 203, vy 0x3400 and lifetime 18, and loses its contact damage.
    const Projectile& q = b.c.lists.projectiles[0];
    EXPECT_EQ(q.alive, 1);
    EXPECT_EQ(q.bounced, 1);
    EXPECT_EQ(q.mapping, 203);
    EXPECT_EQ(q.vx, -0x20000);
    EXPECT_EQ(q.vy, 0x3400);
    EXPECT_EQ(q.x, 96);
    EXPECT_EQ(q.contact_damage, 0);
    EXPECT_EQ(q.lifetime, 18);
    EXPECT_EQ(q.facing, 1);  // still drawn facing right
}

// Contact is tested with the look from the tick before, so shot 0 with its blank look arms only on
// the second tick; the no_contact shot is not armed on the first tick, and with weapons.priority 1
// shot 0 reads unarmed again.
TEST(EnemyShots, TouchThePlayerWithLastTicksLook) {
    Armed a;
    Projectile p = enemy_shot(100, 100);
    p.look = play::objects::Look{0, 0, 0};  // a blank look: no box on the first test
    a.c.lists.projectiles = {p, enemy_shot(100, 100)};
    a.c.lists.projectiles[1].no_contact = 1;
    const combat::mapping::Box player{100, 100, 8, 16};
    run(a, ENEMY_SIDE, 0, player);
    EXPECT_EQ(a.c.lists.projectiles[0].contact_armed, 0);
    EXPECT_EQ(a.c.lists.projectiles[1].contact_armed, 0);
    run(a, ENEMY_SIDE, 0, player);
    EXPECT_EQ(a.c.lists.projectiles[0].contact_armed, 1);
    a.c.weapons.priority = 1;
    run(a, ENEMY_SIDE, 0, player);
    EXPECT_EQ(a.c.lists.projectiles[0].contact_armed, 0);
}

// The first tick, at an odd age, lays no pieces. Each piece's delay is 1 plus the delays of the
// pieces before it: 1, 1 + 2 = 3, 1 + 2 + 3 = 6, and the last piece's count equals its own delay
// of 4.
TEST(EnemyShots, TrailDelaysAddUp) {
    Armed a;
    Projectile p = enemy_shot(100, 100);
    p.frames = std::vector<play::objects::TrailPiece>{{600, 2}, {601, 3}, {602, 4}};
    a.c.lists.projectiles = {p};
    run(a, ENEMY_SIDE);
    EXPECT_TRUE(a.c.lists.effects.empty());  // odd age
    run(a, ENEMY_SIDE);
    ASSERT_EQ(a.c.lists.effects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.c.lists.effects[i].kind, 12);
        EXPECT_EQ(a.c.lists.effects[i].mapping, 600 + i);
        EXPECT_EQ(a.c.lists.effects[i].aside, 1);
    }
    EXPECT_EQ(a.c.lists.effects[0].delay, 1);
    EXPECT_EQ(a.c.lists.effects[1].delay, 3);
    EXPECT_EQ(a.c.lists.effects[2].delay, 6);
    EXPECT_EQ(a.c.lists.effects[2].count, 4);
}

// With vx 4 pixels and target_x 110, the shot accelerating by ax 0x100 ends on the first tick
// while the braking one with ax -0x100 lives on. The point-sequence shot shows mapping 700 after
// four ticks and ends after eight, once its one-entry list is used up.
TEST(EnemyShots, TargetAndPointSequence) {
    Armed a;
    Projectile aimed = enemy_shot(100, 100);
    aimed.vx = 0x40000;
    aimed.ax = 0x100;
    aimed.target_x = 110;
    Projectile braking = aimed;
    braking.ax = -0x100;
    Projectile quiver = enemy_shot(100, 100);
    quiver.points = play::objects::PointSequence{{700}, 100, 0};
    quiver.vx = 0x20000;
    a.c.lists.projectiles = {aimed, braking, quiver};
    run(a, ENEMY_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[1].alive, 1);
    EXPECT_EQ(a.c.lists.projectiles[2].x, 98 + 2);  // odd age: the offset negated, then the motion
    for (int i = 0; i < 3; ++i) run(a, ENEMY_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[2].mapping, 700);
    for (int i = 0; i < 4; ++i) run(a, ENEMY_SIDE);
    EXPECT_EQ(a.c.lists.projectiles[2].alive, 0);  // past the list's end
}

// Player shots sit at the x of the hard, piercing and plain enemy shots. The hard shot ends with
// its own sound 0x66 and a kind-2 piece effect, the piercing one stays alive but spent and
// uncontactable, and the plain one with no break effect stays. The two player shots beside
// breakable shots end, each with a sound(39); the one beside the plain shot lives.
TEST(ShootDown, TheFirstAttackOfTheLayerBreaksTheShot) {
    Armed a;
    Projectile hard = enemy_shot(300, 100);
    hard.break_effect.tag = play::objects::BreakEffect::PIECE;
    hard.break_effect.form = 1;
    hard.break_effect.mapping = 610;
    hard.break_effect.tile_word = 0x8800;
    hard.break_effect.sound = {1, 0x66};
    Projectile piercing = enemy_shot(400, 100);
    piercing.pierce = 1;
    Projectile plain = enemy_shot(500, 100);  // no break effect: never shot down
    Projectile mine = player_shot(300, 100);
    Projectile mine2 = player_shot(400, 100);
    Projectile mine3 = player_shot(500, 100);
    a.c.lists.projectiles = {hard, piercing, plain, mine, mine2, mine3};
    CombatEvents events;
    a.c.shoot_down(events);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[1].alive, 1);
    EXPECT_EQ(a.c.lists.projectiles[1].spent, 1);
    EXPECT_EQ(a.c.lists.projectiles[1].no_contact, 1);
    EXPECT_EQ(a.c.lists.projectiles[2].alive, 1);
    EXPECT_EQ(a.c.lists.projectiles[3].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[4].alive, 0);
    EXPECT_EQ(a.c.lists.projectiles[5].alive, 1);
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{sound(39), 0x66, sound(39)}));
    ASSERT_EQ(a.c.lists.effects.size(), 1u);
    EXPECT_EQ(a.c.lists.effects[0].kind, 2);
    EXPECT_EQ(a.c.lists.effects[0].mapping, 610);
    // tile_word 0x8800 comes out as art_word 0x8000.
    EXPECT_EQ(a.c.lists.effects[0].art_word, static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(a.c.lists.effects[0].facing, 1);
    EXPECT_EQ(a.c.lists.effects[0].priority, 1);
}

// All four calls leave a spark: kind 6 with mapping 540 for the unblocked first call, kind 7 with
// mapping 550 for the blocked second; only two sound(47) come out of the four.
TEST(ShotSpark, BlockedOrShieldedSparksSoundWhenInView) {
    Armed a;
    CombatEvents events;
    a.c.shot_spark(10, 10, false, 0, 0, events);
    a.c.shot_spark(10, 10, true, 0, 0, events);
    a.c.shot_spark(-1, 10, true, 0, 0, events);
    a.c.weapons.shield = 1;
    a.c.shot_spark(351, 351, false, 0, 0, events);
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{sound(47), sound(47)}));
    ASSERT_EQ(a.c.lists.effects.size(), 4u);
    EXPECT_EQ(a.c.lists.effects[0].kind, 6);
    EXPECT_EQ(a.c.lists.effects[0].mapping, 540);
    EXPECT_EQ(a.c.lists.effects[1].kind, 7);
    EXPECT_EQ(a.c.lists.effects[1].mapping, 550);
    // An empty shared list makes no effect.
    a.c.loaded.shared.big_spark_frames.clear();
    a.c.weapons.shield = 0;
    a.c.shot_spark(10, 10, false, 0, 0, events);
    EXPECT_EQ(a.c.lists.effects.size(), 4u);
    // spawn_player_dust adds a kind-0 effect rising at -0x10000 with mapping 520, the same kind
    // the bouncing shot leaves in the player-hit tests.
    a.c.spawn_player_dust(5, 6);
    ASSERT_EQ(a.c.lists.effects.size(), 5u);
    EXPECT_EQ(a.c.lists.effects[4].kind, 0);
    EXPECT_EQ(a.c.lists.effects[4].vy, -0x10000);
    EXPECT_EQ(a.c.lists.effects[4].mapping, 520);
}

}  // namespace
