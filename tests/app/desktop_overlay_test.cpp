// The performance overlay in the desktop loop's GUI frames: the figures the
// loop hands it from the frame it shows, read back through Dear ImGui's log.

#include "app/desktop_events.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/gui.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/scene.hpp"
#include "support/desktop/gui_frames.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using support::NoDevices;

class Overlay : public support::GuiFrames {
protected:
    std::string frames(const desktop::LoopState& state, desktop::performance::Size viewport) {
        return logged_frames([&](desktop::gui::Ui& ui) { desktop::show_performance(ui, state, viewport, "software"); });
    }
};

// A game in play drawn the way the loop draws it: the overlay counts the
// sprites of the frame's sprite table, not its palette slots.
TEST_F(Overlay, ShowsTheSpriteCountAndSizeOfTheFrameOnScreen) {
    Scene scene{Scene::Play{std::make_unique<modes::Modes>(std::make_unique<game::Game>(support::fresh_game()))}};
    render::Frame frame(render::WIDE_WIDTH);
    for (std::uint64_t t = 0; t < 30; ++t) scene.tick(scene.scripted_input(t), frame.width());
    scene.draw(frame);
    ASSERT_GT(frame.sprite_count(), 0u);
    ASSERT_NE(frame.sprite_count(), frame.slot_count());

    const Options options;
    NoDevices devices;
    desktop::LoopState state(options, frame, nullptr, devices, settings::Settings{});
    state.performance.visible = true;
    const std::string text = frames(state, {1194, 672});
    EXPECT_NE(text.find(fmt::format("Sprites {} | upload 0.0 KiB | ticks 0", frame.sprite_count())), std::string::npos)
        << text;
    EXPECT_NE(text.find("Source 398x224 | view 1194x672 px"), std::string::npos) << text;
    EXPECT_NE(text.find("Renderer: software"), std::string::npos) << text;

    // Hidden, it draws nothing.
    state.performance.visible = false;
    EXPECT_EQ(frames(state, {1194, 672}).find("Sprites"), std::string::npos);
}

}  // namespace
