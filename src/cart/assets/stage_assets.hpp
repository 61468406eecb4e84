#pragma once

// Everything extracted for one stage part, built once and never changed
// afterwards, so the game, combat and the scene renderer share one copy: its
// stage data and effects, the tile set a run starts from (tile 0 cleared, the
// preloaded animation frames written in), its colour lines as colour words and
// as RGB palettes, and the tile ranges each kind of art occupies. It is also
// the plain stage terrain of the layout as loaded. What changes while the part
// runs is `assets::StageState`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/assets/stage_terrain.hpp"
#include "video/render.hpp"
#include "cart/rom.hpp"
#include "cart/stage/data.hpp"
#include "cart/stage/effects.hpp"
#include "cart/stage/id.hpp"

namespace assets {

// A half-open range of tile indices; (0, 0) when empty.
using TileRange = std::pair<std::size_t, std::size_t>;

class StageAssets final : public LayoutTerrain<StageAssets> {
public:
    stage::data::StageData data;
    stage::effects::StageEffects effects;
    std::vector<render::Tile> tiles;
    std::array<stage::data::ColourLine, 4> cram{};
    std::array<render::Palette, 4> palettes{};
    TileRange foreground_tiles{};
    TileRange background_tiles{};
    TileRange object_tiles{};

    static Result<StageAssets> load_stage(rom::Image rom, stage::id::StageId stage);
    std::string report() const { return data.report(); }

    // The cells of the layout as loaded, which the terrain queries read.
    StageCells cells() const { return StageCells(data.layout, data.collision, data.orientation); }
};

}  // namespace assets
