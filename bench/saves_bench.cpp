// Save states and replay. Targets: restoring a one-hour history (216,000
// ticks) within 10 s; a checkpoint (copy, encode, write through the temporary
// file) within 20 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include <fmt/format.h>

#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace event = devtools::replay::event;

constexpr std::uint64_t HOUR = 216'000;

// Back and forth near the start of 1-1, jumping now and then and attacking
// every 20 ticks, which keeps the enemies that come off: an hour of play that
// never ends in a game over (without the attacks it ends at tick 9,512).
input::Input tape(std::uint64_t t) {
    input::Input in;
    in.held = t % 240 < 120 ? 0x02 : 0x01;
    if (t % 45 == 5) in.held |= 0x10, in.pressed |= 0x10;
    if (t % 20 == 7) in.held |= 0x20, in.pressed |= 0x20;
    return in;
}

// An hour of play on a direct game, logged as the developer tools log it.
std::unique_ptr<modes::Modes> hour_of_play() {
    auto m = std::make_unique<modes::Modes>(std::make_unique<game::Game>(support::fresh_game()));
    m->start_log({true, true, true, true});
    for (std::uint64_t t = 0; t < HOUR; ++t) {
        m->set_view_width(320);
        m->tick(tape(t));
        m->take_audio();
    }
    return m;
}

const modes::Modes& played_hour() {
    static const auto played = hour_of_play();
    return *played;
}

void BM_RestoreOneHour(benchmark::State& state) {
    const modes::Modes* played = &played_hour();
    if (played->name() != "Game") {
        state.SkipWithError(fmt::format("the hour ended in {}", played->name()).c_str());
        return;
    }
    const auto saved = devtools::SaveState::capture(*played, 0, "Continue");
    for (auto _ : state) {
        auto restored = saved->history->restore_checked(support::game_image(), saved->stage, saved->frame_checksum);
        if (!restored) {
            state.SkipWithError(restored.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(restored);
    }
    state.SetLabel(fmt::format("ended in {} on {}", played->name(), played->game()->stage));
}

void BM_Checkpoint(benchmark::State& state) {
    const modes::Modes* played = &played_hour();
    const support::TempDir dir;
    const auto path = dir / "continue.kqs";
    const std::uint32_t key = devtools::rom_key(support::game_image());
    for (auto _ : state) {
        auto saved = devtools::SaveState::capture(*played, 0, "Continue");
        auto written = saved->write_path(path, key);
        if (!written) {
            state.SkipWithError(written.error().c_str());
            return;
        }
    }
}

// The same without the disk: the copy, the picture and the bytes.
void BM_CaptureAndEncode(benchmark::State& state) {
    const modes::Modes* played = &played_hour();
    const std::uint32_t key = devtools::rom_key(support::game_image());
    for (auto _ : state) {
        auto saved = devtools::SaveState::capture(*played, 0, "Continue");
        auto bytes = saved->encode(key);
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_RestoreOneHour)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Checkpoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace
