#pragma once

// Whole Dear ImGui frames without a window: SDL's software renderer for the
// GUI's textures, a canvas that records, and the text a frame drew read back
// through Dear ImGui's log.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/gui.hpp"
#include "support/desktop/fake_canvas.hpp"
#include "support/desktop/gui_text.hpp"
#include "support/desktop/software_target.hpp"

namespace support {

class GuiFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(target_.renderer, nullptr) << SDL_GetError();
        auto gui = desktop::gui::Gui::create(target_.renderer, std::nullopt);
        ASSERT_TRUE(gui.has_value()) << gui.error();
        gui_.emplace(std::move(*gui));
    }

    // Draws three frames of `show(ui)`, calling `between()` after each; the
    // text the last one drew (the first frame of an auto-sized window only
    // measures it).
    template <class Show, class Between>
    std::string logged_frames(Show&& show, Between&& between) {
        std::string logged;
        for (int pass = 0; pass < 3; ++pass) {
            FakeCanvas canvas;
            const auto drawn = gui_->draw(canvas, [&](desktop::gui::Ui& ui) {
                log_window_into(logged);
                show(ui);
            });
            EXPECT_TRUE(drawn.has_value()) << drawn.error();
            between();
        }
        return logged;
    }

    template <class Show>
    std::string logged_frames(Show&& show) {
        return logged_frames(show, [] {});
    }

    SoftwareTarget target_{1280, 800};
    std::optional<desktop::gui::Gui> gui_;
};

}  // namespace support
