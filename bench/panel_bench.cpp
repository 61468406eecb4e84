// One frame of the developer panel with its busiest tabs shown (Controls
// with 24 binding buttons, Tools with the plot and the cheats): at most 2 ms
// of CPU including Dear ImGui's conversion to geometry. The hand-over's
// thumbnail step with nothing changed uploads nothing.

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
#include "support/game_fixture.hpp"
#include "support/software_target.hpp"

namespace {

using bench::NullCanvas;

class CountingImages final : public desktop::PanelDevices {
public:
    std::size_t images = 0;
    Result<void> set_image(std::size_t, std::span<const std::uint8_t>, std::uint32_t, std::uint32_t) override {
        ++images;
        return {};
    }
    Result<void> refit() override { return {}; }
};

void select(desktop::gui::Gui& gui, std::string_view tab) {
    ImGuiContext& g = *gui.context();
    for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
        ImGuiTabBar* bar = g.TabBars.TryGetMapData(n);
        if (!bar) continue;
        for (const ImGuiTabItem& item : bar->Tabs) {
            if (std::string_view(bar->GetTabName(&item)) == tab) bar->NextSelectedTabId = item.ID;
        }
    }
}

void panel_frames(benchmark::State& state, std::string_view tab) {
    const support::SoftwareTarget target(1280, 720);
    SDL_Renderer* renderer = target.renderer;
    {
        auto gui = renderer ? desktop::gui::Gui::create(renderer, std::nullopt) : fail(SDL_GetError());
        if (!gui) {
            state.SkipWithError(gui.error().c_str());
        } else {
            Scene scene{Scene::Play{std::make_unique<modes::Modes>(std::make_unique<game::Game>(support::fresh_game()))}};
            auto tools = devtools::DevTools::create(
                std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
            tools.stages = {{{1, 1, 0}, 3}, {{1, 2, 0}, 2}};
            desktop::panel::Panel panel(std::filesystem::temp_directory_path() / "tavrel-bench-no-art-packs");
            for (int i = 0; i < 180; ++i) panel.observe_present(16.0f + static_cast<float>(i % 3));
            settings::Settings settings;
            desktop::panel::PanelInfo info;
            info.ticks = 1234;
            NullCanvas canvas;
            const auto frame = [&] {
                auto drawn = gui->draw(canvas, [&](desktop::gui::Ui& ui) {
                    benchmark::DoNotOptimize(panel.show(ui, scene, &tools, settings, info));
                });
                if (!drawn) state.SkipWithError(drawn.error().c_str());
            };
            for (int i = 0; i < 3; ++i) {
                frame();
                select(*gui, tab);
            }
            for (auto _ : state) frame();
        }
    }
}

void BM_PanelFrameControls(benchmark::State& state) { panel_frames(state, "Controls"); }
void BM_PanelFrameTools(benchmark::State& state) { panel_frames(state, "Tools"); }
void BM_PanelFrameSaves(benchmark::State& state) { panel_frames(state, "Saves"); }
BENCHMARK(BM_PanelFrameControls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelFrameTools)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelFrameSaves)->Unit(benchmark::kMicrosecond);

// Eight filled slots already uploaded: a pass compares and sends nothing.
void BM_PanelThumbnailsUnchanged(benchmark::State& state) {
    auto tools = devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    modes::Modes modes(std::make_unique<game::Game>(support::fresh_game()));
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
