// The profile's hot paths: observe runs twice per tick (at most 1 µs, no
// allocation once warm); a profile with 20 time trials of 10,801 ghost samples
// (about 22 MB) must write in at most 25 ms and load in at most 150 ms,
// holding less than four times the file in memory at the peak.

#include <benchmark/benchmark.h>

#include <string>

#include "game/profile/file.hpp"
#include "game/profile/store.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"

namespace {

// A run with five completed stages and two best rounds set among seven entries.
profile::Run warm_run() {
    profile::Run run;
    run.id = 42;
    run.level = 2;
    run.candidates = 0x7F;
    run.completed_stages = {"1-1", "1-2", "1-3", "2-1", "2-2"};
    run.best_rounds = {3000, 4000, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    return run;
}

void BM_Observe(benchmark::State& state) {
    profile::Profile store;
    // Observes 199 other runs (ids 1 to 199) so the store holds many entries, then observes the
    // measured run once outside the timing to warm it.
    for (std::uint64_t id = 1; id < 200; ++id) {
        profile::Run other;
        other.id = id;
        other.stats.ticks = id;
        store.observe(other);
    }
    profile::Run run = warm_run();
    store.observe(run);
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Both tick counts move on before each call, so every observe sees a changed run.
        ++run.stats.ticks;
        ++run.round_ticks;
        support::AllocationCount count;
        store.observe(run);
        allocations += count.count();
    }
    benchmark::DoNotOptimize(store.data().lifetime.ticks);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("observe allocated once warm");
}
BENCHMARK(BM_Observe);

// Twenty stages each holding three minutes of ghost.
profile::Data ghost_profile() {
    profile::Data d;
    for (unsigned stage = 0; stage < 20; ++stage) {
        practice::Record r;
        r.ticks = 10800;
        // The bound is inclusive, so each record holds 10,801 frames; part = t / 4000 gives 0, 1
        // or 2.
        for (std::uint32_t t = 0; t <= r.ticks; ++t) {
            r.frames.push_back({.overlay = t % 3 == 0 ? std::optional<std::uint16_t>(t % 200) : std::nullopt,
                                .x = static_cast<std::int32_t>(t % 4000) - 100,
                                .y = static_cast<std::int32_t>(t % 700),
                                .frame = static_cast<std::uint16_t>(t % 202),
                                .mirror = t % 2 == 0,
                                .part = static_cast<std::uint8_t>(t / 4000)});
        }
        // Keys come from stage / 3 + 1 and stage % 3 + 1: stage 0 becomes "1-1", stage 4 "2-2",
        // and stage 19 "7-2", so the 20 keys are distinct.
        d.time_trials.emplace(std::to_string(stage / 3 + 1) + "-" + std::to_string(stage % 3 + 1), std::move(r));
    }
    return d;
}

void BM_WriteGhostProfile(benchmark::State& state) {
    const profile::Data d = ghost_profile();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = profile::file::write(d);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_mb"] = static_cast<double>(bytes) / 1e6;
    // Throughput uses the size of the text written on the last iteration, which is the same on
    // every iteration because d is const.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_WriteGhostProfile)->Unit(benchmark::kMillisecond);

void BM_LoadGhostProfile(benchmark::State& state) {
    support::TempDir dir;
    const auto path = dir / "profile.json";
    const std::string text = profile::file::write(ghost_profile());
    support::write_file(path, text);
    std::size_t peak = 0;
    for (auto _ : state) {
        // Records the highest heap use while this load runs.
        support::PeakHeap heap;
        profile::Profile store = profile::Profile::load(path);
        peak = std::max(peak, heap.bytes());
        // A non-empty status means the load failed, so the run is skipped with that message.
        if (!store.status().empty()) state.SkipWithError(store.status().c_str());
        benchmark::DoNotOptimize(store.data().time_trials.size());
    }
    // Peak heap per file byte: for example, a 22 MB file with a 66 MB peak gives 3.0 and passes,
    // while an 88 MB peak gives 4.0 and fails.
    const double ratio = static_cast<double>(peak) / static_cast<double>(text.size());
    state.counters["peak_per_file_byte"] = ratio;
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    if (ratio >= 4) state.SkipWithError("loading held four times the file or more");
}
BENCHMARK(BM_LoadGhostProfile)->Unit(benchmark::kMillisecond);

}  // namespace
