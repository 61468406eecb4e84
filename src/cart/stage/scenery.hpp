#pragma once

// Scenery sprites: the sprites a stage's scenery routine places, either at a
// fixed position per part or anchored to plane B's scroll.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "cart/rom.hpp"

namespace stage::scenery {

struct Scenery {
    std::vector<rom::SpritePiece> pieces;  // of mapping `mapping`, in order
    bool anchored = false;                 // placed relative to plane B's scroll (kinds 4 and 12)
    // Kind 0: the sprite's position in parts 0..3.
    std::array<std::pair<std::int32_t, std::int32_t>, 4> positions{};
    std::int32_t anchor_x = 0;
    std::int32_t anchor_y = 0;
    std::uint16_t kind = 0;  // 0, 4 or 12
    std::uint16_t mapping = 0;

    friend bool operator==(const Scenery&, const Scenery&) = default;
};

}  // namespace stage::scenery
