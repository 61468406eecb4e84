// Reading and checking every constant of the gunboat, as a round-4 boss part
// load does (target 1 ms).

#include <benchmark/benchmark.h>

#include "bosses/boss4/boss4.hpp"
#include "support/cartridge.hpp"

namespace {

void BM_Boss4Load(benchmark::State& state) {
    const auto& image = support::preset_image("boss4");
    for (auto _ : state) {
        auto boss = bosses::boss4::Boss4::load(image);
        if (!boss) {
            state.SkipWithError("the gunboat did not load");
            break;
        }
        benchmark::DoNotOptimize(boss->parts.hull.data());
    }
}
BENCHMARK(BM_Boss4Load)->Unit(benchmark::kMicrosecond);

}  // namespace
