// The desktop's per-pass work: the input mask is asked after every event
// (at most 0.5 µs); scanlines and the grayed picture of a 1194 x 672 output
// (at most 3 ms each, no allocation once the buffer has grown); a settings
// file of 1,000 lines parses in at most 1 ms; the flat upload of a 398 x 224
// frame with scanlines 50, focused or grayed, costs at most 0.5 ms of CPU and
// allocates nothing once its buffers have grown.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/input.hpp"
#include "desktop/presentation.hpp"
#include "desktop/transfer.hpp"
#include "settings/settings.hpp"
#include "video/render.hpp"
#include "support/common/alloc_count.hpp"
#include "support/desktop/software_target.hpp"

namespace {

// Argument 0 passes an empty name and argument 1 passes "Bench Pad", the virtual pad's own name.
void BM_InputMask(benchmark::State& state) {
    // Without the game-controller subsystem there is no pad to attach, so the run is skipped.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // The description gives the virtual joystick every controller axis and button, with the
    // game-controller type, so it can be opened as a game controller.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Bench Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    const std::vector<SDL_GameController*> pads{pad};
    // The input map is built from default settings, and the right arrow and space keys are held
    // for every call.
    const desktop::input::InputMap map{settings::Settings{}};
    desktop::input::HeldKeys keys;
    keys.set(SDL_SCANCODE_RIGHT);
    keys.set(SDL_SCANCODE_SPACE);
    for (auto _ : state) benchmark::DoNotOptimize(map.mask(keys, pads, state.range(0) ? "Bench Pad" : ""));
    // Teardown runs in reverse order: close the controller, detach the virtual joystick, then quit
    // the subsystem.
    SDL_GameControllerClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
BENCHMARK(BM_InputMask)->Arg(0)->Arg(1);

// The picture is built once, on first use, and shared by both filters. It holds 1194 x 672 x 3 =
// 2,407,104 bytes, each set to i * 7 truncated to a byte, so index 37 gives 259, stored as 3.
const std::vector<std::uint8_t>& picture() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(1194 * 672 * 3);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7);
        return p;
    }();
    return pixels;
}

// The first filter call, outside the loop, grows the output buffer. Each timed call after it has
// its allocations counted on its own, and the counts are summed.
template <class Filter>
void filter_bench(benchmark::State& state, Filter filter) {
    std::vector<std::uint8_t> out;
    filter(out);
    std::size_t allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        filter(out);
        allocations += count.count();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the filter allocated once grown");
}

void BM_Scanlines(benchmark::State& state) {
    filter_bench(state, [](std::vector<std::uint8_t>& out) {
        // Reads the shared picture at width 1194 and writes into the reused buffer.
        desktop::presentation::scanlines(picture(), 1194, 3, 50, out);
    });
}
BENCHMARK(BM_Scanlines)->Unit(benchmark::kMillisecond);

void BM_GrayOut(benchmark::State& state) {
    filter_bench(state, [](std::vector<std::uint8_t>& out) { desktop::presentation::gray_out(picture(), out); });
}
BENCHMARK(BM_GrayOut)->Unit(benchmark::kMillisecond);

void BM_ParseSettings(benchmark::State& state) {
    // The text starts as the default settings file. Its line count is taken so that padding brings
    // the total to 1,000 lines.
    std::string text = settings::Settings{}.to_ini();
    const std::size_t known = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    for (std::size_t i = known; i < 1000; ++i) {
        // Every third line is a section header drawn from seven names; the others are key lines.
        // For example, i = 9 gives "[extra2]" and i = 10 gives "key10 = value, more".
        text += i % 3 == 0 ? "[extra" + std::to_string(i % 7) + "]\n" : "key" + std::to_string(i) + " = value, more\n";
    }
    // Each iteration parses the whole 1,000-line text from scratch.
    for (auto _ : state) benchmark::DoNotOptimize(settings::Settings::parse(text));
}
BENCHMARK(BM_ParseSettings)->Unit(benchmark::kMicrosecond);

// Through SDL's software renderer, so the time is the CPU's: graying,
// scanlines and the texture update. Argument: focused (1) or not (0).
void BM_TransferUpload(benchmark::State& state) {
    // The target is the 398 x 224 size of the frame filled below.
    const support::SoftwareTarget target(398, 224);
    SDL_Renderer* renderer = target.renderer;
    SDL_Texture* texture = target.texture;
    // Without a texture the run is reported as an error and no timed loop runs.
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        render::Frame frame(398);
        for (std::int32_t y = 0; y < 224; ++y) {
            for (std::int32_t x = 0; x < 398; ++x) {
                // Red is x truncated to a byte, so it wraps after 255; green is y; blue is fixed
                // at 90.
                frame.pixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90});
            }
        }
        settings::Settings s;
        s.crt = true;
        s.scanlines = 50;
        // The CRT pass holds only an error, as it does without the desktop OpenGL renderer, even
        // though the settings turn CRT on.
        desktop::transfer::CrtPass crt = std::unexpected<std::string>("CRT requires the desktop OpenGL renderer.");
        desktop::transfer::Buffers buffers;
        const bool focused = state.range(0) != 0;
        (void)buffers.upload(renderer, texture, crt, frame, s, focused);
        std::size_t allocations = 0;
        for (auto _ : state) {
            support::AllocationCount count;
            auto sent = buffers.upload(renderer, texture, crt, frame, s, focused);
            allocations += count.count();
            // A failed upload marks the run as errored but does not stop the loop.
            if (!sent) state.SkipWithError(sent.error().c_str());
            benchmark::DoNotOptimize(sent);
        }
        state.counters["allocations"] = static_cast<double>(allocations);
        // Allocations are checked once, after every timed upload has been counted.
        if (allocations != 0) state.SkipWithError("the upload allocated once grown");
    }
}
BENCHMARK(BM_TransferUpload)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
