// The front-end art: building the title picture, drawing the title with its
// menu, and the title's and the boot logo's ticks.

#include "front/title_art.hpp"
#include "front/title_screen.hpp"
#include "game/input.hpp"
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

// The whole title picture from the image: logo, picture, texts, sprites.
void BM_TitleArtTitle(benchmark::State& state) {
    for (auto _ : state) {
        auto art = TitleArt::title(image());
        if (!art) state.SkipWithError(art.error().c_str());
        benchmark::DoNotOptimize(art);
    }
}
BENCHMARK(BM_TitleArtTitle)->Unit(benchmark::kMillisecond);

// The title past its fade-in with the menu open at row 2, top 1.
std::unique_ptr<front_end::TitleState> title_at_menu() {
    auto title = std::make_unique<front_end::TitleState>(front_end::TitleState::create(image(), {}, 0));
    if (!title->art) return nullptr;
    std::uint16_t frame_counter = 0, speed_mask = 0;
    for (std::uint32_t t = 1; title->fading_in; ++t)
        title->tick({image(), t, false, 0, 0}, 0, ++frame_counter, speed_mask);
    title->open_menu(image(), 2, 1);
    title->menu_context(false, "status line");
    return title;
}

// One draw of the title at its menu: a working copy of the art, the menu
// drawn into it, the picture composed and the status line lettered.
void BM_TitleDraw(benchmark::State& state) {
    const auto title = title_at_menu();
    auto font = text::Font::load(image());
    if (!title || !font) {
        state.SkipWithError("no title art");
        return;
    }
    render::Frame frame;
    for (auto _ : state) {
        title->draw(image(), frame, render::Fade::In(14), *font);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_TitleDraw)->Unit(benchmark::kMicrosecond);

// A title tick at its menu: the displayed copies, one animation step, the
// cursor moved; the counter is the heap allocations of the last tick.
void BM_TitleTick(benchmark::State& state) {
    const auto title = title_at_menu();
    if (!title) {
        state.SkipWithError("no title art");
        return;
    }
    std::uint16_t frame_counter = 0, speed_mask = 0;
    std::uint32_t ticks = 100;
    std::size_t allocations = 0;
    const auto down = input::mask(input::Button::Down);
    for (auto _ : state) {
        support::AllocationCount count;
        const auto choice = title->tick({image(), ++ticks, false, 0, 0}, down, ++frame_counter, speed_mask);
        allocations = count.count();
        benchmark::DoNotOptimize(choice);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_TitleTick)->Unit(benchmark::kMicrosecond);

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
