// The front-end art: building the title picture, drawing the title with its
// menu, the title's and the boot logo's ticks bare and as modes, and the
// intro's and the story's ticks and draws.

#include "front/intro.hpp"
#include "front/screens.hpp"
#include "front/story.hpp"
#include "front/title_art.hpp"
#include "front/title_screen.hpp"
#include "input/input.hpp"
#include "front/tohl_logo.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/cinema.hpp"
#include "support/cart/presets/front.hpp"
#include "support/common/alloc_count.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include <time.h>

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

namespace {

// This thread's processor time in microseconds: a tick timed by it does not
// count the time the machine gave to other work.
double thread_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// What one timed run of a cinematic screen gives: per tick its time, its
// heap allocations and whether it loaded art or maps.
struct Timings {
    std::vector<double> ticks_us;
    std::vector<std::size_t> allocations;
    std::vector<bool> loading;

    void add(double us, std::size_t allocated, bool loads) {
        ticks_us.push_back(us);
        allocations.push_back(allocated);
        loading.push_back(loads);
    }
};

// The runs repeat one sequence: each tick is taken at its fastest over the
// runs, so that a tick the machine interrupted does not count.
void report(benchmark::State& state, const std::vector<Timings>& runs) {
    double slowest = 0, loading = 0, sum = 0;
    std::size_t allocations = 0;
    const Timings& first = runs.front();
    const std::size_t count = first.ticks_us.size();
    for (std::size_t i = 0; i < count; ++i) {
        double fastest = first.ticks_us[i];
        for (const Timings& t : runs) fastest = std::min(fastest, t.ticks_us.at(i));
        (first.loading[i] ? loading : slowest) = std::max(first.loading[i] ? loading : slowest, fastest);
        if (!first.loading[i]) allocations += first.allocations[i];
        sum += fastest;
    }
    state.counters["mean_tick_us"] = count ? sum / static_cast<double>(count) : 0.0;
    state.counters["max_steady_tick_us"] = slowest;
    state.counters["max_loading_tick_us"] = loading;
    state.counters["steady_allocations"] = static_cast<double>(allocations);
}

// Whole intro runs of one sequence without input, each tick timed; the
// draw is not part of the tick. A tick that writes VRAM (the logo, the
// scenes' art and maps, the part-way map, the clearing of the planes) is
// timed apart from the others. Queuing a sound allocates the list the mode
// stack takes.
void BM_IntroRun(benchmark::State& state) {
    const auto code = static_cast<front_end::ScreenCode>(state.range(0));
    const auto front = support::cinema::front(support::preset_image("cinema"));
    std::vector<Timings> runs;
    for (auto _ : state) {
        state.PauseTiming();
        auto intro = intro::Intro::create(front, code);
        Timings t;
        state.ResumeTiming();
        auto vram = std::make_unique<std::array<std::uint8_t, 0x10000>>();
        for (bool done = false; !done;) {
            *vram = intro->video().vdp.vram;
            const double before = thread_us();
            support::AllocationCount count;
            done = intro->tick({}).has_value();
            // The last tick builds the next screen.
            const std::size_t allocated = done ? 0 : count.count();
            const double us = thread_us() - before;
            t.add(us, allocated, done || *vram != intro->video().vdp.vram);
            benchmark::DoNotOptimize(intro->take_audio());
        }
        state.PauseTiming();
        runs.push_back(std::move(t));
        state.ResumeTiming();
    }
    report(state, runs);
}
BENCHMARK(BM_IntroRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Whole story runs, Latin and Japanese: the load is the loading tick.
void BM_StoryRun(benchmark::State& state) {
    static const auto latin = support::preset_image("cinema");
    static const auto japanese = support::cinema::japanese_image(support::cinema::japanese_text());
    const auto front = support::cinema::front(state.range(0) == 0 ? latin : japanese);
    std::vector<Timings> runs;
    for (auto _ : state) {
        state.PauseTiming();
        auto story = story::Story::create(front);
        Timings t;
        state.ResumeTiming();
        for (bool done = false; !done;) {
            const double before = thread_us();
            support::AllocationCount count;
            done = story->tick({}).has_value();
            const std::size_t allocated = count.count();
            // The first tick loads; the last builds the next screen.
            t.add(thread_us() - before, allocated, done || t.ticks_us.empty());
        }
        state.PauseTiming();
        runs.push_back(std::move(t));
        state.ResumeTiming();
    }
    report(state, runs);
}
BENCHMARK(BM_StoryRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Building the story screen: the font's tiles and the release check.
void BM_StoryCreate(benchmark::State& state) {
    const auto front = support::cinema::front(support::preset_image("cinema"));
    for (auto _ : state) benchmark::DoNotOptimize(story::Story::create(front));
}
BENCHMARK(BM_StoryCreate)->Unit(benchmark::kMicrosecond);

// The intro's draw on the tick of the part-way map: the live picture, the
// old one and their composition; and an ordinary draw for comparison.
void BM_IntroDraw(benchmark::State& state) {
    const auto front = support::cinema::front(support::preset_image("cinema"));
    auto intro = intro::Intro::create(front, front_end::ScreenCode::IntroScenes);
    while (!intro->has_snapshot()) {
        if (intro->tick({})) {
            state.SkipWithError("no part-way map");
            return;
        }
    }
    if (state.range(0) == 0) intro->tick({});
    render::Frame frame;
    for (auto _ : state) {
        intro->draw(frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_IntroDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The boot logo and the title as the mode stack runs them: the screen
// around the animation, its sounds and its hand-over. The counters are the
// most heap allocations of one tick, the ticks that hand over not counted.
void BM_TohlLogoModeTick(benchmark::State& state) {
    const auto front = support::cinema::front(image());
    auto logo = front_end::TohlLogo::with_variant(front, static_cast<std::uint8_t>(state.range(0)));
    std::size_t allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        auto change = logo->tick({});
        if (!change) allocations = std::max(allocations, count.count());
        if (change) {
            state.PauseTiming();
            logo = front_end::TohlLogo::with_variant(front, static_cast<std::uint8_t>(state.range(0)));
            state.ResumeTiming();
        }
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_TohlLogoModeTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TitleModeTick(benchmark::State& state) {
    auto front = support::cinema::front(image());
    front.resume_menu = true;
    auto title = front_end::Title::create(front);
    for (int t = 0; t < 200; ++t) title->tick({});
    std::size_t allocations = 0;
    const input::Input down{input::mask(input::Button::Down), input::mask(input::Button::Down)};
    for (auto _ : state) {
        support::AllocationCount count;
        auto change = title->tick(down);
        allocations = std::max(allocations, count.count());
        benchmark::DoNotOptimize(title->take_audio());
        if (change) state.SkipWithError("the title left");
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_TitleModeTick)->Unit(benchmark::kMicrosecond);

}  // namespace
