#pragma once

// A part's combat state armed for the player's attacks: a recognisable
// shared sound table (entry i is the command 0x9D + i), the steering table
// and fan speeds of the combat-ready preset, a 4x4 box for the shot mappings
// 202..209, the sword's box mappings, and the shared frame lists.

#include <cstdint>

#include "support/combat/combat_part.hpp"

namespace support::player_combat {

// The command byte of shared sound `index`.
constexpr std::uint8_t sound(std::uint8_t index) { return static_cast<std::uint8_t>(0x9D + index); }

// The shots' box: (0, 0, 4, 4).
inline constexpr std::int32_t SHOT_HALF = 4;
// The sword boxes 210, 211, 213..216: (10, 0, 12, 12), mapping 0 none.
inline constexpr std::int32_t SWORD_BOX_X = 10;
inline constexpr std::int32_t SWORD_HALF = 12;

struct Armed : support::combat_part::Part {
    Armed();
    // An active enemy of `code` with its box (0, -8, 8, 8) at (x, y) and the
    // given health; its index.
    std::size_t enemy(std::uint16_t code, std::int32_t x, std::int32_t y, std::uint16_t health = 3);
    // One tick of the player's attacks with the player at (x, y).
    ::play::hits::CombatEvents attacks(std::int32_t x = 160, std::int32_t y = 120, bool left = false);
};

}  // namespace support::player_combat
