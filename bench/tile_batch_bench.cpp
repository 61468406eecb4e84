// The tile compositor's CPU side on the benchmark's own fixture: the
// reference drawing of a 398-wide frame (target: 1 ms or less) and the
// palette texture's rows (target: 0.2 ms or less).

#include <benchmark/benchmark.h>

#include "desktop/benchmark.hpp"
#include "desktop/tile_batch.hpp"
#include "video/render.hpp"

namespace {

void BM_CpuDrawWideFixture(benchmark::State& state) {
    const auto batch = desktop::benchmark::fixture(398, 0);
    render::Frame frame(398);
    for (auto _ : state) {
        batch.cpu_draw(frame);
        benchmark::DoNotOptimize(frame.rgb().data());
    }
}
BENCHMARK(BM_CpuDrawWideFixture)->Unit(benchmark::kMillisecond);

void BM_PaletteRows(benchmark::State& state) {
    const auto batch = desktop::benchmark::fixture(398, 0);
    std::vector<std::uint8_t> rows;
    for (auto _ : state) {
        batch.palette_rgb(rows);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PaletteRows)->Unit(benchmark::kMillisecond);

}  // namespace
