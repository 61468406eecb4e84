#pragma once

// One stage part as it runs. The extracted assets are shared, never changed,
// by every copy of a running game; what the game and the scene renderer change
// from tick to tick is held here, so that a copy of a game (a save state held
// in memory) copies only that: the working tile set the tile animations and
// boss art write into, CRAM as colour words and as RGB palettes, the layout
// with the cells the game rewrote (doors, burned floors, cell signals) and the
// metatiles those cells held, and how far the tile animation and the palette
// effect have run.
//
// The terrain of a running part is `terrain()`: it reads this layout, edits
// included, where the shared assets' own terrain reads the layout as loaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cart/assets/stage_assets.hpp"
#include "cart/assets/stage_terrain.hpp"
#include "cart/stage/data.hpp"
#include "cart/stage/palette_fx.hpp"
#include "cart/stage/tile_anim.hpp"
#include "video/render.hpp"

namespace assets {

// A rewritten layout cell and the metatile it held before its first rewrite.
struct SavedCell {
    std::size_t offset = 0;
    std::uint8_t metatile = 0;

    friend bool operator==(const SavedCell&, const SavedCell&) = default;
};

struct StageState {
    std::shared_ptr<const StageAssets> assets;  // never null
    std::vector<render::Tile> tiles;
    std::array<stage::data::ColourLine, 4> cram{};
    std::array<render::Palette, 4> palettes{};
    // Change cells through `write_cell`, which keeps `saved_cells` in step.
    std::vector<std::uint8_t> layout;
    std::vector<SavedCell> saved_cells;  // in the order first rewritten
    stage::tile_anim::TileAnimationState tile_animation;
    stage::palette_fx::PaletteEffectState palette_effect;

    // The part as it starts: the assets' tiles, colour lines and layout.
    explicit StageState(std::shared_ptr<const StageAssets> shared);

    const stage::data::StageData& data() const { return assets->data; }
    const stage::effects::StageEffects& effects() const { return assets->effects; }
    StageTerrain terrain() const { return StageTerrain(layout, assets->data.collision, assets->data.orientation); }

    // Puts `metatile` into layout cell `offset` (nothing when outside the
    // layout); the cell's metatile before its first rewrite is saved.
    void write_cell(std::size_t offset, std::uint8_t metatile);
    // Puts the saved metatiles back, in the order saved, and forgets them.
    void restore_cells();
};

}  // namespace assets
