#pragma once

// Two readers round 4's kinds share with round 1: the spawn records of one
// object code across a round, and the signed word-pair lists several
// routines step through.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace enemies::round4 {

// The addresses of every spawn record of `code` in every part of every
// substage of `round` (from 1), ascending and each once. A substage whose
// sections cannot be read fails the call; a part whose spawn records cannot
// be read adds nothing.
Result<std::set<std::size_t>> round_sources(rom::Image image, unsigned round, std::uint16_t code);

// Word pairs from `address` up to one whose first word has bit 15 set, the
// second word sign-extended; at most 31 of them.
Result<std::vector<std::pair<std::int16_t, std::int32_t>>> pairs(rom::Image image, std::size_t address);

}  // namespace enemies::round4
