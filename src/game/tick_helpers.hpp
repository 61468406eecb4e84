#pragma once

// Helpers of play's tick that read the combat state: the spawn code of an
// enemy, the player status carried from part to part, the combat check as the
// player's tick reads it, and the boss-art set of the final arena.

#include <cstdint>

#include "combat/combat.hpp"
#include "movement/player.hpp"

namespace game {

// The object code of an enemy's spawn record; NO_SPAWN_CODE when it has none.
inline constexpr std::uint16_t NO_SPAWN_CODE = 0xFFFF;
std::uint16_t spawn_code(const combat::Combat& combat, const play::objects::Enemy& enemy);

// The player status a combat state hands to the next one.
void carry_status(const combat::Combat& from, combat::Combat& to);

// What the player's tick reads of the combat check: the knockback source
// from the hit value's tag (1 carries a from-above flag, 2 the source's x),
// the damage, the hit kind, the blocked damage and the dive kick's bounce; the
// forced action is the game's own.
movement::player::HitReport hit_report(const play::hits::CombatEvents& events,
                                       movement::player::event::PlayerEvent action);

// The boss-art set whose loading also draws the final boss's arena.
inline constexpr std::uint8_t FINAL_ARENA_ART = 7;

}  // namespace game
