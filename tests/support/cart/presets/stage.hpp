#pragma once

// Stage data for synthetic cartridges: the round and substage tables, section
// records, object and spawn lists, layouts, metatiles and collision, art
// blocks, colour lines and palette sets, the plane B routines' setup
// instructions with their plane maps, layout patterns and plane A overlays,
// and the boss planes of rounds 3, 4 and 5; `write_stages` also writes the
// boss parts' data (support/cart/boss_presets/bosses.hpp) that every stage part reads.
//
// A test starts from `default_stages()`, changes what it needs and writes it
// with `write_stages`; the "stage" preset writes the default with effects. The
// default has seven rounds of three substages; among its parts are horizontal
// and vertical ones, seamless hand-offs, a door part, a reload part, riding
// and surf parts, overlays and boss arenas.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::stage {

using Bytes = std::vector<std::uint8_t>;
using Record = std::array<std::uint16_t, 4>;
using Metatile = std::array<std::uint16_t, 4>;

// Section word 4 (flags) and word 7 (mode) bits the loaders act on.
inline constexpr std::uint16_t VERTICAL = 0x0001;
inline constexpr std::uint16_t ARENA_EXIT = 0x0040;  // flags: the exit starts an arena
inline constexpr std::uint16_t DOOR_EXIT = 0x0400;
inline constexpr std::uint16_t DOOR_ENTRANCE = 0x0800;
inline constexpr std::uint16_t MODE_RELOAD = 0x0020;
inline constexpr std::uint16_t MODE_OVERLAY = 0x0010;
inline constexpr std::uint16_t MODE_HORSE = 0x0080;
inline constexpr std::uint16_t MODE_SURF = 0x0180;
inline constexpr std::uint16_t MODE_DOOR = 0x0400;
inline constexpr std::uint16_t MODE_BOSS = 0x1000;

inline constexpr std::size_t LAYOUT_ROW = 32;

// 32 bytes of tile `n` of an art block: distinct per seed and tile.
Bytes tile_bytes(std::uint32_t seed, std::size_t tiles);

struct PartDef {
    std::array<std::uint16_t, 16> words{};  // the section record
    Bytes layout;                           // decoded, LAYOUT_ROW bytes per row
    std::vector<Record> objects;            // at most 4
    std::vector<Record> spawns;             // at most 32
    std::uint8_t music_row = 0;
    std::array<std::uint8_t, 4> palette_ids{};
};

// A Kosinski art block: first tile, tile count, and the data it decodes to.
struct TileBlock {
    std::uint16_t first = 0;
    std::uint32_t count = 1;
    Bytes data;
};

struct SubstageDef {
    std::uint16_t scroll_routine = 0x1E88;
    std::uint16_t plane_b_routine = 0x326C;
    std::uint16_t palette_routine = 0;
    std::uint32_t animation = 0;  // animation table pointer
    std::uint32_t scenery = 0;    // scenery table pointer
    TileBlock background;
    TileBlock foreground;
    std::vector<Metatile> metatiles;
    std::array<std::uint8_t, 256> collision{};
    std::vector<PartDef> parts;
};

struct RoundDef {
    std::vector<SubstageDef> substages;
    std::uint8_t boss_music_row = 0;
    std::array<std::uint8_t, 4> boss_palette_ids{};
    // Boss art: (first tile, art number) per entry.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> boss_art;
};

// A plane map as stored: header, placements (VDP command, flags), cells.
struct PlaneMapDef {
    std::uint16_t base_word = 0;
    std::uint8_t width = 1;   // cells
    std::uint8_t height = 1;
    bool byte_cells = true;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> placements;
    std::vector<std::uint16_t> cells;
};

// A word map as `write_word_map` reads it.
struct WordMapDef {
    std::uint32_t command = 0;
    std::uint16_t base_word = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::vector<std::uint16_t> cells;
};

// A plane A overlay: corlith-compressed cell bytes stamped at each destination.
struct OverlayDef {
    std::vector<std::uint32_t> commands;  // VDP commands of the destinations
    std::uint16_t base = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    Bytes cells;
};

struct CorridorDef {
    std::uint32_t command = 0x40000003;
    std::uint16_t base = 0x2000;
    std::uint16_t width = 16;
    std::uint16_t height = 4;
    Bytes cells;  // decoded bytes: the map, then the eight strips
    std::uint16_t strip_base = 0x2100;
    std::uint16_t strip_length = 4;
    std::array<std::uint32_t, 8> strip_commands{};
    std::uint8_t floor_repeat = 1;
    std::uint32_t p = 0x01010101, q = 0x02020202, s = 0x10203040;
    std::uint32_t floor_command = 0x48000003;
    std::uint16_t floor_base = 0x2200;
    std::uint16_t floor_width = 8;
    std::uint16_t floor_height = 2;
    WordMapDef hydra;
    std::uint32_t hydra_first = 0x0040FFFF, hydra_second = 0xFFF00000;
};

struct Stages {
    std::vector<RoundDef> rounds;
    // Boss art sets after the rounds' own: the two the final boss swaps in
    // (indexes 7 and 8), entries as in `RoundDef::boss_art`.
    std::vector<std::vector<std::pair<std::uint16_t, std::uint16_t>>> extra_boss_art;
    // Camera rows at $1A0C: x min, x max, y min, stride (+12).
    std::array<std::array<std::int16_t, 3>, 4> camera_rows{};
    std::array<std::uint16_t, 4> strides{32, 32, 32, 32};
    // Ids 0..105 at $42062: the stage's whole table, given as defaults, so the
    // lines another preset needs as they stand (the font's palettes 0..7) win.
    std::vector<ColourLine> colour_lines;
    std::vector<std::array<std::uint16_t, 8>> palette_halves;  // at $42DA2
    ColourLine line_b4{}, line_f8{};
    // Corlith art by number: the tile count and the data.
    std::vector<TileBlock> arts;
    // Object art lists by object code (w3): entries (tile offset, art number);
    // a negative offset ends a list and advances the running tile base.
    std::map<std::uint16_t, std::vector<std::pair<std::int16_t, std::uint16_t>>> object_art;
    std::uint32_t object_art_offset = 8;  // the per-object record offset of the list pointer
    // Plane B sources: maps by the LEA address that names them, the $303C
    // table by (round, substage) and the $32B2 table by part.
    std::map<std::uint32_t, PlaneMapDef> lea_maps;
    std::map<std::pair<unsigned, unsigned>, PlaneMapDef> table_maps;
    std::vector<PlaneMapDef> part_maps;  // indirect
    std::array<Bytes, 3> layout_patterns;  // at the LEAs $2D3E, $2D48, $2D7A
    std::array<OverlayDef, 3> overlays;   // round 2 first and second, round 4
    CorridorDef corridor;
    WordMapDef mech;  // its palettes are colour lines 59 and 67
    WordMapDef gunboat;  // through the LZ word-map call: the words are corlith-compressed
    std::array<Bytes, 6> kabuki_sources;
    // Further corlith streams in the foreground ($80010) and background ($80014)
    // art tables, by byte offset (tile-animation art sits at offsets 12 + 16 k,
    // which no substage uses, and at 116).
    std::map<std::uint32_t, Bytes> foreground_streams, background_streams;
};

Stages default_stages();

// Where things went, for tests that corrupt or truncate an image.
struct Written {
    std::map<std::tuple<unsigned, unsigned>, std::uint32_t> substage_records;  // (round, substage)
    std::map<std::tuple<unsigned, unsigned, unsigned>, std::uint32_t> object_lists;  // (round, substage, part)
    std::map<std::tuple<unsigned, unsigned, unsigned>, std::uint32_t> layouts;
    std::map<std::tuple<unsigned, unsigned>, std::uint32_t> backgrounds;  // block addresses
    std::map<std::tuple<unsigned, unsigned>, std::uint32_t> foregrounds;
    std::map<std::tuple<unsigned, unsigned>, std::pair<std::uint32_t, std::uint32_t>> metatile_tables;
    std::vector<std::uint32_t> arts;               // corlith streams by art number
    std::map<std::uint16_t, std::uint32_t> object_art_lists;  // by object code
    std::map<std::uint32_t, std::uint32_t> lea_maps;  // map address by LEA address
    std::vector<std::uint32_t> boss_art_lists;  // by round index
    std::uint32_t corridor_stream = 0;
    std::uint32_t gunboat_stream = 0;
};

Written write_stages(Cartridge& cart, const Stages& stages);

// The "stage" preset: the default stages with the default stage effects
// (support/cart/presets/effects.hpp) attached.
void stages(Cartridge& cart);

// A cartridge with `stages` written, and `extra` writing further bytes, with the
// North-American CRC.
std::vector<std::uint8_t> image_with(const Stages& stages, const std::function<void(Cartridge&)>& extra = {});

// Layout helpers: a horizontal part `columns` 16-pixel columns wide with a
// floor of metatile `floor` below row `ground`; a vertical part `rows` rows high.
Bytes horizontal_layout(std::size_t columns, std::size_t ground, std::uint8_t floor);
Bytes vertical_layout(std::size_t rows, std::uint8_t wall);

// Copies the `length` bytes the pointer at `pointer_at` points to to the end
// of the image and points there instead: cutting the image inside the copy
// then truncates that block and nothing read before it. Returns the new address.
std::uint32_t move_to_end(std::vector<std::uint8_t>& image, std::uint32_t pointer_at, std::size_t length);

// The layout as the cartridge stores it: runs of equal bytes, then FF FF.
Bytes encode_layout_rle(const Bytes& layout);

// Where the stored layout of part `part` (from 0) of substage `substage` of
// round `round` (both from 1) starts in an image `write_stages` wrote.
std::uint32_t layout_address(const std::vector<std::uint8_t>& image, unsigned round, unsigned substage, unsigned part);

// A builder image holding `stages`, and where the writer put everything.
struct Built {
    std::vector<std::uint8_t> image;
    Written written;
};
Built build(const Stages& stages = default_stages());
// The default stages built once per process: tests that read the image as it
// stands, or patch a copy of it, share one build.
const Built& default_build();
// The address of word `w` of a part's section record (round and substage from 1).
std::uint32_t section_word(const Written& written, unsigned round, unsigned substage, unsigned part, unsigned w);

// The big-endian long at `at` of an image.
std::uint32_t long_at(const std::vector<std::uint8_t>& image, std::uint32_t at);

}  // namespace support::stage
