// The developer tools around every game tick: the speed scaling and the hooks
// before and after the tick, with both per-tick cheats on (the worst case: a
// cheats event logged and applied every tick). Target: at most 1 µs a tick.
// The attract demo's tick (tape and game) for comparison with a game tick.

#include <benchmark/benchmark.h>

#include <memory>

#include "game/modes/front_state.hpp"
#include "game/attract.hpp"
#include "game/devtools/devtools.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/game/game_fixture.hpp"

namespace {

void BM_DevToolsAroundATick(benchmark::State& state) {
    auto tools =
        devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    modes::Modes modes(std::make_unique<game::Game>(support::fresh_game()));
    modes.start_log({true, true, true, true});
    tools.speed = 1;  // 0.5x: the carry is used
    tools.infinite_lives = true;
    tools.lock_health = true;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        const std::uint64_t due = tools.scale_ticks(1);
        tools.before_tick(modes);
        tools.after_tick(modes);
        ticks += due;
        if (modes.log()->events.size() >= 1'000'000) {
            // A log as long as a few hours of play; kept from growing without end.
            state.PauseTiming();
            modes.start_log({true, true, true, true});
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_DevToolsAroundATick);

// The tools idle (no cheat, 1x): what every play tick pays.
void BM_DevToolsIdle(benchmark::State& state) {
    auto tools =
        devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    modes::Modes modes(std::make_unique<game::Game>(support::fresh_game()));
    std::size_t allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        benchmark::DoNotOptimize(tools.scale_ticks(1));
        tools.before_tick(modes);
        tools.after_tick(modes);
        allocations += count.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the idle developer tools allocated");
}
BENCHMARK(BM_DevToolsIdle);

void BM_AttractDemoTick(benchmark::State& state) {
    auto rom = std::make_shared<const std::vector<std::uint8_t>>(support::preset_image("attract"));
    auto front = front_end::Front::load(rom);
    if (!front) {
        state.SkipWithError(front.error().c_str());
        return;
    }
    auto made = attract::Demo::create(*front);
    if (!made) {
        state.SkipWithError(made.error().c_str());
        return;
    }
    std::unique_ptr<attract::Demo> demo = std::move(*made);
    const std::unique_ptr<attract::Demo> start = std::make_unique<attract::Demo>(*demo);
    std::uint32_t ticks = 0;
    for (auto _ : state) {
        if (demo->state() == attract::Demo::State::FadingOut) {
            state.PauseTiming();
            demo = std::make_unique<attract::Demo>(*start);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(demo->tick({}));
        demo->take_audio();
        ++ticks;
    }
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_AttractDemoTick)->Unit(benchmark::kMicrosecond);

}  // namespace
