#pragma once

// The round-7 boss's attached objects: the pieces of its sword trails,
// chains and energy, pushed anew every tick as projectiles that live two
// ticks and are taken back at the start of the next.

#include <cstdint>

#include "enemies/ctx.hpp"

namespace bosses::boss7::objects {

// The enemy-shot cap every attack object is pushed under.
inline constexpr std::uint32_t SHOT_CAP = 24;
// The lifetime the attached pieces carry, so the beam cannon's clean-up takes
// them back the next tick.
inline constexpr std::uint16_t ATTACHED_LIFETIME = 2;

// A piece at (x, y) drawn behind the boss.
bool attach_behind(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping,
                   std::uint32_t link, std::uint8_t damage);
// A piece at (x, y) with `param` as its first parameter word, mirrored or not.
bool attach(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint32_t link,
            std::uint16_t param, bool mirrored, std::uint8_t damage);

}  // namespace bosses::boss7::objects
