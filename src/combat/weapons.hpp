#pragma once

#include <cstdint>

namespace combat::weapons {

// Something besides the enemies that the player's automatic aim may pick: the
// game lists the intact item boxes every tick.
struct AttackTarget {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t priority = 0;

    friend bool operator==(const AttackTarget&, const AttackTarget&) = default;
};

// The player's side of a part's combat state. So far the values the player's
// movement reads and writes; the weapon constants and attack lists join it with
// the weapons themselves.
struct PlayerWeapons {
    // The player's vertical speed at the start of the movement tick (24.8);
    // thrown shurikens start lower by it while airborne.
    std::int32_t throw_lift = 0;
    bool airborne = false;
    // Hits the shield magic still absorbs; no ninjutsu is cast while it is up.
    std::uint8_t shield = 0;
    // Ninjutsu casts left and the selected kind 0..3.
    std::uint8_t ninjutsu = 0;
    std::uint8_t ninjutsu_kind = 0;
    // The player's sprite priority (layer).
    std::uint8_t priority = 0;
};

}  // namespace combat::weapons
