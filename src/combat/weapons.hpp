#pragma once

#include <cstdint>

namespace combat::weapons {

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
};

}  // namespace combat::weapons
