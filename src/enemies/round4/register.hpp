#pragma once

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/roster.hpp"

namespace enemies::round4 {

// Round 4's kinds, each stored in the roster under its object codes; the
// mines they share are read first.
Result<void> register_kinds(rom::Image image, Roster& roster);

}  // namespace enemies::round4
