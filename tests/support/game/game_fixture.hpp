#pragma once

// Games loaded from the "game" preset's image. Each stage part is loaded once
// per process; tests get their own copy.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cart/stage/id.hpp"
#include "game/game.hpp"

namespace support {

// The "game" preset's image.
const std::vector<std::uint8_t>& game_image();

// `image` with the spawn lists of `parts` emptied and the release's CRC
// forced again: walking right alone crosses them without meeting an enemy.
std::vector<std::uint8_t> without_enemies(std::vector<std::uint8_t> image,
                                          const std::vector<::stage::id::StageId>& parts);

// A copy of the game loaded at the start of `stage`; a load failure throws.
::game::Game fresh_game(::stage::id::StageId stage = {1, 1, 0});

// The list index of the boss object; throws when there is none.
std::size_t boss_index(const ::game::Game& g);
// How many live objects of `code` the combat state holds.
std::size_t live_objects(const ::game::Game& g, std::uint16_t code);

}  // namespace support
