// The round screens: a tick of the bonus count and of the round card
// (targets 20 us, no allocation), building the card (5 ms) and drawing it
// (1 ms).

#include "front/round_screens.hpp"
#include "game/game.hpp"
#include "support/common/alloc_count.hpp"
#include "support/front/round_screens_fixture.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace fx = support::round_screens;
using round_screens::StageClear;

// A round cleared with every bonus, ticked up to `state`.
std::unique_ptr<modes::Mode> screen_at(std::uint16_t state) {
    auto m = StageClear::suspend(fx::boxed_game(fx::short_image(), {1, 1, 1}));
    while (fx::screen(m).state() < state) (void)m->tick({});
    (void)m->take_audio();
    return m;
}

// Ticks of `state`, starting over (untimed) when it is left.
void ticks(benchmark::State& state, std::uint16_t screen_state) {
    auto m = screen_at(screen_state);
    std::size_t allocations = 0;
    for (auto _ : state) {
        {
            const support::AllocationCount count;
            benchmark::DoNotOptimize(m->tick({}));
            allocations += count.count();
        }
        if (fx::screen(m).state() != screen_state) {
            state.PauseTiming();
            m = screen_at(screen_state);
            state.ResumeTiming();
        }
        if (m->take_audio().size() > 4) state.SkipWithError("sound piled up");
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}

void BM_TallyTick(benchmark::State& state) { ticks(state, 3); }
BENCHMARK(BM_TallyTick);

void BM_CardTick(benchmark::State& state) { ticks(state, 6); }
BENCHMARK(BM_CardTick);

void BM_BuildCard(benchmark::State& state) {
    const auto& image = fx::full_image();
    for (auto _ : state) {
        auto card = round_screens::build_card(image, 6);
        if (!card) {
            state.SkipWithError("no card");
            break;
        }
        benchmark::DoNotOptimize(card);
    }
}
BENCHMARK(BM_BuildCard)->Unit(benchmark::kMillisecond);

void BM_CardDraw(benchmark::State& state) {
    auto m = screen_at(6);
    for (int t = 0; t < 200; ++t) (void)m->tick({});
    render::Frame frame;
    for (auto _ : state) {
        m->draw(frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_CardDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
