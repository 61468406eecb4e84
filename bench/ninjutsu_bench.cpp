// The ninjutsu effects and the riding mode per tick: a cast's first tick,
// which decodes the magic's art (target 2 ms), a later tick of a busy cast
// (10 µs, nothing allocated), and one riding tick (5 µs, nothing allocated).

#include <benchmark/benchmark.h>

#include "cart/assets/player_animation.hpp"
#include "cart/stage/sections.hpp"
#include "combat/combat.hpp"
#include "combat/ninjutsu_fx.hpp"
#include "combat/special.hpp"
#include "movement/player.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"

namespace {

const std::vector<std::uint8_t>& image() { return support::preset_image("game"); }

ninjutsu_fx::ColourLines colours() {
    ninjutsu_fx::ColourLines lines{};
    for (auto& line : lines) line.fill(0x0246);
    return lines;
}

void BM_EffectsFirstTick(benchmark::State& state) {
    const auto kind = static_cast<std::uint8_t>(state.range(0));
    const auto lines = colours();
    for (auto _ : state) {
        ninjutsu_fx::Effects fx;
        fx.tick(image(), kind, true, 0x0100, 160, 120, 0, 0, false, lines);
        if (!fx.art) state.SkipWithError("no art");
        benchmark::DoNotOptimize(fx);
    }
}

// Kind 1 with its pillars and sparks, or kind 3 with shards and fragments:
// the schedule runs over and over, so the lists stay busy.
void BM_EffectsTick(benchmark::State& state) {
    const auto kind = static_cast<std::uint8_t>(state.range(0));
    const auto lines = colours();
    ninjutsu_fx::Effects fx;
    std::uint16_t counter = 0;
    const auto step = [&] {
        fx.tick(image(), kind, true, counter, 160, 120, 0, 0, false, lines);
        counter = static_cast<std::uint16_t>((counter + 0x20) % 0x2800);
    };
    for (int t = 0; t < 2000; ++t) step();
    std::size_t most = 0;
    const support::AllocationCount allocations;
    for (auto _ : state) {
        step();
        most = std::max(most, fx.objects.size() + fx.sparks.size());
    }
    if (allocations.count() != 0) state.SkipWithError("an effects tick allocated");
    state.counters["sprites"] = static_cast<double>(most);
}

void BM_RidingTick(benchmark::State& state) {
    const auto& im = image();
    if (!assets::player_animation::load_sequences(im)) {
        state.SkipWithError("no player tables");
        return;
    }
    const stage::id::StageId stage{2, 1, 0};
    auto fight = combat::Combat::load_stage(im, stage);
    const auto sections = stage::sections::sections(im, 1, 0);
    if (!fight || !sections) {
        state.SkipWithError("no riding stage");
        return;
    }
    movement::player::Player player(48, 432);
    player.camera_x = 0;
    auto ride = special::Special::for_stage(im, stage, sections->at(0), player);
    if (!ride) {
        state.SkipWithError("no riding mode");
        return;
    }
    // Steering without sounds: no warnings, no jumps.
    ride->warnings.triggers.clear();
    constexpr std::array<std::uint16_t, 4> HELD{0x02, 0x00, 0x01, 0x0A};
    std::size_t t = 0;
    // The first tick takes the room of combat's event lists.
    benchmark::DoNotOptimize(ride->tick(HELD[0], 0, 0, player, *fight));
    const support::AllocationCount allocations;
    for (auto _ : state) {
        const std::uint16_t held = HELD[(t++ >> 4) & 3];
        benchmark::DoNotOptimize(ride->tick(held, 0, 0, player, *fight));
    }
    if (allocations.count() != 0) state.SkipWithError("a riding tick allocated");
}

BENCHMARK(BM_EffectsFirstTick)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsTick)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RidingTick)->Unit(benchmark::kMicrosecond);

}  // namespace
