#pragma once

// The plain stage terrain: a stage part's layout read through its collision
// table, for the loaded assets (the layout as loaded) and for a running part
// (the layout the game rewrites) alike.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "cart/stage/data.hpp"
#include "cart/terrain.hpp"

namespace assets {

// A layout and its collision table as the terrain reads them. It only looks:
// both belong to whoever made it, and must outlive it.
class StageCells {
public:
    StageCells(std::span<const std::uint8_t> layout, const std::array<std::uint8_t, 256>& collision,
               stage::data::Orientation orientation)
        : layout_(layout), collision_(&collision), vertical_(orientation == stage::data::Orientation::Vertical) {}

    // A layout row is one 16-pixel column of a horizontal part and one
    // 16-pixel row of a vertical part; the other side is 512.
    std::int32_t width() const { return vertical_ ? SIDE : stage::data::layout_extent(layout_.size()); }
    std::int32_t height() const { return vertical_ ? stage::data::layout_extent(layout_.size()) : SIDE; }

    std::optional<std::uint8_t> metatile(std::int32_t x, std::int32_t y) const {
        const std::size_t at = cell(x, y);
        if (at == NO_CELL) return std::nullopt;
        return layout_[at];
    }

    // The collision material at (x, y): bit 7 − q of the metatile's collision
    // byte blanks its quadrant q.
    std::uint8_t material(std::int32_t x, std::int32_t y) const {
        const std::size_t at = cell(x, y);
        if (at == NO_CELL) return 0;
        const std::uint8_t c = (*collision_)[layout_[at]];
        const unsigned q = (static_cast<unsigned>(x >> 3) & 1u) | ((static_cast<unsigned>(y >> 3) & 1u) << 1);
        return (c & (0x80u >> q)) != 0 ? 0 : static_cast<std::uint8_t>(c & 0x0Fu);
    }

private:
    static constexpr std::int32_t SIDE = 512;
    static constexpr std::size_t NO_CELL = ~std::size_t{0};

    // The layout offset of the 16x16 cell holding (x, y), or NO_CELL.
    std::size_t cell(std::int32_t x, std::int32_t y) const {
        if (x < 0 || y < 0) return NO_CELL;
        const auto ux = static_cast<std::size_t>(x) >> 4;
        const auto uy = static_cast<std::size_t>(y) >> 4;
        std::size_t at;
        if (vertical_) {
            if (x >= SIDE) return NO_CELL;
            at = uy * stage::data::LAYOUT_ROW + ux;
        } else {
            if (y >= SIDE) return NO_CELL;
            at = ux * stage::data::LAYOUT_ROW + uy;
        }
        return at < layout_.size() ? at : NO_CELL;
    }

    std::span<const std::uint8_t> layout_;
    const std::array<std::uint8_t, 256>* collision_;
    bool vertical_;
};

// The terrain contract over the cells that `Self::cells()` gives.
template <class Self>
class LayoutTerrain : public game::terrain::Terrain {
public:
    std::int32_t width() const override { return cells().width(); }
    std::int32_t height() const override { return cells().height(); }
    bool solid_at(std::int32_t x, std::int32_t y) const override { return game::terrain::solid(cells().material(x, y)); }
    bool object_solid_at(std::int32_t x, std::int32_t y, bool priority) const override {
        return game::terrain::object_solid(cells().material(x, y), priority);
    }
    std::uint8_t material_at(std::int32_t x, std::int32_t y) const override { return cells().material(x, y); }
    std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const override { return cells().material(x, y); }
    bool object_at(std::int32_t, std::int32_t) const override { return false; }
    bool stands_on(std::int32_t x, std::int32_t y) const override {
        return game::terrain::stands(cells().material(x, y));
    }
    bool blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return game::terrain::blocks(cells().material(x, y), direction);
    }
    bool blocks_ceiling(std::int32_t x, std::int32_t y) const override {
        return game::terrain::ceiling(cells().material(x, y));
    }
    bool clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return game::terrain::clings(cells().material(x, y), direction);
    }
    bool hurts(std::int32_t x, std::int32_t y) const override { return game::terrain::harmful(cells().material(x, y)); }
    std::optional<std::uint8_t> metatile_at(std::int32_t x, std::int32_t y) const override {
        return cells().metatile(x, y);
    }

private:
    StageCells cells() const { return static_cast<const Self&>(*this).cells(); }
};

// The terrain of a layout owned elsewhere (a running part's).
class StageTerrain final : public LayoutTerrain<StageTerrain> {
public:
    StageTerrain(std::span<const std::uint8_t> layout, const std::array<std::uint8_t, 256>& collision,
                 stage::data::Orientation orientation)
        : cells_(layout, collision, orientation) {}

    StageCells cells() const { return cells_; }

private:
    StageCells cells_;
};

}  // namespace assets
