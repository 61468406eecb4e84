#pragma once

// Round 6's enemy constants for synthetic cartridges (the spikes, the runner,
// the dart trap and the Karura), at the addresses their loaders read. Part of the enemy
// data (support/cart/enemy_presets/enemies.hpp), like the other rounds'.

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::enemies::round6 {

// At offsets from the routine address R.
struct SpikeDef {
    std::uint16_t mapping = 0;        // R - 2
    std::uint16_t rest_base = 0;      // R + 110
    std::int16_t start_offset = 0;    // R + 118
    std::int16_t extend_step = 0;     // R + 122
    std::int16_t retract_step = 0;    // R + 126
    // The first spike's at R + 206 and R + 181; the second's at $18006 and
    // $17FED.
    std::uint16_t hold_time = 0;
    std::uint8_t sound = 0;
};

struct RunnerDef {
    std::array<std::uint16_t, 6> run_cycle{};                    // $1851A, 4 bytes apart
    // (mapping, ticks, strike) from $18532; an end word follows.
    std::vector<std::array<std::uint16_t, 3>> slash;
    // (mapping, ticks) from $1854C; an end word follows.
    std::vector<std::array<std::uint16_t, 2>> look;
    std::array<std::int16_t, 3> entry_x{};                       // $18568
    std::uint32_t speed_long = 0;                                // $18640
    std::uint16_t speed_word = 0;                                // $18AC8
    std::uint16_t leap_mask = 0, leap_limit = 0;                 // $18654, $18658
    std::uint16_t slash_distance = 0, leap_distance = 0, level_tolerance = 0;  // $1870C, $18734, $13298
    std::int16_t leap_vy = 0;                                    // $18742
    std::uint32_t gap_vy = 0, wall_vy = 0;                       // $18752, $1875E
    std::uint16_t leap_ay = 0;                                   // $18766
    std::uint32_t leap_vx = 0;                                   // $1877A
    // $1879A, $18800, $18870, $186D6, $18902, $1896A
    std::uint16_t slash_lead = 0, after_slash = 0, look_lead = 0, look_wait = 0, jump_time = 0, landing_time = 0;
    std::uint32_t death_vy = 0;                                  // $189C8
    std::uint16_t death_ay = 0;                                  // $189D0
    std::uint32_t death_vx = 0;                                  // $189DE
    std::uint16_t jump_mapping = 0, on_player_mapping = 0, death_mapping = 0, blade_mapping = 0;  // $1855E, $18564, $1856E, $18566
    std::uint16_t blade_life = 0;                                // $18A68
    std::uint8_t blade_damage = 0;                               // entry $2B
    std::uint16_t kill_routine = 0;                              // $185E0
};

struct DartTrapDef {
    std::uint8_t speed_byte = 0;                                 // $19BF8: speed 1 << ((b >> 1) & 7)
    std::uint16_t mapping = 0;                                   // $19BA4
    std::uint8_t damage = 0, sound = 0;                          // $19BAA, $19BFF
};

struct BirdDef {
    // The last (cosine, sine) pair of the half-turn table, at $34B00; the
    // 64 before it are the bosses' (support/cart/boss_presets/bosses.hpp).
    std::array<std::int16_t, 2> last_turn{};
    std::array<std::uint8_t, 38> bob_offsets{};     // $35850
    std::array<std::uint8_t, 38> flap_frames{};     // $35876
    std::array<std::uint8_t, 109> dive_frames{};    // $3589C
    std::array<std::uint8_t, 108> dive_turns{};     // $3590A
    std::array<std::uint8_t, 114> glide_steps{};    // $35976
    std::array<std::int8_t, 38> death_shudder{};    // $359E8
    std::array<std::uint8_t, 128> ring_tiles{};     // $381FC
    std::array<std::uint8_t, 128> ring_frames{};    // $3827C
    std::uint16_t segments_minus_one = 0;           // $3645C
    // Its sounds are the commands of sound-test rows the sound preset
    // writes: effect rows 53, 20 and 13, voice rows 5 and 2, music row 22.
    std::uint16_t tile_word = 0;                    // $34C8E
    // The boss palette set of the health colours ($3563C) and the flash
    // length ($35642).
    std::uint16_t palette_set = 0, flash_length = 0;
};

struct Round6 {
    SpikeDef floor_spike;    // $17E02
    SpikeDef waiting_spike;  // $17F28
    std::uint16_t trigger_distance = 0;  // $17FDC, the second spike's
    RunnerDef runner;
    DartTrapDef dart_trap;
    BirdDef karura;
};

Round6 default_round6();

void write_round6(Cartridge& cart, const Round6& data);

// The "enemy-data" preset's image with round 6 written differently.
std::vector<std::uint8_t> image_with(const Round6& data);

}  // namespace support::enemies::round6
