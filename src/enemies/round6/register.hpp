#pragma once

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/roster.hpp"

namespace enemies::round6 {

// Round 6's kinds, each stored in the roster under its object codes.
Result<void> register_kinds(rom::Image image, Roster& roster);

}  // namespace enemies::round6
