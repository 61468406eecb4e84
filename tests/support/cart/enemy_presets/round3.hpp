#pragma once

// Round 3's enemy constants for synthetic cartridges, stored the way the
// cartridge stores them (words, signed words, longs, bytes, an opcode word,
// row bytes naming music rows of the sound preset) at the addresses the
// kinds' loaders read.
//
// Part of the enemy data (support/cart/enemy_presets/enemies.hpp): `default_enemy_data()`
// carries `default_round3()` and `write_enemy_data` writes it, so every image
// that loads a roster has the round's kinds. The glass metatile list is
// placed in free space behind its pointer; the debris frames are the combat
// preset's list at $36878.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/enemies/preset_kind.hpp"

namespace support::enemies::round3 {

struct FlierDef {
    std::int8_t buzz_count = 0, first_buzz_delay = 0;                   // $16DB4, $16DB5
    std::uint16_t flying_mapping = 0, idle_mapping = 0, death_mapping = 0;  // $16F06, $16D9E, $16D44
    std::uint16_t death_routine = 0;                                    // $16D78
    std::uint16_t reaim_interval = 0, wake_range = 0, return_range = 0, leash_range = 0;  // $16D8C, $16DAE, $16E1A, $16E08
    std::uint8_t buzz_interval = 0, buzz_sound = 0;                     // $16DCD, $16DD1
    std::uint32_t chase_speed = 0, return_speed = 0;                    // $16DE4, $16E4A
    std::uint16_t slow_distance = 0, arrive_distance = 0;               // $16E50, $16E62
    std::int16_t aim_x = 0, aim_y = 0;                                  // $16F1C, $16F24
    std::uint16_t death_gravity = 0, death_delay = 0;                   // $16E8E, $16E94
};

struct SpitterFrameDef {
    std::uint16_t mapping = 0, action = 0;
};

struct SpitterDef {
    // From $18068; fewer than 16 are followed by a negative word.
    std::vector<SpitterFrameDef> frames;
    std::uint16_t wind_up_mapping = 0, spit_mapping = 0;                // $18064, $18066
    std::uint16_t hurt_routine = 0, unused = 0, turn_count = 0, notice_range = 0;  // $180EA, $180F0, $180F6, $18116
    std::uint32_t lunge_speed = 0;                                      // $1812A
    std::int16_t lunge_acceleration = 0;                                // $18130
    std::uint16_t pause_mask = 0;                                       // $18180
    std::uint8_t sound = 0;                                             // $18199
    std::uint16_t wind_up_time = 0, spit_time = 0;                      // $181DC, $1820E
    // The blob.
    std::array<std::int16_t, 4> origins{};                              // $1834A: dx, dy facing 0; dx, dy facing 1
    std::uint32_t blob_vx = 0, blob_vy = 0;                             // $18390, $183A0
    std::uint16_t blob_gravity = 0, blob_mapping = 0;                   // $183A8, $18348
    std::uint8_t blob_code = 0;                                         // $18353, names a shot-damage entry
    std::uint8_t blob_damage = 0;                                       // that entry
    // The bubbles.
    std::uint8_t bubbles_minus_one = 0;                                 // $18281
    std::uint16_t bubble_x_mask = 0, bubble_x_offset = 0, bubble_y_mask = 0;        // $182C2, $182C6, $182D4
    std::uint16_t bubble_angle_mask = 0, bubble_angle_base = 0;         // $182E4, $182E8
    std::uint16_t bubble_gravity = 0, bubble_tile_word = 0, bubble_mapping = 0;     // $18300, $18306, $1829E
};

struct ShardDef {
    std::int16_t dx = 0, dy = 0;
    std::uint16_t angle = 0, speed_shift = 0;
};

struct MetatileDef {
    std::uint16_t x = 0;
    std::uint8_t metatile = 0;
    std::uint16_t y = 0;
};

struct TankDef {
    std::array<ShardDef, 8> shards{};                                   // $14E18
    std::uint16_t shard_mapping_a = 0, shard_mapping_b = 0;             // $14E14, $14E16
    std::uint16_t shard_gravity_mask = 0, shard_gravity_base = 0, shard_tile_word = 0;  // $14F50, $14F54, $14EC6
    std::uint8_t glass_sound = 0;                                       // $18CFD
    std::array<std::int16_t, 6> pods{};                                 // $18AE4: A, B, C as (dx, dy)
    std::uint16_t pod_x_range = 0, pod_y_range = 0;                     // $18C60, $18C6E
    std::uint16_t graphics_group = 0, incubator_routine = 0;            // $18B24, $18B46
    std::uint16_t hurt_routine = 0, death_routine = 0, incubator_mapping = 0;  // $18B7A, $18B80, $18B8C
    std::uint16_t release_mask = 0, release_x_range = 0, release_y_range = 0;  // $18BA0, $18BAE, $18BBC
    std::uint16_t capsule_mapping_base = 0, capsule_gravity = 0, capsule_tile_word = 0;  // $18DCA, $18DBE, $18DC4
    std::uint16_t capsule_fall_gravity = 0;                             // $18F1A
    std::uint8_t mutant_limit = 0;                                      // $18F35
    std::vector<MetatileDef> metatiles;                                 // behind the pointer at $19040
    std::uint16_t metatile_y_offset = 0;                                // $1904E
};

struct CrawlerDef {
    std::array<std::array<std::int8_t, 2>, 12> probes{};                // P0..P11
    std::uint16_t tile_wrap = 0, death_gravity = 0, blink_ticks = 0;    // $19082, $19242, $19248
    std::uint16_t mapping = 0, death_routine = 0;                       // $190D6, $1910C
};

struct CollapseDef {
    std::array<std::int16_t, 16> drop_columns{};                        // $19626
    std::uint16_t sink_instruction = 0;                                 // $19788, an ADDQ/SUBQ: its count is the sink step
    std::int8_t kills_required = 0;                                     // $19673
    std::uint16_t start_delay = 0, drop_interval = 0, column_mask = 0;  // $19682, $196B0, $196BC
    std::int16_t drop_height = 0;                                       // $196D6
    std::uint16_t shake_delay = 0, shake_x = 0, shake_y = 0, shake_mask = 0;  // $1971A, $19738, $1973E, $19784
    std::uint16_t sink_limit = 0, fall_line_1 = 0, fall_line_2 = 0;     // $19792, $197CA, $197DE
    std::uint16_t break_x = 0, break_y = 0, mark_word = 0, mark_second = 0;  // $19800, $19804, $1979E, $197A2
    std::uint8_t shake_row = 0, break_row = 0;                          // $19761, $197AF: music rows
    std::uint16_t debris_x_mask = 0, debris_x_offset = 0;               // $18FA2, $18FA6
    std::uint32_t debris_vy = 0;                                        // $18FC0
    std::uint16_t debris_gravity_mask = 0, debris_gravity_base = 0, debris_tile_word = 0;  // $18FD4, $18FD8, $18FE6
};

struct GrabberDef {
    std::uint16_t base_mapping = 0, death_routine = 0, hurt_routine = 0, notice_range = 0;  // $19CE8, $19D16, $19D1C, $19D64
    std::uint8_t rise_sound = 0;                                        // $19D6D
    std::uint32_t rise_speed = 0;                                       // $19D76
    std::int16_t lift_offset = 0;                                       // $19D9C
    std::uint16_t top_wait = 0;                                         // $19DB6
    std::uint32_t sink_speed = 0, pull_speed = 0, hold_speed = 0;       // $19DEC, $19E38, $19E76
    std::uint16_t release_wait = 0, grab_x_range = 0, grab_y_range = 0; // $19EC0, $19F0A, $19F22
    std::uint8_t escape_count = 0;                                      // $19FB5
    std::uint16_t escape_decay_mask = 0, hold_marker_mask = 0;          // $19FE6, $1A03E
};

struct MutantDef {
    std::uint16_t death_routine = 0;                                    // $1B6D6
    std::uint32_t start_vy = 0, low_start_vy = 0, leap_vy = 0, x_speed = 0;  // $1B6E0, $1B6EE, $1B6F8, $1B700
    std::uint16_t gravity = 0, hops = 0;                                // $1B70C, $1B712
    std::uint16_t airborne_mapping = 0, ground_mapping = 0, death_mapping = 0;  // $1B65E, $1B65C, $1B660
    std::uint16_t foot_probe = 0, landing_pause = 0;                    // $1B734, $1B74E
    std::int16_t exit_line = 0;                                         // $1B762
    std::uint32_t hop_vy = 0;                                           // $1B78C
    std::uint16_t walk_time = 0;                                        // $1B7A4
    std::uint32_t death_vy = 0;                                         // $1B836
    std::uint16_t death_gravity = 0;                                    // $1B83E
    std::uint32_t death_vx = 0;                                         // $1B844
    std::uint16_t wall_probe = 0, ceiling_probe = 0;                    // $1B910, $1B956
};

struct Round3 {
    FlierDef flier;
    SpitterDef spitter;
    TankDef tank;
    CrawlerDef crawler;
    CollapseDef collapse;
    GrabberDef grabber;
    MutantDef mutant;
};

// Distinct values; the crawler's probes circle a block; the shake and break
// sounds name music rows 5 and 7.
Round3 default_round3();

void write_round3(Cartridge& cart, const Round3& data);

// The "enemy-data" image with the round written differently.
std::vector<std::uint8_t> image_with(const Round3& data);

using ::support::enemies::preset_kind;

}  // namespace support::enemies::round3
