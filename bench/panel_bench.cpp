// One frame of the developer panel with its busiest tabs shown (Controls
// with 24 binding buttons, Tools with the plot and the cheats, Art packs,
// the Gallery with its picture): at most 2 ms of CPU including Dear ImGui's
// conversion to geometry; an idle gallery draws nothing. The hand-over's
// thumbnail step with nothing changed uploads nothing; a gallery redraw of a
// stage part costs at most 5 ms.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "app/desktop_panel.hpp"
#include "desktop/gui.hpp"
#include "null_canvas.hpp"
#include "desktop/panel.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/desktop/software_target.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using bench::NullCanvas;

// Counts set_image calls so the thumbnail benchmark can tell whether a pass sent anything; refit
// reports success without doing anything.
class CountingImages final : public desktop::PanelDevices {
public:
    // Number of set_image calls since construction; the benchmark reads it after the warm-up pass
    // and again after the timed loop.
    std::size_t images = 0;
    Result<void> set_image(std::size_t, std::span<const std::uint8_t>, std::uint32_t, std::uint32_t) override {
        ++images;
        return {};
    }
    Result<void> refit() override { return {}; }
};

// Walks every tab bar in the ImGui context and sets NextSelectedTabId on each tab whose label
// equals tab, so the switch happens on the next frame; a label that matches nothing leaves every
// bar as it was.
void select(desktop::gui::Gui& gui, std::string_view tab) {
    ImGuiContext& g = *gui.context();
    for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
        // TabBars is a pool whose slots can be empty, so a null entry is skipped rather than
        // dereferenced.
        ImGuiTabBar* bar = g.TabBars.TryGetMapData(n);
        if (!bar) continue;
        for (const ImGuiTabItem& item : bar->Tabs) {
            if (std::string_view(bar->GetTabName(&item)) == tab) bar->NextSelectedTabId = item.ID;
        }
    }
}

// Builds a 1280 x 720 software renderer, a Gui, a play scene over a fresh game, dev tools with two
// stages and a panel, then times whole panel frames with the named tab selected.
void panel_frames(benchmark::State& state, std::string_view tab) {
    const support::SoftwareTarget target(1280, 720);
    SDL_Renderer* renderer = target.renderer;
    {
        // With no renderer, fail(SDL_GetError()) turns the missing renderer into an error result,
        // so the benchmark is skipped with SDL's message instead of creating a Gui on a null
        // renderer.
        auto gui = renderer ? desktop::gui::Gui::create(renderer, std::nullopt) : fail(SDL_GetError());
        if (!gui) {
            state.SkipWithError(gui.error().c_str());
        } else {
            Scene scene{Scene::Play{std::make_unique<modes::Modes>(std::make_unique<game::Game>(support::fresh_game()))}};
            auto tools = devtools::DevTools::create(
                std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
            tools.stages = {{{1, 1, 0}, 3}, {{1, 2, 0}, 2}};
            desktop::panel::Panel panel(std::filesystem::temp_directory_path() / "tavrel-bench-no-art-packs");
            // Feeds 180 present times cycling 16, 17, 18 ms so the panel holds a history to show.
            for (int i = 0; i < 180; ++i) panel.observe_present(16.0f + static_cast<float>(i % 3));
            settings::Settings settings;
            desktop::panel::PanelInfo info;
            info.ticks = 1234;
            NullCanvas canvas;
            std::size_t redraws = 0;
            const auto frame = [&] {
                // prepare returns true when the gallery draws its picture; that is counted so the
                // idle check below can see a redraw.
                if (panel.gallery.prepare(support::game_image(), tools.stages)) ++redraws;
                auto drawn = gui->draw(canvas, [&](desktop::gui::Ui& ui) {
                    benchmark::DoNotOptimize(panel.show(ui, scene, &tools, settings, info));
                });
                if (!drawn) state.SkipWithError(drawn.error().c_str());
            };
            // ImGui only knows a tab once it has been submitted, and a selection applies on the
            // following frame, so frames and selections alternate before timing; after this the
            // chosen tab is current.
            for (int i = 0; i < 3; ++i) {
                frame();
                select(*gui, tab);
            }
            // Redraws from the warm-up frames are excluded; only redraws inside the timed loop
            // count as an idle gallery drawing again.
            const std::size_t before = redraws;
            for (auto _ : state) frame();
            // Shown and idle, the gallery draws nothing.
            if (redraws != before) state.SkipWithError("an idle gallery drew its picture again");
        }
    }
}

void BM_PanelFrameControls(benchmark::State& state) { panel_frames(state, "Controls"); }
void BM_PanelFrameArtPacks(benchmark::State& state) { panel_frames(state, "Art packs"); }
void BM_PanelFrameGallery(benchmark::State& state) { panel_frames(state, "Gallery"); }
void BM_PanelFrameTools(benchmark::State& state) { panel_frames(state, "Tools"); }
void BM_PanelFrameSaves(benchmark::State& state) { panel_frames(state, "Saves"); }
BENCHMARK(BM_PanelFrameControls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelFrameArtPacks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelFrameGallery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelFrameTools)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelFrameSaves)->Unit(benchmark::kMicrosecond);

// The gallery's stage page redrawn at a new camera each time: at most 5 ms.
void BM_GalleryRedrawStagePart(benchmark::State& state) {
    const std::vector<devtools::Substage> stages{{{1, 1, 0}, 1}};
    desktop::gallery::Gallery gallery;
    gallery.shown = true;
    if (!gallery.prepare(support::game_image(), stages)) state.SkipWithError(gallery.error.c_str());
    std::int32_t x = 0;
    for (auto _ : state) {
        // x alternates 0, 8, 0, 8, so each iteration moves the camera by 8 pixels and prepare must
        // redraw; a false return means it did not.
        x ^= 8;
        gallery.viewer->camera.first = x;
        if (!gallery.prepare(support::game_image(), stages)) state.SkipWithError("no redraw after a camera move");
    }
}
BENCHMARK(BM_GalleryRedrawStagePart)->Unit(benchmark::kMillisecond);

// Eight filled slots already uploaded: a pass compares and sends nothing.
void BM_PanelThumbnailsUnchanged(benchmark::State& state) {
    auto tools = devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    modes::Modes modes(std::make_unique<game::Game>(support::fresh_game()));
    // Selects and saves into every slot from 0 to SLOTS - 1, so each slot has a thumbnail to
    // upload.
    for (std::size_t s = 0; s < devtools::SLOTS; ++s) {
        tools.selected = s;
        tools.save(modes, s);
    }
    desktop::PanelHost host(desktop::panel::Panel(std::filesystem::temp_directory_path() / "tavrel-bench-no-art-packs"));
    CountingImages images;
    (void)desktop::upload_thumbnails(host, tools, images);
    const std::size_t first = images.images;
    for (auto _ : state) benchmark::DoNotOptimize(desktop::upload_thumbnails(host, tools, images));
    if (images.images != first) state.SkipWithError("an unchanged thumbnail was uploaded again");
    state.counters["uploads_first_pass"] = static_cast<double>(first);
}
BENCHMARK(BM_PanelThumbnailsUnchanged);

}  // namespace
