#pragma once

// Round 4's enemy constants for synthetic cartridges, stored the way the
// cartridge stores them at the addresses the kinds' loaders read. Part of the
// enemy data (support/cart/enemy_presets/enemies.hpp), like the other rounds'. Shared with
// earlier rounds and written there: the mine damage (entry $2C, the enemy
// data's `mine_damage`), the guard's flash length ($13B5C, the commando's
// flash time, 6), the circler's shot offsets ($1D1CE, the round-2 rider's
// muzzle) and knock-back ($14D5A, $14D62, $14D68, the forest ninja's
// launch), the slasher's blade mapping and damage ($1AC56 and entry $35,
// the kusarigama's slash: 782 and 7). The guard's three sound commands are
// row bytes of the sound preset's music and third tables.

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::enemies::round4 {

struct MinesDef {
    std::uint16_t mapping = 0, line = 0;       // $1773E, $177BA
    std::uint8_t splash_life = 0;              // $17815
    std::int16_t offset_x = 0, offset_y = 0;   // $176B2, $176BE
};

struct SkiDef {
    std::array<std::uint16_t, 2> mappings{};
    std::uint16_t start_timer = 0, turn_timer = 0;
    std::int16_t spray_dy = 0, start_dy = 0;
};

struct EscortDef {
    std::array<SkiDef, 2> skis{};               // $144D0, $144DC
    std::uint16_t mapping_base = 0, start_ax = 0;  // $1451E, $145AA
    std::uint32_t start_vx = 0;                 // $145B0
    std::int16_t turn_ax = 0;                   // $14602
    std::uint8_t sound = 0;                     // $145BB
    std::uint16_t spray_mask = 0;               // $14636
    std::uint8_t spray_life = 0;                // $1463B
    std::uint16_t rider_mapping = 0;            // $14568
    std::int16_t rider_dx = 0, rider_dy = 0, rider_jitter = 0;  // $13ECE, $13ED0, $14692
};

struct GuardDef {
    std::array<std::uint8_t, 32> colour_table{};                 // $136CE
    std::array<std::array<std::uint16_t, 6>, 7> colour_sets{};   // $136EE + 12 k
    std::uint16_t flash_colour = 0;                              // $13F46
    EscortDef escort;
    // The entry colours at $13736 are colour set 6.
    std::array<std::uint16_t, 16> boat_palette{};                // $13742
    std::uint8_t spray_a_life = 0, spray_b_life = 0;             // $143BB, $14419
    std::int16_t spray_a_dx = 0, spray_b_dx = 0;                 // $143D0, $1442E
    std::uint16_t spray_a_y = 0, spray_b_y = 0, spray_period = 0;  // $143C6, $14424, $143B6
    std::uint16_t wake_from = 0, wake_to = 0, wake_mask = 0;     // $14404, $1440A, $14414
    std::int16_t entry_dx = 0, entry_dy = 0;                     // $13FB8, $13FC4
    std::uint16_t entry_mapping = 0, entry_vx = 0;               // $13FCC, $13FD8
    std::array<std::uint16_t, 2> entry_timers{};                 // $13FDE, $14008
    std::int16_t entry_ax = 0, entry_ay = 0;                     // $1401E, $14024
    std::array<std::uint16_t, 2> entry_mappings{};               // $1402E, $1403A
    std::int16_t drop_x = 0, drop_vx = 0, drop_vy = 0, drop_ay = 0;  // $1405C, $14074, $1407A, $14080
    std::uint16_t drop_mapping = 0;                              // $14086
    std::int16_t glide_height = 0;                               // $140B4
    std::uint16_t glide_base = 0;                                // $140B0
    std::int16_t glide_ax = 0, glide_ay = 0;                     // $140CA, $140D0
    std::uint16_t glide_timer = 0;                               // $140D6
    std::int16_t settle_ay = 0;                                  // $140F6
    std::uint16_t water_y = 0;                                   // $14104
    std::uint8_t settle_sound = 0;                               // $14123
    std::uint16_t cruise_mapping = 0, bombs = 0, bomb_delay = 0, bomb_mask = 0;  // $14130, $14136, $14442, $1443E
    std::uint16_t exposed_mapping = 0;                           // $1416E
    std::int16_t leave_ax = 0;                                   // $14174
    std::uint16_t away_timer = 0, return_x = 0;                  // $14196, $141BC
    std::array<std::uint16_t, 3> attack_timers{};                // $141D0, $14208, $1425E
    std::array<std::uint16_t, 2> attack_mappings{};              // $141DC, $1420E
    std::uint16_t rest_timer = 0, rest_mask = 0;                 // $142C4, $142C0
    std::int16_t mine_dx = 0, mine_dy = 0, mine_speed = 0;       // $146C6, $146CA, $146D6
    std::uint16_t mine_mapping = 0, burst_mapping = 0;           // $146E8, $147E2
    std::uint8_t mine_damage = 0, mine_sound = 0;                // entry $38, $146F9
    std::int16_t bomb_dy = 0, bomb_vx = 0, bomb_vy = 0, bomb_ay = 0;  // $1448C, $14498, $1449E, $144A4
    std::uint8_t bomb_sound = 0;                                 // $144C9
    std::uint32_t sink_vx = 0;                                   // $1430C
    std::uint16_t sink_timer = 0;                                // $14314
    std::array<std::uint16_t, 2> death_timers{};                 // $14362, $14382
    std::uint8_t death_sound = 0;                                // $1436B
    std::array<std::uint8_t, 3> command_rows{};                  // $13FF7 (music), $141E1 (third), $1438B (music)
};

struct SlasherDef {
    // (mapping, ticks) at $1AA10.
    std::array<std::array<std::uint16_t, 2>, 4> attack{};
    std::uint16_t stand_mapping = 0, death_mapping = 0;          // $1A9E0, $1AA20
    std::array<std::array<std::uint16_t, 2>, 4> walk_out{}, walk_back{};  // $1A9F0, $1AA00: mapping, step_x
    std::uint16_t wake_distance = 0, attack_distance = 0, step_budget = 0, step_period = 0;  // $1AAB2, $1AADE, $1AAB8, $1AAC4
    std::uint16_t attack_wait = 0, throw_mapping = 0, throw_tick = 0;  // $1AB00, $1AB16, $1AB20
};

struct JetsDef {
    std::uint16_t water_line = 0, wave_step = 0;                 // $1763A, $1768E
    std::array<std::uint16_t, 2> flames{};                       // $1787E, $17884
    std::uint16_t wake_trigger = 0, wake_mask = 0;               // $17A56, $17A60
    std::uint8_t wake_life = 0;                                  // $17A65
    std::int16_t wake_dy = 0;                                    // $17A74
    std::uint16_t edge = 0, shadow_mapping = 0;                  // $17AC4, $17AD6
    std::uint8_t start_sound = 0;                                // $174B3
    std::int16_t wreck_vx = 0, wreck_vy = 0;                     // $17604, $1760A
    std::uint16_t wreck_ay = 0, wreck_mapping = 0;               // $17610, $17616
    std::int16_t body_vx = 0, body_vy = 0;                       // $179B2, $179B8
    std::uint16_t body_ay = 0, body_mapping = 0;                 // $179BE, $179C4
    std::int16_t body_float = 0;                                 // $179E0
    std::array<std::uint16_t, 4> piece_angles{};                 // $179F6
    std::uint16_t piece_ay = 0, piece_base = 0;                  // $17A1C, $17A26
    // Variant 1.
    std::int16_t start_ax_1 = 0;                                 // $17BDC
    std::uint32_t start_vx_1 = 0, cruise_vx = 0;                 // $17BE2, $17C0C
    std::uint16_t delay_1 = 0, delay_1_mask = 0, entry_y_1 = 0, entry_y_1_mask = 0;  // $17C2E, $17C2A, $17C58, $17C54
    std::uint16_t mapping_1 = 0, burst_shots = 0, burst_pause = 0;  // $17C7C, $17C60, $17D90
    std::uint32_t attack_vx = 0, return_vx = 0;                  // $17C88, $17CCE
    std::uint16_t turn_margin = 0;                               // $17CB8
    std::int16_t return_line = 0;                                // $17CEC
    std::int16_t shot_dx = 0, shot_dy = 0, shot_step = 0, shot_speed = 0;  // $17D38, $17D44, $17D52, $17D58
    std::uint16_t shot_mapping = 0;                              // $17D4C
    std::uint8_t shot_damage = 0, shot_sound = 0;                // entry $30, $17D63
    std::uint16_t spark_mapping = 0;                             // $17930
    // Variant 0.
    std::uint16_t start_delay = 0, start_ax_0 = 0;               // $17494, $174A4
    std::uint16_t delay_0 = 0, delay_0_mask = 0, entry_y_0 = 0, entry_y_0_mask = 0;  // $174DA, $174D6, $17504, $17500
    std::uint16_t mapping_0 = 0;                                 // $17512
    std::uint32_t vx_0 = 0;                                      // $17518
    std::uint16_t first_mine = 0, mine_period = 0;               // $17520, $176FA
    std::int16_t hover_trigger = 0;                              // $17542
    std::uint16_t hover_time = 0, leave_ax = 0, leave_line = 0;  // $17560, $1758E, $175BA
    std::uint16_t reentry = 0, reentry_mask = 0;                 // $175D4, $175D0
    std::int16_t mine_dx = 0, mine_dy = 0, mine_vx = 0, mine_vy = 0;  // $1771C, $17720, $1772C, $17732
    std::uint16_t mine_ay = 0;                                   // $17738
    std::uint8_t mine_sound = 0;                                 // $1774F
};

struct SquadronDef {
    // Entries 4 and 5 are also the member codes / 4.
    std::array<std::int16_t, 16> y_table{};                      // $1733C
    std::int16_t member_x = 0, member_vx = 0;                    // $17378, $17380
    std::uint16_t interval = 0, member_mapping = 0;              // $173F8, $1738C
};

struct VentMetatile {
    std::uint8_t metatile = 0;
    std::uint16_t x = 0, y = 0;
};

struct VentDef {
    // (angle, x offset, y offset) by direction.
    std::array<std::array<std::int16_t, 3>, 4> directions{};      // $16F70
    // (mapping, tile word): set 0 at $16FD8, set 1 at $17018.
    std::array<std::array<std::uint16_t, 2>, 8> looks{};
    // The longs at $17182 + 6 k.
    std::array<std::uint32_t, 8> pattern{};
    // (mapping, n) pairs at $1715E, then an end word.
    std::vector<std::array<std::uint16_t, 2>> frames;
    // Metatile lists A and B: list k of a set is lists[k % size].
    std::vector<std::vector<VentMetatile>> wreck_a, wreck_b;
    std::uint8_t damage = 0;                                     // entry $0D
};

struct CirclerDef {
    std::vector<std::uint16_t> flaps;                            // $166A0, with an end word
    std::uint16_t wake_distance = 0, loop_length = 0;            // $16738, $1678E
    std::uint8_t shift_y = 0, shift_x = 0, explosion_row = 0;     // $36DA5, $36DA7, $36DAB
    std::uint16_t waiting_mapping = 0, dropping_mapping = 0, shooting_mapping = 0, knocked_mapping = 0;  // $16726, $1674C, $16874, $166B0
    std::uint16_t phase_start = 0;                               // $16788
    std::uint8_t shot_sound = 0;                                 // $168CB
};

struct FlamerDef {
    std::vector<std::uint16_t> frames;                           // $1D9B0, with an end word
    // (dx, dy) and the x speed by facing: $16536, $1653E.
    std::array<std::array<std::int16_t, 2>, 2> muzzles{};
    std::array<std::uint32_t, 2> muzzle_vx{};
    std::uint16_t idle_period = 0, charge_time = 0, fire_time = 0, attack_distance = 0;  // $165A4, $165E4, $1660E, $165DE
    std::uint16_t sway_step = 0;                                 // $16666
    std::uint16_t idle_mapping = 0, charging_mapping = 0, firing_mapping = 0;  // $16546, $165EA, $16614
    std::uint16_t fan_step = 0;                                  // $1D96E
    std::uint8_t damage = 0, fire_sound = 0;                     // entry $22, $1661D
};

struct FlotsamDef {
    // Placed in free space behind the pointer at $168E4, with an end word.
    std::vector<std::int16_t> triggers;
    std::int16_t x_offset = 0, y_offset = 0;                     // $1692A, $16936
    std::uint16_t mapping = 0, attribute = 0;                    // $1694C, $16952
};

struct Round4 {
    MinesDef mines;
    GuardDef guard;
    SlasherDef slasher;
    JetsDef jets;
    SquadronDef squadron;
    VentDef vent;
    CirclerDef circler;
    FlamerDef flamer;
    FlotsamDef flotsam;
};

Round4 default_round4();

void write_round4(Cartridge& cart, const Round4& data);

// The "enemy-data" preset's image with round 4 written differently.
std::vector<std::uint8_t> image_with(const Round4& data);

}  // namespace support::enemies::round4
