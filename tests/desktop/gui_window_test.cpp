// The GUI in a real window of a private X server: clicks and typing sent
// through the X server, and the drawn pixels read back.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "desktop/gui.hpp"
#include "desktop/performance.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

using desktop::gui::Gui;
using desktop::gui::Ui;
using Rgb = std::array<double, 3>;

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
// The picture the GUI is drawn over.
constexpr Rgb PICTURE{240, 160, 80};
// The style's window background, as Dear ImGui packs it into bytes.
constexpr Rgb WINDOW_BG{19, 20, 24};

ImVec2 centre_of_item() {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    return {(min.x + max.x) / 2, (min.y + max.y) / 2};
}

class GuiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        std::filesystem::current_path(work_.path());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("gui", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        id_ = support::x11_window_id(window_);
        ASSERT_FALSE(id_.empty()) << SDL_GetError();
        auto gui = Gui::create(renderer_, std::nullopt);
        ASSERT_TRUE(gui.has_value()) << gui.error();
        gui_.emplace(std::move(*gui));
        const auto focus = support::run_x_tool({"xdotool", "windowfocus", "--sync", id_});
        ASSERT_EQ(focus.status, 0) << focus.err;
        // Typed text reaches SDL only in the window with its keyboard focus.
        drain_until([&] { return SDL_GetKeyboardFocus() == window_; }, "the keyboard focus");
    }
    void TearDown() override {
        gui_.reset();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::filesystem::current_path(cwd_);
    }

    // Hands the events from the X server to the GUI as they arrive, with no
    // frame between them, as one pass of the main loop would take those it
    // finds, until `done` holds; fails the test when that takes a minute.
    // `releases_` counts the mouse buttons released and `typed_` holds the
    // text typed so far.
    void drain_until(const std::function<bool()>& done, const char* what) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            SDL_PumpEvents();
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                gui_->handle_event(event);
                if (event.type == SDL_MOUSEBUTTONUP) ++releases_;
                if (event.type == SDL_TEXTINPUT) typed_ += event.text.text;
            }
            if (done()) return;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no " << what << " in a minute";
                return;
            }
            SDL_Delay(5);
        }
    }

    template <class Build>
    void frame(Build build) {
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(PICTURE[0]), static_cast<Uint8>(PICTURE[1]),
                               static_cast<Uint8>(PICTURE[2]), 255);
        SDL_RenderClear(renderer_);
        const auto drawn = gui_->draw(renderer_, build);
        ASSERT_TRUE(drawn.has_value()) << drawn.error();
    }

    Rgb pixel(int x, int y) {
        std::array<std::uint8_t, 4> p{};
        const SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, p.data(), 4), 0) << SDL_GetError();
        return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
    }

    // `alpha` of the window background over the picture.
    static Rgb over(double alpha) {
        Rgb out{};
        for (std::size_t i = 0; i < 3; ++i) out[i] = alpha * WINDOW_BG[i] + (1 - alpha) * PICTURE[i];
        return out;
    }

    static void expect_near(const Rgb& got, const Rgb& want, const char* where) {
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2.0) << where << " channel " << i;
    }

    support::Xvfb xvfb_;
    support::ScopedEnv driver_{{{"SDL_VIDEODRIVER", "x11"}}};
    support::TempDir work_;
    std::filesystem::path cwd_ = std::filesystem::current_path();
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string id_;
    std::optional<Gui> gui_;
    int releases_ = 0;
    std::string typed_;
};

TEST_F(GuiWindow, ClicksAndTypingReachTheWidgets) {
    int clicks = 0;
    std::string field;
    ImVec2 button_centre, field_centre;
    const auto form = [&](Ui&) {
        ImGui::SetNextWindowPos({40, 40});
        ImGui::SetNextWindowSize({400, 200});
        ImGui::Begin("Form", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (ImGui::Button("Press")) ++clicks;
        button_centre = centre_of_item();
        ImGui::InputText("##field", &field);
        field_centre = centre_of_item();
        ImGui::End();
    };
    const auto click_at = [&](ImVec2 at) {
        // Press and release arrive together, before the next frame.
        const int before = releases_;
        const auto out = support::run_x_tool({"xdotool", "mousemove", "--window", id_,
                                              std::to_string(static_cast<int>(at.x)),
                                              std::to_string(static_cast<int>(at.y)), "click", "1"});
        ASSERT_EQ(out.status, 0) << out.err;
        drain_until([&] { return releases_ > before; }, "button release");
    };

    for (int i = 0; i < 2; ++i) frame(form);
    click_at(button_centre);
    for (int i = 0; i < 3; ++i) frame(form);
    EXPECT_EQ(clicks, 1);

    click_at(field_centre);
    for (int i = 0; i < 2; ++i) frame(form);
    EXPECT_TRUE(gui_->wants_text());
    EXPECT_TRUE(gui_->wants_keyboard());
    SDL_StartTextInput();
    const auto typed = support::run_x_tool({"xdotool", "type", "--delay", "30", "tavrel"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    drain_until([&] { return typed_.size() >= 6; }, "typed text");
    for (int i = 0; i < 2; ++i) frame(form);
    EXPECT_EQ(field, "tavrel");
    EXPECT_EQ(clicks, 1);

    // Inside the form's left padding: the window background over the picture.
    expect_near(pixel(45, 140), over(250.0 / 255), "form");
    expect_near(pixel(30, 140), PICTURE, "beside the form");
}

TEST_F(GuiWindow, OverlayAndToastOverThePicture) {
    desktop::performance::Performance overlay;
    overlay.visible = true;
    for (int i = 0; i < 10; ++i) overlay.observe(std::chrono::microseconds(16'667));
    const std::optional<desktop::performance::Toast> toast{
        {"Screenshot saved: screenshots/tavrel-1.png", std::chrono::steady_clock::now() + std::chrono::seconds(30)}};
    const auto both = [&](Ui& ui) {
        overlay.show(ui, {320, 224}, {800, 560}, 12, "software");
        desktop::performance::feedback(ui, toast);
    };
    for (int i = 0; i < 3; ++i) frame(both);

    // The overlay's top-right box at 0.9 background alpha, 8 points in.
    const Rgb overlay_bg = over(230.0 / 255);
    expect_near(pixel(WIDTH - 30, 12), overlay_bg, "overlay below its top edge");
    expect_near(pixel(WIDTH - 12, 60), overlay_bg, "overlay inside its right edge");
    expect_near(pixel(WIDTH - 30, 4), PICTURE, "above the overlay");
    expect_near(pixel(WIDTH - 4, 60), PICTURE, "right of the overlay");

    // The toast's box, 8 points from the bottom-left corner, at the style's
    // own background alpha.
    const Rgb toast_bg = over(250.0 / 255);
    expect_near(pixel(12, HEIGHT - 28), toast_bg, "toast inside its left edge");
    expect_near(pixel(100, HEIGHT - 12), toast_bg, "toast above its bottom edge");
    expect_near(pixel(4, HEIGHT - 28), PICTURE, "left of the toast");
    expect_near(pixel(100, HEIGHT - 4), PICTURE, "below the toast");

    // Without a configuration path no layout file appears.
    gui_.reset();
    EXPECT_FALSE(std::filesystem::exists(work_ / "imgui.ini"));
}

}  // namespace
