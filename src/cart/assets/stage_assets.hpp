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
#include "cart/terrain.hpp"
#include "video/render.hpp"
#include "cart/rom.hpp"
#include "cart/stage/data.hpp"
#include "cart/stage/effects.hpp"
#include "cart/stage/id.hpp"

namespace assets {

// A half-open range of tile indices; (0, 0) when empty.
using TileRange = std::pair<std::size_t, std::size_t>;

class StageAssets final : public game::terrain::Terrain {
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

    StageTerrain terrain() const { return StageTerrain(data.layout, data.collision, data.orientation); }

    std::int32_t width() const override { return terrain().width(); }
    std::int32_t height() const override { return terrain().height(); }
    bool solid_at(std::int32_t x, std::int32_t y) const override { return terrain().solid_at(x, y); }
    bool object_solid_at(std::int32_t x, std::int32_t y, bool priority) const override {
        return terrain().object_solid_at(x, y, priority);
    }
    std::uint8_t material_at(std::int32_t x, std::int32_t y) const override { return terrain().material_at(x, y); }
    std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const override {
        return terrain().wall_material_at(x, y);
    }
    bool object_at(std::int32_t x, std::int32_t y) const override { return terrain().object_at(x, y); }
    bool stands_on(std::int32_t x, std::int32_t y) const override { return terrain().stands_on(x, y); }
    bool blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return terrain().blocks_horizontal(x, y, direction);
    }
    bool blocks_ceiling(std::int32_t x, std::int32_t y) const override { return terrain().blocks_ceiling(x, y); }
    bool clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return terrain().clingable(x, y, direction);
    }
    bool hurts(std::int32_t x, std::int32_t y) const override { return terrain().hurts(x, y); }
    std::optional<std::uint8_t> metatile_at(std::int32_t x, std::int32_t y) const override {
        return terrain().metatile_at(x, y);
    }
};

}  // namespace assets
