#pragma once

#include <array>
#include <cstdint>

namespace play::pickups {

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

// A pickup lying on the stage or on its way there.
struct Pickup {
    std::array<std::int32_t, 4> hitbox{};
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    std::int32_t wait = 0;
    std::int32_t blinks = 0;
    std::int32_t step = 0;
    std::uint16_t mapping = 0;
    std::uint16_t base_mapping = 0;
    std::uint16_t age = 0;
    std::uint8_t kind = 0;  // 0 and 1 shurikens, 2 power-up, 3 extra life, 4 ninjutsu, 5 and 6 health
    // 0 new from a box, 1 new, 2 lying, 3 blinking, 4 collected, 5 rising, 6 vanishing.
    std::uint8_t state = 0;
    bool alive = true;
    std::uint8_t layer = 0;
    friend bool operator==(const Pickup&, const Pickup&) = default;
};

// At most this many pickups are in play.
inline constexpr std::size_t MAX_PICKUPS = 8;

}  // namespace play::pickups
