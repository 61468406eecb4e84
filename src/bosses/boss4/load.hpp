#pragma once

// Readers of the gunboat's own 68000 routines: its constants are the
// operands of MOVEQ, ADDQ and SUBQ instructions and the counted tables its
// routines walk with DBF, and its effect routines are checked before their
// operands are taken. Each reader checks what it can of the instruction word
// and names the address on a mismatch.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "bosses/boss4/parts.hpp"
#include "cart/rom.hpp"

namespace bosses::boss4::read {

using parts::Pair;
using parts::Spec;

// The immediate of MOVEQ #imm,Dn at `addr`, sign-extended.
Result<std::int32_t> moveq(rom::Image image, std::size_t addr);
// The 3-bit data field (bits 9-11, 0 meaning 8) of the word at `addr`.
Result<std::uint32_t> quick(rom::Image image, std::size_t addr);
// A DBF count n at `addr`, then n + 1 pairs of signed words.
Result<std::vector<Pair>> counted(rom::Image image, std::size_t addr);
// A DBF count n at `addr`, then n + 1 eight-byte piece entries.
Result<std::vector<Spec>> chain(rom::Image image, std::size_t addr, std::uint16_t mapping_base);

// The word at `addr` must be `expected`; otherwise "{what} differs at $addr".
Result<void> opcode(rom::Image image, std::size_t addr, std::uint16_t expected, std::string_view what);

}  // namespace bosses::boss4::read
