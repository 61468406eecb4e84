/*
 * Runs whole player ticks in a small world of filled material cells and checks the physics they
 * produce. The cases cover settling, the jump launch and held-jump gravity, the fall cap, the
 * double-tap run, dropping through thin floors, blocked moves, the thrown sequence, the mid-air
 * flip, the Start reset and forced actions from a hit report. Each case builds a fresh world,
 * standing on a floor or placed in the air with a chosen pose, then ticks it with held buttons and
 * with the buttons newly pressed that tick. Positions are 24.8 fixed point, so 200 * 256 is pixel
 * row 200.
 */
#include "movement/player.hpp"
#include "support/cart/presets/movement.hpp"
#include "support/movement/movement_fixture.hpp"
#include "support/movement/movement_world.hpp"

#include <gtest/gtest.h>

#include <vector>

using movement::player::HitReport;
using movement::player::Player;
using movement::player::event::PlayerEvent;
namespace mp = movement::player;

namespace {

class Tick : public support::MovementTablesTest {};

using World = support::MovementWorld;
using support::on_floor;

}  // namespace

// on_floor settles the player so it starts grounded with no vertical speed, on material 1, in pose
// 1.
TEST_F(Tick, SettlesStandingOnTheFloor) {
    World w = on_floor(1);
    EXPECT_EQ(w.player.grounded, 1);
    EXPECT_EQ(w.player.y, 200 * 256);
    EXPECT_EQ(w.player.vy, 0);
    EXPECT_EQ(w.player.floor_material, 1);
    EXPECT_EQ(w.player.animator.pose, 1u);
}

// Jump is pressed on tick 1 and then held. For four ticks the player stays grounded in pre-launch,
// and the fifth tick launches. Mud costs 256 of launch speed and a high jump adds 336, so a high
// jump from mud gives -1536 + 256 = -1200, the plain launch.
TEST_F(Tick, AJumpLaunchesOnTheFifthTick) {
    struct Row {
        const char* what;
        std::uint8_t floor;
        std::uint8_t high_jump;
        std::int32_t launch;
    };
    for (const Row& r : std::vector<Row>{{"solid floor", 1, 0, -1200},
                                         {"mud", 12, 0, -944},
                                         {"high jump", 1, 1, -1536},
                                         {"high jump from mud", 12, 1, -1200}}) {
        SCOPED_TRACE(r.what);
        World w(512, 512, 100, 200);
        // The top 16 pixels of the floor use the row's material over a solid band, so only the
        // surface material changes the launch.
        w.grid.fill(0, 200, 512, 16, r.floor).fill(0, 216, 512, 48, 1);
        w.settle();
        w.player.high_jump = r.high_jump;
        for (int tick = 1; tick <= 4; ++tick) {
            w.tick(mp::JUMP, tick == 1 ? mp::JUMP : 0);
            EXPECT_EQ(w.player.grounded, 1) << tick;
            EXPECT_EQ(w.player.vy, 0) << tick;
            EXPECT_EQ(w.player.jump_press, tick == 1 ? 1 : 0) << tick;
            EXPECT_EQ(w.player.pre_launch, 1) << tick;
        }
        w.tick(mp::JUMP);
        EXPECT_EQ(w.player.grounded, 0);
        EXPECT_EQ(w.player.pre_launch, 0);
        EXPECT_EQ(w.player.gravity_used, 52);
        // The launch tick already applied 52 of gravity, so subtracting gravity_used recovers the
        // raw launch speed.
        EXPECT_EQ(w.player.vy - w.player.gravity_used, r.launch);
        // The budget falls by one on each tick Jump is held during the rise, as the next tick
        // shows.
        EXPECT_EQ(w.player.jump_budget, 11);
        // Holding Jump while rising suspends gravity.
        const std::int32_t vy = w.player.vy;
        w.tick(mp::JUMP);
        EXPECT_EQ(w.player.vy, vy);
        EXPECT_EQ(w.player.gravity_used, 0);
        EXPECT_EQ(w.player.jump_budget, 10);
    }
}

// Gravity is 52 a tick. A vy below 1792 gains it even past the cap (1791 gives 1843), while 1792
// or more is set to 1792 with no gravity. y then moves by the new vy.
TEST_F(Tick, FallSpeedTopsOutAt1792) {
    for (const auto& [before, after] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{1792, 1792}, {1791, 1843}, {1000, 1052}, {2400, 1792}}) {
        World w(256, 4096, 100, 200);
        w.player.animator.pose = 16;
        w.player.animator.counter = 768;
        w.player.vy = before;
        w.tick(0);
        EXPECT_EQ(w.player.vy, after) << before;
        EXPECT_EQ(w.player.y, 200 * 256 + after) << before;
    }
}

// The first press must last at most 7 ticks and the gap at most 7 before a second press on the
// facing side. On a dash the second press tick has vx 0 with dash_pending set, then runs at 768. A
// failed double tap just walks at 448.
TEST_F(Tick, DoubleTapStartsTheRun) {
    struct Row {
        const char* what;
        std::uint16_t first;
        int first_ticks;
        int gap;
        bool dash;
    };
    for (const Row& r : std::vector<Row>{{"quick tap, short gap", mp::RIGHT, 3, 3, true},
                                         {"seven and seven", mp::RIGHT, 7, 7, true},
                                         {"first press too long", mp::RIGHT, 8, 3, false},
                                         {"gap too long", mp::RIGHT, 3, 8, false},
                                         {"tap away from the facing side", mp::LEFT, 3, 3, false}}) {
        SCOPED_TRACE(r.what);
        World w = on_floor(1, 200);
        // The first press is new only on its first tick; the ticks after it only hold.
        for (int i = 0; i < r.first_ticks; ++i) w.tick(r.first, i == 0 ? r.first : 0);
        for (int i = 0; i < r.gap; ++i) w.tick(0);
        w.tick(mp::RIGHT, mp::RIGHT);
        EXPECT_EQ(w.player.vx, r.dash ? 0 : 448);
        EXPECT_EQ(w.player.dash_pending, r.dash ? 1 : 0);
        w.tick(mp::RIGHT);
        EXPECT_EQ(w.player.vx, r.dash ? 768 : 448);
        EXPECT_EQ(w.player.running, r.dash ? 1 : 0);
        w.tick(mp::RIGHT);
        EXPECT_EQ(w.player.vx, r.dash ? 768 : 448);
    }
}

// Crouch plus a new Jump on materials 8, 7 and 2 drops through the floor; on materials 1 and 14 it
// gives a normal jump press.
TEST_F(Tick, CrouchJumpDropsThroughThinFloors) {
    struct Row {
        const char* what;
        std::uint8_t floor;
        bool drops;
    };
    for (const Row& r : std::vector<Row>{{"material 8", 8, true},
                                         {"platform 7", 7, true},
                                         {"material 2", 2, true},
                                         {"solid 1 jumps instead", 1, false},
                                         {"14 jumps instead", 14, false}}) {
        SCOPED_TRACE(r.what);
        World w(512, 512, 100, 200);
        // An 8 pixel layer at row 200 over a solid floor at row 264, leaving room to fall between
        // them.
        w.grid.fill(0, 200, 512, 8, r.floor).fill(0, 264, 512, 32, 1);
        w.settle();
        // Three crouched ticks reach pose 8 before the jump press.
        for (int i = 0; i < 3; ++i) w.tick(mp::DOWN);
        ASSERT_EQ(w.player.animator.pose, 8u);
        w.tick(mp::DOWN | mp::JUMP, mp::JUMP);
        EXPECT_EQ(w.player.drop, r.drops ? 1 : 0);
        EXPECT_EQ(w.player.jump_press, r.drops ? 0 : 1);
        if (!r.drops) {
            EXPECT_EQ(w.player.drop_timer, 0);
            continue;
        }
        EXPECT_EQ(w.player.drop_timer, 12);
        // drop_timer starts at 12 and falls by one a tick, reaching 0 on tick 13 while the player
        // stays airborne; for example, tick 5 shows 8.
        for (int tick = 2; tick <= 13; ++tick) {
            w.tick(mp::DOWN);
            EXPECT_EQ(w.player.grounded, 0) << tick;
            EXPECT_EQ(w.player.drop_timer, 13 - tick) << tick;
        }
        EXPECT_GT(w.player.y, 208 * 256);
        // Falls for up to 60 ticks until it lands on the solid floor at row 264.
        for (int tick = 0; tick < 60 && w.player.grounded == 0; ++tick) w.tick(0);
        EXPECT_EQ(w.player.grounded, 1);
        EXPECT_EQ(w.player.y, 264 * 256);
    }
}

// A move that would enter a wall is rejected whole. vx is still set to the walk speed, but x stays
// put, moved is 0, blocked is 1 and hold_count reads 255. Material 1 blocks both ways and 4 and 8
// block a right move. Material 9 blocks only moving right, 13 only moving left, and platform 7
// never blocks.
TEST_F(Tick, ABlockedMoveDoesNotMoveAtAll) {
    struct Row {
        const char* what;
        std::int32_t x;  // 24.8
        std::uint16_t held;
        std::array<std::int32_t, 3> wall;  // x, width, material
        bool blocked;
    };
    for (const Row& r : std::vector<Row>{
             {"free step", 100 * 256 + 200, mp::RIGHT, {120, 8, 1}, false},
             {"blocked after one free pixel", 103 * 256 + 200, mp::RIGHT, {120, 8, 1}, true},
             {"blocked at once", 104 * 256, mp::RIGHT, {120, 8, 4}, true},
             {"blocked moving left", 80 * 256, mp::LEFT, {56, 8, 1}, true},
             {"8 blocks too", 103 * 256 + 200, mp::RIGHT, {120, 8, 8}, true},
             {"9 blocks moving right", 103 * 256 + 200, mp::RIGHT, {120, 8, 9}, true},
             {"9 lets a left move pass", 80 * 256, mp::LEFT, {56, 8, 9}, false},
             {"13 blocks moving left", 80 * 256, mp::LEFT, {56, 8, 13}, true},
             {"13 lets a right move pass", 103 * 256 + 200, mp::RIGHT, {120, 8, 13}, false},
             {"a platform is no wall", 103 * 256 + 200, mp::RIGHT, {120, 8, 7}, false},
         }) {
        SCOPED_TRACE(r.what);
        World w = on_floor(1);
        // The wall spans rows 144 to 200, standing on the floor, at the row's x and width.
        w.grid.fill(r.wall[0], 144, r.wall[1], 56, static_cast<std::uint8_t>(r.wall[2]));
        w.player.x = r.x;
        w.tick(r.held, r.held);
        // The walk step is 448, or 1.75 pixels, in the held direction.
        const std::int32_t s = r.held == mp::RIGHT ? 448 : -448;
        EXPECT_EQ(w.player.vx, s);
        EXPECT_EQ(w.player.blocked, r.blocked ? 1 : 0);
        // Even the row blocked after one free pixel keeps the old x, so no partial step is taken.
        EXPECT_EQ(w.player.x, r.blocked ? r.x : r.x + s);
        EXPECT_EQ(w.player.moved, r.blocked ? 0 : 1);
        if (r.blocked) {
            EXPECT_EQ(w.player.hold_count, 255);
        }
    }
}

// A ThrownRight action with no hit flag enters pose 45 facing 1 and requests hurt 96. The damage
// lands only on tick 25. If it reaches the health the player dies: pose 46, counter held at 1536,
// vx 0. Otherwise the player stays in pose 45 with vy -512 plus 52 of gravity.
TEST_F(Tick, ThrownSequence) {
    struct Row {
        const char* what;
        std::uint8_t health;
        std::uint8_t damage;
        bool dies;
    };
    for (const Row& r : std::vector<Row>{{"damage equal to the health", 3, 3, true},
                                         {"damage above the health", 2, 5, true},
                                         {"damage below the health", 3, 1, false},
                                         {"no damage", 3, 0, false}}) {
        SCOPED_TRACE(r.what);
        World w = on_floor(1);
        w.combat.status.health = r.health;
        HitReport hit;
        hit.hit = 0;
        hit.damage = r.damage;
        hit.action = PlayerEvent::ThrownRight;
        w.tick(0, 0, hit);
        EXPECT_EQ(w.player.animator.pose, 45u);
        EXPECT_EQ(w.player.facing, 1);
        EXPECT_EQ(w.player.hurt_request, std::optional<std::uint16_t>{96});
        // The counter runs at 64 a tick: 256 on tick 5, 768 on tick 13, 1536 on tick 25.
        const std::int32_t y0 = w.player.y;
        for (int tick = 2; tick <= 4; ++tick) w.tick(0);
        w.tick(0);
        // By tick 5, with the counter at 256, the player has been lifted 40 pixels.
        EXPECT_EQ(w.player.position().second, 200 - 40);
        EXPECT_LT(w.player.y, y0);
        for (int tick = 6; tick <= 12; ++tick) w.tick(0);
        w.tick(0);
        // By tick 13 the facing has turned to 0.
        EXPECT_EQ(w.player.facing, 0);
        for (int tick = 14; tick <= 24; ++tick) {
            w.tick(0);
            // No damage is reported before tick 25.
            EXPECT_FALSE(w.damaged);
        }
        EXPECT_GT(w.player.position().first, 100);
        w.tick(0);
        EXPECT_EQ(w.damaged, r.damage != 0);
        // A lethal hit leaves health at 0, e.g. health 2 with damage 5; a smaller hit subtracts,
        // so 3 - 1 = 2.
        EXPECT_EQ(w.combat.status.health, r.dies ? 0 : r.health - r.damage);
        EXPECT_EQ(w.combat.status.player_dead, r.dies ? 1 : 0);
        if (r.dies) {
            EXPECT_EQ(w.player.animator.pose, 46u);
            EXPECT_EQ(w.player.animator.counter, 1536);
            EXPECT_EQ(w.player.vx, 0);
        } else {
            EXPECT_EQ(w.player.animator.pose, 45u);
            EXPECT_EQ(w.player.vy, -512 + 52);
        }
        w.tick(0);
        // The damage applies once: the following tick reports none, and a dead player's counter
        // stays at 1536.
        EXPECT_FALSE(w.damaged);
        if (r.dies) {
            EXPECT_EQ(w.player.animator.counter, 1536);
        }
    }
}

// A new Jump press in the air in pose 16 flips only while vy is within 367 of zero and the player
// did not walk off a ledge. The flip sets vy to -1280 before gravity and air_action to 0; a
// refused flip leaves air_action at 255. off_ledge reads 1 after the tick either way.
TEST_F(Tick, MidAirFlip) {
    struct Row {
        const char* what;
        std::int32_t vy;
        std::uint8_t off_ledge;
        bool flips;
    };
    for (const Row& r : std::vector<Row>{{"near the apex, rising", -367, 0, true},
                                         {"near the apex, falling", 367, 0, true},
                                         {"too fast rising", -368, 0, false},
                                         {"too fast falling", 368, 0, false},
                                         {"walked off a ledge", 0, 1, false}}) {
        SCOPED_TRACE(r.what);
        World w(512, 512, 100, 300);
        w.player.animator.pose = 16;
        w.player.animator.counter = 512;
        w.player.vy = r.vy;
        w.player.off_ledge = r.off_ledge;
        w.tick(mp::JUMP, mp::JUMP);
        EXPECT_EQ(w.player.animator.pose, r.flips ? 17u : 16u);
        EXPECT_EQ(w.player.air_action, r.flips ? 0 : 255);
        EXPECT_EQ(w.player.off_ledge, 1);
        EXPECT_EQ(w.player.vy, (r.flips ? -1280 : r.vy) + 52);
    }
}

// An 8 pixel ceiling at row 120 stops the jump. The loop holds Jump until off_ledge is set, for at
// most 40 ticks.
TEST_F(Tick, ACeilingBumpForbidsTheFlip) {
    World w = on_floor(1);
    w.grid.fill(0, 120, 512, 8, 1);
    w.tick(mp::JUMP, mp::JUMP);
    int ticks = 1;
    while (w.player.off_ledge == 0 && ticks < 40) {
        w.tick(mp::JUMP);
        ++ticks;
    }
    ASSERT_EQ(w.player.off_ledge, 1);
    EXPECT_EQ(w.player.grounded, 0);
    EXPECT_GE(w.player.vy, 0);
    // The position less 57 must stay at or below the ceiling row 120.
    EXPECT_GE(w.player.position().second - 57, 120);
    w.tick(0);
    // After a release tick, a fresh Jump press is refused a flip.
    w.tick(mp::JUMP, mp::JUMP);
    EXPECT_NE(w.player.animator.pose, 17u);
    EXPECT_EQ(w.player.air_action, 255);
}

// Ten walking ticks move the player. A Start press then returns it to x 100, y 200, clears
// high_jump and resets the tick count.
TEST_F(Tick, StartPutsThePlayerBackAtItsSpawnPoint) {
    World w = on_floor(1);
    for (int i = 0; i < 10; ++i) w.tick(mp::RIGHT, i == 0 ? mp::RIGHT : 0);
    ASSERT_NE(w.player.x, 100 * 256);
    w.player.high_jump = 1;
    w.tick(0, mp::START);
    EXPECT_EQ(w.player.x, 100 * 256);
    EXPECT_EQ(w.player.y, 200 * 256);
    EXPECT_EQ(w.player.high_jump, 0);
    EXPECT_EQ(w.player.ticks, 0u);
}

// With Left held and newly pressed, each forced action replaces the buttons. The walks set vx to
// 448 or -448, and Stand and Ninjutsu give 0. Hold keeps the Left walk but sets frozen. Ninjutsu
// spends the single stock, and Attack and Jump act as presses of those buttons.
TEST_F(Tick, ForcedActionsOverrideTheButtons) {
    struct Row {
        const char* what;
        PlayerEvent action;
        std::int32_t vx;
        std::uint8_t frozen;
        std::uint8_t jump_press;
        std::uint8_t attack_pressed;
        std::uint8_t stock_after;
    };
    for (const Row& r : std::vector<Row>{{"walk right", PlayerEvent::WalkRight, 448, 0, 0, 0, 1},
                                         {"walk left", PlayerEvent::WalkLeft, -448, 0, 0, 0, 1},
                                         {"stand", PlayerEvent::Stand, 0, 0, 0, 0, 1},
                                         {"hold keeps the buttons but freezes", PlayerEvent::Hold, -448, 1, 0, 0, 1},
                                         {"ninjutsu casts", PlayerEvent::Ninjutsu, 0, 0, 0, 0, 0},
                                         {"attack presses Attack", PlayerEvent::Attack, 0, 0, 0, 1, 1},
                                         {"jump presses Jump", PlayerEvent::Jump, 0, 0, 1, 0, 1}}) {
        SCOPED_TRACE(r.what);
        World w = on_floor(1);
        w.combat.weapons.ninjutsu = 1;
        HitReport report;
        report.action = r.action;
        w.tick(mp::LEFT, mp::LEFT, report);
        EXPECT_EQ(w.player.vx, r.vx);
        EXPECT_EQ(w.player.frozen, r.frozen);
        EXPECT_EQ(w.player.jump_press, r.jump_press);
        EXPECT_EQ(w.player.attack_pressed, r.attack_pressed);
        EXPECT_EQ(w.combat.weapons.ninjutsu, r.stock_after);
    }
}
