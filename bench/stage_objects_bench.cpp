// The stage objects of a busy part: one tick with 24 live objects, 8 lying
// pickups and waiting floor fires (target 10 µs, nothing allocated), and the
// object terrain's `material_at` over those objects (target 50 ns); a tick of
// 24 devices and traps (target 1 µs a device, nothing allocated) and one
// laser-room update (target 5 µs, nothing allocated).

#include <benchmark/benchmark.h>

#include <initializer_list>

#include "combat/stage_objects.hpp"
#include "combat/stage_objects/laser.hpp"
#include "combat/stage_objects/terrain.hpp"
#include "support/combat/objects_world.hpp"
#include "support/common/alloc_count.hpp"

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

// Crushers, moving traps and entered triggers, all in view and on the
// player's layer, none removing itself; the player below them all, and their
// sound silenced (a tick's events are its own, so a sound allocates).
World devices() {
    World w;
    w.objects.tables.sounds.resize(37);
    w.put(160, 600);
    for (const std::uint16_t id : std::initializer_list<std::uint16_t>{259, 261, 267}) w.boxed_mapping(id, 0, -16, 16, 16);
    constexpr std::uint16_t KINDS[] = {12, 11, 5};
    for (std::size_t i = 0; i < 24; ++i) {
        const auto x = static_cast<std::int32_t>(20 + 12 * i);
        const std::uint16_t kind = KINDS[i % 3];
        const std::size_t r = w.record(kind, x, 120, kind == 11 ? 0x0004 : 0x0000);
        w.objects.records[r].x0 = x - 40;
        w.objects.records[r].x1 = x + 40;
    }
    w.player.up_pressed = 1;
    w.tick(0x00FFFFFF);
    return w;
}

void BM_DeviceTick(benchmark::State& state) {
    World w = devices();
    if (w.objects.objects.size() != 24) {
        state.SkipWithError("the part did not fill up");
        return;
    }
    for (int i = 0; i < 4; ++i) w.tick(0x00FFFFFF);
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        benchmark::DoNotOptimize(w.tick(0x00FFFFFF));
        allocations += count.count();
    }
    // Seconds per device update.
    state.counters["per_device"] =
        benchmark::Counter(24, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a tick allocated");
}

void BM_LaserRoomUpdate(benchmark::State& state) {
    World w;
    const auto& k = w.objects.laser;
    const auto& sine = w.objects.tables.sine;
    stage_objects::laser::Room room = stage_objects::laser::make_room(k);
    stage_objects::laser::Outputs out;
    stage_objects::laser::View view{.px = 160, .py = 200, .random = 0x1234, .x0 = 0, .x1 = 400, .y0 = 0, .y1 = 400};
    const auto update = [&] {
        ++view.ticks;
        view.random = static_cast<std::uint16_t>(view.random * 125u + 31u);
        out.clear();
        return stage_objects::laser::update_laser(room, k, sine, view, out);
    };
    // Whole cycles first: appear, track, charge and the alarm, sparks at
    // their most.
    for (int i = 0; i < 4000; ++i) update();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        benchmark::DoNotOptimize(update());
        allocations += count.count();
    }
    state.counters["sparks"] = static_cast<double>(room.sparks.size());
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("an update allocated");
}

BENCHMARK(BM_StageObjectsTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaserRoomUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectTerrainMaterial)->Unit(benchmark::kNanosecond);

}  // namespace
