#pragma once

// The frame's smallest values: colours, palettes, tiles and flips.

#include <array>
#include <bit>
#include <cstddef>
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
    // The eight indices of row y, left to right, mirrored when `flip_x`.
    constexpr std::array<std::uint8_t, 8> row(unsigned y, bool flip_x) const {
        std::array<std::uint8_t, 8> out{};
        const std::uint8_t* b = bytes.data() + 4 * y;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint8_t byte = flip_x ? b[3 - k] : b[k];
            const auto left = static_cast<std::uint8_t>(byte >> 4);
            const auto right = static_cast<std::uint8_t>(byte & 0x0F);
            out[2 * k] = flip_x ? right : left;
            out[2 * k + 1] = flip_x ? left : right;
        }
        return out;
    }
    // The eight indices of row y in one word, the pixel k places from the
    // left in bits 8k..8k+7, mirrored when `flip_x`: `row` as one word.
    constexpr std::uint64_t row_word(unsigned y, bool flip_x) const {
        const std::uint8_t* b = bytes.data() + 4 * y;
        std::uint64_t x = std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 |
                          std::uint64_t{b[3]} << 24;
        // Byte k to bits 16k..16k+7, then its high nibble (the left pixel)
        // to byte 2k and its low nibble to byte 2k + 1.
        x = (x | x << 16) & 0x0000'FFFF'0000'FFFFull;
        x = (x | x << 8) & 0x00FF'00FF'00FF'00FFull;
        const std::uint64_t word = (x >> 4 & 0x000F'000F'000F'000Full) | (x & 0x000F'000F'000F'000Full) << 8;
        return flip_x ? std::byteswap(word) : word;
    }
    bool operator==(const Tile&) const = default;
};

struct Flip {
    bool x = false;  // mirror left-right
    bool y = false;  // mirror top-bottom
    bool operator==(const Flip&) const = default;
};

}  // namespace render
