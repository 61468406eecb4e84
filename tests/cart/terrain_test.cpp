/*
 * Checks each terrain material predicate against a shared table of expected answers, checks that
 * folding clears materials 10 and 11, and checks that a support grid answers empty for cells
 * outside its bounds.
 */
#include "cart/terrain.hpp"
#include "support/movement/grid_terrain.hpp"
#include "support/movement/material_rows.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace t = game::terrain;

// blocks and clings are queried with positive, negative and zero values to cover both directions
// and standing still; object_solid with the flag off must agree with plain solid.
TEST(TerrainSets, EveryMaterialAgainstEveryQuery) {
    for (const support::QueryRow& r : support::QUERY_ROWS) {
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
    // 0x35 folds to 5, its low four bits.
    EXPECT_EQ(t::fold(0x35), 5);
}

// Probes one cell past each edge, on the negative side and at the width or height; cell (31, 23)
// confirms that the fill reached the far corner.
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
