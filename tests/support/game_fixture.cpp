/*
 * Loads each stage of the "game" preset once, into a cache keyed by the packed stage id and
 * guarded by a lock.
 */
#include "support/game_fixture.hpp"

#include <map>
#include <mutex>
#include <stdexcept>

#include "support/cartridge.hpp"

namespace support {

const std::vector<std::uint8_t>& game_image() { return preset_image("game"); }

::game::Game fresh_game(stage::id::StageId stage) {
    static std::mutex lock;
    static std::map<std::uint32_t, game::Game> loaded;
    const std::scoped_lock hold(lock);
    auto found = loaded.find(stage.packed());
    if (found == loaded.end()) {
        auto g = game::Game::load_stage(game_image(), stage);
        if (!g) throw std::runtime_error(g.error());
        found = loaded.emplace(stage.packed(), std::move(*g)).first;
    }
    // Returned by value, so tests never share or change the cached game.
    return found->second;
}

}  // namespace support
