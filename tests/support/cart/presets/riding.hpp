#pragma once

// The "riding" preset: what the riding stages read besides the stage itself,
// the two warning lists and the constants of the thrown rider, the horse
// wreck and the slash boards. The "stage" preset applies it, so every image
// that loads a stage rides on 2-1, 4-1 and 4-3.

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/addresses.hpp"

namespace support::riding {

// The scroll word (section word 13) of the riding parts: bits 0 and 2 set,
// (w >> 4) & $0FF0 = 256, one pixel a tick to the right.
inline constexpr std::uint16_t SCROLL_WORD = 0x1005;
// The horse stage's ground line (the round-2 guard's, $154B8) and the spawn
// of the guard (code $1C) that ends it, at the part's exit.
inline constexpr std::uint16_t GROUND = 176;
inline constexpr std::uint16_t GUARD_CODE = 0x1C;
inline constexpr std::int32_t GUARD_X = 1000;

// The "game" preset's image with the guard at one hit point, so that play
// brings him down in a few seconds.
const std::vector<std::uint8_t>& frail_guard_image();

inline constexpr std::uint32_t EARLY_WARNINGS = 0x377BC;
inline constexpr std::uint32_t LATE_WARNINGS = 0x377C4;
// Rounds 1 and 2, then the later rounds; each list ends with a word with
// bit 15 set. The first list is 4 bytes long so the second follows at $377C4.
inline constexpr std::array<std::uint16_t, 1> EARLY_TRIGGERS{600};
inline constexpr std::array<std::uint16_t, 3> LATE_TRIGGERS{500, 520, 900};

// The thrown rider's phases follow the death timer, which runs from 0 in
// steps of 32, and are measured from `RIDER_START`. The first tick that finds
// the timer in the first phase (`RIDER_START` to `RIDER_START` + $FF) winds
// it on to `RIDER_RESTART`, the start of the second, where the rider shows
// its frame, hops once the timer is `RIDER_SPLIT` past the start and falls
// on while the death plays to its end. A restart inside the first phase
// would wind the timer back there every tick, and the death would never
// end; a split off the timer's steps would never come.
inline constexpr std::uint16_t RIDER_START = 0x0100;
inline constexpr std::uint16_t RIDER_RESTART = RIDER_START + 0x0100;
inline constexpr std::uint16_t RIDER_SPLIT = 0x140;
inline constexpr std::uint16_t RIDER_FRAME = 200;
inline constexpr std::int16_t RIDER_HOP = 12;
inline constexpr std::uint16_t RIDER_SPREAD_INSTRUCTION = 0x5A88;   // ADDQ #5
inline constexpr std::uint16_t RIDER_SPLASH_INSTRUCTION = 0x5C88;   // ADDQ #6
inline constexpr std::uint16_t DEATH_DROP = 24;
inline constexpr std::uint8_t RIDER_MAPPING_A = 0x41;
inline constexpr std::uint8_t RIDER_MAPPING_B = 0x42;
inline constexpr std::uint32_t RIDER_GRAVITY = 0x2000;

inline constexpr std::uint16_t WRECK_DROP = 8;
inline constexpr std::uint8_t WRECK_MAPPING = 0x51;
inline constexpr std::uint16_t WRECK_MAPPING_INSTRUCTION = 0x5488;  // ADDQ #2
// The wreck's speed is the word inside the horse stage's scroll routine.
inline constexpr std::uint32_t WRECK_SPEED = address::SCROLL_ROUTINE_SPEED;
inline constexpr std::uint32_t WRECK_GRAVITY = 0x3000;
inline constexpr std::uint16_t WRECK_START = 0x0040;
inline constexpr std::uint16_t WRECK_DURATION = 0x0020;
inline constexpr std::uint16_t WRECK_Y_MASK = 0xFFF0;

inline constexpr std::uint16_t SLASH_POSE = 63;
inline constexpr std::uint16_t SLASH_MAPPING = 0x1A5;

}  // namespace support::riding
