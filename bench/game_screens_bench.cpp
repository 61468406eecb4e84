// The screens over a game: a pause tick (its stage-effect refresh measured
// apart), a game-over countdown tick (targets 20 us besides the refresh, no
// allocation) and drawing each.

#include "front/game_over.hpp"
#include "front/pause_screen.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/front/round_screens_fixture.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds a boxed round 1-1 game with the given number of continues; the pause uses 1 and the game
// over uses 2.
std::unique_ptr<game::Game> game_with(std::uint8_t continues) {
    auto g = support::round_screens::boxed_game(support::preset_image("game-screens"), {1, 1, 0});
    g->continues = continues;
    return g;
}

// A pause at its menu.
std::unique_ptr<pause_screen::Pause> pause_menu() {
    auto p = std::make_unique<pause_screen::Pause>(game_with(1));
    // The sounds queued by these warm-up ticks are taken here, so they are not still waiting when
    // the measured ticks run.
    for (int t = 0; t < 17; ++t) (void)p->tick({});
    (void)p->take_audio();
    return p;
}

// A game over counting down (its prompt's idle time past).
std::unique_ptr<game_over::GameOver> countdown() {
    auto s = std::make_unique<game_over::GameOver>(game_with(2));
    // Runs 614 ticks with no input before the measured ticks start.
    for (int t = 0; t < 14 + 600; ++t) (void)s->tick({});
    (void)s->take_audio();
    return s;
}

void BM_PauseTick(benchmark::State& state) {
    auto p = pause_menu();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        benchmark::DoNotOptimize(p->tick({}));
        // This is a total over every iteration, not an average, so the counter grows with the
        // iteration count.
        allocations += count.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_PauseTick);

// What a pause tick spends on the stage effects.
void BM_PauseRefreshEffects(benchmark::State& state) {
    auto g = game_with(1);
    for (auto _ : state) {
        g->viewer.refresh_effects(false, true);
        // Clearing the sounds on each iteration stops the list from growing across repeated
        // refreshes.
        g->viewer.sounds.clear();
        benchmark::DoNotOptimize(g->viewer.state);
    }
}
BENCHMARK(BM_PauseRefreshEffects);

void BM_GameOverTick(benchmark::State& state) {
    auto s = countdown();
    std::size_t allocations = 0;
    for (auto _ : state) {
        {
            const support::AllocationCount count;
            benchmark::DoNotOptimize(s->tick({}));
            allocations += count.count();
        }
        // Any state other than 2 means the countdown has moved on; a fresh one is built while
        // timing is paused.
        if (s->state() != 2) {
            state.PauseTiming();
            s = countdown();
            state.ResumeTiming();
        }
        // Taking the audio on every iteration drains it, so more than two sounds means they are
        // piling up.
        if (s->take_audio().size() > 2) state.SkipWithError("sound piled up");
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_GameOverTick);

void BM_PauseDraw(benchmark::State& state) {
    auto p = pause_menu();
    render::Frame frame;
    for (auto _ : state) {
        // Every iteration draws the same unchanged screen, because nothing ticks between draws.
        p->draw(frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_PauseDraw)->Unit(benchmark::kMicrosecond);

void BM_GameOverDraw(benchmark::State& state) {
    auto s = countdown();
    render::Frame frame;
    for (auto _ : state) {
        s->draw(frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_GameOverDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
