// The stage objects of a busy part: one tick with 24 live objects, 8 lying
// pickups and waiting floor fires (target 10 µs, nothing allocated), and the
// object terrain's `material_at` over those objects (target 50 ns).

#include <benchmark/benchmark.h>

#include <initializer_list>

#include "combat/stage_objects.hpp"
#include "combat/stage_objects/terrain.hpp"
#include "support/alloc_count.hpp"
#include "support/objects_world.hpp"

namespace {

using support::objects_world::World;

// Moving, bouncing, rising and crumbling platforms, collapsing floors and
// item boxes, all in view and all updating every tick, none of them making a
// sound once it runs.
World busy() {
    constexpr std::int32_t FOREVER = 0x7FFFFFFF;
    World w;
    w.objects.tables.pickup_wait = FOREVER;
    w.objects.flammable = {12};
    for (const std::uint16_t id : std::initializer_list<std::uint16_t>{246, 255, 261, 264, 293, 410, 412}) w.boxed_mapping(id, 0, -4, 16, 4);
    constexpr std::uint16_t KINDS[] = {0, 0, 0, 0, 13, 13, 13, 16, 16, 17, 17, 17,
                                       8, 8, 8, 8, 0,  0,  0,  0,  13, 13, 2,  2};
    for (std::size_t i = 0; i < std::size(KINDS); ++i) {
        const auto x = static_cast<std::int32_t>(20 + 12 * i);
        const std::size_t r = w.record(KINDS[i], x, 120, KINDS[i] == 13 ? 0x0004 : 0x0000);
        w.objects.records[r].x0 = x - 40;
        w.objects.records[r].x1 = x + 40;
    }
    for (std::int32_t i = 0; i < 8; ++i)
        w.objects.pickups.push_back({.x = 40 * i, .y = 60, .mapping = 410, .kind = 2, .state = 1});
    for (std::int32_t i = 0; i < 4; ++i)
        w.objects.floor_fires.push_back({.x = 50 * i, .y = 200, .step = 16, .counter = FOREVER});
    w.tick();
    return w;
}

void BM_StageObjectsTick(benchmark::State& state) {
    World w = busy();
    if (w.objects.objects.size() != 24) {
        state.SkipWithError("the part did not fill up");
        return;
    }
    // The tick's own lists grow once.
    for (int i = 0; i < 4; ++i) w.tick(0x000F);
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        benchmark::DoNotOptimize(w.tick(0x000F));
        allocations += count.count();
    }
    state.counters["objects"] = static_cast<double>(w.objects.objects.size());
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a tick allocated");
}

void BM_ObjectTerrainMaterial(benchmark::State& state) {
    World w = busy();
    const stage_objects::terrain::ObjectTerrain terrain(w.part.terrain, w.objects.objects, false);
    std::int32_t x = 0;
    for (auto _ : state) {
        // Empty stage cells: every query walks the object list.
        benchmark::DoNotOptimize(terrain.material_at(x, 116));
        x = (x + 7) & 511;
    }
}

BENCHMARK(BM_StageObjectsTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectTerrainMaterial)->Unit(benchmark::kNanosecond);

}  // namespace
