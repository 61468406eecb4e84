// The platforms that carry the player: where each puts the player's feet,
// the thresholds of standing on it, and how each moves, falls or leaves.

#include <gtest/gtest.h>

#include "combat/stage_objects.hpp"
#include "support/combat/objects_world.hpp"

namespace {

using stage_objects::Object;
using support::objects_world::on;
using support::objects_world::sound;
using support::objects_world::World;

// A world whose record 0 of `kind` is live at (200, 150).
World with(std::uint16_t kind, std::uint16_t param = 0) {
    // One tick after recording is enough for first() to find the object, so each test starts from
    // a live platform at (200, 150) with a window of 100..300 by 50..250.
    World w;
    w.record(kind, 200, 150, param);
    w.tick();
    return w;
}

Object& first(World& w) { return w.objects.objects.at(0); }

TEST(MovingPlatform, CarriesWithinItsThreshold) {
    struct Row {
        std::uint16_t param;
        std::int32_t feet;  // py - y
        bool carried;
    };
    // Param 0 carries feet up to 16 pixels below y and param $0100 only up to 10; each threshold
    // row is paired with the row one pixel past it, which must leave the player untouched.
    const Row rows[] = {{0x0000, 16, true}, {0x0000, 17, false}, {0x0100, 10, true}, {0x0100, 11, false}};
    for (const Row& row : rows) {
        World w = with(0, row.param);
        // A non-zero fraction shows that the carried feet come from the platform's full 16.16
        // position and not just its whole pixel.
        first(w).fy = 0x1234;
        w.put(210, 150 + row.feet);
        const std::int32_t x_before = w.player.x;
        const std::int32_t y_before = w.player.y;
        w.tick(on(0));
        // Params below $0100 move in x and the rest in y, both at $C000 a tick.
        const bool horizontal = row.param < 0x100;
        if (!row.carried) {
            EXPECT_EQ(w.player.y, y_before) << row.param << " " << row.feet;
            EXPECT_EQ(w.player.x, x_before);
            continue;
        }
        // The feet follow the platform's exact position with this tick's move.
        EXPECT_EQ(w.player.y, (150 * 65536 + 0x1234 + (horizontal ? 0 : 0xC000)) >> 8) << row.param;
        EXPECT_EQ(w.player.x, x_before + (horizontal ? 0xC0 : 0));
    }
}

TEST(MovingPlatform, WaitsForATouchThenShuttles) {
    // Param 1 waits in place until touched; the first touched tick sets the speed and plays sound
    // 57.
    World w = with(0, 0x0001);
    w.tick();
    w.tick();
    EXPECT_EQ(first(w).x, 200) << "a waiting platform stays";
    EXPECT_EQ(w.tick(on(0)).sounds, std::vector<std::uint8_t>{sound(57)});
    EXPECT_EQ(first(w).vx, 0xC000);
    EXPECT_TRUE(w.tick(on(0)).sounds.empty()) << "only the first move plays";
    // Moving on its own: it turns at the window's high edge (x1 = 300).
    first(w).x = 299;
    w.tick();
    EXPECT_EQ(first(w).vx, 0xC000);
    first(w).x = 300;
    w.tick();
    EXPECT_EQ(first(w).vx, -0xC000);
    // Outside the low edge it turns every tick.
    first(w).x = 90;
    w.tick();
    EXPECT_EQ(first(w).vx, 0xC000);
    w.tick();
    EXPECT_EQ(first(w).vx, -0xC000);
}

TEST(Lift, StartsRisesAndArrives) {
    World w = with(1);
    w.put(200, 150);
    // With the camera at 40, the lift's screen y is 110, so aux1 holds 110 + 128 = 238; aux0 holds
    // 150.
    w.camera_y = 40;
    w.tick();
    EXPECT_EQ(first(w).vy, 0) << "waits for a touch";
    const auto start = w.tick(on(0));
    EXPECT_TRUE(start.lift_started);
    EXPECT_EQ(start.sounds, std::vector<std::uint8_t>{sound(57)});
    EXPECT_EQ(first(w).param, 0);
    EXPECT_EQ(first(w).aux0, 150);
    EXPECT_EQ(first(w).aux1, 150 - 40 + 128);
    // Rising half a pixel per tick with the player on top.
    w.tick(on(0));
    // A rise of -$8000 from y 150 with no fraction gives y 149 and fy $8000, and the player's feet
    // drop by $8000 >> 8 = 128 units.
    EXPECT_EQ(first(w).vy, -0x8000);
    EXPECT_EQ(w.player.y, (150 * 65536 - 0x8000) >> 8);
    EXPECT_EQ(first(w).y, 149);
    EXPECT_EQ(first(w).fy, 0x8000);
    // Arrival at the window's top edge.
    first(w).y = 50;
    const auto arrived = w.tick();
    EXPECT_EQ(arrived.sounds, std::vector<std::uint8_t>{sound(37)});
    EXPECT_EQ(first(w).param, 0x80);
    EXPECT_EQ(first(w).vy, 0);
}

TEST(Lift, JumpsBackAfterAFarMove) {
    World w = with(1);
    w.put(200, 150);
    w.tick(on(0));
    w.tick();
    const std::int32_t aux1 = first(w).aux1;
    // The player is suddenly 300 pixels lower, the camera with it.
    w.put(200, 450);
    w.camera_y = 300;
    w.tick();
    // Placed back on the screen; the half-pixel rise only clears the fraction.
    EXPECT_EQ(first(w).y, 300 + aux1 - 128);
    EXPECT_EQ(first(w).fy, 0);
    EXPECT_EQ(first(w).aux0, 450);
}

TEST(Lift, HeadBumpAndCrush) {
    struct Row {
        const char* what;
        std::uint32_t pose;
        bool ceiling_64, ceiling_48;
        bool crushed;
        std::uint32_t pose_after;
    };
    // A ceiling 64 pixels up gives a head bump (pose 2 becomes 9, pose 5 is unchanged). A second
    // ceiling at 48 pins the player: health, shield and alive state are zeroed and the pose
    // becomes 41, except in exempt poses such as 30.
    const Row rows[] = {
        {"open above", 2, false, false, false, 2},
        {"bump only", 2, true, false, false, 9},
        {"pinned", 2, true, true, true, 41},
        {"pose 5 keeps its number", 5, true, false, false, 5},
        {"exempt poses are never pinned", 30, true, true, false, 30},
    };
    for (const Row& row : rows) {
        World w = with(1);
        w.put(200, 150);
        w.combat().status.health = 10;
        w.combat().weapons.shield = 3;
        w.tick(on(0));
        w.player.animator.pose = row.pose;
        // The lift was started: now it carries the player up under a ceiling.
        if (row.ceiling_64) w.part.terrain.fill(200, 150 - 64 - 1, 8, 2, 1);
        if (row.ceiling_48) w.part.terrain.fill(200, 150 - 48 - 1, 8, 2, 1);
        const auto events = w.tick(on(0));
        EXPECT_EQ(events.crushed, row.crushed) << row.what;
        EXPECT_EQ(w.player.animator.pose, row.pose_after) << row.what;
        EXPECT_EQ(w.player.head_bump, row.ceiling_64 ? 1 : 0) << row.what;
        EXPECT_EQ(w.combat().status.health, row.crushed ? 0 : 10) << row.what;
        EXPECT_EQ(w.combat().status.player_dead, row.crushed ? 1 : 0) << row.what;
        EXPECT_EQ(w.combat().weapons.shield, row.crushed ? 0 : 3) << row.what;
    }
}

TEST(Lift, ExemptPoseDoesNotStartIt) {
    World w = with(1);
    w.put(200, 150);
    w.player.animator.pose = 46;
    EXPECT_FALSE(w.tick(on(0)).lift_started);
    // Param 1 stays in place when the touch comes in pose 46, so the lift keeps waiting.
    EXPECT_EQ(first(w).param, 1);
}

TEST(CrumblingPlatform, ShakesThenFallsAndGoes) {
    World w = with(2, 0x0003);
    w.put(200, 150);
    w.player.animator.pose = 1;
    // Pose 1 on param 3 sets state 1, a fall count of 96 and a shake timer of 2.
    w.tick(on(0));
    EXPECT_EQ(first(w).state, 1);
    EXPECT_EQ(first(w).count, 96);
    EXPECT_EQ(first(w).timer, 2);
    // While the timer counts down, x alternates between 200 and 201. The fall starts at timer 0
    // with ay 4096.
    EXPECT_EQ(first(w).x, 200) << "timer 2 has bit 1 set";
    w.tick();
    EXPECT_EQ(first(w).x, 201);
    w.tick();
    EXPECT_EQ(first(w).x, 200);
    EXPECT_EQ(first(w).ay, 0);
    // Timer 0: it falls, counting down while it drops.
    w.tick();
    EXPECT_EQ(first(w).ay, 4096);
    EXPECT_EQ(first(w).count, 95);
    // The count drops by one each falling tick, from 95 down to 1, and the object goes on the next
    // tick. spawned keeps bit 0 set, so the record is not freed and the platform does not return.
    for (int i = 0; i < 94; ++i) w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    EXPECT_EQ(first(w).count, 1);
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty());
    EXPECT_EQ(w.objects.spawned, 1u);
}

TEST(CrumblingPlatform, OtherPosesShakeItWithoutStartingTheCount) {
    World w = with(2, 0x0000);
    w.put(200, 150);
    w.player.animator.pose = 3;
    first(w).fy = 0x4000;
    // In pose 3, param 0 starts with timer 0, so it drops at once while state stays 0; the player
    // is still carried, with fy $4000 in the feet.
    w.tick(on(0));
    EXPECT_EQ(first(w).state, 0);
    EXPECT_EQ(first(w).ay, 4096) << "timer 0 drops at once";
    EXPECT_EQ(first(w).count, 95);
    EXPECT_EQ(w.player.y, (150 * 65536 + 0x4000) >> 8);
    // Not touched while still in state 0: it stays put.
    const Object before = first(w);
    // Untouched in state 0, it holds its count.
    w.tick();
    EXPECT_EQ(first(w).count, before.count);
}

TEST(RoutePlatform, BlinksInFollowsItsRouteAndLeaves) {
    World w = with(3, 0x0000);  // route 0: (1, 0), (0, -2), (-3, 4), (0, 0)
    EXPECT_EQ(first(w).mapping, 0);
    // Mapping 0 for the first 63 ticks is the blink-in. The tick that leaves state 1 plays sound
    // 57 and shows mapping 257.
    for (int i = 0; i < 62; ++i) w.tick();
    EXPECT_EQ(first(w).state, 1);
    EXPECT_EQ(w.tick().sounds, std::vector<std::uint8_t>{sound(57)});
    EXPECT_EQ(first(w).state, 2);
    EXPECT_EQ(first(w).mapping, 257);
    struct Step {
        std::int32_t vx, vy, x, y;
    };
    // Each route pair runs one-pixel steps at 65536 a tick. The (1, 0) pair takes one tick and (0,
    // -2) takes two. The (-3, 4) pair runs four ticks with both speeds, so x still moves after its
    // three steps.
    const Step steps[] = {{65536, 0, 201, 150}, {0, -65536, 201, 149}, {0, -65536, 201, 148},
                          {-65536, 65536, 200, 149}, {-65536, 65536, 199, 150}, {-65536, 65536, 198, 151},
                          {-65536, 65536, 197, 152}};
    for (const Step& s : steps) {
        w.tick();
        EXPECT_EQ(first(w).vx, s.vx);
        EXPECT_EQ(first(w).vy, s.vy);
        EXPECT_EQ(first(w).x, s.x);
        EXPECT_EQ(first(w).y, s.y);
    }
    // The (0, 0) pair ends the route; the last step's speed runs one more tick.
    w.tick();
    EXPECT_EQ(first(w).state, 3);
    EXPECT_EQ(first(w).x, 196);
    // It stops and blinks out for 64 ticks, freeing its record.
    w.tick();
    EXPECT_EQ(first(w).vx, 0);
    // After stopping, 64 ticks pass before removal. Unlike the crumbling platform, this clears the
    // record's spawned bit, so two ticks later it respawns.
    for (int i = 0; i < 62; ++i) w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty());
    EXPECT_EQ(w.objects.spawned, 0u);
    w.tick();
    w.tick();
    EXPECT_EQ(w.objects.objects.size(), 1u) << "the record comes back";
}

TEST(RoutePlatform, DiagonalStepAndCarry) {
    World w = with(3, 0x0002);
    w.objects.tables.routes[2] = {{3, 5}};
    first(w).state = 2;
    first(w).timer = 0;
    w.put(200, 150);
    w.tick(on(0));
    // timer and count hold the pair's x and y step counts.
    EXPECT_EQ(first(w).timer, 3);
    EXPECT_EQ(first(w).count, 5);
    // The player moves with the platform by one pixel in each axis: 256 units in x and 65536 >> 8
    // in y.
    EXPECT_EQ(w.player.x, 200 * 256 + 256);
    EXPECT_EQ(w.player.y, (150 * 65536 + 65536) >> 8);
    for (int i = 0; i < 4; ++i) {
        w.tick();
        EXPECT_EQ(first(w).vx, 65536) << "still diagonal after the x steps ran out";
        EXPECT_EQ(first(w).vy, 65536);
    }
    // The route ran out without a (0, 0) pair.
    w.tick();
    EXPECT_EQ(first(w).state, 3);
    // When the route ends with no (0, 0) pair, state 3 is set and step points one past the last
    // pair.
    EXPECT_EQ(first(w).step, 2u);
}

TEST(FallingPlatform, FallsWhenLandedOnAndGoesBelow639) {
    World w = with(6);
    // Its top is 128 pixels above its position.
    w.put(200, 150 - 128 + 15);
    w.player.animator.pose = 4;
    EXPECT_TRUE(w.tick(on(0)).sounds.empty());
    EXPECT_EQ(first(w).state, 0);
    // In pose 4 the feet land on the top, 22 * 256 = 5632, with no fall. Pose 8 starts the fall at
    // vy $400 with sound 57.
    EXPECT_EQ(w.player.y, (150 * 65536 >> 8) - 0x8000) << "carried without falling";
    w.player.animator.pose = 8;
    EXPECT_EQ(w.tick(on(0)).sounds, std::vector<std::uint8_t>{sound(57)});
    EXPECT_EQ(first(w).state, 1);
    EXPECT_EQ(first(w).vy, 0x400);
    w.put(200, 150 - 128 + 16);
    const std::int32_t y = w.player.y;
    w.tick(on(0));
    // The top's carrying band ends at 15 pixels below it.
    EXPECT_EQ(w.player.y, y) << "16 pixels below the top is off";
    first(w).y = 639;
    w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    // A y of 639 keeps the object and 640 removes it.
    first(w).y = 640;
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty());
}

TEST(Bouncer, CarriesOnItsDeckAndBobsAtRest) {
    World w;
    w.record(13, 200, 150, 0x0208);
    w.objects.records[0].y0 = 150;
    w.objects.records[0].y1 = 200;
    w.tick();
    // Resting: it bobs with the animation phase.
    for (std::uint64_t phase : {0u, 1u, 2u, 3u, 5u}) {
        w.anim_phase = phase;
        w.tick();
        const std::int32_t bob[] = {0, 1, 2, 1};
        EXPECT_EQ(first(w).y, 150 + bob[phase & 3]) << phase;
        EXPECT_EQ(first(w).y0, first(w).y);
    }
    // Stood on (its deck is level with y, param bit 9): it sinks and plays once.
    w.anim_phase = 0;
    w.tick();
    w.put(200, 150 + 15);
    const auto events = w.tick(on(0));
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(39)});
    // It sinks at 8 * 4096 a tick, and the carried feet move down with it. Sound 39 plays only on
    // the first tick it is stood on.
    EXPECT_EQ(first(w).vy, 8 * 4096);
    EXPECT_EQ(w.player.y, (150 * 65536 + 8 * 4096) >> 8);
    EXPECT_TRUE(w.tick(on(0)).sounds.empty());
}

TEST(Bouncer, DeckHeightAndLimits) {
    World w;
    w.record(13, 200, 150, 0x0108);  // reversed, deck 80 above y
    // With y0 = y1 = 150, movement is stopped in both directions at once.
    w.objects.records[0].y0 = 150;
    w.objects.records[0].y1 = 150;
    w.tick();
    EXPECT_EQ(first(w).vy, 0) << "sinking at y1 stops";
    w.put(200, 150 - 80 + 15);
    w.tick(on(0));
    EXPECT_EQ(first(w).vy, 0) << "rising at y0 stops";
    // The feet land on the deck: 38400 - 80 * 256 = 17920. At 16 below the deck the player is not
    // carried.
    EXPECT_EQ(w.player.y, (150 * 65536 >> 8) - 80 * 256);
    w.put(200, 150 - 80 + 16);
    const std::int32_t y = w.player.y;
    w.tick(on(0));
    EXPECT_EQ(w.player.y, y);
}

TEST(RisingPlatform, RisesAndIsGoneForGoodOnceHidden) {
    // The param is read as signed: -16 * 4096 = -65536, one pixel up per tick.
    World w = with(16, 0xFFF0);  // -16: one pixel per tick upwards
    EXPECT_EQ(first(w).vy, -65536);
    w.put(200, 149);
    w.tick(on(0));
    EXPECT_EQ(w.player.y, (149 * 65536 - 65536) >> 8);
    // Past this y the object is hidden, and on the next tick it is removed. spawned keeps bit 0
    // set, so it never returns.
    first(w).y = 112 + 256 + 1;
    w.tick();
    EXPECT_TRUE(first(w).hidden);
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty());
    w.tick();
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty());
    EXPECT_EQ(w.objects.spawned, 1u);
}

TEST(CollapsingFloor, ShakesStaysSolidThenSinks) {
    World w = with(17, 8);
    w.put(200, 165);
    // A touch at 15 below y sets state 1 and puts the feet exactly on y: 150 * 256.
    w.tick(on(0));
    EXPECT_EQ(first(w).state, 1);
    EXPECT_EQ(w.player.y, 150 * 256);
    std::vector<std::int32_t> xs;
    for (int i = 0; i < 8; ++i) {
        w.tick();
        xs.push_back(first(w).x);
        EXPECT_EQ(first(w).solid, i < 7) << i;
    }
    // The shake holds x at 200 for three ticks, then 202 for four, then 200 again. The object
    // stays solid for the first seven of these ticks.
    EXPECT_EQ(xs, (std::vector<std::int32_t>{200, 200, 200, 202, 202, 202, 202, 200}));
    EXPECT_EQ(first(w).count, 496);
    EXPECT_EQ(first(w).mapping, 292);
    // The count falls by 16 a tick: 496 - 31 * 16 = 0. At 0 the mapping goes from 292 to 291.
    for (int i = 0; i < 31; ++i) w.tick();
    EXPECT_EQ(first(w).count, 0);
    EXPECT_EQ(first(w).mapping, 291);
    w.tick();
    EXPECT_EQ(first(w).mapping, 291) << "count 0 leaves the mapping";
    ASSERT_EQ(w.objects.objects.size(), 1u);
}

}  // namespace
