#pragma once

// Small pieces of the doorway figure's tick shared by its files.

#include <cstdint>

#include "play/objects.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss6 {

// The bosses' random draw: the shared state becomes 5r + 1.
inline std::uint16_t draw(enemies::ctx::Ctx& ctx) {
    return ctx.random = static_cast<std::uint16_t>(5u * ctx.random + 1u);
}

inline std::int32_t& word(combat::objects::Enemy& o, std::size_t i) { return o.work[i]; }

// The first phase runs until the interlude sets phase 2.
inline bool first_phase(const combat::objects::Enemy& o) { return o.step <= 1; }

}  // namespace bosses::boss6
