#pragma once

// How bosses whose bodies stay out of the body-contact test hurt the player:
// a one-tick projectile at the player, pushed in the tick the touch happens.

#include <cstdint>

#include "enemies/ctx.hpp"

namespace bosses::contact {

// Mapping 1's box is the player's body box.
inline constexpr std::uint16_t STRIKE_MAPPING = 1;

// As a shot: one pixel to the boss's side of the player (+1 when `from_x` is
// at or right of the player), 10 pixels up, so the hit has a direction. As a
// contact: 40 pixels below the player, with the contact flag, so the body
// contact pass deals the damage. Never capped, no owner.
void strike(enemies::ctx::Ctx& ctx, std::uint8_t damage, bool as_shot, std::int32_t from_x);

}  // namespace bosses::contact
