// The 600-tick headless engine demo with a capture, as a whole process:
// start-up, every tick, the final picture, the PPM file and the summary.

#include <benchmark/benchmark.h>

#include "support/common/process.hpp"

namespace {

void BM_HeadlessEngineDemoProcess(benchmark::State& state) {
    support::TempDir dir;
    const std::vector<std::string> args{"--demo", "--headless", "--capture", (dir / "demo.ppm").string()};
    for (auto _ : state) {
        auto r = support::run(TAVREL_NATIVE_PATH, args);
        if (r.status != 0) {
            state.SkipWithError(("tavrel-native failed: " + r.err).c_str());
            break;
        }
        benchmark::DoNotOptimize(r.out);
    }
}

BENCHMARK(BM_HeadlessEngineDemoProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
