#pragma once

#include "combat/weapons.hpp"

#include <cstdint>

// The fighting state of one stage part. So far the player status the player's
// movement works with; enemies, projectiles and effects arrive with combat.
namespace combat {

struct StatCounters {
    // Shots the player threw (shurikens and spread shots) and ninjutsu casts.
    std::uint64_t shots = 0;
    std::uint64_t casts = 0;
    // Set when the ninjutsu of kind 3, the one that costs no cast, was cast.
    std::uint8_t last_magic = 0;
};

struct Combat {
    weapons::PlayerWeapons weapons;
    StatCounters stat_counters;
    std::uint16_t shurikens = 0;
    std::uint8_t health = 0;
    std::uint8_t full_health = 0;
    std::uint8_t lives = 0;
    std::uint8_t player_dead = 0;

    // Starts the player's attack for request 0..9 at pixel (x, y): 0 a swing
    // started, 1 a shuriken thrown, 2 nothing started. Nothing starts until the
    // weapons exist.
    std::uint8_t start_player_attack(std::uint8_t request, std::int32_t x, std::int32_t y, bool left);

    // The shield holds back every new cast.
    bool casting_blocked() const { return weapons.shield != 0; }
};

}  // namespace combat
