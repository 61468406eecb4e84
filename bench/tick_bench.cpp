// One game tick on a builder stage, walking right with jumps. Targets: an
// undrawn tick within 20 µs and without heap allocation once the lists have
// grown, a tick with its sound (a song playing) within 0.5 ms, a tick drawn at
// 320 within 1 ms; and the whole tick: logic, sound and drawing at 320.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "game/game.hpp"
#include "game/scripted.hpp"
#include "sound/sound.hpp"
#include "support/common/alloc_count.hpp"
#include "support/game/game_fixture.hpp"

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

// The stage's own song is one the builder's image leaves empty, so the walk
// asks for the image's song that plays on every channel: DAC drums, six FM
// voices and three PSG tones.
constexpr std::uint8_t SONG = 0x81;

// The walk with its sound: the game's commands go to a sound player, which
// renders the tick. Counts the ticks in which anything was heard.
struct SoundWalk {
    Walk walk;
    sound::SoundPlayer player;
    std::array<std::int16_t, TICK_SAMPLES> samples{};
    std::uint64_t audible = 0;

    explicit SoundWalk(sound::SoundPlayer p) : player(std::move(p)) {
        walk.start.extend_cues(SONG);
        walk.g = walk.start;
    }

    Result<void> step() {
        walk.step();
        for (std::uint8_t command : walk.g.take_audio()) player.play_command(command);
        if (auto r = player.render(samples); !r) return r;
        // Stops at the first sample heard: cheap beside the rendering.
        audible += std::any_of(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; }) ? 1u : 0u;
        return {};
    }

    // A walk whose song already sounds: the driver starts it within the
    // first ticks, and the timed ones should not include that silence.
    static std::optional<SoundWalk> create(benchmark::State& state) {
        auto player = sound::SoundPlayer::create(support::game_image(), 48000);
        if (!player) {
            state.SkipWithError(player.error().c_str());
            return std::nullopt;
        }
        std::optional<SoundWalk> sounding(SoundWalk(std::move(*player)));
        for (int t = 0; t < 10; ++t) {
            if (auto r = sounding->step(); !r) {
                state.SkipWithError(r.error().c_str());
                return std::nullopt;
            }
        }
        sounding->audible = 0;
        return sounding;
    }

    // The share of ticks heard; a run that heard nothing timed silence.
    void report(benchmark::State& state) const {
        state.counters["audible"] = static_cast<double>(audible) / static_cast<double>(state.iterations());
        state.SetLabel(fmt::format("song ${:02x}", player.current_music().value_or(0)));
        if (audible == 0) state.SkipWithError("no tick was heard");
    }
};

void BM_TickWithSound(benchmark::State& state) {
    auto walk = SoundWalk::create(state);
    if (!walk) return;
    for (auto _ : state) {
        if (auto r = walk->step(); !r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
    }
    walk->report(state);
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

// Everything a played tick costs: the logic, the sound with the song playing
// and the picture at 320.
void BM_TickWhole320(benchmark::State& state) {
    auto walk = SoundWalk::create(state);
    if (!walk) return;
    render::Frame frame;
    for (auto _ : state) {
        if (auto r = walk->step(); !r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        walk->walk.g.draw(frame);
        benchmark::DoNotOptimize(frame);
    }
    walk->report(state);
}

BENCHMARK(BM_TickUndrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithSound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickDrawn320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWhole320)->Unit(benchmark::kMicrosecond);

}  // namespace
