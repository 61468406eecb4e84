#pragma once

#include <cstdint>

namespace movement::player::event {

// A forced action the game imposes on the player for one tick.
enum class PlayerEvent : std::uint8_t {
    None = 0,
    // A hit starts the thrown sequence: faces left and is carried to the right.
    ThrownRight = 1,
    // Faces right and is carried to the left.
    ThrownLeft = 2,
    WalkRight = 3,
    WalkLeft = 4,
    Stand = 5,
    // No override, but the player is frozen: no jump cues, no ninjutsu.
    Hold = 6,
    Ninjutsu = 7,
    Attack = 8,
    Jump = 9,
};

}  // namespace movement::player::event
