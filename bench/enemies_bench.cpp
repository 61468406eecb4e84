// One tick of twelve unported enemies with the context's set-up (target
// 2 µs, nothing allocated once the lists have grown), the per-kind update of
// 100 effects (target 10 µs, nothing allocated) and loading the shared enemy
// data (target 1 ms).

#include <benchmark/benchmark.h>

#include "enemies/run.hpp"
#include "enemies/shared.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Effect;
using play::objects::Enemy;

// Each timed tick rebuilds the context's snapshot and runs all twelve enemies through the roster,
// which is empty and has no behaviors registered.
void BM_RunTwelveUnported(benchmark::State& state) {
    support::enemies::CtxHarness h;
    const enemies::Roster roster;
    const support::GridTerrain terrain(2048, 512);
    std::vector<play::spawns::Spawn> spawns(12);
    std::vector<Enemy> objects;
    for (std::size_t i = 0; i < spawns.size(); ++i) {
        // The codes cycle through three values: i = 0 gives 0x20, i = 1 gives 0x24, i = 2 gives
        // 0x28, and i = 3 returns to 0x20.
        spawns[i].code = static_cast<std::uint16_t>(0x20 + 4 * (i % 3));
        // The spawns sit at x = 1000 through 1220, in steps of 20.
        spawns[i].x = static_cast<std::int32_t>(1000 + 20 * i);
        spawns[i].y = 300;
        spawns[i].placeholder = 345;
        objects.push_back(Enemy::from_spawn(i, spawns[i]));
    }
    // Reserving every harness list here, and clearing them in the loop, keeps their capacity from
    // tick to tick.
    h.snapshot.reserve(16);
    h.children.reserve(16);
    h.signals.reserve(16);
    h.effects.reserve(256);
    h.sounds.reserve(64);
    std::uint64_t frame = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        // The frame is incremented first, so the first tick sees frame 1.
        ++frame;
        h.children.clear();
        h.signals.clear();
        h.snapshot.clear();
        std::size_t live = 0;
        for (const Enemy& e : objects) {
            // The snapshot is rebuilt from the current objects each tick, and live adds up each
            // object's live() value.
            h.snapshot.push_back(enemies::ctx::SnapshotEntry::of(e));
            live += e.live();
        }
        auto ctx = h.ctx();
        ctx.camera_x = 960;
        ctx.camera_y = 200;
        // The context is given the live count just gathered, before any enemy runs.
        ctx.live_count = live;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ctx.current = i;
            // Every fourth object is hurt now and then, so the flash runs too.
            if ((frame + i) % 64 == 0) objects[i].hit_result = play::objects::HIT_HURT;
            // For example, object 3 is hurt at frames 61, 125 and so on, where (frame + 3) % 64 is
            // 0.
            enemies::run(roster, ctx, objects[i], spawns[i], frame, terrain);
        }
        // Clearing above 200 keeps the effect list within the 256 reserved.
        if (h.effects.size() > 200) h.effects.clear();
        // The first two ticks are left out of the count, since the lists may grow during them.
        if (frame > 2) allocations += count.count();
        benchmark::DoNotOptimize(objects.data());
    }
    if (allocations != 0) state.SkipWithError("a tick allocated");
}

void BM_UpdateHundredEffects(benchmark::State& state) {
    support::enemies::CtxHarness h;
    // The terrain is 4096 by 1024, with the effects placed at x from 1000 to 1297 and y 300.
    const support::GridTerrain terrain(4096, 1024);
    // Kinds that stay: motion only, bouncing pieces, blinking, swaying,
    // swinging leaves and spirals.
    constexpr std::uint8_t KINDS[] = {35, 12, 29, 19, 9, 33};
    for (std::size_t i = 0; i < 100; ++i) {
        // The six kinds repeat in order, so each kind appears 16 or 17 times among the 100
        // effects.
        Effect e = Effect::pushed(KINDS[i % std::size(KINDS)]);
        e.x = e.origin_x = static_cast<std::int32_t>(1000 + 3 * i);
        e.y = e.origin_y = 300;
        e.vx = 0x100;
        // The count is set very large. The size check after the loop confirms that all 100 effects
        // are still present.
        e.count = 1 << 30;
        // Only kind 9 starts at stage 1; every other kind starts at stage 0.
        e.stage = e.kind == 9 ? 1 : 0;
        h.effects.push_back(e);
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        auto ctx = h.ctx();
        ctx.camera_x = 960;
        ctx.camera_y = 200;
        // All 100 effects are updated in one call against the terrain, with the camera at 960,
        // 200.
        ctx.update_effects(terrain);
        allocations += count.count();
        benchmark::DoNotOptimize(h.effects.data());
    }
    if (h.effects.size() != 100) state.SkipWithError("effects were removed");
    if (allocations != 0) state.SkipWithError("the update allocated");
}

void BM_LoadShared(benchmark::State& state) {
    const auto& image = support::preset_image("enemy-data");
    for (auto _ : state) {
        // Each iteration loads the shared enemy data afresh from the preset image, and the loop
        // stops at the first failure.
        auto shared = enemies::shared::Shared::load(image);
        if (!shared) {
            state.SkipWithError(shared.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(shared);
    }
}

}  // namespace

BENCHMARK(BM_RunTwelveUnported);
BENCHMARK(BM_UpdateHundredEffects);
BENCHMARK(BM_LoadShared)->Unit(benchmark::kMicrosecond);
