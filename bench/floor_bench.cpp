// The machine's floor for a frame: every pixel of a 224-line picture written
// once, as RGB, from a palette lookup of an index buffer. Drawing a game frame
// and copying a game are measured against this loop on the same CPU.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game.hpp"
#include "support/common/alloc_count.hpp"
#include "support/game/game_fixture.hpp"
#include "video/render.hpp"

namespace {

void BM_FloorPaletteFrame(benchmark::State& state) {
    const auto width = static_cast<std::size_t>(state.range(0));
    const std::size_t pixels = width * render::HEIGHT;
    std::vector<std::uint8_t> indexes(pixels);
    for (std::size_t i = 0; i < pixels; ++i) indexes[i] = static_cast<std::uint8_t>((i * 37 + i / width) & 63);
    std::array<render::Color, 64> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = render::Color{static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(255 - i), 7};
    }
    // Each colour packed in a word: a pixel is one lookup and one 4-byte
    // store whose last byte the next pixel overwrites.
    std::array<std::uint32_t, 64> packed{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        packed[i] = static_cast<std::uint32_t>(palette[i].r) | static_cast<std::uint32_t>(palette[i].g) << 8 |
                    static_cast<std::uint32_t>(palette[i].b) << 16;
    }
    std::vector<std::uint8_t> rgb(pixels * 3 + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(indexes.data());
        const std::uint8_t* __restrict in = indexes.data();
        std::uint8_t* __restrict out = rgb.data();
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint32_t c = packed[in[i]];
            std::memcpy(out, &c, 4);
            out += 3;
        }
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pixels));
}

// A game frame drawn and resolved to RGB, as every tick of play draws it:
// round 1-1's first part after 150 ticks of the scripted walk (both planes
// with art in every cell, the player, enemies and the status strip). Goal:
// within twice the floor above at each width. The counter is the heap
// allocations of a frame once the frame's lists have grown.
void BM_GameDrawFrame(benchmark::State& state) {
    const auto width = static_cast<std::size_t>(state.range(0));
    game::Game g = support::fresh_game({1, 1, 0});
    for (std::uint64_t t = 0; t < 150; ++t) {
        g.tick(g.scripted_input(t));
        g.cues.clear();
    }
    render::Frame frame(width);
    g.draw(frame);
    benchmark::DoNotOptimize(frame.rgb().data());
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        g.draw(frame);
        benchmark::DoNotOptimize(frame.rgb().data());
        allocations += count.count();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(width * render::HEIGHT));
}

}  // namespace

BENCHMARK(BM_FloorPaletteFrame)->Arg(320)->Arg(398)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameDrawFrame)->Arg(320)->Arg(398)->Arg(4096)->Unit(benchmark::kMicrosecond);
