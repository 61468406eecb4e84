// The combat and stage-object readers of one part (targets: 1 ms for all of
// them together), one drip step (0.2 µs, nothing allocated) and the signal
// builders (nothing allocated).

#include <benchmark/benchmark.h>

#include "play/ambient.hpp"
#include "play/hits.hpp"
#include "play/spawns.hpp"
#include "combat/stage_objects/hazards.hpp"
#include "combat/stage_objects/records.hpp"
#include "combat/stage_objects/tables.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/common/alloc_count.hpp"

namespace {

// The reader's error message, if any, is reported, and the result is kept from being optimized
// away. It returns whether a value is present, so the caller can break at the first failing
// reader.
template <class T>
bool keep(benchmark::State& state, const Result<T>& r) {
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
    return r.has_value();
}

void BM_PartReaders(benchmark::State& state) {
    const auto& image = support::combat::default_build().image;
    const stage::id::StageId stage{1, 1, 0};
    for (auto _ : state) {
        // The five readers run in this order on one image and stage 1-1-0. A failure skips the
        // readers after it and ends the loop.
        if (!keep(state, play::spawns::spawn_records(image, stage))) break;
        if (!keep(state, play::ambient::Rules::load(image))) break;
        if (!keep(state, stage_objects::records::stage_records(image, stage))) break;
        if (!keep(state, stage_objects::tables::Tables::load(image))) break;
        if (!keep(state, stage_objects::hazards::flammable_metatiles(image, stage))) break;
    }
}

void BM_DripStep(benchmark::State& state) {
    // The rules are loaded once, outside the timing, and reused by every step.
    const auto rules = play::ambient::Rules::load(support::combat::default_build().image);
    if (!rules) {
        state.SkipWithError(rules.error().c_str());
        return;
    }
    // The rule set comes from the benchmark argument, which DenseRange sets to 1, 2 and 3.
    play::ambient::DripState drips{.rule_set = static_cast<std::uint8_t>(state.range(0))};
    std::uint16_t random = 1;
    std::vector<play::objects::Effect> effects;
    effects.reserve(32);
    // One counter covers all iterations. It is created after the reserve, so that reservation is
    // not counted.
    const support::AllocationCount allocations;
    for (auto _ : state) {
        // Effects pile up across iterations and are cleared at exactly 29. Added one at a time,
        // the list then stays within the 32 reserved and never needs to grow.
        play::ambient::drip_step(*rules, drips, random, effects, 1000, 200);
        // Below the cap, so every tick that is due makes a drip.
        if (effects.size() == 29) effects.clear();
    }
    if (allocations.count() != 0) state.SkipWithError("the drip step allocated");
    // Reports how many effects were left in the list when the loop ended.
    state.counters["effects"] = static_cast<double>(effects.size());
}

void BM_SignalBuilders(benchmark::State& state) {
    namespace signals = play::hits::signals;
    signals::StageEvent event;
    // Every value slot holds -7 rather than its default.
    event.values.fill(-7);
    const support::AllocationCount allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(play::hits::build(event));
        // Builds a fill_line operation for each call, so the operation's construction is timed
        // along with the build.
        benchmark::DoNotOptimize(play::hits::build(signals::Palette{play::hits::PaletteOp::fill_line(0x0EEE, 2)}));
        benchmark::DoNotOptimize(play::hits::build(signals::Pickup{100, 200, 0x18000, 3, 0}));
    }
    if (allocations.count() != 0) state.SkipWithError("a signal builder allocated");
}

BENCHMARK(BM_PartReaders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DripStep)->DenseRange(1, 3)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SignalBuilders)->Unit(benchmark::kNanosecond);

}  // namespace
