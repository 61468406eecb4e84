/*
 * Builds each round-screen image once and serves copies of games loaded on them. The games come
 * from a cache that is keyed by image and stage and kept for the whole process.
 */
#include "support/front/round_screens_fixture.hpp"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/round_screens.hpp"

namespace support::round_screens {

const std::vector<std::uint8_t>& full_image() {
    static const std::vector<std::uint8_t> image = with_first_card_art(preset_image("round-screens"));
    return image;
}

const std::vector<std::uint8_t>& short_image() {
    static const std::vector<std::uint8_t> image = short_game();
    return image;
}

::game::Game game_on(const std::vector<std::uint8_t>& image, stage::id::StageId stage) {
    static std::mutex lock;
    // The key is the image's buffer address, not its bytes, so the image must live as long as the
    // process and two equal images load separately.
    static std::map<std::pair<const void*, std::uint32_t>, ::game::Game> loaded;
    // Holding the lock makes the find and the emplace one step when cases run on several threads.
    const std::scoped_lock hold(lock);
    const std::pair<const void*, std::uint32_t> key{image.data(), stage.packed()};
    auto found = loaded.find(key);
    if (found == loaded.end()) {
        auto g = ::game::Game::load_stage(image, stage);
        if (!g) throw std::runtime_error(g.error());
        found = loaded.emplace(key, std::move(*g)).first;
    }
    // Returned by value, so each caller gets its own copy and the cached game stays at the stage's
    // start.
    return found->second;
}

std::unique_ptr<::game::Game> boxed_game(const std::vector<std::uint8_t>& image, stage::id::StageId stage) {
    return std::make_unique<::game::Game>(game_on(image, stage));
}

}  // namespace support::round_screens
