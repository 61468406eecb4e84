// The desktop loop's own work. A pass without a tick (title, clock, input
// hand-over, refit) costs at most 0.2 ms of CPU and allocates nothing; a
// tick of the engine demo with drawing, the audio push and the upload costs
// at most 1 ms and allocates nothing once its buffers have grown; the clock-paced presents of a 10 s windowed run have a
// median period of 16.67 ± 0.3 ms.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_events.hpp"
#include "app/entry.hpp"
#include "app/headless.hpp"
#include "desktop/audio.hpp"
#include "desktop/presentation.hpp"
#include "desktop/transfer.hpp"
#include "game/scene.hpp"
#include "settings/settings.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"
#include "support/desktop/gui_text.hpp"
#include "support/desktop/software_target.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

using support::NoDevices;

// What a pass does around its events when no tick falls due, for the
// engine demo in a 1194 x 672 window: the title, the clock, the input
// hand-over and the refit.
void BM_PassWithoutTick(benchmark::State& state) {
    Options options;
    render::Frame frame(398);
    NoDevices devices;
    desktop::LoopState loop(options, frame, nullptr, devices, settings::Settings{});
    loop.base_title = desktop::base_title(options);
    loop.shown_title = loop.base_title;
    loop.reset_clock(desktop::Steady::now());
    (void)desktop::presentation::fit_frame_to_output(frame, 1194, 672, loop.settings);
    std::size_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        loop.status.reset();
        loop.settings_changed = false;
        loop.window_settings_changed = false;
        loop.had_event = false;
        if (auto title = desktop::window_title(loop)) benchmark::DoNotOptimize(*title);
        // Well inside one tick: nothing falls due.
        ticks += loop.clock.advance(std::chrono::microseconds(1));
        benchmark::DoNotOptimize(desktop::prepare_ticks(loop));
        benchmark::DoNotOptimize(desktop::presentation::fit_frame_to_output(frame, 1194, 672, loop.settings));
        allocations += count.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a pass without a tick allocated");
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_PassWithoutTick)->Unit(benchmark::kMicrosecond);

// One tick of the engine demo as the loop runs it: scripted input, the
// tick, the silent sound tick with the beep pushed into the ring, the
// drawing and the flat upload through SDL's software renderer (so the time
// is the CPU's). The audio callback's drain runs outside the timing.
void BM_DemoTick(benchmark::State& state) {
    const support::SoftwareTarget target(398, 224);
    SDL_Renderer* renderer = target.renderer;
    SDL_Texture* texture = target.texture;
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        Scene scene{Scene::Demo{}};
        render::Frame frame(398);
        settings::Settings s;
        desktop::transfer::CrtPass crt = std::unexpected<std::string>("CRT requires the desktop OpenGL renderer.");
        desktop::transfer::Buffers buffers;
        auto [producer, consumer] = audio_output::audio_ring(48000);
        desktop::audio::AudioOutput audio(std::move(producer));
        std::array<std::int16_t, TICK_SAMPLES> samples{};
        std::vector<float> floats;
        floats.reserve(TICK_SAMPLES);
        std::vector<float> drained(TICK_SAMPLES);
        std::uint64_t t = 0;
        const auto tick = [&]() -> Result<void> {
            const input::Input in = scene.scripted_input(t);
            if (scene.tick(in, frame.width())) audio.demo_remaining = desktop::audio::DEMO_BEEP_FRAMES;
            auto rendered = render_sound_tick(nullptr, scene, in, false, samples);
            audio.push_tick(samples, rendered && *rendered, s.gain(), floats);
            scene.draw(frame);
            ++t;
            auto sent = buffers.upload(renderer, texture, crt, frame, s, true);
            if (!sent) return fail(sent.error());
            return {};
        };
        // The buffers grow on the first tick.
        (void)tick();
        consumer.render(drained);
        std::size_t allocations = 0;
        for (auto _ : state) {
            support::AllocationCount count;
            if (auto ran = tick(); !ran) state.SkipWithError(ran.error().c_str());
            allocations += count.count();
            state.PauseTiming();
            consumer.render(drained);
            state.ResumeTiming();
        }
        state.counters["allocations"] = static_cast<double>(allocations);
        if (allocations != 0) state.SkipWithError("a demo tick allocated once grown");
    }
}
BENCHMARK(BM_DemoTick)->Unit(benchmark::kMicrosecond);

// The windowed engine demo for 600 ticks on a private X server, paced by
// the clock, with the presentation log on: the median period between
// presents.
void BM_ClockPacedPeriods(benchmark::State& state) {
    support::Xvfb xvfb;
    if (xvfb.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    double median_ms = 0;
    for (auto _ : state) {
        const auto run = support::run_native({"--demo", "--mute", "--frames", "600"},
                                             {{"TAVREL_VSYNC", "0"}, {"TAVREL_PRESENT_LOG", "1"}});
        if (run.status != 0) {
            state.SkipWithError(run.err.c_str());
            return;
        }
        std::vector<double> periods;
        std::istringstream lines(run.err);
        std::string line;
        while (std::getline(lines, line)) {
            const auto first = line.find(',');
            if (first == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
            periods.push_back(std::stod(line.substr(first + 1)) / 1000.0);
        }
        if (periods.empty()) {
            state.SkipWithError("no presents logged");
            return;
        }
        std::nth_element(periods.begin(), periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2),
                         periods.end());
        median_ms = periods[periods.size() / 2];
        state.counters["presents"] = static_cast<double>(periods.size());
    }
    state.counters["median_ms"] = median_ms;
    if (median_ms < 16.37 || median_ms > 16.97) state.SkipWithError("median period outside 16.67 +- 0.3 ms");
}
BENCHMARK(BM_ClockPacedPeriods)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
