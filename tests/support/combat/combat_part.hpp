#pragma once

// A part's combat state built from parts for per-tick tests: the shared data
// of the enemy-data preset, scripted behaviours for the codes a test names,
// boxed mappings, and spawns added one by one.

#include <cstdint>
#include <map>
#include <memory>

#include "combat/combat.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace support::combat_part {

// A mapping with one 2x2 piece at (-8, -16), tile word 0, and the box
// (0, -8, 8, 8).
inline constexpr std::uint16_t BOXED = 500;
inline constexpr std::uint16_t BOXED_TILE = 0;
// The player's mapping (frame 1): the box (0, -16, 8, 16).
inline constexpr std::uint16_t PLAYER = 501;

struct Part {
    ::combat::Combat c;
    support::GridTerrain terrain{4096, 1024};
    std::map<std::uint16_t, std::shared_ptr<support::enemies::ScriptedBehavior>> kinds;

    Part();
    // A scripted behaviour for the code, made on first use.
    support::enemies::ScriptedBehavior& kind(std::uint16_t code);
    // A waiting enemy at (x, y) with spawn flags and contact damage; its index.
    std::size_t add(std::uint16_t code, std::int32_t x, std::int32_t y, std::uint16_t flags = 0,
                    std::uint8_t contact_damage = 1);
    // The same, already active with the boxed mapping.
    std::size_t add_active(std::uint16_t code, std::int32_t x, std::int32_t y, std::uint8_t contact_damage = 1);
    // One enemy update with the player at (x, y) and the camera at the origin.
    ::play::hits::CombatEvents tick(std::int32_t x = 160, std::int32_t y = 120, bool left = false);
};

}  // namespace support::combat_part
