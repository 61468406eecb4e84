#pragma once

// The gunboat's code for synthetic cartridges: every instruction word its
// loader checks, with distinct operands beside them. The "boss4" preset is
// the stage preset (whose 4-3 boss part draws the hull plane) with round
// index 3's boss record, its Boss_Jumps entry to $2D9E8 and this code.

#include <cstdint>

#include "support/cart/cartridge.hpp"

namespace support::boss4 {

// The palette byte at $4320F and the colour lines belong to the stage data.
// What the installed code yields, for tests to compare with.
inline constexpr std::size_t ROUND_INDEX = 3;
inline constexpr std::uint32_t ROUTINE = 0x2D9E8;
inline constexpr std::uint16_t MAPPING_BASE = 0x0400;
// The voices-table row the byte at $2E451 selects.
inline constexpr std::uint8_t VOICE_ROW = 9;
inline constexpr std::uint32_t COLOURS = 0x2ED8C;  // where Func_02EF80's LEA points
// Routine 0's countdown (signed $2DC7A).
inline constexpr std::uint16_t ENTRY_TICKS = 40;

void install_code(Cartridge& cart);

}  // namespace support::boss4
