#pragma once

// One enemy's tick, as the combat update runs it for every object: when a
// waiting object comes to life, its behaviour's call, its motion, its score
// when it dies, and the fallbacks of objects whose code has no behaviour.

#include <cstdint>

#include "cart/terrain.hpp"
#include "play/objects.hpp"
#include "play/spawns.hpp"
#include "enemies/ctx.hpp"
#include "enemies/roster.hpp"

namespace enemies {

void run(const Roster& roster, ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
         std::uint64_t frame_counter, const game::terrain::Terrain& terrain);

}  // namespace enemies
