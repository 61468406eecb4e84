// The art-pack library and template export: exporting a builder stage at 4x
// (within 2 s) and refreshing a library of 50 unchanged packs (within 1 ms).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "art_pack/library.hpp"
#include "art_pack/template.hpp"
#include "support/art_pack/zip_writer.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;

// Each iteration exports the preset "game" image at the scale named by the argument (1, 4 or 10)
// into the same `template` path under the temporary folder.
void BM_ExportTemplate(benchmark::State& state) {
    const auto& image = support::preset_image("game");
    const support::TempDir dir;
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        const auto done = art_pack::template_::export_template(image, {1, 1, 0}, dir / "template", scale);
        if (!done) {
            state.SkipWithError(done.error().c_str());
            break;
        }
        // The export is removed with the clock stopped, so each iteration writes into an absent
        // folder and only the export itself is timed.
        state.PauseTiming();
        fs::remove_all(dir / "template");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportTemplate)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_RefreshUnchangedLibrary(benchmark::State& state) {
    const support::TempDir dir;
    const fs::path folder = dir / "packs";
    // Each of the 25 rounds adds one folder pack and one ZIP pack, for 50 packs in all; folder
    // packs are named "Pack k" and ZIP packs "Zip k", so no two share a name.
    for (int k = 0; k < 25; ++k) {
        const std::string name = fmt::format("Pack {}", k);
        fs::create_directories(folder / name);
        support::write_file(folder / name / "pack.json", R"({"version":1,"name":")" + name + R"("})");
        support::write_zip(folder / fmt::format("pack-{}.zip", k),
                           {{"pack.json", R"({"version":1,"name":"Zip )" + std::to_string(k) + R"("})"}});
    }
    art_pack::library::Library library(folder);
    // A count other than 50 means the setup is not what the refresh should walk over, so the run
    // is flagged.
    if (library.entries().size() != 50) state.SkipWithError("the library did not list 50 packs");
    for (auto _ : state) {
        // Nothing on disk changes between iterations, so every refresh measures the unchanged
        // case.
        library.refresh();
        benchmark::DoNotOptimize(library.entries().data());
    }
}
BENCHMARK(BM_RefreshUnchangedLibrary)->Unit(benchmark::kMicrosecond);

}  // namespace
