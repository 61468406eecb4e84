/*
 * Holds a stage terrain as a grid of 8x8 cells, one collision material each. Every terrain query
 * reads the material under a pixel and passes it to the matching function of the stage's terrain
 * sets. Metatiles are numbered over 16x16 blocks.
 */
#include "support/movement/grid_terrain.hpp"

#include <algorithm>

namespace support {

namespace t = game::terrain;

GridTerrain::GridTerrain(std::int32_t width, std::int32_t height)
    : width_((std::max(width, 0) + 7) / 8 * 8),
      height_((std::max(height, 0) + 7) / 8 * 8),
      columns_(width_ / 8),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(height_ / 8), 0) {}

GridTerrain& GridTerrain::fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                               std::uint8_t material) {
    const std::int32_t rows = height_ / 8;
    const std::int32_t cx0 = std::clamp(x / 8, 0, columns_);
    const std::int32_t cy0 = std::clamp(y / 8, 0, rows);
    // The far edge rounds up, so any cell the rectangle only partly covers is set: x = 4, w = 8
    // gives cells 0 and 1 (cx1 = 19 / 8 = 2).
    const std::int32_t cx1 = std::clamp((x + w + 7) / 8, 0, columns_);
    const std::int32_t cy1 = std::clamp((y + h + 7) / 8, 0, rows);
    for (std::int32_t cy = cy0; cy < cy1; ++cy) {
        for (std::int32_t cx = cx0; cx < cx1; ++cx) {
            // Only the material's low four bits are stored.
            cells_[static_cast<std::size_t>(cy * columns_ + cx)] = material & 0x0F;
        }
    }
    // Returned so that several fills can be chained.
    return *this;
}

bool GridTerrain::inside(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
}

// Each query reads the cell's material, 0 outside the grid, and lets the terrain sets decide.
bool GridTerrain::solid_at(std::int32_t x, std::int32_t y) const { return t::solid(material_at(x, y)); }
bool GridTerrain::object_solid_at(std::int32_t x, std::int32_t y, bool priority) const {
    return t::object_solid(material_at(x, y), priority);
}
bool GridTerrain::stands_on(std::int32_t x, std::int32_t y) const { return t::stands(material_at(x, y)); }
bool GridTerrain::blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const {
    return t::blocks(material_at(x, y), direction);
}
bool GridTerrain::blocks_ceiling(std::int32_t x, std::int32_t y) const { return t::ceiling(material_at(x, y)); }
bool GridTerrain::clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const {
    return t::clings(material_at(x, y), direction);
}
bool GridTerrain::hurts(std::int32_t x, std::int32_t y) const { return t::harmful(material_at(x, y)); }

std::optional<std::uint8_t> GridTerrain::metatile_at(std::int32_t x, std::int32_t y) const {
    // Pixels outside the grid have no metatile.
    if (!inside(x, y)) return std::nullopt;
    // A row holds (columns_ + 1) / 2 blocks; at width 512 that is 32, so pixel (40, 40) is block 2
    // * 32 + 2 = 66. The cast wraps larger indices modulo 256.
    return static_cast<std::uint8_t>((y / 16) * ((columns_ + 1) / 2) + x / 16);
}

}  // namespace support
