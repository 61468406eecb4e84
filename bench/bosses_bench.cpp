// The boss entry of one stage part load: the boss parts' registration and
// the part's boss record (target 0.2 ms); one tick of the hit flash and one
// melee strike (nothing allocated once the lists have grown).

#include <benchmark/benchmark.h>

#include "bosses/bosses.hpp"
#include "bosses/contact.hpp"
#include "enemies/palette.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

// Each iteration builds an empty roster, registers the boss parts into it and reads the record of
// part 2-3-1, so every pass repeats the whole registration rather than reusing an earlier one.
void BM_RegisterPartsAndRecord(benchmark::State& state) {
    const auto& image = support::preset_image("boss-entry");
    // 2-3 part 1 is round 2's boss part.
    const stage::id::StageId boss_part{2, 3, 1};
    for (auto _ : state) {
        enemies::Roster roster;
        const auto registered = bosses::register_parts(image, roster);
        const auto record = bosses::record(image, boss_part);
        // The record is tested twice: the outer result must succeed and the value it holds must
        // also be truthy. An empty inner record counts as a failed load, the same as a failed
        // registration, and the loop stops at the first failure.
        if (!registered || !record || !*record) {
            state.SkipWithError("the boss part did not load");
            break;
        }
        benchmark::DoNotOptimize(roster.slots.data());
        benchmark::DoNotOptimize(record->value());
    }
}

void BM_FlasherStep(benchmark::State& state) {
    const auto& image = support::preset_image("boss-entry");
    // Both palettes are loaded once, before timing, from the same preset image, so only the
    // flasher's step is measured.
    const auto health = bosses::palette::HealthPalette::flasher(image, 0);
    const auto flasher = bosses::palette::Flasher::load(image);
    if (!health || !flasher) {
        state.SkipWithError("the palettes did not load");
        return;
    }
    support::enemies::CtxHarness h;
    // Reserving here and clearing inside the loop keeps the capacity across iterations, so the
    // allocation count reflects the step rather than the list growing.
    h.signals.reserve(16);
    std::int32_t counter = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        h.signals.clear();
        auto ctx = h.ctx();
        // The counter is rearmed to 8 whenever it is zero, so no timed step starts from a zero
        // counter.
        if (counter == 0) counter = 8;
        flasher->step(ctx, counter, *health, 3);
        allocations += count.count();
        benchmark::DoNotOptimize(h.signals.data());
    }
    // The check runs once after the loop, so the total covers every iteration's scoped count.
    if (allocations != 0) state.SkipWithError("a flash step allocated");
}

void BM_Strike(benchmark::State& state) {
    support::enemies::CtxHarness h;
    h.projectiles.reserve(16);
    std::size_t allocations = 0;
    std::int32_t from_x = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        h.projectiles.clear();
        auto ctx = h.ctx();
        ctx.player_x = 100;
        ctx.player_y = 200;
        // The flag is the low bit of from_x. Starting at 0, from_x runs 0, 37, 74, 111, and so on,
        // giving false, true, false, true.
        bosses::contact::strike(ctx, 2, (from_x & 1) != 0, from_x);
        // Masking with 0xFF keeps from_x in the range 0 to 255, and it wraps: 222 + 37 = 259
        // becomes 3.
        from_x = (from_x + 37) & 0xFF;
        allocations += count.count();
        benchmark::DoNotOptimize(h.projectiles.data());
    }
    if (allocations != 0) state.SkipWithError("a strike allocated");
}

}  // namespace

BENCHMARK(BM_RegisterPartsAndRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlasherStep);
BENCHMARK(BM_Strike);
