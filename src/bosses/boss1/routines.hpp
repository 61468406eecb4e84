#pragma once

// One tick of the walker's routine table, after the common steps of `update`.

#include <cstdint>

#include "bosses/boss1/boss1.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss1::routines {

// What every routine of a tick works with. `action` is the tick's action
// code f.
struct Tick {
    const Constants& k;
    enemies::ctx::Ctx& ctx;
    play::objects::Enemy& e;
    const game::terrain::Terrain& terrain;
    std::uint16_t action = 0;
};

// The threat the walker guards against: an action code past its reaction
// table, or one the table answers with a guard.
bool threatened(const Constants& k, std::uint16_t action);

// The mapping's box as the boss stores it (offsets, not yet placed), with its
// half sizes grown; a mapping the part lacks has the zero box.
combat::mapping::Box grown_box(const enemies::ctx::Ctx& ctx, std::uint16_t mapping, std::int32_t wider,
                               std::int32_t taller);

// The mapping's box at the boss, mirrored as its hit box is: x by its
// facing, y by a vertical flip of its tile word.
combat::mapping::Box placed_box(const enemies::ctx::Ctx& ctx, const play::objects::Enemy& e);

// Runs the routine in `e.routine`.
void run(Tick& t);

}  // namespace bosses::boss1::routines
