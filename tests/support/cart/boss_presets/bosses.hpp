#pragma once

// The boss data of synthetic cartridges. The part data (the round-3 puppet's
// piece records and boxes, the round-5 mech part's frame lists, launch points
// and words, and the shared slope, half-turn and blast-offset tables) is read
// on every stage part, so `write_stages` writes the default of it into every
// stage image. The "boss-entry" preset adds the boss records, Boss_Jumps and
// the boss palette sets to the stage preset, whose substage 3 of every round
// is a boss part; it builds on the "boss1" preset (support/cart/boss_presets/boss1.hpp),
// which writes round index 0's record with the walker's data, the "boss2"
// preset (support/cart/boss_presets/boss2.hpp), round index 1's with the flyer's data, the
// "boss3" preset (support/cart/boss_presets/boss3.hpp), round index 2's with the Hydra's
// data, the "boss4" preset (support/cart/boss_presets/boss4.hpp), round index 3's with the gunboat's
// code, the "boss5" preset (support/cart/boss_presets/boss5.hpp), round index 4's with the
// walking machine's data, the "boss6" preset (support/cart/boss_presets/boss6.hpp), round
// index 5's with the doorway figure's data, and on the "boss-palettes"
// preset, which writes the palette sets alone.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::bosses {

// A 14-byte piece record; bytes +0..+3 and +13 stay 0.
struct PieceDef {
    std::int16_t dx = 0, dy = 0;
    std::uint16_t art = 0, mapping = 0;
    std::uint8_t damage = 0, extra = 0;
};

struct FramePair {
    std::uint16_t key = 0, mapping = 0;
};

struct LaunchDef {
    std::uint16_t delay = 0;
    std::int16_t dx = 0, dy = 0;
};

// A sprite mapping's header: box offset x, offset y, half width, half height.
using BoxHeader = std::array<std::uint8_t, 4>;

struct PartData {
    std::array<PieceDef, 2> segments{};
    PieceDef mouth, head, puppet;
    std::uint16_t head_mapping = 0;
    // The mappings of the segments and of the head, written with one piece.
    std::array<BoxHeader, 2> segment_boxes{};
    BoxHeader head_box{};

    std::array<FramePair, 6> sweep_frames{};
    std::uint16_t idle_mapping = 0;
    // Written with a $FFFF terminator; at most 12 phase pairs and one beam
    // pair fit before the next list.
    std::vector<FramePair> charge_frames, phase_frames, beam_frames;
    std::array<LaunchDef, 3> launch_points{};
    std::array<std::uint16_t, 2> turn_words{};
    std::uint16_t beam_flags = 0, shot_flags = 0;

    std::array<std::uint8_t, 64> slopes{};
    std::array<std::pair<std::int16_t, std::int16_t>, 64> half_turn{};
    std::array<std::pair<std::int8_t, std::int8_t>, 13> blast_offsets{};
};

// A piece record at `at`.
void write_piece(Cartridge& cart, std::uint32_t at, const PieceDef& piece);
// Sprite mapping `number`: the header, then one 1x1 piece.
void write_box_mapping(Cartridge& cart, std::uint16_t number, const BoxHeader& header);

// Distinct values everywhere; mappings 950, 951 and 952 for the boxes.
PartData default_part_data();
void write_part_data(Cartridge& cart, const PartData& data);

struct RecordDef {
    std::int16_t x = 0, y = 0;
    std::uint16_t score = 0;
    std::uint8_t contact_damage = 0, health_minus_one = 0;
    std::uint16_t word_8 = 0, word_10 = 0;
    // The Boss_Jumps target.
    std::uint32_t routine = 0;
};

using Palette = std::array<std::uint16_t, 16>;

struct Entry {
    std::array<RecordDef, 8> records{};
    // The palette sets the table at $362A4 points at, each written with its
    // count word (palettes less one).
    std::vector<std::vector<Palette>> palette_sets;
};

// Records with the real routines' addresses; three palette sets, of two
// palettes, of one and of three.
Entry default_entry();
// Record `index` and its Boss_Jumps entry.
void write_record(Cartridge& cart, std::size_t index, const RecordDef& record);
void write_palette_sets(Cartridge& cart, const std::vector<std::vector<Palette>>& sets);
void write_entry(Cartridge& cart, const Entry& entry);

}  // namespace support::bosses
