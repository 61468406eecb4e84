#pragma once

// Where the walker keeps its fight in the boss object: the work words, the
// bits of its flag word, its hit zones and its routine numbers.

#include <cstddef>
#include <cstdint>

namespace bosses::boss1 {

// Work words of the boss object.
inline constexpr std::size_t POSE = 0;
inline constexpr std::size_t COUNT_B = 1;
inline constexpr std::size_t COUNT_C = 2;
inline constexpr std::size_t COUNT_D = 3;
inline constexpr std::size_t FLAGS = 4;
inline constexpr std::size_t DELAY = 5;
inline constexpr std::size_t HIT_ZONE = 6;
inline constexpr std::size_t FLASH = 7;

// `FLAGS` bits.
inline constexpr std::int32_t GUARDING = 0x02;
inline constexpr std::int32_t WINDING_UP = 0x04;
inline constexpr std::int32_t FADING = 0x10;
inline constexpr std::int32_t FATAL = 0x100;

// `HIT_ZONE` values.
inline constexpr std::int32_t ZONE_NONE = 0;
inline constexpr std::int32_t ZONE_BODY = 1;
inline constexpr std::int32_t ZONE_GUARDED = 2;

// Routines.
inline constexpr std::uint16_t START = 0;
inline constexpr std::uint16_t WALK = 4;
inline constexpr std::uint16_t DECIDE = 8;
inline constexpr std::uint16_t ATTACK_A = 12;
inline constexpr std::uint16_t ATTACK_B = 16;
inline constexpr std::uint16_t REEL = 20;
inline constexpr std::uint16_t GUARD = 24;
inline constexpr std::uint16_t CHARGE = 28;
inline constexpr std::uint16_t EXPLODE = 32;
inline constexpr std::uint16_t FADE = 36;
inline constexpr std::uint16_t INTRO_1 = 40;
inline constexpr std::uint16_t INTRO_2 = 44;
inline constexpr std::uint16_t INTRO_3 = 48;

}  // namespace bosses::boss1
