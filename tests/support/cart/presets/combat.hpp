#pragma once

// Combat and stage-object records for synthetic cartridges: the per-code
// tables (handlers, scores, contact damage, health), handler routines holding
// the MOVE.W that names a mapping, the sprite mappings they and the drips
// name, the ambient drip constants, the stage-object record lists at $27178,
// every stage-object table and the flammable metatile lists.
//
// The spawn records themselves live in the stage description's object lists
// (support/cart/presets/stage.hpp). A test starts from `default_combat()`, changes
// what it needs and writes it with `write_combat` beside the stages it wants;
// the "combat-records" preset writes the default stages with their effects
// and the default combat records.
//
// The sound-test rows that some stage-object tables name (the effect rows at
// $5B56, the voice rows at $5F76) belong to the sound preset.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"

namespace support::combat {

using Bytes = std::vector<std::uint8_t>;

// A sprite mapping as stored: the hit box header, then 6-byte pieces.
struct MappingDef {
    struct Piece {
        std::int8_t x = 0;
        std::int8_t y = 0;
        std::uint16_t tile = 0;
        std::uint8_t size = 0;  // bits 3-4 width - 1, bits 1-2 height - 1
    };
    std::array<std::uint8_t, 4> header{};  // x, y (signed), half width, half height
    std::vector<Piece> pieces;             // one or more
};

// Mapping `number`'s bytes placed after the offset table, its offset stored.
void write_mapping(Cartridge& cart, std::uint16_t number, const MappingDef& mapping);
// The same with the bytes as given (for mappings that must not load).
void write_mapping_bytes(Cartridge& cart, std::uint16_t number, const Bytes& bytes);

// 68000 words of the routines.
inline constexpr std::uint16_t NOP = 0x4E71;
inline constexpr std::uint16_t RTS = 0x4E75;
// MOVE.W #imm,$A(An): An's number in bits 9-11.
constexpr std::uint16_t move_w_mapping(unsigned an) { return static_cast<std::uint16_t>(0x317C | (an & 7) << 9); }

// One object code's entries in the per-code tables.
struct CodeDef {
    std::uint16_t score = 0;  // BCD
    std::uint8_t contact_damage = 0;
    std::uint8_t health_minus_one = 0;
    // The handler routine, placed in free space.
    std::vector<std::uint16_t> handler;
};

// The drip routines' operands, as stored.
struct Drips {
    std::uint16_t particle_base = 300;                                   // $22E76
    std::array<std::uint16_t, 8> particle_offsets{0, 1, 2, 3, 4, 5, 6, 7};  // $22E7E
    std::uint16_t splash_select = 8;                                     // $22D66, bytes into the frame entries
    std::uint16_t frame_base = 310;                                      // $22DC8
    // (mapping offset, attribute) pairs at $22DD8, 4 bytes apart.
    std::array<std::pair<std::uint16_t, std::uint16_t>, 16> frame_entries{};
    std::int16_t drip1_x = -40, drip1_y = 24;
    std::uint16_t drip2_x_mask = 0xFF;
    std::int16_t drip2_x = 16;
    std::uint16_t drip2_art_a = 0x2000, drip2_art_b = 0x8004;
    std::array<std::uint16_t, 3> drip2_words{0x0101, 0x0202, 0x0303};
    std::int16_t drift_a = -3, drift_b = 5;
    std::array<std::uint8_t, 16> drip_bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xF0};
    std::uint16_t drip3_x_mask = 0x1FF;
    std::int16_t drip3_x = -8;
    std::array<std::pair<std::uint16_t, std::uint16_t>, 4> drip3_frames{
        {{320, 0x2000}, {321, 0x2800}, {322, 0x4000}, {323, 0x6800}}};
    std::uint16_t step_word = 0x1234;
    std::int16_t step_offset = -12;
    std::uint16_t step_instruction = 0x5C48;  // ADDQ.W #6,A0
    std::int16_t step_limit = 160;
    std::uint32_t drip1_speed = 0xFFFE8000;
    std::uint16_t drip2_timer_mask = 0x3F, drip2_timer_base = 20;
    std::int16_t drift_c = -7;
    std::uint16_t drip3_timer_mask = 0x1F, drip3_timer_base = 10;
    std::int16_t drip3_y = -16;
    std::int16_t drift_d = 9;
    std::uint32_t sink_long = 0x00018000;
    std::int16_t sink_word = -2;
    std::uint16_t drip1_tick_mask = 3, drip1_y_mask = 0x7F, drip1_fall_mask = 0xFF, drip1_fall = 0x1800;
    std::uint16_t drip_mapping = 324, drip1_art = 0x8010, drip3_fall = 0x0400;
};

// One stage-object record as stored.
struct ObjectRecord {
    std::uint16_t kind = 0;
    std::int16_t x0 = 0, x1 = 0, y0 = 0, y1 = 0, x = 0, y = 0;
    std::uint16_t param = 0;
};

// The stage-object tables' stored values. The sound commands they name are
// the sound preset's rows.
struct ObjectTables {
    std::array<std::array<std::int16_t, 5>, 6> burst_pieces{};
    std::array<std::uint8_t, 8> pickup_sound{};
    // Steps as stored; a list ends with (0, 0) only when it holds that pair.
    std::array<std::vector<std::pair<std::int8_t, std::int8_t>>, 4> routes;
    std::uint16_t box_mapping_base = 0, box_mapping_offset = 0;  // $2970A, $27110
    std::uint8_t box_material = 0;
    std::array<std::int8_t, 4> box_body{}, box_target{};
    std::int16_t box_top = 0, box_top_low = 0;
    std::uint16_t box_pose_group = 0;
    std::int16_t box_height = 0;
    std::array<std::int16_t, 8> pickup_mappings{}, pickup_scores{};
    std::int16_t pickup_wait = 0, pickup_blink_period = 0, pickup_blinks = 0, pickup_rise_time = 0;
    std::uint32_t pickup_rise_speed = 0;
    // Sequences without their end word.
    std::vector<std::uint16_t> pickup_vanish;
    std::uint8_t extra_life_row = 0;  // $12571: a row of the effect rows
    std::array<std::uint8_t, 2> shuriken_amounts{};
    std::uint16_t shuriken_max = 0;
    std::uint8_t health_amount = 0, ninjutsu_max = 0, power_max = 0;
    std::array<std::int16_t, 4> debris_mappings{}, debris_angles{};
    std::int16_t debris_delay = 0, debris_gravity = 0;
    std::vector<std::uint16_t> debris_anim, smoke_anim;
    std::uint16_t bomb_mapping = 0;
    std::int16_t bomb_fuse = 0, bomb_step = 0;
    std::array<std::int16_t, 6> bomb_frames{};
    std::int16_t bomb_step_touched = 0, bomb_flash_time = 0;
    std::uint16_t bomb_flash_mapping = 0;
    std::array<std::int16_t, 3> flame_angles{};
    std::int16_t flame_gravity = 0;
    std::vector<std::uint16_t> flame_anim;
    std::uint8_t flame_damage = 0;
    std::int16_t flame_rise = 0;
    std::uint16_t fire_drop_instruction = 0;  // an ADDQ: its count is the drop
    std::int16_t fire_time = 0, fire_spread_delay = 0, fire_step = 0;
    std::vector<std::uint16_t> fire_anim;
};

// The laser rooms' stored values: a byte or word at each address the rooms'
// routines read (flash_level is stored one lower, as the routine adds one).
struct LaserTables {
    std::array<std::uint16_t, 4> bracket_art{};
    std::array<std::int16_t, 4> bracket_dx{}, bracket_dy{};
    std::uint8_t room_sound = 0, alarm_start_sound = 0, fire_sound = 0, alarm_damage = 0, flash_level_byte = 0;
    std::uint16_t flash_colour = 0;
    std::uint8_t alarm_length = 0, flash_mask = 0;
    std::uint16_t bracket_art_base = 0;
    std::int16_t bracket_time = 0, bracket_x = 0, bracket_y = 0;
    std::uint16_t scan_mapping = 0, scan_art = 0;
    std::int16_t scan_offset = 0;
    std::uint16_t head_art = 0;
    std::array<std::int16_t, 4> head_mappings{};
    std::uint16_t head_blink = 0;
    std::int16_t head_left = 0, head_width = 0, head_top = 0, head_height = 0, lock_height = 0, lock_range = 0;
    std::uint16_t beam_idle_mapping = 0, beam_art = 0, beam_mapping = 0;
    std::array<std::int16_t, 4> charge_mappings{};
    std::int16_t beam_x = 0, beam_y = 0, warmup = 0;
    std::uint16_t spark_mapping = 0, spark_art = 0;
    std::int16_t spark_rise = 0;
    std::uint32_t spark_gravity = 0;
    std::int16_t spark_band = 0, orbit_radius = 0, orbit_life = 0;
    std::uint16_t orbit_mapping = 0;
    std::int16_t orbit_rise = 0;
    std::uint16_t emitter_mapping = 0, emitter_art = 0;
    std::int16_t emitter_y = 0, emitter_x0 = 0, emitter_x1 = 0;
};

// Every laser-room read as (address, bytes), in the loader's order, for tests
// that cut an image short.
std::vector<std::pair<std::uint32_t, unsigned>> laser_read_order();

struct Combat {
    // By object code / 4.
    std::array<CodeDef, 64> codes;
    std::map<std::uint16_t, MappingDef> mappings;
    Drips drips;
    // Stage-object records by (round, substage), then by part. A substage
    // listed with no parts has a zero first long; one not listed has no
    // table pointer written at all.
    std::map<std::pair<unsigned, unsigned>, std::vector<std::vector<ObjectRecord>>> stage_objects;
    ObjectTables tables;
    LaserTables laser;
    // Flammable metatiles: the index byte by 2 round + substage, and the
    // 8-byte lists by index (1 and 2 fit before the index bytes).
    std::map<unsigned, std::uint8_t> flammable_index;
    std::map<std::uint8_t, std::array<std::uint8_t, 8>> flammable_lists;
};

// Defaults: distinct per-code values; ported codes' handlers without a
// mapping MOVE.W, unported codes' naming mapping 330 + code / 4; drips
// naming mappings 300..307 (particles, some all high priority) and 310..325
// (frames); the lifts' mappings 244 and 262 (box (0, 4, 24, 4)); stage
// objects for every substage of the default stages (1-2's first long is zero,
// 2-2's parts share part 0's list); every table filled, the laser rooms'
// constants too.
Combat default_combat();

// Where things went, for tests that cut or corrupt an image.
struct Written {
    std::map<std::uint16_t, std::uint32_t> handlers;  // by code
    // The list of part p of (round, substage), by (round, substage, part).
    std::map<std::tuple<unsigned, unsigned, unsigned>, std::uint32_t> object_lists;
    std::array<std::uint32_t, 4> routes{};
};

Written write_combat(Cartridge& cart, const Combat& combat);

// The "combat-records" preset: the default stages with their effects and the
// default combat records.
void combat_records(Cartridge& cart);

// An image with `stages` (and the default effects) and `combat` written, with
// the North-American CRC, and where both writers put things.
struct Built {
    std::vector<std::uint8_t> image;
    stage::Written stage;
    Written combat;
};
Built build(const stage::Stages& stages = stage::default_stages(), const Combat& combat = default_combat());
// The default build, made once per process.
const Built& default_build();

// Gives a part a new object list (the graphics groups, then the spawn
// records and an end record) in a block at the image's end.
void set_object_list(std::vector<std::uint8_t>& image, unsigned round, unsigned substage, unsigned part,
                     const std::vector<stage::Record>& groups, const std::vector<stage::Record>& spawns);

// Patches the health (minus one) of an object code in the per-code table.
void set_health(std::vector<std::uint8_t>& image, std::uint16_t code, std::uint8_t health_minus_one);

// The address of the pointer to the object list of a part, from the stage
// tables the builder wrote.
std::uint32_t object_list_pointer(const std::vector<std::uint8_t>& image, unsigned round, unsigned substage,
                                  unsigned part);

}  // namespace support::combat
