#pragma once

// Stage effects for synthetic cartridges: the palette routines' tables, the
// tile-animation routines' frame lists and art streams, the scenery routine's
// operands with scenery tables and sprite mappings, the sine table and the
// forest event's background and palettes.
//
// A test starts from `default_effects()`, changes what it needs and writes it
// with `write_effects`. Written alone it also places its art and fills the
// foreground and background art tables with it; beside the stage description
// `attach` hands the art to the stage, which places it with its own.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <optional>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"

namespace support::effects {

using Bytes = std::vector<std::uint8_t>;
// One frame-list entry: a RAM source address and a destination tile.
using Entry = std::pair<std::uint32_t, std::uint16_t>;

inline constexpr std::uint32_t PALETTE_TABLES = 0xA86;
inline constexpr std::uint32_t PALETTE_TABLES_END = 0x1300;
inline constexpr std::uint32_t SOUND_ROW = 0xE75;
inline constexpr std::uint32_t ART_RAM = 0xFF5F10;
inline constexpr std::uint32_t EVENT_BACKGROUND = 0x3E450;
inline constexpr std::uint32_t EVENT_PALETTES = 0x4307E;
inline constexpr std::uint32_t SINE = 0x9748;

// The animation routines the loader knows.
inline constexpr std::uint32_t NO_ANIMATION = 0x390E0;
inline constexpr std::uint32_t TWO_LISTS = 0x390F4;
inline constexpr std::uint32_t FIVE_CHANNELS = 0x3929E;
inline constexpr std::uint32_t ASSEMBLED = 0x393CA;

struct SceneryRecord {
    std::uint16_t kind = 0;
    std::int16_t anchor_x = 0;
    std::uint16_t mapping = 0;  // read for kind 12 only
};

struct SceneryTable {
    bool empty = false;  // bit 15 of the first word
    std::vector<SceneryRecord> records;
    bool terminated = true;  // an end record follows the records
};

// A scenery piece as stored in a mapping: x, y, tile word, size byte.
struct Piece {
    std::int8_t x = 0;
    std::int8_t y = 0;
    std::uint16_t tile = 0;
    std::uint8_t size = 0;  // bits 3-4 width − 1, bits 1-2 height − 1
};

struct Effects {
    Bytes palette_tables;  // $A86..$12FF; its byte at $E75 picks the sound row
    // Written in that sound row when set (the sound preset owns the rows).
    std::optional<std::uint8_t> sound_command = 0xB5;
    bool art_tables = true;
    // Decoded animation art by offset into the art tables.
    std::map<std::uint32_t, Bytes> foreground_art;
    std::map<std::uint32_t, Bytes> background_art;
    std::map<std::uint32_t, std::vector<Entry>> animation_lists;
    // The scenery routine's operands.
    std::uint16_t kind0_mapping = 901;
    std::uint16_t kind4_mapping = 902;
    std::uint16_t kind4_anchor_y = 0x0150;
    std::uint16_t kind12_anchor_y = 0x0160;
    std::array<std::uint16_t, 8> kind0_positions{};
    std::map<std::uint16_t, std::vector<Piece>> mappings;
    std::vector<SceneryTable> scenery_tables;
    std::array<std::int16_t, 1024> sine{};
    Bytes event_background;  // decoded bytes
    std::array<std::uint8_t, 4> event_palettes{};
    // Colour lines written at $42062 + 32 n (the stage preset writes its own).
    std::map<std::uint8_t, ColourLine> colour_lines;
};

Effects default_effects();

struct Written {
    std::vector<std::uint32_t> scenery_tables;  // in the order given
    std::uint32_t positions = 0;                // the kind-0 position table
    std::map<std::uint32_t, std::uint32_t> foreground_streams;  // by table offset
    std::map<std::uint32_t, std::uint32_t> background_streams;
    std::uint32_t foreground_table = 0;
    std::uint32_t background_table = 0;
};

Written write_effects(Cartridge& cart, const Effects& effects);

// The tile `n` of a test art block: 32 bytes distinct per seed and tile.
Bytes art_tiles(std::uint32_t seed, std::size_t tiles);

// The palette routines, in the order `attach` hands them out.
inline constexpr std::uint16_t PALETTE_ROUTINES[] = {0xBC8, 0xD38, 0x12B0, 0xC5C, 0xFA6, 0x1036, 0x106C,
                                                     0x10A2, 0x10C4, 0x10EA, 0x1120, 0x114C, 0x11E0, 0xA00};

// Writes `effects` beside stages that are written afterwards: returns the
// stages with each substage's palette routine, animation routine and scenery
// table set and the animation art in its art tables. Substage s of round r
// gets palette routine PALETTE_ROUTINES[(3 r + s) mod 14] (both from 0), the
// animation routines cycle through $390F4, $3929E, $393CA and $390E0 (round 1
// substage 1 has $390F4), and scenery table (r + s) mod (table count). Sound
// rows and colour lines are left to the sound and stage presets.
stage::Stages attach(Cartridge& cart, stage::Stages stages, Effects effects = default_effects());

// A cartridge with `stages` and `effects` written, with the North-American CRC.
std::vector<std::uint8_t> stage_image(const stage::Stages& stages, const Effects& effects = default_effects());

}  // namespace support::effects
