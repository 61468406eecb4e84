#pragma once

#include "combat/combat.hpp"

#include <cstdint>
#include <optional>

namespace game {

// What the player's tick may touch of the game around it: the part's combat
// state, and the flags and cast request it leaves for the game.
struct GameHooks {
    explicit GameHooks(combat::Combat& part_combat) : combat(part_combat) {}

    combat::Combat& combat;
    // Non-zero while the boss pad forbids casting.
    std::uint8_t ninjutsu_forbidden = 0;
    // Out: the kind of the ninjutsu cast the tick started; the game puts a new
    // cast of that kind in its slot.
    std::optional<std::uint8_t> cast;
    // Out: the round's achievement flags.
    bool threw = false;
    bool used_magic = false;
    bool damaged = false;
};

}  // namespace game
