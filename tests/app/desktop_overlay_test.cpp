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
#include "support/desktop/fake_canvas.hpp"
#include "support/desktop/gui_text.hpp"
#include "support/desktop/software_target.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using support::NoDevices;

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(target_.renderer, nullptr) << SDL_GetError();
        auto gui = desktop::gui::Gui::create(target_.renderer, std::nullopt);
        ASSERT_TRUE(gui.has_value()) << gui.error();
        gui_.emplace(std::move(*gui));
    }

    // The text the overlay drew in the last of a few GUI frames (the first
    // frame of an auto-sized window only measures it).
    std::string frames(const desktop::LoopState& state, desktop::performance::Size viewport) {
        std::string logged;
        for (int pass = 0; pass < 3; ++pass) {
            support::FakeCanvas canvas;
            const auto drawn = gui_->draw(canvas, [&](desktop::gui::Ui& ui) {
                support::log_window_into(logged);
                desktop::show_performance(ui, state, viewport, "software");
            });
            EXPECT_TRUE(drawn.has_value()) << drawn.error();
        }
        return logged;
    }

    support::SoftwareTarget target_{1280, 800};
    std::optional<desktop::gui::Gui> gui_;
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
