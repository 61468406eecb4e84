// The window functions on a real window of a private X server, checked the
// way a window manager sees them.

#include "desktop/presentation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "desktop/icon.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

// xvfb_ and driver_ are built before SetUp runs, so the X server exists and SDL_VIDEODRIVER is set
// to x11 before the video subsystem starts.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("start", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 224,
                                   SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        // id_ holds the window's X11 id as a string, ready to pass to the command-line tools.
        id_ = support::x11_window_id(window_);
        ASSERT_FALSE(id_.empty()) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Once the X server has done what SDL asked of it, runs an X tool on it.
    support::RunResult tool(const std::vector<std::string>& args) {
        // Syncing first makes sure the tool sees the result of SDL's last request and not an
        // earlier state.
        EXPECT_TRUE(support::x11_sync(window_)) << "no X11 window";
        return support::run_x_tool(args);
    }

    support::Xvfb xvfb_;
    support::ScopedEnv driver_{{{"SDL_VIDEODRIVER", "x11"}}};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string id_;
};

TEST_F(Window, IconIs64By64WithBlackTransparent) {
    const auto bmp = desktop::icon::bmp();
    // A 64 x 64 BMP at 3 bytes per pixel with a 54-byte header: 54 + 12,288 = 12,342 bytes.
    ASSERT_EQ(bmp.size(), 12'342u);
    ASSERT_TRUE(desktop::presentation::set_icon(window_).has_value());
    // Raw ARGB words: width, height, then 64 x 64 pixels.
    const auto out = tool({"xprop", "-id", id_, "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+\n", "_NET_WM_ICON"});
    ASSERT_EQ(out.status, 0) << out.err;
    std::vector<unsigned long> words;
    std::size_t at = out.out.find('=');
    ASSERT_NE(at, std::string::npos) << out.out;
    for (++at; at < out.out.size();) {
        std::size_t used = 0;
        // Base 0 lets stoul read decimal and 0x-prefixed hex alike. used moves past the number,
        // and the loop below skips the separators.
        words.push_back(std::stoul(out.out.substr(at), &used, 0));
        at += used;
        while (at < out.out.size() && (out.out[at] == ',' || out.out[at] == ' ' || out.out[at] == '\n')) ++at;
    }
    ASSERT_EQ(words.size(), 2u + 64 * 64);
    EXPECT_EQ(words[0], 64u);
    EXPECT_EQ(words[1], 64u);
    // Exactly the icon's black pixels are clear; the others opaque.
    std::size_t clear = 0;
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 64; ++x) {
            // BMP rows are stored bottom-up in BGR order after the 54-byte header, so row y of the
            // icon starts at file row 63 - y.
            const std::uint8_t* bgr = bmp.data() + 54 + ((63 - y) * 64 + x) * 3;
            const bool black = (bgr[0] | bgr[1] | bgr[2]) == 0;
            const unsigned long argb = words[2 + y * 64 + x];
            EXPECT_EQ(argb >> 24, black ? 0u : 0xFFu) << x << "," << y;
            if (!black) {
                // For opaque pixels the low 24 bits must be the BMP colour reordered to RGB.
                EXPECT_EQ(argb & 0xFFFFFF, (bgr[2] << 16u) | (bgr[1] << 8u) | bgr[0]) << x << "," << y;
            }
            clear += black;
        }
    }
    // The bounds require both clear and opaque pixels in real numbers, so an icon that is all one
    // or the other fails.
    EXPECT_GT(clear, 1000u);
    EXPECT_LT(clear, 64u * 64 - 500);
}

TEST_F(Window, TitleKeepsItsUtf8Bytes) {
    // The title holds a multi-byte UTF-8 sequence. xdotool must read back the same bytes, followed
    // by a newline.
    const std::string title = "Tavrel \xE2\x80\x94 Bind Up (1/12)";
    ASSERT_TRUE(desktop::presentation::set_title(renderer_, title).has_value());
    const auto out = tool({"xdotool", "getwindowname", id_});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, title + "\n");

    // A title with an embedded NUL is refused, and the message names the byte's index.
    const auto nul = desktop::presentation::set_title(renderer_, std::string("a\0b", 3));
    ASSERT_FALSE(nul.has_value());
    EXPECT_EQ(nul.error(), "window title holds a NUL byte at position 1");
}

TEST_F(Window, WindowSettingsSizeTheWindow) {
    settings::Settings s;
    s.scale = 2;
    s.widescreen = true;
    // At scale 2 with widescreen on, the window must become 796 x 448. 448 is 224 x 2.
    ASSERT_TRUE(desktop::presentation::apply_window_settings(renderer_, s).has_value());
    const auto out = tool({"xwininfo", "-id", id_});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find("Width: 796\n"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("Height: 448\n"), std::string::npos) << out.out;

    const auto rect = desktop::presentation::game_rect(renderer_, s);
    ASSERT_TRUE(rect.has_value()) << rect.error();
    EXPECT_EQ(*rect, (desktop::presentation::Rect{0, 0, 796, 448}));
    render::Frame frame;
    const auto fitted = desktop::presentation::fit_frame_to_window(frame, renderer_, s);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_TRUE(*fitted);
    // The frame is fitted to the window: 796 / 2 = 398 game pixels wide.
    EXPECT_EQ(frame.width(), 398u);

    s.widescreen = false;
    s.scale = 1;
    // Turning widescreen off and the scale back to 1 must shrink the window to the native 320 x
    // 224.
    ASSERT_TRUE(desktop::presentation::apply_window_settings(renderer_, s).has_value());
    const auto small = tool({"xwininfo", "-id", id_});
    EXPECT_NE(small.out.find("Width: 320\n"), std::string::npos) << small.out;
    EXPECT_NE(small.out.find("Height: 224\n"), std::string::npos) << small.out;
}

}  // namespace
