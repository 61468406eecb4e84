/*
 * Tests the Player's construction, fixed-point position, anchor points and its terrain probes:
 * floor_contact, occupied and lift. The probes are given a support GridTerrain filled with pixel
 * rectangles of one material each, and in two tests an ObjectTerrain that lays a stage object over
 * that grid. Each row states which materials count as floor, wall or ceiling, which foot wins when
 * several touch, and where the body box and head line lie relative to the player's pixel position.
 */
#include "movement/player.hpp"
#include "combat/stage_objects/terrain.hpp"
#include "support/movement/grid_terrain.hpp"

#include <gtest/gtest.h>

#include <vector>

using movement::player::Player;
using movement::player::collision::FloorContact;

// In these rows the camera is the position minus 160 on each axis, with x held at 0 or above and y
// held within 0..320: (400, 200) gives (240, 40), and (100, 600) gives y 440, held to 320.
TEST(PlayerNew, StandsAtThePixelWithTheCameraCentredInTheTopBand) {
    struct Row {
        std::int32_t x, y;
        std::int32_t camera_x, camera_y;
    };
    for (const Row& r : std::vector<Row>{{100, 600, 0, 320}, {400, 200, 240, 40}, {160, 160, 0, 0},
                                         {0, 0, 0, 0}, {1000, 480, 840, 320}, {161, 481, 1, 320}}) {
        // Names the failing row by its position, since the rows carry no label.
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        const Player p(r.x, r.y);
        EXPECT_EQ(p.x, r.x * 256);
        EXPECT_EQ(p.y, r.y * 256);
        EXPECT_EQ(p.camera_x, r.camera_x);
        EXPECT_EQ(p.camera_y, r.camera_y);
        EXPECT_EQ(p.spawn_x, r.x);
        EXPECT_EQ(p.spawn_y, r.y);
    }
}

// Checks the neutral markers a new player starts with, such as 255 for no air action and
// gravity_used already at 52.
TEST(PlayerNew, StartsStandingInPoseOneWithTheNeutralMarkers) {
    const Player p(10, 20);
    EXPECT_EQ(p.animator.pose, 1u);
    EXPECT_EQ(p.animator.frame, 1);
    EXPECT_EQ(p.animator.counter, 0);
    EXPECT_EQ(p.animator.air_entry, 2);
    EXPECT_EQ(p.gravity_used, 52);
    EXPECT_EQ(p.wall_class, 2);
    EXPECT_EQ(p.hang_action, 2);
    EXPECT_EQ(p.air_action, 255);
    EXPECT_EQ(p.release_count, 255);
    EXPECT_EQ(p.vx, 0);
    EXPECT_EQ(p.vy, 0);
    EXPECT_EQ(p.grounded, 0);
    EXPECT_TRUE(p.splashes.empty());
    EXPECT_FALSE(p.jump_phase.has_value());
    EXPECT_FALSE(p.hurt_request.has_value());
}

// Positions are 8.8 fixed point shifted down by 8, so they round toward minus infinity: -1 and
// -256 give -1, -257 gives -2, and 255 gives 0.
TEST(PlayerPosition, FloorsTowardMinusInfinity) {
    Player p(0, 0);
    for (const auto& [fx, px] : {std::pair{-1, -1}, {-256, -1}, {-257, -2}, {255, 0}, {256, 1}, {0, 0}}) {
        p.x = fx;
        p.y = fx;
        EXPECT_EQ(p.position(), std::make_pair(px, px)) << fx;
    }
}

// Worked example: x = 25610 and vx = 300 give a previous x of 25310 / 256 = 98; y = 12800 and vy =
// -600 give a previous y of 13400 / 256 = 52; the current y less gravity 52 gives 12748 / 256 =
// 49.
TEST(PlayerAnchors, PreviousPositionAndGravityUnlessGroundedOnMud) {
    Player p(0, 0);
    p.x = 100 * 256 + 10;
    p.y = 50 * 256;
    p.vx = 300;
    p.vy = -600;
    p.gravity_used = 52;
    EXPECT_EQ(p.anchors(), (std::array<std::int32_t, 4>{98, 52, 100, 49}));
    p.grounded = 1;
    // Grounded on mud (12), the gravity is not taken off, so the last anchor stays at 50; on
    // material 1 it drops back to 49.
    p.floor_material = 12;
    EXPECT_EQ(p.anchors()[3], 50);
    p.floor_material = 1;
    EXPECT_EQ(p.anchors()[3], 49);
}

namespace {

// One floor_contact case: pixel rectangles as x, y, width, height and material to fill, plus the
// probe point.
struct FloorRow {
    const char* what;
    // Cells to fill (pixel rectangles) and the probe point.
    std::vector<std::array<std::int32_t, 5>> cells;
    std::int32_t x, y;
    // Holds whether contact was found, the x of the point that found it and that point's material;
    // an empty value means no contact.
    FloorContact expected;
};

}  // namespace

// The rows show the order: a centre floor wins, then the left foot unless a wall fills both of its
// cells, then the right foot; centre or left mud gives way to a later foot's floor but not to a
// wall. Materials 10 (objects only) and 15 (water) are never floor.
TEST(FloorContact, CentreFeetMudAndWallSides) {
    // Feet row at y 64; the player's centre at x 64; feet at 50 and 78.
    const std::vector<FloorRow> rows = {
        {"nothing below", {}, 64, 64, {}},
        {"centre floor", {{0, 64, 128, 8, 1}}, 64, 64, {true, 64, 1}},
        {"centre platform 7", {{64, 64, 8, 8, 7}}, 64, 64, {true, 64, 7}},
        {"objects-only 10 is empty", {{48, 64, 40, 8, 10}}, 64, 64, {}},
        {"left foot on 2", {{48, 64, 8, 8, 2}}, 64, 64, {true, 50, 2}},
        {"left foot on 14 beats right floor", {{48, 64, 8, 8, 14}, {72, 64, 8, 8, 1}}, 64, 64, {true, 50, 14}},
        {"left foot on a block edge", {{48, 64, 8, 8, 3}}, 64, 64, {true, 50, 3}},
        {"left foot against a two-cell wall", {{48, 56, 8, 16, 1}}, 64, 64, {}},
        {"left wall side falls to the right foot", {{48, 56, 8, 16, 1}, {72, 64, 8, 8, 8}}, 64, 64, {true, 78, 8}},
        {"right foot only", {{72, 64, 8, 8, 1}}, 64, 64, {true, 78, 1}},
        {"right foot against a wall", {{72, 56, 8, 16, 4}}, 64, 64, {}},
        {"centre mud alone", {{64, 64, 8, 8, 12}}, 64, 64, {true, 64, 12}},
        {"centre mud, left foot floor wins", {{64, 64, 8, 8, 12}, {48, 64, 8, 8, 1}}, 64, 64, {true, 50, 1}},
        {"centre mud, right foot wall keeps mud", {{64, 64, 8, 8, 12}, {72, 56, 8, 16, 1}}, 64, 64,
         {true, 64, 12}},
        {"left mud remembered", {{48, 64, 8, 8, 12}}, 64, 64, {true, 50, 12}},
        {"left mud, right floor wins", {{48, 64, 8, 8, 12}, {72, 64, 8, 8, 7}}, 64, 64, {true, 78, 7}},
        {"right mud answers", {{72, 64, 8, 8, 12}}, 64, 64, {true, 78, 12}},
        {"water is not floor", {{48, 64, 40, 8, 15}}, 64, 64, {}},
    };
    for (const FloorRow& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets a fresh 256 by 128 grid, so the cells of one row never show up in another.
        support::GridTerrain grid(256, 128);
        for (const auto& c : r.cells) grid.fill(c[0], c[1], c[2], c[3], static_cast<std::uint8_t>(c[4]));
        EXPECT_EQ(Player::floor_contact(grid, r.x, r.y), r.expected);
    }
}

// The grid cell at (48, 56) would block the left foot, yet the solid box under that foot still
// gives contact at x 50, and the probe marks the object in touched.
TEST(FloorContact, ASolidObjectAtTheFootCountsEvenBeforeAWall) {
    support::GridTerrain grid(256, 128);
    grid.fill(48, 56, 8, 8, 1);
    stage_objects::Object box;
    box.solid = true;
    box.material = 1;
    box.x = 52;
    box.y = 68;
    box.hitbox = {0, 0, 4, 4};
    const std::vector<stage_objects::Object> objects = {box};
    const stage_objects::terrain::ObjectTerrain terrain(grid, objects, false);
    EXPECT_EQ(Player::floor_contact(terrain, 64, 64), (FloorContact{true, 50, 1}));
    EXPECT_EQ(terrain.touched, 1u);
}

// For a player at (64, 104) the body box covers x 56..71 and y 48..103, one pixel above the feet.
// Only full blocks count: materials 1, 3, 4 and 5 do here, while 2, 7, 8 and 14 do not.
TEST(Occupied, FullStageBlocksInTheBodyBoxOnly) {
    struct Row {
        const char* what;
        std::array<std::int32_t, 5> cell;
        bool occupied;
    };
    // Body box of a player at (64, 104): x 56..71, y 48..103.
    const std::vector<Row> rows = {
        {"block at the feet row below", {56, 104, 16, 8, 1}, false},
        {"block in the lowest body row", {64, 96, 8, 8, 5}, true},
        {"block at the head", {56, 48, 8, 8, 3}, true},
        {"block above the head", {56, 40, 8, 8, 3}, false},
        {"block left of the box", {48, 64, 8, 8, 1}, false},
        {"block at the right edge", {72, 64, 8, 8, 1}, false},
        {"platform 7 does not count", {56, 64, 16, 8, 7}, false},
        {"2 does not count", {56, 64, 16, 8, 2}, false},
        {"14 does not count", {56, 64, 16, 8, 14}, false},
        {"8 does not count", {56, 64, 16, 8, 8}, false},
        {"4 counts", {56, 64, 8, 8, 4}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        support::GridTerrain grid(256, 256);
        grid.fill(r.cell[0], r.cell[1], r.cell[2], r.cell[3], static_cast<std::uint8_t>(r.cell[4]));
        EXPECT_EQ(Player::occupied(grid, 64, 104), r.occupied);
    }
}

// The solid box lies inside the body box, but occupied reads only the grid, so it still returns
// false.
TEST(Occupied, IgnoresStageObjects) {
    support::GridTerrain grid(256, 256);
    stage_objects::Object box;
    box.solid = true;
    box.material = 1;
    box.x = 64;
    box.y = 80;
    box.hitbox = {0, 0, 8, 8};
    const std::vector<stage_objects::Object> objects = {box};
    const stage_objects::terrain::ObjectTerrain terrain(grid, objects, false);
    EXPECT_FALSE(Player::occupied(terrain, 64, 100));
}

// lift raises the player one pixel at a time, up to n pixels, and stops once a full block meets
// the head line, which spans x 56..71.
TEST(Lift, RisesUntilAFullBlockMeetsTheHeadLineKeepingTheFraction) {
    struct Row {
        const char* what;
        std::array<std::int32_t, 5> cell;
        std::int32_t n;
        std::int32_t risen;
    };
    // Player at (64, 100) + 0x40 fraction: the head line starts at y 43.
    const std::vector<Row> rows = {
        {"open sky", {0, 0, 0, 0, 0}, 4, 4},
        {"ceiling right above the head line", {56, 32, 16, 8, 1}, 16, 4},
        {"ceiling touching the head line", {56, 40, 16, 8, 3}, 16, 0},
        {"ceiling under the left hand", {56, 32, 8, 8, 4}, 16, 4},
        {"ceiling under the right hand (x + 7)", {64, 32, 8, 8, 5}, 16, 4},
        {"ceiling beyond the right hand", {72, 32, 8, 8, 5}, 16, 16},
        {"a platform is no ceiling", {56, 32, 16, 8, 7}, 16, 16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        support::GridTerrain grid(256, 256);
        grid.fill(r.cell[0], r.cell[1], r.cell[2], r.cell[3], static_cast<std::uint8_t>(r.cell[4]));
        Player p(64, 100);
        // The 0x40 fraction must survive the lift, since each step moves only whole pixels.
        p.y += 0x40;
        p.lift(grid, r.n);
        EXPECT_EQ(p.y, (100 - r.risen) * 256 + 0x40);
    }
}
