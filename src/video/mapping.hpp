#pragma once

// Sprite mappings: the pieces and hit box of every object sprite, and the
// drawing of a mapping as hardware sprites of 8x8 cells.

#include "base/shared_map.hpp"
#include "video/render.hpp"
#include "cart/rom.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mapping {

// The highest mapping number the combat code trusts.
inline constexpr std::uint16_t LAST_VERIFIED = 958;

// A box centred at (x, y): x - half_width <= px < x + half_width, likewise y.
// The half sizes are signed: the boxes behaviours store and shots carry are
// signed words in the cartridge, and a mapping's unsigned bytes fit.
struct Box {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t half_width = 0;
    std::int32_t half_height = 0;

    // Strict overlap: |x1 - x2| < w1 + w2 and |y1 - y2| < h1 + h2.
    bool overlaps(const Box& other) const;
    bool operator==(const Box&) const = default;
};

struct Mapping {
    std::vector<rom::SpritePiece> pieces;
    std::int32_t box_x = 0;
    std::int32_t box_y = 0;
    std::uint32_t box_half_width = 0;
    std::uint32_t box_half_height = 0;

    static Result<Mapping> load(rom::Image image, std::uint16_t id);
};

// Mapping number -> mapping, as the combat state keeps them: read-only once
// loaded, so copies of the combat state share them.
using Mappings = base::SharedMap<std::uint16_t, Mapping>;

// The mapping's box placed at (x, y), mirrored when facing; a missing mapping
// gives the zero box at the stage origin.
Box mapping_hitbox(const Mappings& mappings, std::uint16_t id, std::int32_t x, std::int32_t y, bool facing);

namespace detail {
inline std::int32_t add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// The writer `draw_pieces` uses, or none when an object is culled.
std::optional<render::SatWriter> writer(const render::Frame& frame, std::uint16_t base, std::int32_t x,
                                        std::int32_t y, std::optional<render::SatWriter> given);
}  // namespace detail

// Draws `pieces` as hardware sprites through `Frame::sprite`, the last piece
// first. `base` is added to every tile word ($FFFF: an exact-X object, never
// culled); with no writer given, objects are culled about the screen. The
// cell source maps a tile index to `const render::Tile*` (null: no cell).
template <typename CellSource>
void draw_pieces(render::Frame& frame, std::span<const rom::SpritePiece> pieces, const render::Lines& palettes,
                 std::uint16_t base, std::int32_t x, std::int32_t y, bool facing,
                 std::optional<render::SatWriter> writer, CellSource&& cell_source) {
    const auto kind = detail::writer(frame, base, x, y, writer);
    if (!kind) return;
    for (std::size_t p = pieces.size(); p-- > 0;) {
        const rom::SpritePiece& piece = pieces[p];
        const auto word = static_cast<std::uint16_t>(base + piece.tile);
        const std::int32_t w = piece.width;
        const std::int32_t h = piece.height;
        const std::int32_t dy = (base & 0x1000) ? detail::sub(-8 * h, piece.y) : piece.y;
        const std::int32_t dx = facing ? detail::sub(-8 * w, piece.x) : piece.x;
        const bool hflip = word & 0x0800;
        const bool vflip = word & 0x1000;
        std::array<render::SpriteCell, 16> cells;
        std::size_t n = 0;
        for (std::int32_t c = 0; c < w; ++c) {
            for (std::int32_t r = 0; r < h; ++r) {
                const std::uint32_t t = (word & 0x7FFu) + static_cast<std::uint32_t>(c * h + r);
                const render::Tile* tile = cell_source(t);
                if (tile == nullptr) continue;
                const std::int32_t l = hflip ? w - 1 - c : c;
                const std::int32_t s = vflip ? h - 1 - r : r;
                const std::int32_t offset = detail::add(piece.x, 8 * l);
                cells[n++] = render::SpriteCell{
                    tile,
                    facing ? detail::sub(detail::sub(x, offset), 8) : detail::add(x, offset),
                    detail::add(detail::add(y, dy), 8 * s),
                    render::Flip{hflip != facing, vflip},
                };
            }
        }
        frame.sprite(render::HwSprite{detail::add(x, dx), detail::add(y, dy), piece.width, piece.height, *kind},
                     palettes[(word >> 13) & 3], std::span<const render::SpriteCell>(cells.data(), n));
    }
}

}  // namespace mapping

// The play layers' name for the mappings.
namespace combat {
namespace mapping = ::mapping;
}  // namespace combat
