// Signals left by enemies, bosses, the riding mode and combat.

#include "game/game.hpp"

namespace game {

void Game::apply_signals(std::span<const combat::hits::Signal> list) {
    // Pickups, mechanical hands and cell changes wait for the object tick;
    // the other signals change nothing yet.
    for (const auto& s : list) {
        const std::uint8_t tag = s.tag();
        if (tag == combat::hits::signals::Pickup::TAG || tag == combat::hits::signals::MechHands::TAG ||
            tag == combat::hits::signals::CellChange::TAG) {
            signals.push_back(s);
        }
    }
}

void Game::apply_palette_op(const combat::hits::PaletteOp&) {}

}  // namespace game
