#pragma once

// What the "game" preset adds to the stage, combat, player, HUD and sound
// presets: the door table with its explosion data, the part markers, the
// option tables and the control layouts. Tests read the values from here.

#include <array>
#include <cstdint>

namespace support::game_tables {

// Cartridge addresses, from its layout.
inline constexpr std::uint32_t DOOR_TABLE = 0x3999E;
inline constexpr std::uint32_t ENTRANCE_METATILES = 0x3969C;
inline constexpr std::uint32_t EXIT_METATILES = 0x3971E;
inline constexpr std::uint32_t ENTRANCE_DEBRIS = 0x396DA;
inline constexpr std::uint32_t EXIT_DEBRIS = 0x3975C;
inline constexpr std::uint32_t MARKER_POINTER = 0x376FA;
inline constexpr std::uint32_t MARKER_OFFSETS = 0x376F8;
inline constexpr std::uint32_t LIVES_HEALTH = 0x615E;
inline constexpr std::uint32_t START_AMMO = 0x6174;
inline constexpr std::uint32_t CONTINUES = 0x617C;
inline constexpr std::uint32_t EXTRA_LIFE_STEPS = 0x6186;
inline constexpr std::uint32_t LEVEL_SELECTORS = 0x8B65;
inline constexpr std::uint32_t CONTROL_TYPES = 0x3C4C;

// Door table entries (x, y): entrance and exit of a door part, then of part 3.
inline constexpr std::array<std::array<std::uint16_t, 2>, 4> DOORS{{{100, 432}, {900, 432}, {120, 400}, {880, 400}}};

// An explosion's cells: (dx, dy, metatile).
struct Cell {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    std::uint8_t metatile = 0;
};
inline constexpr std::array<Cell, 3> ENTRANCE_CELLS{{{0, 0, 7}, {16, 0, 8}, {0, -16, 9}}};
inline constexpr std::array<Cell, 2> EXIT_CELLS{{{-16, 0, 10}, {0, 16, 11}}};
inline constexpr std::uint16_t DEBRIS_MAPPING = 300;

// Markers: the marker pointer's block holds, for each of the 15 distinct
// (round, substage) words in order, eight parts of 4 bytes. Part p of block k
// shows mapping 932 at x = 200 + 16 k + p, y = 400 - k, except that part 1 of
// every block has no marker.
inline constexpr std::uint16_t MARKER_MAPPING = 932;
constexpr std::uint32_t marker_block(unsigned round, unsigned substage) { return 2 * (round - 1) + (substage - 1); }
constexpr std::int32_t marker_x(unsigned block, unsigned part) { return static_cast<std::int32_t>(200 + 16 * block + part); }
constexpr std::int32_t marker_y(unsigned block) { return static_cast<std::int32_t>(400 - block); }

// Lives and health per level; start ammunition, continues.
inline constexpr std::array<std::array<std::uint8_t, 2>, 4> LIVES{{{3, 16}, {5, 20}, {2, 12}, {1, 8}}};
inline constexpr std::array<std::uint8_t, 8> AMMO{20, 30, 40, 50, 60, 70, 80, 99};
inline constexpr std::array<std::uint8_t, 8> CONTINUE_COUNTS{3, 2, 1, 0, 5, 4, 3, 2};
// Level selectors: level l picks continues entry l and extra-life entry l.
inline constexpr std::array<std::uint8_t, 4> SELECTORS{0x00, 0x11, 0x22, 0x33};
// Extra-life entries: BCD thousands and a word that must be 0.
inline constexpr std::array<std::array<std::uint16_t, 2>, 4> EXTRA_LIFE{{{0x0020, 0}, {0x0050, 0}, {0, 0}, {0x0030, 1}}};
// Layouts 1..3: the buttons Start, Ninjutsu, Jump and Attack move to.
inline constexpr std::array<std::array<std::uint8_t, 4>, 3> CONTROLS{{{0x80, 0x40, 0x10, 0x20}, {0x80, 0x10, 0x20, 0x40},
                                                                       {0x80, 0x20, 0x40, 0x10}}};

}  // namespace support::game_tables
