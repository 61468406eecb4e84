/*
 * Tests one player tick at a time through a MovementWorld: hits and guarding, conveyor floors,
 * harmful terrain, water splashes, wall jumps, hanging from ceilings, climbing, and landing on
 * stage objects. Each case builds a world, often standing on one floor material through on_floor,
 * sets up the player's pose and contacts, then calls tick with the held buttons, the newly pressed
 * ones and any hit report. Expected velocities usually include one tick's gravity of 52, since
 * gravity is added in the same tick as the action.
 */
#include "movement/player.hpp"
#include "support/cart/presets/movement.hpp"
#include "support/movement/movement_fixture.hpp"
#include "combat/stage_objects/terrain.hpp"
#include "support/movement/movement_world.hpp"

#include <gtest/gtest.h>

#include <vector>

using movement::player::HitReport;
using movement::player::water::Splash;
using support::MovementWorld;
using support::on_floor;
namespace mp = movement::player;

namespace {

class TickActions : public support::MovementTablesTest {};

// Holding Attack guards when the attack is refused: throws with no
// shurikens left.
void refuse_attacks(support::MovementWorld& w) {
    // Throw mode with no shurikens makes the attack fail, so holding Attack turns into a guard in
    // the tests that follow.
    w.combat.weapons.mode = combat::weapons::MODE_THROW;
    w.combat.status.shurikens = 0;
}

// Builds a hit report that only sets the fields a knockback row needs; every other field keeps its
// default.
HitReport knock(std::uint8_t kind, std::uint8_t damage, std::uint8_t source = 0, std::int32_t source_x = 0,
                bool from_above = false) {
    HitReport r;
    r.hit = kind;
    r.damage = damage;
    r.source = source;
    r.source_x = source_x;
    r.from_above = from_above;
    return r;
}

// Rising in the air under a ceiling 64 pixels thick (lines 64..127), the head
// having touched it last tick at line `probe_y`.
MovementWorld rising_under_ceiling(std::int32_t probe_y) {
    MovementWorld w = on_floor(1);
    w.grid.fill(0, 64, 512, 64, 1);
    w.player.y = 186 * 256;
    w.player.grounded = 0;
    w.player.vy = -300;
    w.player.animator.pose = 16;
    w.player.animator.counter = 288;
    w.player.head_contact = 1;
    w.player.head_material = 1;
    w.player.head_probe_y = probe_y;
    return w;
}

}  // namespace

// The rows show damage 1 giving pose 40 (47 for kind 1) with vx -256, and damage 2 giving pose 44
// with vx -768 and a hurt request of 64; vy is -512 plus one tick of gravity. A source at x 60
// lies left of the standing player and turns it to face left, which flips vx to +256.
TEST_F(TickActions, KnockbackByDamageAndSource) {
    struct Row {
        const char* what;
        HitReport report;
        std::uint32_t pose;
        std::optional<std::uint16_t> hurt;
        std::uint8_t facing;
        std::int32_t vx;
        std::int32_t vy;
    };
    for (const Row& r : std::vector<Row>{
             {"light hit", knock(0, 1), 40, std::nullopt, 0, -256, -512 + 52},
             {"light hit of kind 1", knock(1, 1), 47, std::nullopt, 0, -256, -512 + 52},
             {"heavy hit", knock(0, 2), 44, 64, 0, -768, -512 + 52},
             {"a source on the left turns the player", knock(0, 1, 2, 60), 40, std::nullopt, 1, 256, -512 + 52},
             {"a source on the right keeps the facing", knock(0, 1, 2, 140), 40, std::nullopt, 0, -256, -512 + 52},
         }) {
        SCOPED_TRACE(r.what);
        MovementWorld w = on_floor(1);
        w.tick(0, 0, r.report);
        EXPECT_EQ(w.player.animator.pose, r.pose);
        EXPECT_EQ(w.player.hurt_request, r.hurt);
        EXPECT_EQ(w.player.facing, r.facing);
        EXPECT_EQ(w.player.vx, r.vx);
        EXPECT_EQ(w.player.vy, r.vy);
        EXPECT_EQ(w.player.grounded, 0);
        // The heavy reaction keeps asking for the hurt timer while it lasts.
        w.tick(0);
        // Only the heavy pose 44 keeps the hurt request on the following tick.
        EXPECT_EQ(w.player.hurt_request, r.pose == 44 ? std::optional<std::uint16_t>{64} : std::nullopt);
    }
}

TEST_F(TickActions, AHitFromAboveDropsThePlayerEightPixels) {
    MovementWorld w(512, 512, 100, 100);
    w.player.animator.pose = 16;
    w.player.animator.counter = 768;
    w.tick(0, 0, knock(0, 1, 1, 0, true));
    // Worked numbers: the hit moves the player down 8 pixels, sets vy to 256, adds gravity 52 and
    // then moves by that vy, giving (108 * 256) + 308.
    EXPECT_EQ(w.player.y, (100 + 8) * 256 + 256 + 52);
    EXPECT_EQ(w.player.vy, 256 + 52);
}

TEST_F(TickActions, GuardingPushesBackWhileTheTimerRuns) {
    struct Row {
        std::uint8_t blocked;
        std::uint8_t timer;
    };
    // The timers fit 8 × blocked − 1, held to 254 at most: 1 gives 7, 2 gives 15, 31 gives 247,
    // and 32 (255) as well as 200 give 254.
    for (const Row& r : std::vector<Row>{{1, 7}, {2, 15}, {31, 247}, {32, 254}, {200, 254}}) {
        SCOPED_TRACE(static_cast<int>(r.blocked));
        MovementWorld w = on_floor(1);
        refuse_attacks(w);
        // Pressing Attack and then holding it for a second tick is needed to reach guard pose 3
        // before the blocked hit arrives.
        w.tick(mp::ATTACK, mp::ATTACK);
        w.tick(mp::ATTACK);
        ASSERT_EQ(w.player.animator.pose, 3u);
        HitReport report;
        report.blocked_damage = r.blocked;
        w.tick(mp::ATTACK, 0, report);
        EXPECT_EQ(w.player.guard, 1);
        EXPECT_EQ(w.player.guard_timer, r.timer);
        EXPECT_EQ(w.player.vx, -256);
        w.tick(mp::ATTACK);
        EXPECT_EQ(w.player.guard, 1);
        EXPECT_EQ(w.player.guard_timer, r.timer - 1);
        EXPECT_EQ(w.player.vx, -256);
    }
}

TEST_F(TickActions, TheCrouchGuardCreepsAndIsPushedBackUntilTheTimerRunsOut) {
    const std::uint16_t low_guard = mp::DOWN | mp::ATTACK;
    MovementWorld w = on_floor(1);
    refuse_attacks(w);
    w.tick(mp::DOWN, mp::DOWN);
    w.tick(low_guard, mp::ATTACK);
    w.tick(low_guard);
    ASSERT_EQ(w.player.animator.pose, 10u);
    // Holding Right in the crouch guard creeps at vx 192 in pose 11; the blocked hit then drops it
    // back to pose 10 and pushes at -256.
    w.tick(low_guard | mp::RIGHT, mp::RIGHT);
    EXPECT_EQ(w.player.vx, 192);
    EXPECT_EQ(w.player.animator.pose, 11u);

    HitReport report;
    report.blocked_damage = 1;
    w.tick(low_guard, 0, report);
    EXPECT_EQ(w.player.guard, 1);
    EXPECT_EQ(w.player.guard_timer, 7);
    EXPECT_EQ(w.player.vx, -256);
    EXPECT_EQ(w.player.animator.pose, 10u);
    for (int tick = 1; tick <= 7; ++tick) {
        w.tick(low_guard);
        EXPECT_EQ(w.player.guard, 1) << tick;
        EXPECT_EQ(w.player.guard_timer, 7 - tick) << tick;
        EXPECT_EQ(w.player.vx, -256) << tick;
    }
    // One tick after the timer reaches 0 the guard ends and the push stops.
    w.tick(low_guard);
    EXPECT_EQ(w.player.guard, 0);
    EXPECT_EQ(w.player.vx, 0);

    // Letting go of Attack crouches; a crouch does not guard.
    w.tick(mp::DOWN);
    EXPECT_EQ(w.player.animator.pose, 8u);
    // A crouch without Attack ignores the blocked damage: no guard, no timer and no push.
    w.tick(mp::DOWN, 0, report);
    EXPECT_EQ(w.player.guard, 0);
    EXPECT_EQ(w.player.guard_timer, 0);
    EXPECT_EQ(w.player.vx, 0);
}

TEST_F(TickActions, ConveyorsCarryThePlayer) {
    // Material 3 carries at +256, material 4 at -256, and material 1 not at all; x already moves
    // by that vx in the same tick.
    for (const auto& [material, vx] : std::vector<std::pair<std::uint8_t, std::int32_t>>{{3, 256}, {4, -256}, {1, 0}}) {
        MovementWorld w = on_floor(material);
        const std::int32_t x0 = w.player.x;
        w.tick(0);
        EXPECT_EQ(w.player.vx, vx) << int{material};
        EXPECT_EQ(w.player.x, x0 + vx) << int{material};
    }
}

TEST_F(TickActions, HarmfulTerrainByBodyFeetAndHead) {
    struct Row {
        const char* what;
        std::array<std::int32_t, 4> cell;  // x, y, w, h of material 5
        std::uint8_t harm;
        std::uint8_t head_harm;
    };
    // The player stands at (100, 200) facing right: the body column is x 116,
    // the head line y 144.
    for (const Row& r : std::vector<Row>{
             {"spikes in front of the body", {112, 144, 8, 56}, 1, 0},
             {"spikes behind the body", {80, 144, 8, 56}, 0, 0},
             {"spikes under the feet", {0, 200, 512, 8}, 1, 0},
             {"spikes at the head", {96, 144, 8, 8}, 1, 1},
             {"spikes above the head", {96, 128, 8, 8}, 0, 0},
         }) {
        SCOPED_TRACE(r.what);
        MovementWorld w = on_floor(1);
        w.grid.fill(r.cell[0], r.cell[1], r.cell[2], r.cell[3], 5);
        w.tick(0);
        EXPECT_EQ(w.player.harm, r.harm);
        EXPECT_EQ(w.player.head_harm, r.head_harm);
    }
}

// The player falls from y 150 into water on rows 200..231 and lands on the floor at 232; only one
// enter splash may occur over the whole fall, placed in the first water row.
TEST_F(TickActions, SplashesEnteringAndLeavingWater) {
    MovementWorld w(512, 512, 100, 150);
    w.grid.fill(0, 200, 512, 32, 15).fill(0, 232, 512, 32, 1);
    std::vector<Splash> entered;
    // The loop stops on landing, so the later jump starts from the floor, with splashes collected
    // on each tick.
    for (int tick = 0; tick < 60 && w.player.grounded == 0; ++tick) {
        w.tick(0);
        for (const Splash& s : w.player.splashes) entered.push_back(s);
    }
    ASSERT_EQ(w.player.y, 232 * 256);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].kind, mp::water::SPLASH_ENTER);
    EXPECT_EQ(entered[0].x, 100);
    EXPECT_GE(entered[0].y, 200);
    EXPECT_LT(entered[0].y, 208);

    std::vector<Splash> left;
    // One press of Jump, then 30 held ticks, must lift the player out through the surface with
    // exactly one leave splash at or above row 205.
    w.tick(mp::JUMP, mp::JUMP);
    for (int tick = 0; tick < 30; ++tick) {
        w.tick(mp::JUMP);
        for (const Splash& s : w.player.splashes) left.push_back(s);
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].kind, mp::water::SPLASH_LEAVE);
    EXPECT_EQ(left[0].x, 100);
    EXPECT_LE(left[0].y, 205);
}

// A wall at x 120..135 covers the whole body of the falling player at x 104, so pushing Right
// blocks it with wall_class 1; Jump then clings in pose 25, facing away from the wall.
TEST_F(TickActions, WallJumpClingsThenLaunchesAwayFromTheWall) {
    MovementWorld w(512, 512, 104, 250);
    w.grid.fill(120, 0, 16, 400, 1).fill(0, 400, 512, 64, 1);
    w.player.animator.pose = 16;
    w.player.animator.counter = 512;
    w.player.vy = 100;
    w.tick(mp::RIGHT, mp::RIGHT);
    ASSERT_EQ(w.player.blocked, 1);
    ASSERT_EQ(w.player.wall_class, 1);
    w.tick(mp::RIGHT, mp::JUMP);
    EXPECT_EQ(w.player.air_action, 1);
    EXPECT_EQ(w.player.animator.pose, 25u);
    EXPECT_EQ(w.player.facing, 1);
    // Clinging: no fall while the counter climbs to 256.
    const std::int32_t y = w.player.y;
    for (int tick = 0; tick < 3; ++tick) {
        w.tick(0);
        EXPECT_EQ(w.player.vy, 0) << tick;
        EXPECT_EQ(w.player.y, y) << tick;
        EXPECT_EQ(w.player.gravity_used, 0) << tick;
    }
    // On the fourth tick the launch fires: vy before gravity is -1200, vx is -512, away from the
    // wall, and jump_budget is 11.
    w.tick(0);
    EXPECT_EQ(w.player.wall_jump_launch, 1);
    EXPECT_EQ(w.player.vy - w.player.gravity_used, -1200);
    EXPECT_EQ(w.player.vx, -2 * 256);
    EXPECT_EQ(w.player.jump_budget, 11);
}

TEST_F(TickActions, WallJumpNeedsALowWallContact) {
    // Only the upper body touches the wall: the contact is no cling.
    MovementWorld w(512, 512, 104, 250);
    w.grid.fill(120, 0, 16, 200, 1).fill(0, 400, 512, 64, 1);
    w.player.animator.pose = 16;
    w.player.animator.counter = 512;
    w.player.vy = 100;
    w.tick(mp::RIGHT, mp::RIGHT);
    ASSERT_EQ(w.player.blocked, 1);
    EXPECT_EQ(w.player.wall_class, 0);
    w.tick(mp::RIGHT, mp::JUMP);
    EXPECT_NE(w.player.air_action, 1);
    EXPECT_NE(w.player.animator.pose, 25u);
}

TEST_F(TickActions, GrabHangStepAndDrop) {
    MovementWorld w = rising_under_ceiling(124);
    w.tick(mp::UP);
    EXPECT_EQ(w.player.air_action, 2);
    EXPECT_EQ(w.player.animator.pose, 32u);
    // Gravity still pulls for the tick; hanging snaps back to the row of 8.
    EXPECT_EQ(w.player.y, (120 + 64) * 256 + 52);
    EXPECT_EQ(w.player.vy, 52);
    EXPECT_EQ(w.player.head_contact, 1);
    // Hanging still: the hold is stable.
    for (int tick = 0; tick < 10; ++tick) w.tick(0);
    EXPECT_EQ(w.player.hanging, 1);
    EXPECT_EQ(w.player.y, 184 * 256 + 52);
    EXPECT_EQ(w.player.animator.pose, 32u);
    // Hand over hand: whole steps along the ceiling.
    const std::int32_t x = w.player.x;
    for (int tick = 0; tick < 16; ++tick) w.tick(mp::RIGHT);
    EXPECT_EQ(w.player.hanging, 1);
    EXPECT_GT(w.player.x, x);
    // Hand over hand moves only in whole steps of 16 pixels, so the offset is always a multiple of
    // 16 * 256.
    EXPECT_EQ((w.player.x - x) % (16 * 256), 0);
    EXPECT_EQ(w.player.facing, 0);
    EXPECT_EQ(w.player.y, 184 * 256 + 52);
    // Down and Jump let go.
    w.tick(mp::DOWN | mp::JUMP, mp::JUMP);
    EXPECT_EQ(w.player.hang_action, 0);
    EXPECT_EQ(w.player.animator.pose, 16u);
    EXPECT_EQ(w.player.y, (184 + 8) * 256 + 52);
    for (int tick = 0; tick < 60 && w.player.grounded == 0; ++tick) w.tick(0);
    EXPECT_EQ(w.player.y, 200 * 256);
}

TEST_F(TickActions, AGrabNeedsTheLowestCeilingCell) {
    MovementWorld w = rising_under_ceiling(112);
    w.tick(mp::UP);
    EXPECT_EQ(w.player.air_action, 255);
    EXPECT_NE(w.player.animator.pose, 32u);
}

TEST_F(TickActions, ClimbingOntoAThinCeiling) {
    MovementWorld w = on_floor(1);
    // Material 2 is a thin ceiling the player can hang from and then climb through.
    w.grid.fill(0, 120, 512, 8, 2);
    w.tick(mp::JUMP | mp::UP, mp::JUMP);
    for (int tick = 0; tick < 40 && w.player.hanging == 0; ++tick) w.tick(mp::JUMP | mp::UP);
    ASSERT_EQ(w.player.hanging, 1);
    w.tick(mp::UP);
    // Pressing Jump while holding Up starts the climb: vy is -1344 plus gravity, with drop_timer 7
    // and jump_budget 7.
    w.tick(mp::UP | mp::JUMP, mp::JUMP);
    EXPECT_EQ(w.player.hang_action, 1);
    EXPECT_EQ(w.player.drop_timer, 7);
    EXPECT_EQ(w.player.vy, -1344 + 52);
    EXPECT_EQ(w.player.jump_budget, 7);
    // The climb carries the player up through the platform and onto it.
    for (int tick = 0; tick < 60 && !(w.player.grounded != 0 && w.player.y <= 120 * 256); ++tick) w.tick(0);
    EXPECT_EQ(w.player.grounded, 1);
    EXPECT_EQ(w.player.y, 120 * 256);
    EXPECT_EQ(w.player.floor_material, 2);
}

TEST_F(TickActions, StandingOnAPlatformObjectMarksItForTheObjectsTick) {
    MovementWorld w(512, 512, 100, 150);
    stage_objects::Object platform;
    platform.record = 6;
    platform.solid = true;
    platform.material = 7;
    platform.x = 100;
    platform.y = 204;
    platform.hitbox = {0, 0, 32, 4};
    const std::vector<stage_objects::Object> objects = {platform};
    std::uint32_t touched = 0;
    for (int tick = 0; tick < 60 && w.player.grounded == 0; ++tick) {
        // A new ObjectTerrain is built each tick, so touched shows only that tick's contacts; the
        // last value is kept after the loop.
        const stage_objects::terrain::ObjectTerrain terrain(w.grid, objects, false);
        game::GameHooks hooks(w.combat);
        w.player.tick_with(0, 0, terrain, {}, hooks);
        touched = terrain.touched;
    }
    EXPECT_EQ(w.player.grounded, 1);
    // Landing on an object from the air settles one pixel into its top (200).
    EXPECT_EQ(w.player.position().second, 201);
    EXPECT_EQ(w.player.floor_material, 7);
    // The platform's record 6 sets bit 6 of touched, which the objects tick reads.
    EXPECT_EQ(touched, 1u << 6);
    // On another layer the platform is not there.
    const stage_objects::terrain::ObjectTerrain other(w.grid, objects, true);
    game::GameHooks hooks(w.combat);
    w.player.tick_with(0, 0, other, {}, hooks);
    EXPECT_EQ(w.player.grounded, 0);
    EXPECT_EQ(other.touched, 0u);
}
