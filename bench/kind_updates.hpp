#pragma once

// One update of an object of an enemy kind per iteration, as `enemies::run`
// gives it: the lists trimmed before they grow past what a part holds, the
// context set by the caller for the tick, the move of a kind that
// integrates, and a fresh object once the last one is gone or has wandered
// off. An update that allocates once the lists have grown fails the run
// (target 1 µs an object).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "cart/terrain.hpp"
#include "play/objects.hpp"
#include "play/spawns.hpp"
#include "enemies/behavior.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace bench {

// `fresh()` makes the object; `prepare(ctx, object, frame)` sets the tick's
// context (frames count from 1).
template <class Fresh, class Prepare>
void kind_updates(benchmark::State& state, const enemies::Behavior& kind, const play::spawns::Spawn& spawn,
                  const game::terrain::Terrain& terrain, support::enemies::CtxHarness& h, Fresh fresh,
                  Prepare prepare) {
    h.children.reserve(16);
    h.signals.reserve(64);
    h.effects.reserve(512);
    h.projectiles.reserve(16);
    h.sounds.reserve(64);
    if (h.snapshot.empty()) h.snapshot.resize(4);
    play::objects::Enemy o = fresh();
    std::uint64_t frame = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        ++frame;
        h.children.clear();
        h.signals.clear();
        if (h.effects.size() > 400) h.effects.clear();
        if (h.projectiles.size() > 8) h.projectiles.clear();
        if (h.sounds.size() > 60) h.sounds.clear();
        auto ctx = h.ctx();
        ctx.spawn_flags = spawn.flags;
        ctx.live_count = 2;
        prepare(ctx, o, frame);
        kind.update(ctx, o, spawn, terrain);
        if (kind.integrates() && o.live()) support::enemies::move(o);
        if (!o.live() || o.y > 400 || o.y < -400) o = fresh();
        if (frame > 2) allocations += count.count();
        benchmark::DoNotOptimize(o);
    }
    if (allocations != 0) state.SkipWithError("an update allocated");
}

}  // namespace bench
