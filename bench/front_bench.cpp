// The front-end art: building the title picture, drawing the title with its
// menu, and the title's and the boot logo's ticks.

#include "front/title_art.hpp"
#include "front/tohl_logo.hpp"
#include "support/alloc_count.hpp"
#include "support/cart_front.hpp"
#include "support/cartridge.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

namespace {

using title_art::TitleArt;

const std::vector<std::uint8_t>& image() { return support::preset_image("front"); }

std::unique_ptr<TitleArt> built_title() {
    auto art = TitleArt::title(image());
    if (!art) return nullptr;
    return std::make_unique<TitleArt>(*std::move(art));
}

// The whole title picture from the image: logo, picture, texts, sprites.
void BM_TitleArtTitle(benchmark::State& state) {
    for (auto _ : state) {
        auto art = TitleArt::title(image());
        if (!art) state.SkipWithError(art.error().c_str());
        benchmark::DoNotOptimize(art);
    }
}
BENCHMARK(BM_TitleArtTitle)->Unit(benchmark::kMillisecond);

// One draw of the title at its menu: a working copy of the art, the menu
// drawn into it, and the picture composed.
void BM_TitleDraw(benchmark::State& state) {
    const auto art = built_title();
    if (!art) {
        state.SkipWithError("no title art");
        return;
    }
    while (art->fade_in()) {
    }
    const std::string_view items[] = {"NEW GAME", "PRACTICE", "OPTIONS", "ACHIEVEMENTS", "STATISTICS", "QUIT"};
    auto work = std::make_unique<TitleArt>();
    render::Frame frame;
    for (auto _ : state) {
        *work = *art;
        const auto drawn = work->scrolling_menu(image(), items, 1, 3, 2);
        benchmark::DoNotOptimize(drawn);
        work->vdp.render(frame, render::Fade::In(14));
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_TitleDraw)->Unit(benchmark::kMicrosecond);

// The art's share of a title tick after the fade-in: the displayed copies
// of its line scroll, colours and sprites, and one animation step; the
// counter is the heap allocations of one tick.
void BM_TitleArtTick(benchmark::State& state) {
    const auto art = built_title();
    if (!art) {
        state.SkipWithError("no title art");
        return;
    }
    while (art->fade_in()) {
    }
    auto display = std::make_unique<vdp::Vdp>();
    std::uint16_t frame_counter = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        display->hscroll = art->vdp.hscroll;
        display->cram = art->vdp.cram;
        display->sprites = art->vdp.sprites;
        art->animate(frame_counter++);
        allocations = count.count();
        benchmark::DoNotOptimize(display->cram);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_TitleArtTick)->Unit(benchmark::kMicrosecond);

// Whole boot-logo runs of one variant, timed per tick; the counter is the
// heap allocations of all the runs' ticks.
void BM_LogoTick(benchmark::State& state) {
    const auto variant = static_cast<std::uint8_t>(state.range(0));
    auto created = tohl_logo::Logo::create(image(), variant, 0);
    if (!created) {
        state.SkipWithError(created.error().c_str());
        return;
    }
    const auto fresh = std::make_unique<tohl_logo::Logo>(*std::move(created));
    auto logo = std::make_unique<tohl_logo::Logo>(*fresh);
    std::int64_t ticks = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        *logo = *fresh;
        state.ResumeTiming();
        support::AllocationCount count;
        while (logo->tick(false) == tohl_logo::Outcome::Running) ++ticks;
        ++ticks;
        allocations += count.count();
    }
    state.SetItemsProcessed(ticks);
    state.counters["tick"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_LogoTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
