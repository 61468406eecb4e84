// Loading a game and copying it. Targets: a three-part substage loads within
// 30 ms; a copy of a game (a save state, and a checkpoint's first step) takes
// no longer than the floor loop of floor_bench at 320 (BM_FloorPaletteFrame):
// what loading made once is shared, so a copy duplicates what play changes.

#include <benchmark/benchmark.h>

#include "game/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

// 1-2: a vertical part, a door part and a reload part.
void BM_LoadThreePartSubstage(benchmark::State& state) {
    const auto& image = support::game_image();
    for (auto _ : state) {
        auto g = game::Game::load_stage(image, {1, 2, 0});
        if (!g) {
            state.SkipWithError(g.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(g);
    }
}

void BM_CopyGame(benchmark::State& state) {
    const game::Game g = support::fresh_game({1, 2, 0});
    for (auto _ : state) {
        game::Game copy = g;
        benchmark::DoNotOptimize(copy);
    }
}

BENCHMARK(BM_LoadThreePartSubstage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyGame)->Unit(benchmark::kMicrosecond);

}  // namespace
