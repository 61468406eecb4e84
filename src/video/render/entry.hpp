#pragma once

// The frame's pixel entries, read by their top three bits.

#include "video/render.hpp"

#include <cstdint>

namespace render::entry {

// A colour of its own: bits 16-23 red, 8-15 green, 0-7 blue.
inline constexpr std::uint32_t DIRECT = 0x8000'0000u;
// Index into the frame's blend list.
inline constexpr std::uint32_t BLEND = 0x4000'0000u;
// Index into the frame's tint list (high-resolution art).
inline constexpr std::uint32_t TINT = 0x2000'0000u;

constexpr std::uint32_t direct(Color c) {
    return DIRECT | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
}

constexpr Color direct_color(std::uint32_t e) {
    return Color{static_cast<std::uint8_t>(e >> 16), static_cast<std::uint8_t>(e >> 8), static_cast<std::uint8_t>(e)};
}

// Colour `index` of slot `slot`: also the position in the flat colour table.
constexpr std::uint32_t indexed(Slot slot, std::uint8_t index) {
    return slot << 4 | (index & 15u);
}

}  // namespace render::entry
