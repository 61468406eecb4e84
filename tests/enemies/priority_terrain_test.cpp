#include "enemies/priority_terrain.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/grid_terrain.hpp"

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

struct Row {
    std::uint8_t m;
    bool back, front, stands, blocks_right, blocks_left, blocks_still, ceiling, clings_right, clings_left,
        clings_still, hurts;
};

// Materials 10 and 11 are solid on one plane each but never stood on,
// walls or ceilings; 9 and 13 block one way; 8 blocks but is not clung to.
const std::vector<Row> ROWS = {
    // m  back   front  stand  bl-R   bl-L   bl-0   ceil   cl-R   cl-L   cl-0   hurt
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

TEST(PriorityTerrain, QueriesAnswerFromTheStageMaterial) {
    const Contrary stage;
    for (const std::uint8_t plane : {std::uint8_t{0}, std::uint8_t{1}}) {
        const enemies::PriorityTerrain view(stage, plane);
        for (const Row& r : ROWS) {
            SCOPED_TRACE(testing::Message() << "material " << int{r.m} << " plane " << int{plane});
            const std::int32_t x = r.m;
            EXPECT_EQ(view.object_solid_at(x, 0, false), r.back);
            EXPECT_EQ(view.object_solid_at(x, 0, true), r.front);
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
            EXPECT_EQ(view.material_at(x, 0), 0x30 | r.m);
            EXPECT_EQ(view.wall_material_at(x, 0), 0x30 | r.m);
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
