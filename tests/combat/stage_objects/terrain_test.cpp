/*
 * Tests ObjectTerrain, which lays solid stage objects' hitboxes over a grid stage: material_at
 * answers an object's material where the grid there is not solid and sets bit 1 << record in the
 * mutable touched mask for every object met. platform builds a solid object with hitbox {0, 0, 16,
 * 4}, and stage gives a 64x64 grid with materials 1 and 8 in its first two top cells. The cases
 * cover which objects are met (layer, solidity, a lift already stood on, list order, triggers),
 * touches adding up over queries, object_at leaving touched alone, and the other queries answering
 * from the grid.
 */
#include "combat/stage_objects/terrain.hpp"
#include "support/movement/grid_terrain.hpp"

#include <gtest/gtest.h>

#include <vector>

using stage_objects::Object;
using stage_objects::terrain::ObjectTerrain;

namespace {

Object platform(std::uint64_t record, std::int32_t x, std::int32_t y, std::uint8_t material,
                std::uint16_t kind = 0, bool layer = false) {
    Object o;
    o.record = record;
    o.x = x;
    o.y = y;
    // At (40, 40) this box covers x 40..56 and y 40..44 with both edges included, as the box-edge
    // rows show.
    o.hitbox = {0, 0, 16, 4};
    o.material = material;
    o.kind = kind;
    o.layer = layer;
    o.solid = true;
    return o;
}

// A 64x64 stage: material 1 in the top-left cell, 8 in the cell right of it.
support::GridTerrain stage() {
    support::GridTerrain grid(64, 64);
    // Columns 0..7 of rows 0..7 get material 1, columns 8..15 material 8.
    grid.fill(0, 0, 8, 8, 1).fill(8, 0, 8, 8, 8);
    return grid;
}

}  // namespace

TEST(ObjectTerrain, MaterialAndTouchesByPoint) {
    const support::GridTerrain grid = stage();
    struct Row {
        const char* what;
        std::vector<Object> objects;
        bool priority;
        std::int32_t x, y;
        std::uint8_t material;
        std::uint32_t touched;
    };
    Object lift = platform(3, 40, 40, 7, stage_objects::KIND_LIFT);
    // A lift that is already touched is skipped by material_at.
    lift.touched = true;
    Object ghost = platform(4, 40, 40, 7);
    ghost.solid = false;
    Object corner_box = platform(9, 4, 4, 7);
    // Objects are met only when their layer matches the priority flag; material 8 hides
    // normal-layer objects but lets the priority layer through, and a covering trigger is marked
    // even when an earlier object answers the material.
    const std::vector<Row> rows = {
        {"platform over empty stage", {platform(2, 40, 40, 7)}, false, 40, 40, 7, 1u << 2},
        {"box edge is inside", {platform(2, 40, 40, 7)}, false, 56, 44, 7, 1u << 2},
        {"just past the edge", {platform(2, 40, 40, 7)}, false, 57, 44, 0, 0},
        {"solid stage hides the object", {corner_box}, false, 2, 2, 1, 0},
        {"8 hides objects on the normal layer", {platform(9, 12, 4, 1)}, false, 12, 4, 8, 0},
        {"8 lets the priority layer through", {platform(9, 12, 4, 1, 0, true)}, true, 12, 4, 1, 1u << 9},
        {"other layer is not met", {platform(2, 40, 40, 7, 0, true)}, false, 40, 40, 0, 0},
        {"non-solid object is not met", {ghost}, false, 40, 40, 0, 0},
        {"a lift already stood on is not met", {lift}, false, 40, 40, 0, 0},
        {"first object in list order answers", {platform(1, 40, 40, 7), platform(2, 40, 40, 1)}, false, 40, 40, 7,
         1u << 1},
        {"covering triggers are marked too",
         {platform(1, 40, 40, 7), platform(5, 40, 40, 0, stage_objects::KIND_TRIGGER)},
         false, 40, 40, 7, (1u << 1) | (1u << 5)},
        {"a trigger alone answers its own material", {platform(6, 40, 40, 0, stage_objects::KIND_TRIGGER)}, false,
         40, 40, 0, 1u << 6},
        {"negative coordinates still meet objects", {platform(2, -10, 0, 7)}, false, -10, 0, 7, 1u << 2},
        {"negative coordinates with no object are empty", {}, false, -10, 0, 0, 0},
        {"hand records use the high bits", {platform(31, 40, 40, 1)}, false, 40, 40, 1, 1u << 31},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets a fresh terrain, so touched starts at 0.
        const ObjectTerrain terrain(grid, r.objects, r.priority);
        EXPECT_EQ(terrain.material_at(r.x, r.y), r.material);
        EXPECT_EQ(terrain.touched, r.touched);
    }
}

TEST(ObjectTerrain, ObjectAtSeesObjectsOnlyWhereTheStageIsNotSolidAndTouchesNothing) {
    const support::GridTerrain grid = stage();
    const std::vector<Object> objects = {platform(2, 40, 40, 7), platform(3, 4, 4, 7)};
    const ObjectTerrain terrain(grid, objects, false);
    EXPECT_TRUE(terrain.object_at(40, 40));
    // Point (2, 2) lies in the solid material-1 cell, which hides the object placed there.
    EXPECT_FALSE(terrain.object_at(2, 2));
    EXPECT_FALSE(terrain.object_at(40, 50));
    // object_at only looks and sets no touched bits.
    EXPECT_EQ(terrain.touched, 0u);
}

TEST(ObjectTerrain, TouchesAccumulateOverQueries) {
    const support::GridTerrain grid = stage();
    const std::vector<Object> objects = {platform(2, 40, 20, 7), platform(7, 40, 50, 7)};
    const ObjectTerrain terrain(grid, objects, false);
    terrain.material_at(40, 20);
    // Point (0, 40) is in an empty grid cell with no object, so it adds no bit.
    terrain.material_at(0, 40);
    terrain.material_at(40, 50);
    EXPECT_EQ(terrain.touched, (1u << 2) | (1u << 7));
}

TEST(ObjectTerrain, OtherQueriesAnswerFromTheStageAlone) {
    support::GridTerrain grid(64, 64);
    // Material 5 fills x 0..7, y 32..39, away from the object at (40, 40).
    grid.fill(0, 32, 8, 8, 5);
    const std::vector<Object> objects = {platform(2, 40, 40, 5)};
    const ObjectTerrain terrain(grid, objects, false);
    // The material-5 object gives no wall, no hurt and no horizontal block, while the grid's own
    // material 5 at (4, 36) hurts, so these queries ignore objects.
    EXPECT_EQ(terrain.wall_material_at(40, 40), 0);
    EXPECT_FALSE(terrain.hurts(40, 40));
    EXPECT_FALSE(terrain.blocks_horizontal(40, 40, 1));
    EXPECT_TRUE(terrain.hurts(4, 36));
    EXPECT_EQ(terrain.width(), 64);
    EXPECT_EQ(terrain.height(), 64);
    EXPECT_EQ(terrain.metatile_at(4, 36), grid.metatile_at(4, 36));
    EXPECT_EQ(terrain.touched, 0u);
}
