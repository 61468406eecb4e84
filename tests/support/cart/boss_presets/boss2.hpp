#pragma once

// The round-2 flyer's data for synthetic cartridges: its animations, shot
// templates, palettes, placement and movement constants and sound rows, every
// one a distinct value. The "boss2" preset is the stage preset (whose 2-3
// part 1 is a boss part) with round index 1's boss record, its Boss_Jumps
// entry to $2B104 and this data.

#include <array>
#include <cstdint>

#include "support/cart/cartridge.hpp"

namespace support::boss2 {

inline constexpr std::size_t ROUND_INDEX = 1;
inline constexpr std::uint32_t ROUTINE = 0x2B104;

// What the installed data holds, for tests to compare with.
inline constexpr std::uint16_t BASE_MAPPING = 0x0200;
inline constexpr std::array<std::uint16_t, 4> FLASH_MAPPINGS = {40, 41, 42, 43};
inline constexpr std::uint16_t BOMB_MAPPING = 0x0250;
inline constexpr std::uint16_t BULLET_MAPPING = 0x0260;
inline constexpr std::uint16_t SHELL_MAPPING = 0x0270;
inline constexpr std::int32_t START_HEALTH = 12;
inline constexpr std::int32_t HOME_X = 160, HOME_Y = 80;
inline constexpr std::int32_t SPIRAL_RADIUS = 64, SPIRAL_END = 96;
inline constexpr std::int32_t HOVER_TIME = 0x0105;
inline constexpr std::uint8_t CAP_BYTE = 5;
inline constexpr std::int32_t BULLET_LINE = 430, SHELL_LINE = 410;
inline constexpr std::uint16_t SHELL_PERIOD_WORD = 32, SHELL_FRAMES = 3;
inline constexpr std::int32_t DIVE_DEPTH = 400, DIVE_TOP = 320, SPREAD_DELAY = 6, DIVE_REST = 10;
inline constexpr std::uint16_t FILL_COLOUR = 0x0EEE;
inline constexpr std::uint16_t HURT_GUARD = 8, RECOVERY_GUARD = 20;
inline constexpr std::uint8_t CONTACT = 4, FLASH_CONTACT = 2;
inline constexpr std::int32_t WRECK_LEFT = 40, WRECK_RIGHT = 280, WRECK_FLOOR = 420;
// Frames of each state's animation; the speeds are in the source.
inline constexpr std::array<std::uint8_t, 13> FRAME_COUNTS = {2, 2, 2, 2, 2, 2, 3, 2, 4, 5, 2, 5, 2};

// The 11 health palettes at $2AFA4: palette p, colour c.
std::uint16_t health_colour(std::size_t p, std::size_t c);

void install_data(Cartridge& cart);

}  // namespace support::boss2
