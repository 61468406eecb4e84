#pragma once

// Round 1's enemy constants for synthetic cartridges, stored the way the
// cartridge stores them at the addresses the forest's loader reads: the
// ninja's, the komuso's and the leaping enemy's words and longs, the
// samurai's mapping table at $1BA1E with the index bytes and frame lists
// that name its entries, and the two shot-damage bytes (codes 39 and 50);
// every mapping those name is a sprite mapping of one piece over a box
// (0, 0, 12, 24), so the kinds can be hit and drawn.
// The ninja's throw origin is the round-2 rider's muzzle at $1D1CE.
//
// Part of the enemy data (support/cart/enemy_presets/enemies.hpp), like the other rounds'.

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::enemies::forest {

// A frame list's (duration, mapping index) pairs; an end byte follows unless
// there are 16.
using FramePairs = std::vector<std::array<std::uint8_t, 2>>;

struct NinjaDef {
    std::uint16_t trigger = 0, shakes = 0, leaf_mask = 0, gravity = 0;   // $149E8, $14A5C, $14A68, $14AA4
    std::uint32_t drop_vx = 0, random_jump = 0, jump_high = 0, jump_low = 0;  // $14A84, $14BC6, $14BD8, $14BE4
    std::array<std::uint16_t, 4> throw_mappings{};                     // $148B6
    std::uint16_t crouch_mapping = 0, knock_mapping = 0;               // $148BE, $148C2
    std::uint16_t throw_delay = 0, throw_delay_round6 = 0;             // $14B32, $14B42
    std::uint16_t throw_pose = 0, after_throw = 0, crouch = 0, second_crouch = 0;  // $14C28, $14CA2, $14CCE, $14D08
    std::int16_t throw_speed16 = 0;                                    // $14C54, a 16th of the 16.16 value
    std::uint32_t launch_vy = 0, launch_vx = 0;                        // $14D5A, $14D68
    std::uint16_t launch_gravity = 0;                                  // $14D62
    std::array<std::uint16_t, 3> mappings{};                           // $14DBA
};

struct KomusoDef {
    std::array<std::uint16_t, 6> mappings{};                           // $15C9E
    std::uint16_t knock_mapping = 0;                                   // $15CB0
    std::int16_t step16 = 0;                                           // $15CAC
    std::uint16_t step_mask = 0, blow_mask = 0, wind_up = 0, pause = 0;  // $15D74, $15D5A, $15DF2, $15E14
    std::uint32_t launch_vy = 0, launch_vx = 0;                        // $15EA6, $15EBC
    std::uint16_t launch_gravity = 0;                                  // $15EAE
    std::uint32_t shot_velocity = 0;                                   // $15FC6
    std::array<std::int8_t, 4> shot_origin{};                          // $15F6C
    std::uint8_t shot_damage = 0;                                      // code 39
};

struct LeaperDef {
    std::array<std::uint16_t, 6> mappings{};                           // $16958
    std::uint16_t trigger = 0, shakes = 0, leaf_mask = 0;              // $169D8, $169E2, $169EC
    std::int16_t drop_vy = 0;                                          // $16A26, whole pixels
    std::uint16_t drop_gravity = 0;                                    // $16A20
    std::uint32_t rise_threshold = 0;                                  // $16A48
    std::uint16_t late_fall = 0, crouch = 0;                           // $16A6A, $16AA2
    std::int16_t probe = 0;                                            // $16A82
    std::uint16_t leash_left = 0, leash_right = 0;                     // $16AB6, $16AC8
    std::uint32_t leap = 0, leave_vy = 0;                              // $16BEE, $16B7A
    std::uint16_t leap_gravity = 0, gravity_mask = 0;                  // $16BF6, $16C28
    std::uint32_t leap_vx = 0;                                         // $16BFC
    std::uint16_t knock_crouch = 0;                                    // $16B5C
};

struct SamuraiDef {
    // The words at $1BA1E that index bytes name (byte i names word i / 2).
    std::array<std::uint16_t, 16> mapping_table{};
    std::uint8_t stand_index = 0, hurt_index = 0, shot_index = 0;     // $1BD11, $1BE69, $1C1C9
    FramePairs attack, walk, death;                                   // $1BDA2, $1BD14, $1BEB8
    std::uint8_t fire_byte = 0;                                       // $1BD8F
    std::uint16_t wait = 0, sparkle = 0, recovery = 0, hurt = 0;      // $1BC0C, $1BC30, $1BDE8, $1BE4A
    std::uint16_t hit_a = 0, hit_b = 0, death_a = 0, death_b = 0;     // $1BE5A, $1BE9C, $1BF20, $1BFAE
    std::uint32_t death_vx = 0;                                       // $1BF3C
    std::uint16_t samurai_wait = 0, leader_wait = 0;                  // $1BFDA, $1BFF0
    std::uint32_t pace = 0;                                           // $1BCD0
    std::uint16_t turn_left = 0, turn_right = 0;                      // $1BCF2, $1BCD8
    std::uint32_t shot_velocity = 0;                                  // $1C110
    std::int16_t shot_dx = 0, shot_dx_mirrored = 0;                   // $1C0E6, $1C118
    std::uint8_t shot_damage = 0;                                     // code 50
    std::uint32_t leader_vx = 0;                                      // $1C160
    std::uint16_t leader_ax = 0, leader_lifetime = 0;                 // $1C16C, $1C176
    std::int16_t leader_dx = 0;                                       // $1C14E
    std::uint16_t entry_x = 0, leader_trigger = 0, stop = 0;          // $1C65A, $1C69A, $1C6E4
};

struct Forest {
    NinjaDef ninja;
    KomusoDef komuso;
    LeaperDef leaper;
    SamuraiDef samurai;
};

// Distinct values; the samurai's table holds 830 + k, its frame lists name
// entries 4 to 11.
Forest default_forest();

void write_forest(Cartridge& cart, const Forest& data);

// The "enemy-data" image with the forest written differently.
std::vector<std::uint8_t> image_with(const Forest& data);

}  // namespace support::enemies::forest
