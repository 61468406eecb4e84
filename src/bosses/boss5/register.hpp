#pragma once

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/roster.hpp"

namespace bosses::boss5 {

// Stores the mech part's behaviour under object code 0x7C.
Result<void> register_parts(rom::Image image, enemies::Roster& roster);

}  // namespace bosses::boss5
