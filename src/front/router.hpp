#pragma once

// The router: the screen a code names, built from a copy of the front-end
// state, as the change the mode stack applies.

#include "game/modes/front_state.hpp"
#include "front/screen_code.hpp"
#include "game/modes/mode.hpp"

namespace front_end {

modes::ModeChange go(const Front& front, ScreenCode code);

}  // namespace front_end
