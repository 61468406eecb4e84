#pragma once

// Round 7's enemy constants for synthetic cartridges (the flyer, the wall
// crawler, the turret, the beam cannon, the launcher and the battery), at
// the addresses their loaders read. Part of the enemy data
// (support/cart/enemy_presets/enemies.hpp), like the other rounds'. The turret's smoke
// frames are the impact list at $36878 the sound preset writes.

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::enemies::round7 {

struct FlyerDef {
    // The sway is the first word of each half-turn pair the boss entry
    // writes at $34A00, and the word after that table the Karura's data
    // writes at $34B00.
    std::array<std::uint16_t, 12> smoke{};                        // $37B8C
    std::uint16_t mapping = 1360, wreck_mapping = 1362;           // $1C772, $1CA9E
    std::uint16_t entry_height = 32, trigger_width = 48;          // $1C780, $1C78C
    std::int16_t drop_speed = 4;                                  // $1C7A4
    std::uint16_t brake_height = 64;                              // $1C7B4
    std::int16_t brake = -0x4000, rise_speed = -1, glide_ay = 0x400;  // $1C7BE, $1C7D8, $1C828
    std::uint32_t glide_vx = 0x18000, pass_vx = 0x20000;          // $1C842, $1C898
    std::uint16_t pass_margin = 40;                               // $1C868
    std::int16_t swoop_left_ax = -0x1000, swoop_right_ax = 0x1000;      // $1C8BE, $1C934
    std::uint32_t swoop_left_vy = 0x20000, swoop_right_vy = 0x20000;    // $1C8C4, $1C93A
    std::int16_t swoop_left_ay = -0x1000, swoop_right_ay = -0x1000;     // $1C8CC, $1C942
    std::uint16_t swoop_left_limit = 0xFFFD, swoop_right_limit = 3;     // $1C8D2, $1C948
    std::uint16_t pass_ticks = 24;                                // $1C880
    std::uint16_t band_near = 8, band_far = 24;                   // $1C9C2, $1C9DA (plus the margin)
    std::int16_t shot_vx = 3, shot_vy = 2;                        // $1CA3E, $1CA42
    std::uint16_t shot_mapping = 1365;                            // $1CA6E
    std::uint8_t damage_code = 0x3E, damage = 7, shot_sound = 49; // $1CA27, its entry, $1CA79
    std::uint32_t fall_vy = 0x8000;                               // $1CAB0
    std::uint16_t sway_start = 32, smoke_period = 6;              // $1CADA, $1CAD0
    std::uint16_t ground_smoke_period = 10, ground_ticks = 40;    // $1CB74, $1CB7E
    std::int8_t smoke_dx = 2, smoke_dy = -4;                      // $1CAC5, $1CACB
    std::uint8_t smoke_spread_x = 8, smoke_spread_y = 6;          // $1CAB9, $1CABF
};

struct CrawlerDef {
    std::uint16_t mapping = 1200;                                 // $199BC
    std::int16_t climb_speed = -1;                                // $1996C
    std::uint16_t wait_mask = 0x0F, wait_base = 30;               // $19978, $1997C
    std::uint16_t wall_probe = 8;                                 // $19988
    std::int8_t nudge = 2, side_probe = 6, leap_vx = 3;           // $199A1, $199E9, $19A09
    std::int16_t leap_vy = -2;                                    // $19A20
    std::uint16_t leap_gravity = 0x2000, head_probe = 16;         // $19A26, $19A56
    std::int8_t landing_inset = 3;                                // $19A8F
    std::uint16_t death_gravity = 0x3000, blink_ticks = 5;        // $19AE4, $19AEA
};

struct TurretDef {
    std::array<std::uint8_t, 32> directions{};                    // $1A0C6
    std::array<std::uint16_t, 24> angles{};                       // $1A0E6
    std::uint16_t aim_mapping = 1210, mapping = 1212, gun_mapping = 1220;  // $1A0C2, $1A0C4, $1A2D6
    std::uint16_t depth_limit = 200, aim_range = 96, aim_ticks = 20;        // $1A154, $1A1BA, $1A1CE
    std::uint16_t fire_delay = 6, recoil_ticks = 4;               // $1A1F0, $1A20E
    std::int16_t aim_dy = -16;                                    // $1A268
    std::uint16_t shot_mapping = 1250;                            // $1A446
    std::uint8_t damage_code = 0x3A, damage = 4, shot_sound = 40; // $1A3D5, its entry, $1A451
    std::uint32_t fall_vy = 0xFFFC0000;                           // $1A34A
    std::uint16_t fall_gravity = 0x3000;                          // $1A352
    std::int8_t tumble_frames = 5;                                // $1A3A9
    std::int16_t smoke_gravity = -0x800;                          // $1A39C
};

struct BeamCannonDef {
    std::vector<std::uint16_t> beam_start{1300, 1301, 1302};      // $1B136, an end word after
    std::array<std::uint16_t, 2> sustain{1303, 1304};             // $1B142, $1B144
    std::vector<std::uint16_t> beam_end{1305, 1306};              // $1B148, an end word after
    std::vector<std::uint16_t> sparkle_frames{1320, 1320, 1321, 1322};  // $1B0B6, an end word after
    std::uint16_t art_word = 0x2400, mapping = 1310, charge_base = 1311, charge_full = 1316;  // $1ACC8 $1ACCE $1AD42 $1AD4E
    std::uint16_t charge_steps = 4, rest_base = 40, fire_ticks = 30, charge_ticks = 24;      // $1AD3C $1ACF0 $1ACF4 $1AD14
    std::uint16_t hold_ticks = 10, beam_dy = 24;                  // $1AD6E, $1B17E
    std::uint16_t burn_ticks = 20, spark_angle = 0x200, smoulder_ticks = 12, burst_count = 3;  // $1ADBE $1AFBE $1ADD4 $1ADEA
    std::uint16_t spark_art = 0x8400, sparkle_art = 0x8500;       // $1AF9E, $1AF30
    std::uint16_t sparkle_dy = 48, sparkle_dx = 16, sparkle_line = 8;  // $1AEDE, $1AEF4, $1AF3A
    std::uint8_t charge_sound = 42, fire_sound = 41, burn_sound = 43, burst_sound = 44;  // $1AD23 $1B197 $1AF7F $1AE01
    std::uint8_t damage_code = 0x3B, damage = 5;                  // $1B15B, its entry
};

struct LauncherDef {
    std::uint16_t reach = 288, art_word = 0x2600, mapping = 1350, charge_ticks = 16;  // $1B296 $1B2B8 $1B2BE $1B2EA
    std::uint8_t charge_sound = 46;                               // $1B2F3
    std::uint16_t shot_delay = 4, volley = 2, recoil_hold = 3, recoil_dx = 6, return_ticks = 8;  // $1B30C $1B312 $1B328 $1B334 $1B344
    std::int16_t death_vx = 2, death_vy = -4;                     // $1B3B8, $1B3BE
    std::uint16_t death_gravity = 0x4000, death_ticks = 10;       // $1B3C4, $1B3CA
    std::int16_t burst_dy = -8;                                   // $1B3EA
    std::uint8_t dying_sound = 47;                                // $1B3F7
    std::uint16_t shot_mapping = 1351;                            // $1B44E
    std::uint8_t damage_code = 0x3D, damage = 6, shot_sound = 48; // $1B41F, its entry, $1B459
    std::int16_t shot_vx = -4, shot_ax = -0x800;                  // $1B442, $1B448
};

struct BatteryDef {
    std::vector<std::uint16_t> trail{1330, 1330, 1331};           // $1B10A, an end word after
    std::array<std::int8_t, 8> muzzles{-8, -4, -4, -8, 4, -8, 8, -4};  // $1B5E0, (dx, dy) pairs
    std::int16_t shot_vx = -3, shot_vy = -2;                      // $1B626, $1B62C
    std::uint16_t blast_dx = 4, blast_dy = 6, shot_interval = 3;  // $1B5CE, $1B5D2, $1B56A
    std::uint16_t shot_mapping = 1341;                            // $1B638
    std::uint8_t damage_code = 0x3C, damage = 3, shot_sound = 45; // $1B5E9, its entry, $1B63D
    std::uint16_t art_word = 0x2500, mapping = 1340;              // $1B506, $1B50C
};

struct Round7 {
    FlyerDef flyer;
    CrawlerDef crawler;
    TurretDef turret;
    BeamCannonDef beam_cannon;
    LauncherDef launcher;
    BatteryDef battery;
    // The launcher's and the battery's hurt pause, one word at $1B388.
    std::uint16_t hurt_ticks = 8;
};

// The defaults, with the smoke, direction and angle tables filled.
Round7 default_round7();

void write_round7(Cartridge& cart, const Round7& data);

// The "enemy-data" preset's image with round 7 written differently.
std::vector<std::uint8_t> image_with(const Round7& data);

}  // namespace support::enemies::round7
