#pragma once

// The "ninjutsu" preset: the magics' constant tables that a cast reads on its
// first tick (view lift steps, pillar rows, fragment and shard rows, tint and
// flash colours, fragment frames, spark mappings) and the pillars' sway
// bytes, on top of "combat-ready", which holds the magics' art.

#include <array>
#include <cstdint>

namespace support::ninjutsu {

inline constexpr std::uint32_t LIFT_STEPS = 0x20802;
inline constexpr std::uint32_t RISE_ROWS = 0x25918;
inline constexpr std::uint32_t BURST_ROWS = 0x25C60;
inline constexpr std::uint32_t TINT_COLOURS = 0x24932;
inline constexpr std::uint32_t SHARD_ROWS = 0x25820;
inline constexpr std::uint32_t BURST_FRAMES = 0x25CA0;
inline constexpr std::uint32_t SPARK_MAPPINGS = 0x26C50;
inline constexpr std::uint32_t FLASH_A = 0x2496A;
inline constexpr std::uint32_t FLASH_B = 0x24978;
inline constexpr std::uint32_t PILLAR_WAVE = 0x25A96;

// Step k lifts the view by 2k + 1 pixels.
inline constexpr std::int16_t lift_step(std::size_t k) { return static_cast<std::int16_t>(2 * k + 1); }
// x offset, delay, hold, step.
inline constexpr std::array<std::array<std::int16_t, 4>, 4> RISE{{{40, 0, 3, 2}, {104, 2, 2, -2}, {168, 4, 1, 3}, {232, 6, 0, -3}}};
// vx, vy, gravity flag.
inline constexpr std::array<std::array<std::int16_t, 3>, 8> BURST{
    {{-3, -4, 1}, {-2, -5, 0}, {-1, -6, 1}, {0, -7, 0}, {1, -6, 1}, {2, -5, 0}, {3, -4, 1}, {4, -3, 0}}};
inline constexpr std::array<std::uint16_t, 8> TINT{0x000E, 0x002E, 0x004E, 0x006E, 0x008E, 0x00AE, 0x00CE, 0x00EE};
// vx, vy, x offset, y offset, mapping offset, trail mask.
inline constexpr std::array<std::array<std::int16_t, 6>, 6> SHARDS{{{2, -1, 8, -16, 25, 1},
                                                                    {-2, -1, -8, -16, 26, 0},
                                                                    {3, 1, 12, -24, 27, 3},
                                                                    {-3, 1, -12, -24, 28, 0},
                                                                    {1, -3, 4, -32, 25, 7},
                                                                    {-1, -3, -4, -32, 26, 0}}};
// Mapping offset, tile base.
inline constexpr std::array<std::array<std::uint16_t, 2>, 4> BURST_FRAMES_ROWS{{{34, 0x10}, {35, 0x20}, {36, 0x30}, {25, 0x40}}};
inline constexpr std::array<std::uint16_t, 4> SPARKS{222, 223, 224, 221};
inline constexpr std::array<std::uint16_t, 7> FLASH_A_COLOURS{0x0EEE, 0x0CCC, 0x0AAA, 0x0888, 0x0666, 0x0444, 0x0222};
inline constexpr std::array<std::uint16_t, 7> FLASH_B_COLOURS{0x000E, 0x00E0, 0x0E00, 0x00EE, 0x0EE0, 0x0E0E, 0x0E4E};
// Sway byte i: -2..2 in a repeating wave.
inline constexpr std::int8_t wave(std::size_t i) { return static_cast<std::int8_t>(static_cast<int>(i % 5) - 2); }

}  // namespace support::ninjutsu
