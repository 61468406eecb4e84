#pragma once

// Checks of the gunboat's effect routines before their operands are taken.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace bosses::boss4::effects {

// The word at `addr` must be `expected`; otherwise "{what} differs at $addr".
Result<void> opcode(rom::Image image, std::size_t addr, std::uint16_t expected, std::string_view what);

}  // namespace bosses::boss4::effects
