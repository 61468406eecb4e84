#pragma once

#include <cstdint>

namespace movement::player::water {

// Splash kinds a tick can produce.
inline constexpr std::uint8_t SPLASH_WALL_RIGHT = 0;  // walked into a water wall moving right
inline constexpr std::uint8_t SPLASH_WALL_LEFT = 1;   // the same moving left
inline constexpr std::uint8_t SPLASH_ENTER = 2;       // the feet entered water
inline constexpr std::uint8_t SPLASH_LEAVE = 3;       // rose out of the water

// One water splash of the last tick, in stage pixels.
struct Splash {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t kind = 0;

    bool operator==(const Splash&) const = default;
};

}  // namespace movement::player::water
