// A full stage scene: both planes in both priority passes, the scenery
// sprites and the world padding, then the picture resolved to RGB. And the
// copy of a running part's viewer that a save state held in memory makes.

#include "video/viewer.hpp"

#include <benchmark/benchmark.h>

#include "support/common/alloc_count.hpp"
#include "support/video/viewer_fixture.hpp"

namespace {

void scene(benchmark::State& state) {
    // Round 3 substage 1: a vertical part with a plane-B name table and the
    // layout-source plane A; round 1 substage 1: the forest's banded plane B.
    viewer::Viewer v = support::stage_viewer({static_cast<std::uint8_t>(state.range(1)), 1, 0});
    render::Frame frame(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        support::draw_scene(v, frame);
        benchmark::DoNotOptimize(frame.rgb().data());
    }
}
BENCHMARK(scene)->ArgsProduct({{320, 4096}, {1, 3}})->Unit(benchmark::kMicrosecond);

// The same scene with a scale-4 art pack in a 398-pixel frame: plane cells
// drawn by the art runs, the enlarged picture resolved. Once the art is
// encoded (the first picture), a picture allocates nothing.
void scene_with_pack(benchmark::State& state) {
    const viewer::Viewer v = support::stage_viewer({static_cast<std::uint8_t>(state.range(0)), 1, 0});
    const auto pack = support::stage_pack(v, 4, true).load();
    render::Frame frame(render::WIDE_WIDTH);
    frame.set_art_pack(pack);
    support::draw_scene(v, frame);
    benchmark::DoNotOptimize(frame.presentation_rgb().data());
    const support::AllocationCount count;
    for (auto _ : state) {
        support::draw_scene(v, frame);
        benchmark::DoNotOptimize(frame.presentation_rgb().data());
    }
    if (count.count() != 0) state.SkipWithError("a picture with art allocated");
}
BENCHMARK(scene_with_pack)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The viewer of a part that has run for a while: its working tiles, colour
// lines, layout and effect clocks are copied, the extracted assets shared.
void copy_viewer(benchmark::State& state) {
    viewer::Viewer v = support::stage_viewer({static_cast<std::uint8_t>(state.range(0)), 1, 0});
    for (int t = 0; t < 60; ++t) v.advance_effects();
    for (auto _ : state) {
        viewer::Viewer copy = v;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copy_viewer)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
