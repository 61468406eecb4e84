#pragma once

// Builder preset of the ending: the ending art table behind art bank $28
// (the cliff's tiles and two maps, the scene's tiles and map), palette sets
// 67 and 71 with their colour lines, the closing colours, the sprite
// mappings of the figure, the particles and the hero, the six mask sprites,
// the water cells, the staff list and the story pages. It builds on "game",
// whose font, sound-test rows and sine table the ending reads too.
//
// The contents are simple functions of position, exported so tests can tell
// which byte went where.

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace support::ending {

inline constexpr std::uint32_t ART_BANK = 0x28;
inline constexpr std::uint32_t CLOSING_COLOURS = 0x42B42;  // colour line 87
inline constexpr std::uint32_t MASKS = 0x103BA;
inline constexpr std::uint32_t WATER = 0x10DD0;
inline constexpr std::uint32_t STAFF = 0x10E70;
inline constexpr std::uint32_t PAGE_STEP = 0x11296;
inline constexpr std::uint32_t TEXT_POINTER = 0x1147A;
inline constexpr std::uint32_t PAGE_RECORDS = 0x1147E;
inline constexpr std::uint32_t TEXT = 0x11600;  // where the pointer at $1147A leads

inline constexpr std::uint32_t START_SOUND = 0x5A76;
inline constexpr std::uint32_t SCENE_SOUND = 0x5B36;
inline constexpr std::uint32_t CLOSING_SOUND = 0x59E6;

// Tiles and map bases of the two pictures.
inline constexpr std::uint16_t CLIFF_TILE = 0x100;
inline constexpr std::uint16_t SCENE_TILE = 0x200;
inline constexpr std::uint16_t ART_COUNT = 16;
inline constexpr std::uint16_t MAP_WIDTH = 40;
inline constexpr std::uint16_t MAP_HEIGHT = 28;

// Colour lines of the two palette sets.
inline constexpr std::array<std::uint8_t, 4> CLIFF_LINES{88, 89, 90, 91};
inline constexpr std::array<std::uint8_t, 4> SCENE_LINES{92, 93, 94, 95};

inline constexpr std::uint16_t PAGE_STEP_VALUE = 0x4000;

// Pages as written: lines of one width, the duration.
struct PageDef {
    std::vector<std::string> lines;
    std::uint16_t width = 0;
    std::uint16_t duration = 0;
};
std::vector<PageDef> pages();

// Staff records: the 19-byte line and the count byte.
struct StaffDef {
    std::string line;
    std::uint8_t count = 0;
};
std::vector<StaffDef> staff();
// The staff lines the records give, in order.
std::vector<std::string> staff_lines();

// Colour i of the cliff's palette (64 words) and of the scene's.
std::uint16_t cliff_colour(unsigned i);
std::uint16_t scene_colour(unsigned i);
std::array<std::uint16_t, 16> closing_colours();
std::array<std::array<std::uint16_t, 4>, 6> masks();
std::array<std::uint8_t, 8> water();

// Sprite mappings 936 (figure), 914 and 937 (particles), 938..941 (hero).
combat::MappingDef mapping(std::uint16_t number);

// Everything above: the "ending" preset.
void ending_preset(Cartridge& c);

// A converted Japanese image: `first` with "J" at $1F0 as its first MiB and
// `dump`, a 1 MiB image forced to the Japanese CRC, as its second.
std::vector<std::uint8_t> converted_japanese(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& dump);

}  // namespace support::ending
