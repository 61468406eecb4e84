#pragma once

#include "cart/terrain.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace support {

// A small stage terrain for movement tests: a grid of 8x8-pixel cells, each
// holding one collision material, answering the queries with the stage sets.
// Cells outside the grid (and negative coordinates) are empty.
class GridTerrain final : public game::terrain::Terrain {
public:
    // `width` and `height` in pixels, rounded up to whole cells; all empty.
    GridTerrain(std::int32_t width, std::int32_t height);

    // Sets every cell overlapping the pixel rectangle [x, x + w) x [y, y + h).
    GridTerrain& fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t material);

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    bool solid_at(std::int32_t x, std::int32_t y) const override;
    bool object_solid_at(std::int32_t x, std::int32_t y, bool priority) const override;
    std::uint8_t material_at(std::int32_t x, std::int32_t y) const override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return cells_[static_cast<std::size_t>((y >> 3) * columns_ + (x >> 3))];
    }
    std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const override { return material_at(x, y); }
    bool object_at(std::int32_t, std::int32_t) const override { return false; }
    bool stands_on(std::int32_t x, std::int32_t y) const override;
    bool blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const override;
    bool blocks_ceiling(std::int32_t x, std::int32_t y) const override;
    bool clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const override;
    bool hurts(std::int32_t x, std::int32_t y) const override;
    // The 16x16 cell's index modulo 256.
    std::optional<std::uint8_t> metatile_at(std::int32_t x, std::int32_t y) const override;

private:
    bool inside(std::int32_t x, std::int32_t y) const;

    std::int32_t width_;
    std::int32_t height_;
    std::int32_t columns_;
    std::vector<std::uint8_t> cells_;
};

}  // namespace support
