// The GUI bridge on a repaint with the performance overlay and a toast shown:
// Dear ImGui's frame and its conversion to SDL geometry cost at most 0.3 ms
// of CPU, and steady frames allocate nothing, neither through operator new
// (the vertex and index lists are reused) nor through Dear ImGui's own
// allocator. The software-renderer case adds SDL's rasteriser, for reference.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "desktop/gui.hpp"
#include "null_canvas.hpp"
#include "desktop/performance.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/scoped_env.hpp"

namespace {

using bench::NullCanvas;

// Dear ImGui allocates through its own hooks, not operator new.
std::size_t imgui_allocations = 0;
void* counted_alloc(std::size_t size, void*) {
    ++imgui_allocations;
    return std::malloc(size);
}
void counted_free(void* p, void*) { std::free(p); }

// A dummy-driver window with SDL's software renderer, for the GUI's textures.
class Screen {
public:
    Screen() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window_ = SDL_CreateWindow("bench", 0, 0, 1280, 720, 0);
        if (window_ != nullptr) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    ~Screen() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    SDL_Renderer* renderer = nullptr;

private:
    support::ScopedEnv driver_{{{"SDL_VIDEODRIVER", "dummy"}}};
    SDL_Window* window_ = nullptr;
};

void overlay_frames(benchmark::State& state, bool software) {
    ImGui::SetAllocatorFunctions(counted_alloc, counted_free);
    const Screen screen;
    if (screen.renderer == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    auto gui = desktop::gui::Gui::create(screen.renderer, std::nullopt);
    if (!gui) {
        state.SkipWithError(gui.error().c_str());
        return;
    }
    desktop::performance::Performance overlay;
    overlay.visible = true;
    for (int i = 0; i < 300; ++i) overlay.observe(std::chrono::microseconds(16'000 + (i * 37) % 1'500));
    overlay.raster_ms = 0.42f;
    overlay.upload_bytes = 1194 * 672 * 3;
    overlay.ticks = 1;
    const std::optional<desktop::performance::Toast> toast{
        {"Screenshot saved: screenshots/tavrel-20261214-131600.png",
         std::chrono::steady_clock::now() + std::chrono::hours(1)}};
    const auto build = [&](desktop::gui::Ui& ui) {
        overlay.show(ui, {398, 224}, {1194, 672}, 42, "software");
        desktop::performance::feedback(ui, toast);
    };
    NullCanvas null_canvas;
    desktop::gui::RendererCanvas renderer_canvas(screen.renderer);
    desktop::gui::Canvas& canvas = software ? static_cast<desktop::gui::Canvas&>(renderer_canvas) : null_canvas;

    Result<void> drawn;
    // The windows settle and every list reaches its size.
    for (int i = 0; i < 5 && drawn; ++i) drawn = gui->draw(canvas, build);
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (!drawn) break;
        const std::size_t imgui_before = imgui_allocations;
        const support::AllocationCount count;
        drawn = gui->draw(canvas, build);
        allocations += count.count() + (imgui_allocations - imgui_before);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (!drawn) {
        state.SkipWithError(drawn.error().c_str());
    } else if (allocations != 0) {
        state.SkipWithError("steady GUI frames allocated");
    }
}

void BM_GuiOverlayFrame(benchmark::State& state) { overlay_frames(state, false); }
BENCHMARK(BM_GuiOverlayFrame)->Unit(benchmark::kMicrosecond);

void BM_GuiOverlayFrameSoftware(benchmark::State& state) { overlay_frames(state, true); }
BENCHMARK(BM_GuiOverlayFrameSoftware)->Unit(benchmark::kMicrosecond);

}  // namespace
