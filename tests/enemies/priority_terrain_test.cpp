#include "enemies/priority_terrain.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/movement/grid_terrain.hpp"
#include "support/movement/material_rows.hpp"

namespace {

// A stage whose material at x is x, with high bits the enemy view must mask
// off, and whose own answers to every other query are the opposite of what
// an enemy sees, so that nothing is simply passed through.
class Contrary final : public game::terrain::Terrain {
public:
    std::int32_t width() const override { return 512; }
    std::int32_t height() const override { return 224; }
    bool solid_at(std::int32_t, std::int32_t) const override { return true; }
    // The layer asked for, whatever the material.
    bool object_solid_at(std::int32_t, std::int32_t, bool priority) const override { return priority; }
    std::uint8_t material_at(std::int32_t x, std::int32_t) const override {
        return static_cast<std::uint8_t>(0x30 | (x & 0x0F));
    }
    std::uint8_t wall_material_at(std::int32_t, std::int32_t) const override { return 0xEE; }
    bool object_at(std::int32_t, std::int32_t) const override { return true; }
    bool stands_on(std::int32_t, std::int32_t) const override { return true; }
    bool blocks_horizontal(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    bool blocks_ceiling(std::int32_t, std::int32_t) const override { return true; }
    bool clingable(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    bool hurts(std::int32_t, std::int32_t) const override { return true; }
    std::optional<std::uint8_t> metatile_at(std::int32_t, std::int32_t) const override { return 7; }
};

TEST(PriorityTerrain, QueriesAnswerFromTheStageMaterial) {
    const Contrary stage;
    for (const std::uint8_t plane : {std::uint8_t{0}, std::uint8_t{1}}) {
        const enemies::PriorityTerrain view(stage, plane);
        for (const support::QueryRow& r : support::QUERY_ROWS) {
            SCOPED_TRACE(testing::Message() << "material " << int{r.material} << " plane " << int{plane});
            const std::int32_t x = r.material;
            EXPECT_EQ(view.object_solid_at(x, 0, false), r.solid);
            EXPECT_EQ(view.object_solid_at(x, 0, true), r.solid_priority);
            EXPECT_EQ(view.stands_on(x, 0), r.stands);
            EXPECT_EQ(view.blocks_horizontal(x, 0, 3), r.blocks_right);
            EXPECT_EQ(view.blocks_horizontal(x, 0, -2), r.blocks_left);
            EXPECT_EQ(view.blocks_horizontal(x, 0, 0), r.blocks_still);
            EXPECT_EQ(view.blocks_ceiling(x, 0), r.ceiling);
            EXPECT_EQ(view.clingable(x, 0, 1), r.clings_right);
            EXPECT_EQ(view.clingable(x, 0, -1), r.clings_left);
            EXPECT_EQ(view.clingable(x, 0, 0), r.clings_still);
            EXPECT_EQ(view.hurts(x, 0), r.hurts);
            // The stage's own material, unmasked, also for the wall probes.
            EXPECT_EQ(view.material_at(x, 0), 0x30 | r.material);
            EXPECT_EQ(view.wall_material_at(x, 0), 0x30 | r.material);
        }
    }
}

TEST(PriorityTerrain, SolidityAsksTheStageForTheObjectsPlane) {
    const Contrary stage;
    const enemies::PriorityTerrain back(stage, 0), front(stage, 1);
    // Material 0 is empty, yet the stage's own plane test decides.
    EXPECT_FALSE(back.solid_at(0, 0));
    EXPECT_TRUE(front.solid_at(0, 0));

    // On a stage: the front plane is blocked by 9 and passes 8, the back
    // plane the other way round.
    support::GridTerrain grid(16, 8);
    grid.fill(0, 0, 8, 8, 8).fill(8, 0, 8, 8, 9);
    const enemies::PriorityTerrain grid_back(grid, 0), grid_front(grid, 1);
    EXPECT_TRUE(grid_back.solid_at(2, 2));
    EXPECT_FALSE(grid_back.solid_at(10, 2));
    EXPECT_FALSE(grid_front.solid_at(2, 2));
    EXPECT_TRUE(grid_front.solid_at(10, 2));
}

TEST(PriorityTerrain, NoObjectsNoMetatilesAndTheStagesSize) {
    const Contrary stage;
    const enemies::PriorityTerrain view(stage, 1);
    EXPECT_FALSE(view.object_at(3, 3));
    EXPECT_EQ(view.metatile_at(3, 3), std::optional<std::uint8_t>{0});
    EXPECT_EQ(view.metatile_at(-100, 9999), std::optional<std::uint8_t>{0});
    EXPECT_EQ(view.width(), 512);
    EXPECT_EQ(view.height(), 224);
}

}  // namespace
