// The ending: a tick on the cliff with its trail and pages, a tick of the
// staff roll, building both pictures, and drawing each.

#include "front/ending.hpp"
#include "input/input.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/ending.hpp"
#include "support/common/alloc_count.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using ending::Ending;

const std::vector<std::uint8_t>& image() { return support::preset_image("ending"); }

std::unique_ptr<Ending> make() {
    auto front = front_end::Front::load(std::make_shared<const std::vector<std::uint8_t>>(image()));
    if (!front) return nullptr;
    return Ending::create(*std::move(front));
}

// Ticks until the ending reaches `state`.
void run_to(Ending& e, std::uint8_t state) {
    while (e.state() < state) (void)e.tick({});
}

// Ticks from `first` until `last` is reached, starting over from a fresh
// ending (untimed) when it is.
void ticks(benchmark::State& state, std::uint8_t first, std::uint8_t last, std::uint32_t skip) {
    auto e = make();
    if (!e || !e->cliff()) {
        state.SkipWithError("no ending");
        return;
    }
    const auto restart = [&] {
        e = make();
        run_to(*e, first);
        for (std::uint32_t t = 0; t < skip; ++t) (void)e->tick({});
    };
    restart();
    std::size_t allocations = 0;
    for (auto _ : state) {
        {
            support::AllocationCount count;
            benchmark::DoNotOptimize(e->tick({}));
            allocations += count.count();
        }
        if (e->state() >= last) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}

// The cliff from its figure with 30 particles through the pages.
void BM_EndingTickCliff(benchmark::State& state) { ticks(state, 0, 3, 400); }
BENCHMARK(BM_EndingTickCliff)->Unit(benchmark::kMicrosecond);

// The staff roll and the wait after it.
void BM_EndingTickScene(benchmark::State& state) { ticks(state, 5, 8, 30); }
BENCHMARK(BM_EndingTickScene)->Unit(benchmark::kMicrosecond);

void BM_CliffLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto cliff = ending::cliff::Cliff::load(image());
        if (!cliff) state.SkipWithError(cliff.error().c_str());
        benchmark::DoNotOptimize(cliff);
    }
}
BENCHMARK(BM_CliffLoad)->Unit(benchmark::kMillisecond);

void BM_SceneLoad(benchmark::State& state) {
    const auto staff = ending::staff_roll(image());
    for (auto _ : state) {
        auto scene = ending::scene::Scene::load(image(), staff);
        if (!scene) state.SkipWithError(scene.error().c_str());
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

// A draw at `state` after `skip` more ticks: the cliff with a page of text
// (state 1), or the scene (state 7).
void draw(benchmark::State& state, std::uint8_t at, std::uint32_t skip) {
    auto e = make();
    if (!e) {
        state.SkipWithError("no ending");
        return;
    }
    run_to(*e, at);
    for (std::uint32_t t = 0; t < skip; ++t) (void)e->tick({});
    render::Frame frame(render::WIDTH);
    for (auto _ : state) {
        e->draw(frame);
        benchmark::DoNotOptimize(frame);
    }
}

void BM_EndingDrawCliffAndPage(benchmark::State& state) { draw(state, 1, 280); }
BENCHMARK(BM_EndingDrawCliffAndPage)->Unit(benchmark::kMicrosecond);

void BM_EndingDrawScene(benchmark::State& state) { draw(state, 7, 0); }
BENCHMARK(BM_EndingDrawScene)->Unit(benchmark::kMicrosecond);

}  // namespace
