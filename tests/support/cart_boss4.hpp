#pragma once

// The gunboat's code for synthetic cartridges: every instruction word its
// loader checks, with distinct operands beside them.

#include <cstdint>

#include "support/cartridge.hpp"

namespace support::boss4 {

// The palette byte at $4320F and the colour lines belong to the stage data.
// What the installed code yields, for tests to compare with.
inline constexpr std::uint16_t MAPPING_BASE = 0x0400;
inline constexpr std::uint32_t COLOURS = 0x2ED8C;  // where Func_02EF80's LEA points

void install_code(Cartridge& cart);

}  // namespace support::boss4
