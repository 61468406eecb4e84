#pragma once

// The built-in input played when no game runs (a running game has its own,
// `Game::scripted_input`).

#include <cstdint>

#include "input/input.hpp"

namespace game {

// The built-in input of tick t when no game runs.
namespace scripted {
input::Input scripted_input(std::uint64_t t);
}

}  // namespace game
