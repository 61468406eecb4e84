#pragma once

#include <cstdint>

namespace stage_objects {

// One sprite of a short list drawn by `draw_sprites`.
struct Sprite {
    // Stage pixels.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t mapping = 0;
    // The tile attribute word added to the mapping's pieces.
    std::uint16_t art = 0;
    // Bit 0 mirrors horizontally.
    std::uint8_t flip = 0;
    // The frame's sprite priority while drawing it; 2 ends the list.
    std::uint8_t priority = 0;

    friend bool operator==(const Sprite&, const Sprite&) = default;
};

}  // namespace stage_objects
