#pragma once

// Round 5's enemy constants for synthetic cartridges, at the addresses the
// commando's and grenadier's loaders read. Part of the enemy data
// (support/cart/enemy_presets/enemies.hpp), like the other rounds'. The commando's
// explosion sound is the shared data's row byte at $36D97; its after-jingle
// wait ($13B2E) and jingle row ($13B37) are the round-2 guard's, and the
// grenade's fragments are the combat preset's flames (angles, frames,
// gravity, rise and damage).

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::enemies::round5 {

struct CommandoDef {
    std::array<std::uint8_t, 32> health_palette{};                  // $13762
    std::array<std::array<std::uint16_t, 6>, 7> palettes{};         // $13782 + 12 k
    std::uint16_t flash_colour = 0;                                  // $13850
    std::uint16_t entry_dx = 0, entry_y = 0;                         // $13BE8, $13BF0
    std::uint16_t entry_mapping = 0, stand_mapping = 0, charge_mapping = 0, recover_mapping = 0;  // $137D6, $13912, $139EA, $13BCE
    std::uint16_t wait = 0, dash2_delay = 0, charge = 0, volley = 0;  // $13918, $13982, $139D6, $139DC
    std::uint16_t shot_hold = 0, shot_recover = 0, passes = 0, hurt_threshold = 0;  // $13A22, $13A3A, $139D0, $13A76
    std::int16_t dash2_vx = 0, dash2_ax = 0, dash_vx = 0, dash_ax = 0;  // $13C6E, $13C72, $13C78, $13C7C
    std::array<std::int16_t, 2> return_dx{};                         // $13A8C, $13A98
    std::uint16_t vulnerable_from = 0, reach_dx = 0, reach = 0;      // $13C44, $13C4E, $13C5A
    std::uint16_t hit_routine = 0, kill_routine = 0, flash_time = 0, afterimage_delay = 0;  // $13882, $13888, $13B5C, $13E84
    std::uint8_t dash_sound = 0;                                     // $1394B
    std::array<std::int16_t, 6> muzzles{};                           // $137D8: x, y right; x, y left; shot ax; shot speed
    std::vector<std::uint16_t> shot_frames;                          // $1DC40, with an end word
    std::uint8_t shot_damage = 0;                                    // shot-damage entry $25
    std::uint8_t shot_sound = 0;                                     // $13A15
    std::uint16_t puff_mask = 0, death_puffs = 0;                    // $13AD0, $13ABA
    std::uint8_t puff_sound = 0, shift_y = 0, shift_x = 0, explosion_sound = 0;  // $13AD5, $13AF3, $13AE9, $13B19
    std::uint16_t after_explosion = 0;                               // $13B10
};

struct GrenadierDef {
    std::uint16_t ready_mapping = 0, throw_mapping = 0, dead_mapping = 0, wait_mask = 0;  // $160A6, $160A8, $160C0, $16158
    std::uint16_t pause = 0, throw_hold = 0, recover = 0, kill_routine = 0;  // $16168, $16194, $161B4, $16108
    std::uint32_t death_vy = 0;                                      // $161CA
    std::uint16_t death_gravity = 0;                                 // $161D2
    std::uint32_t death_vx = 0;                                      // $161D8
    std::uint16_t death_time = 0;                                    // $161EC
    std::array<std::int16_t, 2> throw0{}, throw1{};                  // $160B0, $160B8: dx, dy
    std::uint32_t base0 = 0, base1 = 0;                              // $160B4, $160BC
    std::uint16_t mapping = 0;                                       // $1DAF2
    std::uint32_t vy = 0;                                            // $1DAF8
    std::uint16_t gravity = 0;                                       // $1DB00
    std::uint8_t damage = 0;                                         // shot-damage entry $23
    std::uint8_t sound = 0, fuse_sound = 0;                          // $1DB11, $1DB2B
};

struct Round5 {
    CommandoDef commando;
    GrenadierDef grenadier;
};

Round5 default_round5();

void write_round5(Cartridge& cart, const Round5& data);

}  // namespace support::enemies::round5
