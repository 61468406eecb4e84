// One player tick with its collision probes, over the stage-objects terrain of
// a stage-sized grid: running, jumping, landing and turning at walls in a loop.
// Replays re-run millions of ticks, so a tick must stay well under a
// microsecond and allocate nothing.

#include "combat/combat.hpp"
#include "game/hooks.hpp"
#include "movement/player.hpp"
#include "combat/stage_objects/terrain.hpp"
#include "support/cart/presets/movement.hpp"
#include "support/common/alloc_count.hpp"
#include "support/movement/grid_terrain.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace mp = movement::player;

// A horizontal stage part 2048 pixels wide: a floor, steps, walls and a few
// platforms over pits.
support::GridTerrain stage() {
    support::GridTerrain grid(2048, 512);
    grid.fill(0, 400, 2048, 112, 1);
    for (std::int32_t x = 160; x < 1900; x += 256) {
        grid.fill(x, 384, 48, 16, 8);     // a step
        grid.fill(x + 96, 320, 16, 80, 1);  // a wall to jump over
        grid.fill(x + 176, 400, 32, 112, 0);  // a pit
    }
    grid.fill(0, 0, 16, 512, 1).fill(2032, 0, 16, 512, 1);
    return grid;
}

void BM_PlayerTick(benchmark::State& state) {
    if (!support::load_movement_tables()) {
        state.SkipWithError("player tables of another image are loaded");
        return;
    }
    const support::GridTerrain grid = stage();
    std::vector<stage_objects::Object> objects(4);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i].record = i;
        objects[i].solid = true;
        objects[i].material = 7;
        objects[i].x = 352 + 512 * static_cast<std::int32_t>(i);
        objects[i].y = 392;
        objects[i].hitbox = {0, 0, 24, 4};
    }
    combat::Combat combat;
    mp::Player player(100, 400);
    std::uint64_t tick = 0;
    std::uint16_t direction = mp::RIGHT;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        if (player.blocked != 0 && tick % 97 == 0) direction = direction == mp::RIGHT ? mp::LEFT : mp::RIGHT;
        const bool jump = tick % 40 == 0;
        std::uint16_t held = direction;
        if (tick % 40 < 20) held |= mp::JUMP;
        const stage_objects::terrain::ObjectTerrain terrain(grid, objects, false);
        game::GameHooks hooks(combat);
        player.tick_with(held, jump ? static_cast<std::uint16_t>(mp::JUMP | direction) : 0, terrain, {}, hooks);
        player.splashes.clear();
        benchmark::DoNotOptimize(player.x);
        allocations += count.count();
        ++tick;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a tick allocated");
}

BENCHMARK(BM_PlayerTick)->Unit(benchmark::kNanosecond);

}  // namespace
