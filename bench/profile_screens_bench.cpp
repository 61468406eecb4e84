// The achievements, statistics and practice screens: a draw of each (about a
// hundred texts, at most 1 ms) and a tick with a held key. The counters are
// the heap allocations of the measured calls, which must stay at zero.

#include <benchmark/benchmark.h>

#include <memory>

#include "front/practice_screen.hpp"
#include "front/profile/screen.hpp"
#include "input/input.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using input::Button;

std::optional<front_end::Front> front() {
    auto image = std::make_shared<const std::vector<std::uint8_t>>(support::preset_image("game"));
    auto f = front_end::Front::load(image);
    if (!f) return std::nullopt;
    return *std::move(f);
}

profile::Data sample() {
    profile::Data d;
    for (std::uint64_t i = 0; i < 49; i += 3) d.unlocked[i] = 1;
    d.last_run = profile::Run{};
    d.last_run->stats.ticks = 223380;
    d.lifetime.ticks = 150ull * 216000;
    d.best_rounds[0] = 9000;
    for (const char* k : {"1-1", "1-2", "2-1", "3-3"}) d.completed_stages.insert(k);
    d.time_trials["1-1"] = practice::Record{600, std::vector<practice::GhostFrame>(601)};
    return d;
}

template <class Screen>
void measure(benchmark::State& state, Screen& s, bool draw) {
    render::Frame frame(398);
    s.draw(frame);
    const input::Input down{input::mask(Button::Down), 0};
    std::size_t allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        if (draw) {
            s.draw(frame);
        } else {
            auto change = s.tick(down);
            benchmark::DoNotOptimize(change);
        }
        allocations += count.count();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("allocated");
}

// Arg 0: achievements (ALL); 1: statistics (STANDARD) with the error pane;
// the second argument 1 ticks instead of drawing.
void BM_ProfileScreen(benchmark::State& state) {
    auto f = front();
    if (!f) {
        state.SkipWithError("no front-end state");
        return;
    }
    const bool statistics = state.range(0) == 1;
    auto s = profile::screen::ProfileScreen::create(*f, sample(), statistics ? "PROFILE SAVE ERROR: full" : "",
                                                    statistics);
    measure(state, *s, state.range(1) == 0);
}
BENCHMARK(BM_ProfileScreen)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

// Arg 0: the TIME TRIAL list; 1 ticks instead of drawing.
void BM_PracticeScreen(benchmark::State& state) {
    auto f = front();
    if (!f) {
        state.SkipWithError("no front-end state");
        return;
    }
    auto s = practice::PracticeScreen::create(*f, sample(), practice::TIME_TRIAL, stage::id::StageId{2, 1, 0},
                                              "NEW BEST! 00:10.00");
    measure(state, *s, state.range(0) == 0);
}
BENCHMARK(BM_PracticeScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
