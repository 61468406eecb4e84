#include "enemies/priority_terrain.hpp"

#include <gtest/gtest.h>

#include "support/grid_terrain.hpp"

namespace {

// Materials 9 and 11 are solid only on the priority layer, 8 and 10 only on
// the normal one: the enemy's own layer decides, not the argument.
TEST(PriorityTerrain, ObjectSolidityFollowsTheEnemysLayer) {
    support::GridTerrain grid(64, 16);
    for (std::uint8_t m : std::initializer_list<std::uint8_t>{8, 9, 10, 11}) grid.fill(8 * (m - 8), 0, 8, 8, m);
    struct Case {
        std::uint8_t material;
        bool priority;
        bool solid;
    };
    const Case cases[] = {
        {8, false, true},  {8, true, false},  {9, false, false}, {9, true, true},
        {10, false, true}, {10, true, false}, {11, false, false}, {11, true, true},
    };
    for (const Case& c : cases) {
        const enemies::PriorityTerrain view(grid, c.priority);
        const std::int32_t x = 8 * (c.material - 8) + 2;
        for (bool asked : {false, true})
            EXPECT_EQ(view.object_solid_at(x, 2, asked), c.solid) << int{c.material} << " priority " << c.priority;
    }
}

TEST(PriorityTerrain, EveryOtherQueryIsTheTerrainsOwn) {
    support::GridTerrain grid(48, 32);
    grid.fill(0, 0, 8, 8, 5).fill(8, 0, 8, 8, 13).fill(16, 8, 8, 8, 10);
    const enemies::PriorityTerrain view(grid, true);
    EXPECT_EQ(view.width(), grid.width());
    EXPECT_EQ(view.height(), grid.height());
    for (std::int32_t y : {-1, 0, 9, 31, 32})
        for (std::int32_t x : {-1, 0, 9, 17, 47, 48}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(view.solid_at(x, y), grid.solid_at(x, y));
            EXPECT_EQ(view.material_at(x, y), grid.material_at(x, y));
            EXPECT_EQ(view.wall_material_at(x, y), grid.wall_material_at(x, y));
            EXPECT_EQ(view.object_at(x, y), grid.object_at(x, y));
            EXPECT_EQ(view.stands_on(x, y), grid.stands_on(x, y));
            for (std::int32_t d : {-1, 0, 1}) {
                EXPECT_EQ(view.blocks_horizontal(x, y, d), grid.blocks_horizontal(x, y, d));
                EXPECT_EQ(view.clingable(x, y, d), grid.clingable(x, y, d));
            }
            EXPECT_EQ(view.blocks_ceiling(x, y), grid.blocks_ceiling(x, y));
            EXPECT_EQ(view.hurts(x, y), grid.hurts(x, y));
            EXPECT_EQ(view.metatile_at(x, y), grid.metatile_at(x, y));
        }
}

}  // namespace
