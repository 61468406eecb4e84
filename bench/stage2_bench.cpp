// Stage terrain queries, which run many times per tick for the player, every
// enemy and every projectile, and the loading of a whole substage's parts.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "cart/assets/stage_assets.hpp"
#include "cart/assets/stage_state.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"

namespace {

const std::vector<std::uint8_t>& bench_image() {
    static const std::vector<std::uint8_t> image = [] {
        support::Cartridge cart;
        cart.preset("stage");
        return cart.image();
    }();
    return image;
}

const assets::StageAssets& forest() {
    static const assets::StageAssets a = [] {
        auto loaded = assets::StageAssets::load_stage(bench_image(), {1, 1, 0});
        if (!loaded) throw std::runtime_error(loaded.error());
        return std::move(*loaded);
    }();
    return a;
}

// Points across the stage and its edges, some outside it.
std::array<std::pair<std::int32_t, std::int32_t>, 1024> points() {
    std::array<std::pair<std::int32_t, std::int32_t>, 1024> out{};
    std::uint32_t s = 12345;
    for (auto& p : out) {
        s = s * 1103515245u + 12345u;
        p.first = static_cast<std::int32_t>((s >> 8) % 1100) - 40;
        s = s * 1103515245u + 12345u;
        p.second = static_cast<std::int32_t>((s >> 8) % 600) - 40;
    }
    return out;
}

// Every query of the contract once per point, on a terrain whose type the
// caller knows, as movement code (a template over its terrain) asks.
template <class T>
void queries(benchmark::State& state, const T& t) {
    const auto pts = points();
    const support::AllocationCount count;
    for (auto _ : state) {
        for (const auto& [x, y] : pts) {
            benchmark::DoNotOptimize(t.solid_at(x, y));
            benchmark::DoNotOptimize(t.object_solid_at(x, y, true));
            benchmark::DoNotOptimize(t.material_at(x, y));
            benchmark::DoNotOptimize(t.wall_material_at(x, y));
            benchmark::DoNotOptimize(t.object_at(x, y));
            benchmark::DoNotOptimize(t.stands_on(x, y));
            benchmark::DoNotOptimize(t.blocks_horizontal(x, y, 1));
            benchmark::DoNotOptimize(t.blocks_ceiling(x, y));
            benchmark::DoNotOptimize(t.clingable(x, y, -1));
            benchmark::DoNotOptimize(t.hurts(x, y));
            benchmark::DoNotOptimize(t.metatile_at(x, y));
        }
    }
    if (count.count() != 0) state.SkipWithError("terrain queries allocated");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pts.size()) * 11);
}

// Over the layout as loaded.
void terrain_queries(benchmark::State& state) { queries(state, forest()); }
BENCHMARK(terrain_queries);

// Over a running part's own layout, as the game asks.
void running_terrain_queries(benchmark::State& state) {
    const assets::StageState running(std::make_shared<const assets::StageAssets>(forest()));
    queries(state, running.terrain());
}
BENCHMARK(running_terrain_queries);

// All parts of a substage, as the game loads them when it enters it.
void load_substage(benchmark::State& state) {
    const stage::id::StageId first{static_cast<std::uint8_t>(state.range(0)), static_cast<std::uint8_t>(state.range(1)), 0};
    for (auto _ : state) {
        stage::id::StageId id = first;
        auto part = assets::StageAssets::load_stage(bench_image(), id);
        if (!part) {
            state.SkipWithError(part.error().c_str());
            break;
        }
        const std::size_t parts = part->data.parts;
        for (id.part = 1; id.part < parts; ++id.part) benchmark::DoNotOptimize(assets::StageAssets::load_stage(bench_image(), id));
    }
}
BENCHMARK(load_substage)->Args({1, 1})->Args({1, 2})->Args({4, 1})->Unit(benchmark::kMillisecond);

}  // namespace
