/*
 * Serves games loaded from the "game" preset's image and edits copies of that image. Each stage is
 * loaded once into a locked cache and handed out as a copy. It also locates the boss and counts
 * live objects of a code through each enemy's spawn record.
 */
#include "support/game/game_fixture.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"

namespace support {

const std::vector<std::uint8_t>& game_image() { return preset_image("game"); }

std::vector<std::uint8_t> without_enemies(std::vector<std::uint8_t> image,
                                          const std::vector<::stage::id::StageId>& parts) {
    // Each part's spawn list is set to empty.
    for (const auto& p : parts) combat::set_object_list(image, p.round, p.substage, p.part, {}, {});
    // Forced after the edits, because the lists changed the image's bytes.
    force_release_crc(image);
    return image;
}

::game::Game fresh_game(::stage::id::StageId stage) {
    static std::mutex lock;
    // Keyed by the packed stage id, so each stage part loads at most once per process.
    static std::map<std::uint32_t, game::Game> loaded;
    const std::scoped_lock hold(lock);
    auto found = loaded.find(stage.packed());
    if (found == loaded.end()) {
        auto g = game::Game::load_stage(game_image(), stage);
        if (!g) throw std::runtime_error(g.error());
        found = loaded.emplace(stage.packed(), std::move(*g)).first;
    }
    // A copy, so a test's changes never reach the cached game.
    return found->second;
}

std::size_t boss_index(const ::game::Game& g) {
    for (std::size_t i = 0; i < g.combat.lists.enemies.size(); ++i)
        if (g.combat.lists.spawns[g.combat.lists.enemies[i].spawn].code == enemies::BOSS_CODE) return i;
    throw std::runtime_error("no boss");
}

std::size_t live_objects(const ::game::Game& g, std::uint16_t code) {
    return static_cast<std::size_t>(std::count_if(g.combat.lists.enemies.begin(), g.combat.lists.enemies.end(), [&](const auto& e) {
        // Objects of `code` that are no longer live are not counted.
        return g.combat.lists.spawns[e.spawn].code == code && e.live();
    }));
}

}  // namespace support
