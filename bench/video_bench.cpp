// The hero's frames (loading and drawing) and the front-end VDP model.

#include "cart/assets/player_assets.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/video.hpp"
#include "support/common/alloc_count.hpp"
#include "video/vdp.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace pa = assets::player_assets;

const std::vector<std::uint8_t>& player_image() {
    static const std::vector<std::uint8_t> image = [] {
        support::Cartridge c;
        support::video::player_frames(c);
        return c.image();
    }();
    return image;
}

// 204 video-memory states, each restored from the resident one by its dirty ranges.
void BM_PlayerLoad(benchmark::State& state) {
    const auto& image = player_image();
    for (auto _ : state) {
        auto assets = pa::PlayerAssets::load(image);
        if (!assets) state.SkipWithError(assets.error().c_str());
        benchmark::DoNotOptimize(assets);
    }
}
BENCHMARK(BM_PlayerLoad)->Unit(benchmark::kMillisecond);

// A 4x4-cell frame drawn straight into the frame and into a recorded table;
// the counter is the heap allocations of one draw (the table's lists keep
// their storage from picture to picture).
void BM_PlayerFrameDraw(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    pa::PlayerFrame frame;
    for (std::uint8_t u = 0; u < 4; ++u) {
        for (std::uint8_t v = 0; v < 4; ++v) {
            render::Tile t;
            t.bytes.fill(static_cast<std::uint8_t>(0x11 * (u + v + 1)));
            frame.tiles.push_back(pa::PlayerTile{t, 1, 8 * u - 16, 8 * v - 32, false, false});
        }
    }
    frame.pieces.push_back(pa::PlayerPiece{0, 16, -16, -32, 4, 4});
    render::Lines lines;
    render::Frame out;
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (record) out.begin_sprite_table();
        support::AllocationCount count;
        frame.draw(out, lines, 160, 112, true);
        allocations = count.count();
        if (record) out.end_sprite_table();
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_PlayerFrameDraw)->Arg(0)->Arg(1);

// A full screen: both planes covered with tiles, 40 sprites, shadow/highlight.
void BM_VdpRender(benchmark::State& state) {
    auto v = std::make_unique<vdp::Vdp>();
    for (std::size_t i = 0; i < 0xC000; ++i) v->vram[i] = static_cast<std::uint8_t>(i * 37 + 1);
    for (std::uint32_t i = 0; i < 64 * 64; ++i) {
        v->write_word(static_cast<std::uint16_t>(0xC000 + 2 * i), static_cast<std::uint16_t>(i % 1500 | (i & 1) << 15));
        v->write_word(static_cast<std::uint16_t>(0xE000 + 2 * i), static_cast<std::uint16_t>((i * 7) % 1500 | 0x2000));
    }
    for (std::uint16_t i = 0; i < 64; ++i) v->cram[i] = static_cast<std::uint16_t>(i * 0x0123 & 0x0EEE);
    for (std::size_t s = 0; s < 40; ++s) {
        v->sprites[s] = {static_cast<std::uint16_t>(128 + (s * 13) % 200), static_cast<std::uint16_t>(0x0F00 | (s + 1)),
                         static_cast<std::uint16_t>(s * 16), static_cast<std::uint16_t>(128 + (s * 29) % 300)};
    }
    v->shadow_highlight = state.range(0) != 0;
    render::Frame out;
    for (auto _ : state) {
        v->render(out, render::Fade::Out(0));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_VdpRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
