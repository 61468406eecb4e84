// The performance overlay in the desktop loop's GUI frames: the figures the
// loop hands it from the frame it shows, read back through Dear ImGui's log.

#include "app/desktop_events.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop_panel.hpp"
#include "desktop/gui.hpp"
#include "desktop/panel.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/scene.hpp"
#include "support/desktop/gui_frames.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using support::NoDevices;

class Overlay : public support::GuiFrames {
protected:
    // A game 30 ticks into play, drawn into `frame` the way the loop draws
    // it: a picture whose sprite count differs from its palette slots. The
    // overlay is shown.
    void SetUp() override {
        support::GuiFrames::SetUp();
        for (std::uint64_t t = 0; t < 30; ++t) scene.tick(scene.scripted_input(t), frame.width());
        scene.draw(frame);
        ASSERT_GT(frame.sprite_count(), 0u);
        ASSERT_NE(frame.sprite_count(), frame.slot_count());
        state.performance.visible = true;
    }

    std::string frames(desktop::performance::Size viewport) {
        return logged_frames([&](desktop::gui::Ui& ui) { desktop::show_performance(ui, state, viewport, "software"); });
    }

    std::string sprites_line() const {
        return fmt::format("Sprites {} | upload 0.0 KiB | ticks 0", frame.sprite_count());
    }

    render::Frame frame{render::WIDE_WIDTH};
    Scene scene{Scene::Play{std::make_unique<modes::Modes>(std::make_unique<game::Game>(support::fresh_game()))}};
    const Options options;
    NoDevices devices;
    desktop::LoopState state{options, frame, nullptr, devices, settings::Settings{}};
};

// A game in play drawn the way the loop draws it: the overlay counts the
// sprites of the frame's sprite table, not its palette slots.
TEST_F(Overlay, ShowsTheSpriteCountAndSizeOfTheFrameOnScreen) {
    const std::string text = frames({1194, 672});
    EXPECT_NE(text.find(sprites_line()), std::string::npos) << text;
    EXPECT_NE(text.find("Source 398x224 | view 1194x672 px"), std::string::npos) << text;
    EXPECT_NE(text.find("Renderer: software"), std::string::npos) << text;

    // Hidden, it draws nothing.
    state.performance.visible = false;
    EXPECT_EQ(frames({1194, 672}).find("Sprites"), std::string::npos);
}

// The loop's two GUI frames, the one without the panel and the one with it,
// each hand the overlay the sprites of the frame on screen. The overlay is
// the first window of either frame, so the log holds its text.
TEST_F(Overlay, BothGuiFramesOfTheLoopCountTheSpritesOfTheFrameOnScreen) {
    desktop::PanelHost host{desktop::panel::Panel(std::filesystem::temp_directory_path() / "tavrel-no-art-packs")};
    const desktop::panel::PanelInfo info;
    const std::optional<desktop::performance::Toast> no_toast;
    const desktop::performance::Size viewport{1194, 672};
    struct Case {
        const char* name;
        std::function<void(desktop::gui::Ui&)> frame;
    };
    const Case cases[] = {
        {"without the panel",
         [&](desktop::gui::Ui& ui) { desktop::overlay_frame(ui, state, viewport, "software", no_toast); }},
        {"with the panel",
         [&](desktop::gui::Ui& ui) {
             desktop::panel_frame(ui, state, host, scene, nullptr, info, viewport, "software", no_toast);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = logged_frames(c.frame);
        EXPECT_NE(text.find(sprites_line()), std::string::npos) << text;
        EXPECT_NE(text.find("Source 398x224 | view 1194x672 px"), std::string::npos) << text;
    }
}

}  // namespace
