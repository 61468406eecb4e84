#pragma once

// The frame's smallest values: colours, palettes, tiles and flips.

#include <array>
#include <cstdint>
#include <ostream>

namespace render {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Color&) const = default;
};

// Test failure messages and diagnostics: "(r, g, b)".
inline std::ostream& operator<<(std::ostream& out, Color c) {
    return out << '(' << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ')';
}

// One picture pixel of high-resolution art: red, green, blue, alpha, 8 bits
// each. Alpha 255 is opaque, 0 fully transparent.
using Rgba = std::array<std::uint8_t, 4>;

// 16 colours, indexed by a 4-bit colour index.
using Palette = std::array<Color, 16>;

// One 8x8 tile in the console's 4-bit format: row y is bytes 4y..4y+3, the
// high nibble holding the even (left) pixel. Index 0 is transparent when drawn.
struct Tile {
    std::array<std::uint8_t, 32> bytes{};

    constexpr std::uint8_t index(unsigned x, unsigned y) const {
        const std::uint8_t b = bytes[4 * y + x / 2];
        return (x & 1) ? (b & 0x0F) : (b >> 4);
    }
    bool operator==(const Tile&) const = default;
};

struct Flip {
    bool x = false;  // mirror left-right
    bool y = false;  // mirror top-bottom
    bool operator==(const Flip&) const = default;
};

}  // namespace render
