// One game tick on a builder stage, walking right with jumps. Targets: an
// undrawn tick within 20 µs and without heap allocation once the lists have
// grown, a tick with its sound within 0.5 ms, a tick drawn at
// 320 within 1 ms.

#include <benchmark/benchmark.h>

#include <array>

#include "game/game.hpp"
#include "sound/sound.hpp"
#include "support/alloc_count.hpp"
#include "support/game_fixture.hpp"

namespace {

constexpr std::uint64_t RESTART = 500;

// A fresh game every 500 ticks, so the walk never reaches the part's exit.
struct Walk {
    game::Game start = support::fresh_game({1, 1, 0});
    game::Game g = start;
    std::uint64_t t = 0;

    void step() {
        if (++t % RESTART == 0) g = start;
        const auto in = game::scripted::scripted_input(t);
        g.tick(in);
    }
};

// A restart copies the game, and a copy's lists grow again in the first
// ticks of its walk; the heap allocations are counted from then on.
constexpr std::uint64_t GROWN = 120;

// With the heap allocations of the ticks after each walk's first 120; the
// cues are drained as the mode stack drains them.
void BM_TickUndrawn(benchmark::State& state) {
    Walk walk;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        walk.step();
        walk.g.cues.clear();
        if (walk.t % RESTART >= GROWN) allocations += count.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}

void BM_TickWithSound(benchmark::State& state) {
    Walk walk;
    auto player = sound::SoundPlayer::create(support::game_image(), 48000);
    if (!player) {
        state.SkipWithError(player.error().c_str());
        return;
    }
    std::array<std::int16_t, 1600> samples{};
    for (auto _ : state) {
        walk.step();
        for (std::uint8_t command : walk.g.take_audio()) player->play_command(command);
        if (auto r = player->render(samples); !r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
    }
}

void BM_TickDrawn320(benchmark::State& state) {
    Walk walk;
    render::Frame frame;
    for (auto _ : state) {
        walk.step();
        walk.g.cues.clear();
        walk.g.draw(frame);
        benchmark::DoNotOptimize(frame);
    }
}

BENCHMARK(BM_TickUndrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithSound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickDrawn320)->Unit(benchmark::kMicrosecond);

}  // namespace
