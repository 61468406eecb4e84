// Extracting every part of one substage: sections, stage plan, camera bounds,
// boss planes, scroll model, art, palettes and plane B maps. Target: 20 ms.

#include <benchmark/benchmark.h>

#include "support/cart/presets/stage.hpp"
#include "support/cart/stage_extract.hpp"

namespace {

void extract_substage(benchmark::State& state, stage::id::StageId first, std::size_t parts) {
    const auto image = support::stage::image_with(support::stage::default_stages());
    for (auto _ : state) {
        for (std::size_t p = 0; p < parts; ++p) {
            stage::id::StageId id = first;
            id.part = static_cast<std::uint8_t>(p);
            auto part = support::stage::extract(image, id);
            if (!part) {
                state.SkipWithError(part.error().c_str());
                return;
            }
            benchmark::DoNotOptimize(part);
        }
    }
}

// Three parts: vertical, door and reload.
void BM_ExtractSubstage12(benchmark::State& state) { extract_substage(state, {1, 2, 0}, 3); }
// The 3-3 corridor arena with its boss planes and boss art.
void BM_ExtractSubstage33(benchmark::State& state) { extract_substage(state, {3, 3, 0}, 1); }

BENCHMARK(BM_ExtractSubstage12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractSubstage33)->Unit(benchmark::kMillisecond);

}  // namespace
