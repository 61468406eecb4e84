/*
 * Forwards option reads and writes, the driver's signal and sound queueing to the game under the
 * held mode; with no held mode or no game, calls do nothing and options() answers nullopt.
 */
#include "front/held_screen.hpp"

#include "game/game.hpp"

namespace front_end {

std::optional<options::GameOptions> HeldScreen::options() const {
    const game::Game* g = game();
    return g ? std::optional{g->game_options} : std::nullopt;
}

void HeldScreen::set_options(const options::GameOptions& options) {
    if (game::Game* g = game_mut()) g->game_options = options;
}

void HeldScreen::sound_communication(std::uint8_t value) {
    if (game::Game* g = game_mut()) g->sound_communication(value);
}

void HeldScreen::queue(std::uint32_t address) {
    const game::Game* g = game();
    if (!g) return;
    if (auto b = rom::byte(*g->rom, address)) audio_.push_back(*b);
}

}  // namespace front_end
