#pragma once

// An art source for frame tests: replacements and player art given directly,
// so a case says exactly which texels a tile shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "video/render/art.hpp"

namespace support {

class TileArt final : public render::ArtSource {
public:
    explicit TileArt(std::uint32_t scale) : scale_(scale) {}

    // `art` for `tile` drawn in CRAM line `line`.
    void add(const render::Tile& tile, std::uint8_t line, render::Art art);
    // Player frame `frame`'s cells, whatever its tiles.
    void add_player(std::size_t frame, render::ArtCells cells);

    std::uint32_t art_scale() const override { return scale_; }
    render::Art replacement(const render::Tile& tile, std::optional<std::uint8_t> line) const override;
    std::shared_ptr<const render::ArtCells> player_cells(std::size_t frame,
                                                         std::span<const render::TilePlace> tiles) const override;

private:
    std::uint32_t scale_;
    std::map<std::pair<std::array<std::uint8_t, 32>, std::uint8_t>, render::Art> tiles_;
    std::map<std::size_t, std::shared_ptr<const render::ArtCells>> players_;
};

// A replacement at `scale` whose texel (x, y) is `texel(x, y)`, painted
// against `palette`.
template <class TexelAt>
render::Art painted(std::uint32_t scale, const render::Palette& palette, TexelAt&& texel) {
    render::Replacement r;
    r.scale = scale;
    r.palette = palette;
    const std::size_t side = 8 * std::size_t{scale};
    r.pixels.resize(side * side);
    for (std::size_t y = 0; y < side; ++y) {
        for (std::size_t x = 0; x < side; ++x) r.pixels[y * side + x] = texel(x, y);
    }
    return std::make_shared<const render::Replacement>(std::move(r));
}

}  // namespace support
