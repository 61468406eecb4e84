/*
 * Tests a StageState built over shared, read-only StageAssets. The state starts as a copy of the
 * assets' tiles, colours, palettes and layout. write_cell rewrites a layout cell and keeps its
 * first metatile in saved_cells, and restore_cells puts those back. Changes show in terrain(),
 * while the shared assets stay as loaded, and a copied state changes apart from the live one.
 */
#include "cart/assets/stage_state.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/video/viewer_fixture.hpp"

namespace {

using assets::SavedCell;
using assets::StageAssets;
using assets::StageState;

std::shared_ptr<const StageAssets> shared_part(stage::id::StageId id = {2, 1, 0}) {
    return std::make_shared<const StageAssets>(support::stage_assets(id));
}

TEST(StageState, StartsFromTheSharedAssets) {
    const auto shared = shared_part();
    const StageState s(shared);
    EXPECT_EQ(s.assets, shared);
    EXPECT_EQ(s.tiles, shared->tiles);
    EXPECT_EQ(s.cram, shared->cram);
    EXPECT_EQ(s.palettes, shared->palettes);
    EXPECT_EQ(s.layout, shared->data.layout);
    EXPECT_TRUE(s.saved_cells.empty());
    EXPECT_EQ(s.tile_animation, stage::tile_anim::TileAnimationState{});
    EXPECT_EQ(s.palette_effect, stage::palette_fx::PaletteEffectState{});
}

// Cell offsets 0 and 33 of a horizontal part: (0, 0) and (16, 16) in pixels.
TEST(StageState, RewrittenCellsShowInItsTerrainAndComeBack) {
    StageState s(shared_part());
    ASSERT_GT(s.layout.size(), 33u);
    const std::uint8_t first = s.layout[0];
    const std::uint8_t second = s.layout[33];
    // Picks a metatile that differs from m, so the first write really changes cell 0.
    const auto other = [](std::uint8_t m) { return static_cast<std::uint8_t>(m == 1 ? 2 : 1); };

    s.write_cell(0, other(first));
    s.write_cell(33, 0);
    s.write_cell(0, 0);                 // a second rewrite keeps the first saved metatile
    s.write_cell(s.layout.size(), 7);  // outside the layout: nothing
    // Each cell is listed once, in the order it was first written, with the metatile it had before
    // any write.
    EXPECT_EQ(s.saved_cells, (std::vector<SavedCell>{{0, first}, {33, second}}));
    EXPECT_EQ(s.terrain().metatile_at(0, 0), 0);
    EXPECT_EQ(s.terrain().metatile_at(16, 16), 0);
    // The shared assets keep the layout as loaded.
    EXPECT_EQ(s.assets->metatile_at(0, 0), first);
    EXPECT_EQ(s.assets->data.layout[33], second);

    // After restoring, the layout matches the shared assets again, so cell 33 shows its loaded
    // metatile.
    s.restore_cells();
    EXPECT_TRUE(s.saved_cells.empty());
    EXPECT_EQ(s.layout, s.assets->data.layout);
    EXPECT_EQ(s.terrain().metatile_at(16, 16), second);
}

// A copy (a save state) holds its own tiles, colours, layout and clocks and
// shares the assets.
TEST(StageState, CopiesRunApart) {
    StageState live(shared_part());
    // The copy is taken before any change, so every check below compares it with the untouched
    // shared assets.
    const StageState saved = live;
    live.write_cell(5, 0);
    live.tiles[7].bytes.fill(0x11);
    live.cram[1][2] = 0x0EEE;
    live.tile_animation.clock = 9;
    live.palette_effect.count = 3;
    EXPECT_EQ(saved.assets, live.assets);
    EXPECT_EQ(saved.layout, live.assets->data.layout);
    EXPECT_TRUE(saved.saved_cells.empty());
    EXPECT_EQ(saved.tiles[7], live.assets->tiles[7]);
    EXPECT_EQ(saved.cram, live.assets->cram);
    EXPECT_EQ(saved.tile_animation.clock, 0u);
    EXPECT_EQ(saved.palette_effect.count, 0);
}

}  // namespace
