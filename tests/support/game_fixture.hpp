#pragma once

// Games loaded from the "game" preset's image. Each stage part is loaded once
// per process; tests get their own copy.

#include <cstdint>
#include <vector>

#include "cart/stage/id.hpp"
#include "game/game.hpp"

namespace support {

// The "game" preset's image.
const std::vector<std::uint8_t>& game_image();

// A copy of the game loaded at the start of `stage`; a load failure throws.
::game::Game fresh_game(stage::id::StageId stage = {1, 1, 0});

}  // namespace support
