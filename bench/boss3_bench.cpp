// The Hydra's tick through a whole fight, both neck-scroll calls included
// (target 10 µs), and one part's tick (target 1 µs); neither allocates once
// the lists have grown.

#include <benchmark/benchmark.h>

#include "bosses/boss3/boss3.hpp"
#include "bosses/boss3/parts.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

// Reserves the harness lists so that clearing them between ticks keeps their capacity.
void reserve(support::enemies::CtxHarness& h) {
    h.signals.reserve(64);
    h.effects.reserve(64);
    h.projectiles.reserve(32);
    h.sounds.reserve(16);
    h.children.reserve(8);
}

void BM_HydraTick(benchmark::State& state) {
    const auto hydra = bosses::boss3::Hydra::load(support::preset_image("boss3"));
    if (!hydra) {
        state.SkipWithError(hydra.error().c_str());
        return;
    }
    support::enemies::CtxHarness h;
    reserve(h);
    const support::GridTerrain terrain{1024, 512};
    play::objects::Enemy object;
    object.state = play::objects::ACTIVE;
    std::size_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        // All output lists are emptied each tick so they never grow past what a single tick adds.
        h.signals.clear();
        h.effects.clear();
        h.projectiles.clear();
        h.sounds.clear();
        h.children.clear();
        auto ctx = h.ctx();
        ctx.player_x = 120;
        // A hurt now and then, so the head, the fade and the death run too.
        if (++ticks % 97 == 0) object.hit_result = play::objects::HIT_HURT;
        // Every 1,500 ticks a kill replaces any hurt, so the death runs as well.
        if (ticks % 1500 == 0) object.hit_result = play::objects::HIT_KILLED;
        hydra->update(ctx, object, play::spawns::Spawn{}, terrain);
        // Once the Hydra leaves ACTIVE, a fresh object starts the fight again from its beginning.
        if (object.state != play::objects::ACTIVE) {
            object = play::objects::Enemy{};
            object.state = play::objects::ACTIVE;
        }
        allocations += count.count();
        benchmark::DoNotOptimize(object);
    }
    if (allocations != 0) state.SkipWithError("a Hydra tick allocated");
}

void BM_HydraPart(benchmark::State& state) {
    const auto puppet = bosses::boss3::parts::Puppet::load(support::preset_image("boss3"));
    if (!puppet) {
        state.SkipWithError(puppet.error().c_str());
        return;
    }
    support::enemies::CtxHarness h;
    reserve(h);
    const support::GridTerrain terrain{64, 64};
    enemies::ctx::SnapshotEntry parent;
    parent.live = true;
    parent.work[0] = 300 << 16;
    parent.work[1] = -(200 << 16);
    parent.work[5] = 64;
    // Snapshot entry 0 is the parent the part points to (`parent = 0`); entry 1 is the part's own
    // slot, chosen by setting ctx.current to 1.
    h.snapshot = {parent, {}};
    play::objects::Enemy object;
    object.state = play::objects::ACTIVE;
    object.parent = 0;
    std::size_t allocations = 0;
    std::int32_t kind = 1;
    for (auto _ : state) {
        const support::AllocationCount count;
        // The kind cycles 1, 2, 3, 4 so that each kind of part runs in turn.
        object.work[0] = kind;
        kind = kind == 4 ? 1 : kind + 1;
        // The parent's work[2] grows by 16 every tick, so the part never sees the same parent
        // state twice in a row.
        h.snapshot[0].work[2] += 16;
        auto ctx = h.ctx();
        ctx.current = 1;
        puppet->update(ctx, object, play::spawns::Spawn{}, terrain);
        allocations += count.count();
        benchmark::DoNotOptimize(object);
    }
    if (allocations != 0) state.SkipWithError("a part tick allocated");
}

}  // namespace

// Registration sits outside the anonymous namespace, but the functions are still visible here
// because they are in the same file.
BENCHMARK(BM_HydraTick);
BENCHMARK(BM_HydraPart);
