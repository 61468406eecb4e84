#pragma once

#include <cstdint>

namespace stage_objects::pickups {

// A pickup an enemy is about to release, announced so the game can show it
// before it enters a widescreen view.
struct Drop {
    // No pickup will be made for this layer.
    static constexpr std::uint8_t NO_LAYER = 2;

    std::int32_t x = 0;
    std::int32_t y = 0;
    // 16.16 pixels per tick.
    std::int32_t speed = 0;
    // Pickup kind 0..7.
    std::uint8_t kind = 0;
    std::uint8_t layer = 0;

    friend bool operator==(const Drop&, const Drop&) = default;
};

}  // namespace stage_objects::pickups
