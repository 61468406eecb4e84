#include "cart/terrain.hpp"
#include "support/grid_terrain.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace t = game::terrain;

namespace {

struct QueryRow {
    std::uint8_t material;
    bool solid;
    bool solid_priority;
    bool stands;
    bool blocks_right;
    bool blocks_left;
    bool blocks_still;
    bool ceiling;
    bool clings_right;
    bool clings_left;
    bool clings_still;
    bool hurts;
};

// Every material against every query set of the stage terrain.
const std::vector<QueryRow> QUERY_ROWS = {
    // m  solid  prio   stand  bl-R   bl-L   bl-0   ceil   cl-R   cl-L   cl-0   hurt
    {0, false, false, false, false, false, false, false, false, false, false, false},
    {1, true, true, true, true, true, true, true, true, true, true, false},
    {2, true, true, true, false, false, false, false, false, false, false, false},
    {3, true, true, true, true, true, true, true, true, true, true, false},
    {4, true, true, true, true, true, true, true, true, true, true, false},
    {5, true, true, true, true, true, true, true, true, true, true, true},
    {6, false, false, false, false, false, false, false, false, false, false, false},
    {7, true, true, true, false, false, false, false, false, false, false, false},
    {8, true, false, true, true, true, true, false, false, false, false, false},
    {9, false, true, false, true, false, false, false, true, false, false, false},
    {10, true, false, false, false, false, false, false, false, false, false, false},
    {11, false, true, false, false, false, false, false, false, false, false, false},
    {12, true, true, true, false, false, false, false, false, false, false, false},
    {13, false, false, false, false, true, false, false, false, true, false, false},
    {14, true, true, true, false, false, false, false, false, false, false, false},
    {15, false, false, false, false, false, false, false, false, false, false, false},
};

}  // namespace

TEST(TerrainSets, EveryMaterialAgainstEveryQuery) {
    for (const QueryRow& r : QUERY_ROWS) {
        SCOPED_TRACE(static_cast<int>(r.material));
        EXPECT_EQ(t::solid(r.material), r.solid);
        EXPECT_EQ(t::object_solid(r.material, false), r.solid);
        EXPECT_EQ(t::object_solid(r.material, true), r.solid_priority);
        EXPECT_EQ(t::stands(r.material), r.stands);
        EXPECT_EQ(t::blocks(r.material, 5), r.blocks_right);
        EXPECT_EQ(t::blocks(r.material, -3), r.blocks_left);
        EXPECT_EQ(t::blocks(r.material, 0), r.blocks_still);
        EXPECT_EQ(t::ceiling(r.material), r.ceiling);
        EXPECT_EQ(t::clings(r.material, 1), r.clings_right);
        EXPECT_EQ(t::clings(r.material, -1), r.clings_left);
        EXPECT_EQ(t::clings(r.material, 0), r.clings_still);
        EXPECT_EQ(t::harmful(r.material), r.hurts);
    }
}

TEST(TerrainSets, FoldingEmptiesOnlyTheObjectOnlyMaterials) {
    for (std::uint8_t m = 0; m < 16; ++m) {
        EXPECT_EQ(t::fold(m), (m == 10 || m == 11) ? 0 : m) << static_cast<int>(m);
    }
    EXPECT_EQ(t::fold(0x35), 5);
}

TEST(GridTerrain, OutsideTheGridIsEmptyForEveryQuery) {
    support::GridTerrain grid(32, 24);
    grid.fill(0, 0, 32, 24, 5);
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {32, 0}, {0, 24}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(grid.material_at(x, y), 0);
        EXPECT_FALSE(grid.solid_at(x, y));
        EXPECT_FALSE(grid.stands_on(x, y));
        EXPECT_FALSE(grid.blocks_horizontal(x, y, 1));
        EXPECT_FALSE(grid.hurts(x, y));
        EXPECT_FALSE(grid.metatile_at(x, y).has_value());
    }
    EXPECT_EQ(grid.material_at(31, 23), 5);
    EXPECT_TRUE(grid.metatile_at(31, 23).has_value());
}
