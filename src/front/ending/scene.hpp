#pragma once

// The ending's second picture: the staff list rising through a window on
// plane A over rippling water on plane B, the hero standing at the bottom and
// walking off, and one colour line turning to the closing colours.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cart/addresses.hpp"
#include "cart/rom.hpp"
#include "front/ending/sprites.hpp"
#include "video/vdp.hpp"

namespace ending::scene {

inline constexpr std::uint16_t PALETTE_SET = 71;
inline constexpr std::uint32_t FONT_ART = rom::address::FONT_ART;
inline constexpr std::uint32_t WATER_CELLS = 0x10DD0;  // eight bytes
inline constexpr std::uint32_t CLOSING_COLOURS = 0x42B42;
inline constexpr std::array<std::uint16_t, 4> HERO_MAPPINGS{938, 939, 940, 941};
// Cells 10..28 of a plane row: one staff line.
inline constexpr std::size_t STAFF_CELLS = 19;
inline constexpr std::size_t STAFF_COLUMN = 10;

struct Scene {
    vdp::Vdp vdp;
    std::vector<std::array<std::uint16_t, STAFF_CELLS>> staff_tiles;
    std::array<std::vector<rom::SpritePiece>, 4> hero;
    rom::Sine sine;
    std::size_t lines_written = 0;
    std::array<std::uint16_t, 16> closing_palette{};
    Masks masks{};
    std::uint32_t counter = 0;
    std::int32_t wave = 0;

    // The picture for the given staff lines, or the first read that failed.
    static Result<Scene> load(rom::Image image, const std::vector<std::string>& staff);
};

// One tick: `lines` staff lines shown, the roll's vertical position, whether
// the closing part has begun, and the hero's screen x.
void tick(Scene& scene, std::size_t lines, std::uint16_t scroll, bool closing, std::int32_t x);

}  // namespace ending::scene
