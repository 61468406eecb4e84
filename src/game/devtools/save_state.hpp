#pragma once

// One saved moment of play: its name, the stage and tick it was taken at, and
// in memory a copy of the running game.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cart/stage/id.hpp"
#include "game/devtools/replay.hpp"

namespace game {
class Game;
}
namespace modes {
class Modes;
}

namespace devtools {

struct SaveState {
    std::string name;
    std::uint64_t tick = 0;
    std::uint32_t frame_checksum = 0;
    stage::id::StageId stage;
    // The replay log that leads here, when the mode stack kept one.
    std::optional<replay::Log> history;
    // A copy of the game, for states taken while this process runs.
    std::shared_ptr<const game::Game> game;

    // The state of the mode stack's game, or none when it has no game or the
    // state cannot be taken. States are not taken yet.
    static std::optional<SaveState> capture(const modes::Modes& modes, std::uint64_t tick, std::string name);
};

}  // namespace devtools
