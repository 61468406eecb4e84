#pragma once

// What the "attract" preset adds to the "front" and "game" presets: the two
// demos' start table, their preselected ninjutsu and their pad tapes. Tests
// read the values from here.

#include <array>
#include <cstdint>
#include <vector>

namespace support {
class Cartridge;
}

namespace support::attract_tables {

inline constexpr std::uint32_t START_TABLE = 0x7C6C;
inline constexpr std::uint32_t DEMO_NINJUTSU = 0x7C74;
inline constexpr std::uint32_t TAPE_TABLE_POINTER = 0x649E2;

// Demo d starts at round, substage, part (from 1, 1, 0).
inline constexpr std::array<std::array<std::uint8_t, 3>, 2> STARTS{{{1, 1, 0}, {1, 1, 1}}};
// Capped to 3 by the demo.
inline constexpr std::uint8_t NINJUTSU = 6;

// (pad byte, hold count) pairs; the rest of the tape is zero bytes. Pad bits:
// Up, Down, Left, Right, B, C, A, Start from bit 0.
inline constexpr std::array<std::array<std::uint8_t, 2>, 5> TAPE_0{{{0x08, 3}, {0x28, 0}, {0x88, 1}, {0x50, 2}, {0x01, 0}}};
inline constexpr std::array<std::array<std::uint8_t, 2>, 2> TAPE_1{{{0x04, 5}, {0x00, 0}}};

// Writes the start table of STARTS and the preselected ninjutsu.
void write_starts(Cartridge& c);

// The "attract" preset's image with the spawn lists of the demos' stage parts
// emptied: a demo that plays its whole tape there loses no life (in the game
// preset's parts the komuso's darts reach a player who stops in range).
const std::vector<std::uint8_t>& quiet_image();

}  // namespace support::attract_tables
