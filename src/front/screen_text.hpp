#pragma once

// Text blocks the screens over a game draw themselves: where a block's plane A
// address puts it and which font tile a character code draws.

#include <cstdint>

#include "video/text.hpp"

namespace screen_text {

struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The picture position of plane A's VRAM address `vram`.
constexpr Position plane_position(std::uint16_t vram) {
    const std::uint32_t a = vram;
    return {static_cast<std::int32_t>((a << 2) & 0x1F8u), static_cast<std::int32_t>(((a + 0x4000u) >> 4) & 0xFF8u)};
}

// A code through the character map; codes with bit 7 set draw tile 0.
inline std::uint16_t plain_cell(const text::Font& font, std::uint8_t code) {
    return code >= 0x80 ? 0 : font.char_map[code];
}

// A code up to $60 through the character map; above it one of the nine
// special words: the ninth when bit 3 is set, else the one its low bits name.
inline std::uint16_t cell(const text::Font& font, std::uint8_t code) {
    if (code <= 0x60) return font.char_map[code];
    return font.words[(code & 0x08u) != 0 ? 8u : code & 0x0Fu];
}

}  // namespace screen_text
