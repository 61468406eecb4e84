#pragma once

// A small model of the console's video chip for the front-end screens: VRAM,
// CRAM, two scroll planes, the sprite attribute table with its link order and
// X-0 masking, priorities, shadow/highlight and the backdrop, composed into a
// 320x224 picture of direct colours.

#include "video/render.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vdp {

// A pixel of a plane or sprite line: the attribute's priority bit (bit 7)
// and colour line * 16 + index (bits 0-5). Index 0 is transparent.
struct Dot {
    std::uint8_t bits = 0;

    static constexpr Dot make(bool priority, std::uint8_t color) {
        return Dot{static_cast<std::uint8_t>((priority ? 0x80 : 0) | (color & 63))};
    }
    constexpr bool priority() const { return bits & 0x80; }
    constexpr std::uint8_t color() const { return bits & 63; }
    constexpr bool opaque() const { return (bits & 15) != 0; }
    // High priority and opaque.
    constexpr bool high_opaque() const { return (bits & 0x8F) > 0x80; }
};

struct Vdp {
    std::array<std::uint8_t, 0x10000> vram{};
    // Per display line: horizontal scroll of plane A, of plane B.
    std::array<std::array<std::int16_t, 2>, render::HEIGHT> hscroll{};
    std::array<std::uint16_t, 64> cram{};
    std::uint16_t plane_a = 0xC000;
    std::uint16_t plane_b = 0xE000;
    // Y word, size and link word, attribute word, X word.
    std::array<std::array<std::uint16_t, 4>, 80> sprites{};
    std::size_t plane_width = 64;  // cells, not 0
    std::size_t plane_height = 64;
    std::array<std::int16_t, 2> vscroll{};
    bool shadow_highlight = false;
    bool display = true;
    std::uint8_t backdrop = 0;  // CRAM index

    // Big-endian at the address with bit 0 cleared.
    void write_word(std::uint16_t address, std::uint16_t value);
    // From (tile & $7FF) * 32 on, wrapping at 64 KiB.
    void write_tiles(std::uint16_t tile, std::span<const std::uint8_t> bytes);
    // Cell i = base + cells[i] at address + (i / width) * 128 + (i % width) * 2.
    void write_map(std::uint16_t address, std::size_t width, std::uint16_t base, std::span<const std::uint16_t> cells);
    // Clears the frame to the backdrop and composes the picture over it.
    void render(render::Frame& frame, const render::Fade& fade) const;
};

}  // namespace vdp
