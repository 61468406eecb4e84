// Reading a frame out: a full picture of indexed tile pixels resolved to RGB.

#include "video/render.hpp"

#include <benchmark/benchmark.h>

namespace {

// A frame covered with tiles drawn from 16 CRAM-line palettes, with a CRAM
// change part-way down, as a stage picture would be.
render::Frame tiled_frame(std::size_t width) {
    render::Frame frame(width);
    std::array<render::Palette, 16> palettes{};
    for (std::size_t p = 0; p < palettes.size(); ++p) {
        for (std::size_t i = 0; i < 16; ++i) {
            palettes[p][i] = render::Color{static_cast<std::uint8_t>(p * 16), static_cast<std::uint8_t>(i * 16), 7};
        }
    }
    render::Tile tile;
    for (std::size_t i = 0; i < tile.bytes.size(); ++i) tile.bytes[i] = static_cast<std::uint8_t>(i * 37 + 0x11);
    const std::int32_t left = frame.view_left();
    const std::int32_t right = frame.view_right();
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(render::HEIGHT); y += 8) {
        for (std::int32_t x = left; x < right; x += 8) {
            const auto n = static_cast<std::size_t>((x - left) / 8 + y) % palettes.size();
            frame.tile(tile, render::PaletteRef::Cram(static_cast<std::uint8_t>(n % 4), palettes[n]), x, y);
        }
    }
    frame.change_cram_line(render::CramChange{112, 1, palettes[3]});
    return frame;
}

void resolve(benchmark::State& state) {
    render::Frame frame = tiled_frame(static_cast<std::size_t>(state.range(0)));
    const render::Slot slot = frame.slot(render::Palette{});
    for (auto _ : state) {
        // Any write drops the cached picture.
        frame.index_pixel(0, 0, slot, 0);
        benchmark::DoNotOptimize(frame.rgb().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(render::HEIGHT));
}

}  // namespace

// Targets: 320 x 224 within 0.2 ms, 4096 x 224 within 3 ms.
BENCHMARK(resolve)->Arg(320)->Arg(4096)->Unit(benchmark::kMicrosecond);
