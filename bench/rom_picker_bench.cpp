// Listing a folder of 10,000 entries for the ROM picker: 2,500 folders,
// 5,000 .bin files in mixed letter case and 2,500 other files, named out of
// order (target 50 ms).

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>

#include "desktop/rom_picker.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;

void BM_PickerEntries(benchmark::State& state) {
    const support::TempDir dir;
    for (unsigned i = 0; i < 10'000; ++i) {
        // A scrambled order, so the sort has work to do.
        const unsigned n = (i * 7'919u) % 10'000u;
        if (i % 4 == 0) {
            fs::create_directory(dir / fmt::format("folder {:05}", n));
        } else if (i % 4 == 3) {
            support::write_file(dir / fmt::format("notes {:05}.txt", n), "");
        } else {
            support::write_file(dir / fmt::format("dump {:05}.{}", n, i % 4 == 1 ? "bin" : "BIN"), "");
        }
    }
    for (auto _ : state) {
        auto list = desktop::rom_picker::entries(dir.path());
        if (!list || list->size() != 7'500) {
            state.SkipWithError("the folder did not list");
            break;
        }
        benchmark::DoNotOptimize(list->data());
    }
}
BENCHMARK(BM_PickerEntries)->Unit(benchmark::kMillisecond);

}  // namespace
