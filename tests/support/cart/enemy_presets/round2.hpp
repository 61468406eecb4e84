#pragma once

// Round 2's enemy constants for synthetic cartridges, stored the way the
// cartridge stores them (words, signed words, longs, bytes, opcode words,
// row bytes naming sound-test rows) at the addresses the kinds' loaders read.
//
// Part of the enemy data (support/cart/enemy_presets/enemies.hpp): `default_enemy_data()`
// carries `default_round2()`, and `write_enemy_data` writes it, so every
// image that loads a roster has the round's kinds. The row bytes name rows
// of the sound preset's music, effect and voice tables; the schedules and the
// kusarigama's scripts are placed in free space behind their pointers.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/enemies/preset_kind.hpp"

namespace support::enemies::round2 {

using Offsets = std::array<std::int8_t, 6>;  // x, y facing 0; x, y facing 1; two y offsets

struct CarrierDef {
    std::uint16_t mapping = 0;                     // $158DE
    std::uint32_t launch_vx = 0, launch_vy = 0;    // $158AC, $158B4
    std::int16_t gravity = 0;                      // $158BC
    std::uint16_t entry_offset = 0, entry_y = 0;   // $158CE, $158D2
    std::uint16_t glide = 0;                       // $15908
    std::uint16_t puff_mapping = 0;                // $15A1C
    std::int16_t puff_dx = 0, puff_dy = 0;         // $15A0C, $15A10
    std::uint16_t jitter_x = 0;                    // $15A2A
    std::uint16_t jitter_instruction = 0;          // $15A2E, an ADDQ: its count is the y jitter
    std::uint16_t puff_vx = 0, puff_vy = 0;        // $15A38, $15A3E
};

struct RidersDef {
    // $13364: the spawner's riding mapping and the rider's running one.
    std::uint16_t run_mapping = 0;
    std::uint16_t drop_mapping = 0;                // $13424
    std::int16_t spawn_entry_offset = 0;           // $13344
    std::uint16_t spawn_entry_y = 0;               // $13350
    std::uint16_t drop_gravity = 0;                // $1340A
    std::uint16_t road = 0, lane = 0;              // $13474, $1350A
    std::uint16_t ride_mapping = 0;                // $1368C
    std::uint16_t leap_mapping = 0, top_mapping = 0, fired_mapping = 0;  // $13556, $136A6, $136B6
    std::uint16_t leave_mapping = 0, hit_mapping = 0;                    // $135E0, $13618
    std::uint16_t entry_offset = 0, give_up = 0;   // $13502, $13576
    std::int16_t leap_vy = 0;                      // $13544
    std::uint16_t leap_gravity = 0;                // $1354A
    std::int16_t leap_vx = 0, leave_vx = 0;        // $13550, $135E6
    std::uint16_t kill_routine = 0;                // $13492
    Offsets muzzle{};                              // $1D1CE
    std::uint8_t sound = 0;                        // $13667
};

// A motion of the guard's routine: whole-pixel speeds and accelerations.
struct MotionDef {
    std::int16_t vx = 0, vy = 0, ax = 0, ay = 0;
};

struct GuardDef {
    // $42DF4: inside the stage preset's palette halves, whose words they are
    // by default; written only on an image without that preset.
    std::array<std::uint16_t, 7> colours{};
    std::uint8_t entrance_row = 0;                 // $1535B, a music row
    std::uint16_t kite_ticks = 0;                  // $15366
    std::uint8_t jump_off_opcode = 0;              // $15384, a SUBQ's high byte
    MotionDef jump_off;                            // $15394, $1539A; ay $153A0
    std::uint16_t jump_off_mapping = 0, landing_line = 0;     // $153A6, $153B6
    std::int16_t landing_vx = 0, landing_ax = 0;   // $153CA, $153D0
    std::uint16_t run_mappings = 0, off_screen_wait = 0;      // $153E4, $153FA
    std::uint16_t pause_mask = 0, pause_base = 0;  // $15440, $15444
    std::int16_t run_speed = 0, turn_word = 0;     // $1544C, $1550A (negated)
    MotionDef leap;                                // $15468, $1546E; ay $15474
    std::uint16_t leap_mapping = 0, spears_minus_one = 0, first_spear_delay = 0;  // $1547A, $15480, $15486
    std::uint16_t ground_line = 0, turn_mask = 0, turn_base = 0, trigger = 0;     // $154B8, $154EE, $154F2, $15528
    MotionDef dive;                                // $1552E, $15534; ay $1553A
    std::uint16_t dive_mapping = 0, dive_hold = 0; // $15540, $15546
    std::uint8_t dive_row = 0;                     // $1554F, a voice row
    std::uint16_t dive_second_mapping = 0;         // $1555E
    MotionDef second_stage;                        // $15570, $15576, $1557C, $15582
    std::uint16_t second_stage_mapping = 0;        // $15588
    std::uint8_t contact_sound = 0;                // $15597
    std::int16_t dive_landing_vx = 0, dive_landing_ax = 0;  // $155B4, $155BA
    std::uint16_t return_mask = 0, return_base = 0;         // $155DC, $155E0
    std::uint16_t hop_mapping = 0;                 // $15600
    MotionDef hop;                                 // $15606, $1560C, $15612, $15618
    std::uint16_t hurt_mapping = 0, hurt_life = 0; // $1585A, $15860
    MotionDef hurt;                                // vx $15872, vy $15866, ay $1586C
    std::uint16_t run_frames = 0, run_base = 0, air_base = 0;  // $15718, $15724, $15740
    std::array<std::uint8_t, 4> air_steps{};       // $1572C
    std::uint16_t vulnerable_from = 0, reach = 0;  // $1574E, $15758
    std::int16_t death_vx = 0;                     // $156A4
    std::uint16_t death_mapping = 0, death_puffs = 0;  // $156AA, $156B0
    std::uint8_t puff_sound = 0;                   // $156CB
    std::uint8_t explosion_shift_y = 0, explosion_shift_x = 0;  // $156E3, $156E1 (the row byte is $36D97's)
    std::uint16_t after_explosion_wait = 0;        // $15700
    std::uint8_t explosion_sound = 0;              // $15709
    std::uint16_t after_jingle_wait = 0;           // $13B2E
    std::uint8_t jingle_row = 0;                   // $13B37, a music row
    std::uint16_t contact_mapping = 0, contact_dx = 0, contact_dy = 0;  // $15A60, $15A74, $15A78
    std::uint8_t contact_damage = 0;               // shot damage of $39
    std::uint16_t shot_floor = 0;                  // $15AB8
    std::uint8_t hop_row = 0;                      // $15AE5, a voice row
    std::int16_t spear_dy = 0;                     // $15B1E
    std::uint16_t spear_art = 0, spear_mapping = 0;  // $15B26, $15B2C
    std::int16_t spear_vy = 0, spear_gravity = 0;  // $15B32, $15B38
    std::uint8_t spear_sound = 0;                  // $15B41
};

struct SpearDef {
    std::uint16_t bounce_speed = 0;                // $1ED6
    std::uint16_t floor_offset = 0, floor = 0;     // $15BA0, $15BA4
    std::uint16_t break_routine = 0;               // $15B88
    std::uint16_t piece_b_mapping = 0, piece_a_mapping = 0;  // $15B4C, $15B4E
    std::array<std::int16_t, 2> piece_b{}, piece_a{};         // $15C2E, $15C32: 16ths
    std::int16_t piece_gravity = 0;                // $15C72
    std::uint16_t piece_life = 0, smoke_dy = 0;    // $15C78, $15C26
};

struct ScriptEntryDef {
    std::uint16_t mapping = 0;
    std::uint16_t control = 0;  // bit 15 acts, the rest ticks
};

struct KusarigamaDef {
    std::uint16_t idle_mapping = 0, fall_mapping = 0;  // $1A59E, $1A4FE
    // Behind the pointers at $1A4EE; each gets an end word unless it has 16
    // or more entries.
    std::array<std::vector<ScriptEntryDef>, 4> scripts;
    std::uint16_t near = 0, close = 0, countdown = 0;  // $1A5AC, $1A5EC, $1A5B2
    std::uint16_t screen_range = 0, catch_range = 0;   // $1A674, $1A69E
    std::array<std::int16_t, 2> chain_dy{};            // $1A808
    std::uint16_t chain_dx = 0;                        // $1A80C
    std::uint32_t chain_vx = 0;                        // $1A84C
    std::int16_t chain_ax = 0;                         // $1A852
    // $1A8A4 and $1A8B4: (mapping, word with the mirror bit 11) four times.
    std::array<std::array<std::uint16_t, 8>, 2> chain_frames{};
    std::uint8_t chain_damage = 0;                     // shot damage of $0A
    std::uint8_t chain_sound = 0;                      // $1A897
    std::uint16_t slash_mapping = 0;                   // $1AC56
    std::uint8_t slash_damage = 0;                     // shot damage of $35
    std::uint32_t fall_vy = 0;                         // $1A754
    std::uint16_t fall_gravity = 0;                    // $1A75C
    std::uint32_t fall_vx = 0;                         // $1A76A
    std::uint16_t weapon_mapping = 0;                  // $1A500
    std::int16_t weapon_dx = 0, weapon_dy = 0, weapon_vy = 0;  // $1A502, $1A504, $1A506
    std::uint16_t weapon_gravity = 0;                  // $1A508
};

struct GunnerDef {
    std::uint16_t rest_mapping = 0, recoil_mapping = 0, out_mapping = 0;  // $16340, $1633E, $16356
    std::uint16_t rest_time = 0, burst_minus_one = 0, height_range = 0, shot_gap = 0;  // $163DC, $163E2, $16404, $16422
    std::uint16_t kill_routine = 0;                    // $16392
    std::uint32_t death_vy = 0;                        // $16476
    std::uint16_t death_gravity = 0;                   // $1647E
    std::uint32_t death_vx = 0;                        // $16484
    std::uint16_t death_time = 0, knock_gravity = 0;   // $16496, $164CE
    Offsets casing{};                                  // $36CFC
    std::uint32_t speed = 0;                           // $1DBAE, pixels in the upper half
    std::uint16_t shot_mapping = 0;                    // $1DB78
    std::uint8_t damage = 0;                           // shot damage of $24
    std::uint8_t sound = 0;                            // $16527
    std::array<std::int16_t, 4> muzzles{};             // $1DB70: x, y facing 0; x, y facing 1
};

struct SoldierDef {
    std::uint16_t walk_mapping = 0, walk_frames = 0, aim_mapping = 0, duck_mapping = 0;  // $131D2, $131CC, $1307A, $1308E
    std::uint16_t fall_mapping = 0;                    // $12F9C
    std::uint16_t walk_time = 0, aim_time = 0, duck_time = 0, fire_time = 0;  // $1302E, $13080, $1309A, $130BC
    std::uint16_t recover_time = 0, duck_recover_time = 0;  // $130DA, $13114
    std::int16_t walk_speed = 0;                       // $1301C
    std::uint16_t fall_gravity = 0;                    // $13180
    std::int16_t fall_vy = 0;                          // $13186
    std::uint16_t look_x = 0, look_y = 0;              // $13240, $13244
    std::uint16_t kill_routine = 0, hit_routine = 0;   // $13000, $13006
    Offsets muzzle{}, casing{};                        // $13254, $1325A
    std::uint32_t speed = 0;                           // $1CD86
    std::uint16_t shot_mapping = 0;                    // $1CD62
    std::uint8_t damage = 0;                           // shot damage of $00
    std::uint8_t sound = 0, click_sound = 0;           // $1327F, $13287
};

// A frame-list entry: a count and a byte offset into the words at $192BE.
struct FrameDef {
    std::uint8_t count = 0;
    std::uint8_t index = 0;
};

struct WallGunDef {
    // $192BE..$192C6; the second is the resting mapping, the fourth the aiming one.
    std::array<std::uint16_t, 5> table{};
    std::vector<FrameDef> open_frames, close_frames, fire_frames;  // $19404, $1945A, $19484
    std::uint16_t slide_distance = 0, wait_time = 0, slide_steps = 0;  // $19318, $19386, $193CE
    std::uint32_t slide_speed = 0;                     // $193D8
    std::uint16_t aim_time = 0, range_dy = 0, range = 0;  // $194E4, $19336, $1933A
    std::int16_t muzzle_dx = 0, muzzle_dy = 0;         // $19584, $195A6
    std::uint16_t angle = 0, shot_mapping = 0;         // $19580, $3041A
    std::uint8_t damage = 0;                           // shot damage of $2A
    Offsets casing{};                                  // $19602
    std::uint8_t sound = 0;                            // $1955B
};

struct ScheduledDef {
    std::uint16_t word = 0;  // bit 15 the layer, the rest the camera x
    std::uint8_t kind = 0;
    std::uint8_t y = 0;
};

struct SchedulerDef {
    // Behind the pointers at $3629C and $362A0, each with an end word.
    std::array<std::vector<ScheduledDef>, 2> schedules;
    std::uint16_t lead = 0;   // $361B8
    std::int16_t speed = 0;   // $36208
};

struct Round2 {
    CarrierDef carrier;
    RidersDef riders;
    GuardDef guard;
    SpearDef spear;
    KusarigamaDef kusarigama;
    GunnerDef gunner;
    SoldierDef soldier;
    WallGunDef wall_gun;
    SchedulerDef scheduler;
};

// Distinct values everywhere, shaped for the behaviour tests: a kite that
// enters from the right, a road and lane near the view's bottom, a guard
// whose lines and timers play out within a few hundred ticks.
Round2 default_round2();

void write_round2(Cartridge& cart, const Round2& data);

using ::support::enemies::preset_kind;

}  // namespace support::enemies::round2
