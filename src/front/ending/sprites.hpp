#pragma once

// The sprite table of both ending pictures: six mask entries from the
// cartridge first, then the pieces of the tick, each linked to the next.

#include <array>
#include <cstddef>
#include <cstdint>

#include "cart/rom.hpp"
#include "video/vdp.hpp"

namespace ending {

using SpriteEntry = std::array<std::uint16_t, 4>;
using Masks = std::array<SpriteEntry, 6>;
using SpriteTable = decltype(vdp::Vdp::sprites);

inline constexpr std::uint32_t SPRITE_MASKS = 0x103BA;

// The six entries at $103BA, or the first read that fails.
Result<Masks> sprite_masks(rom::Image image);

// Fills a sprite table for one tick: entries 0..5 the masks as they stand
// (links included), the rest cleared, then pieces from entry 6 on. Pieces
// past entry 79 are dropped; `finish` ends the list at the last one placed.
class SpriteWriter {
public:
    SpriteWriter(SpriteTable& table, const Masks& masks);

    // A piece at VDP coordinates (128 is the screen's top or left edge),
    // taken modulo 512; the tile word modulo 65536.
    void place(const rom::SpritePiece& piece, std::int64_t x, std::int64_t y, std::uint16_t tile);
    void finish();

private:
    SpriteTable& table_;
    std::size_t next_ = 6;
};

}  // namespace ending
