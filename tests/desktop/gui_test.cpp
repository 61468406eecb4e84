// The GUI bridge with real Dear ImGui frames, drawn by SDL's software
// renderer on the dummy video driver or recorded by a fake canvas.

#include "desktop/gui.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <sys/stat.h>

#include <array>
#include <cfloat>
#include <filesystem>
#include <utility>
#include <vector>

#include "desktop/performance.hpp"
#include "support/common/fifo.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/fake_canvas.hpp"

namespace {

using desktop::gui::Gui;
using desktop::gui::texture_id;
using desktop::gui::Ui;

// Each test gets SDL video on the dummy driver, a 640 x 480 window with a software renderer whose
// pixels can be read back, and a Gui with no layout file; driver_ is a member, so the driver
// variable is in place before SetUp starts SDL.
class GuiDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("gui", 0, 0, 640, 480, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        // No layout path: nothing is read and no imgui.ini is written, as the layout-file test
        // checks.
        auto gui = Gui::create(renderer_, std::nullopt);
        ASSERT_TRUE(gui.has_value()) << gui.error();
        gui_.emplace(std::move(*gui));
    }
    void TearDown() override {
        // The Gui goes first, while renderer_ still exists, because its font and image textures
        // were made by that renderer.
        gui_.reset();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void set_image(std::size_t id, int width, int height, std::array<std::uint8_t, 3> rgb) {
        // Pixels are tightly packed RGB, three bytes each and width times height of them, which is
        // the length set_image checks against.
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgb.begin(), rgb.end());
        const auto set = gui_->set_image(renderer_, id, pixels, static_cast<std::uint32_t>(width),
                                         static_cast<std::uint32_t>(height));
        ASSERT_TRUE(set.has_value()) << set.error();
    }

    std::array<std::uint8_t, 3> pixel(int x, int y) {
        // RGBA32 lays the bytes out as red, green, blue, alpha in memory; alpha is dropped.
        std::array<std::uint8_t, 4> p{};
        const SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, p.data(), 4), 0) << SDL_GetError();
        return {p[0], p[1], p[2]};
    }

    int draw_lists() {
        // GetDrawData reads the current context, so the Gui's own context is made current for the
        // call and the previous one, whichever it was, is restored.
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(gui_->context());
        const int count = ImGui::GetDrawData()->CmdListsCount;
        ImGui::SetCurrentContext(previous);
        return count;
    }

    support::ScopedEnv driver_{{{"SDL_VIDEODRIVER", "dummy"}}};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::optional<Gui> gui_;
};

// A window of fixed place and size without decoration.
void box(const char* name, ImVec2 pos, ImVec2 size) {
    // Fixed position and size with no title bar, scrollbars or saved settings, so the window's
    // pixels and vertices fall at known places.
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
}

TEST_F(GuiDrawing, AFrameWithoutWindowsDrawsNothingAndClearsTheClip) {
    const SDL_Rect clip{1, 2, 3, 4};
    SDL_RenderSetClipRect(renderer_, &clip);
    // A frame that opens no window yields no draw lists, yet the clip set before it is still
    // switched off afterwards.
    ASSERT_TRUE(gui_->draw(renderer_, [](Ui&) {}).has_value());
    EXPECT_EQ(draw_lists(), 0);
    EXPECT_FALSE(SDL_RenderIsClipEnabled(renderer_));

    // Neither the hidden overlay nor an expired toast makes a window.
    desktop::performance::Performance overlay;
    // The toast's time is the moment it was made, already past when the frame is drawn; the
    // overlay has not been made visible.
    const std::optional<desktop::performance::Toast> old{{"old", std::chrono::steady_clock::now()}};
    support::FakeCanvas canvas;
    ASSERT_TRUE(gui_->draw(canvas, [&](Ui& ui) {
                       overlay.show(ui, {320, 224}, {640, 448}, 0, "software");
                       desktop::performance::feedback(ui, old);
                   }).has_value());
    EXPECT_EQ(draw_lists(), 0);
    EXPECT_TRUE(canvas.draws.empty());

    // A window draws, and the clip is none again afterwards.
    SDL_RenderSetClipRect(renderer_, &clip);
    ASSERT_TRUE(gui_->draw(renderer_, [](Ui&) {
                       box("Box", {10, 10}, {100, 50});
                       ImGui::End();
                   }).has_value());
    EXPECT_GT(draw_lists(), 0);
    EXPECT_FALSE(SDL_RenderIsClipEnabled(renderer_));
}

TEST_F(GuiDrawing, HighDensityFramesScaleToPixels) {
    support::FakeCanvas canvas;
    // A window of 800 x 600 points over 1600 x 1200 pixels: the display size stays in points and
    // the scale is 2.
    canvas.window = {800, 600};
    canvas.drawable = {1600, 1200};
    ImVec2 display;
    const auto frame = [&] {
        canvas.draws.clear();
        return gui_->draw(canvas, [&](Ui& ui) {
            display = ui.display_size();
            box("Box", {10, 20}, {100, 50});
            ImGui::End();
        });
    };
    ASSERT_TRUE(frame().has_value());
    EXPECT_EQ(display.x, 800);
    EXPECT_EQ(display.y, 600);
    ASSERT_FALSE(canvas.draws.empty());
    // The window spans (10, 20)-(110, 70) points; its border's anti-aliased
    // edge reaches one point further out.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const auto& draw : canvas.draws) {
        for (const std::int32_t i : draw.indices) {
            const SDL_FPoint p = draw.vertices[static_cast<std::size_t>(i)].position;
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    // Each edge is the window's edge pushed out one point and then doubled: (10 - 1) x 2 = 18, (20
    // - 1) x 2 = 38, (110 + 1) x 2 = 222, (70 + 1) x 2 = 142.
    EXPECT_NEAR(left, 18, 0.01);
    EXPECT_NEAR(top, 38, 0.01);
    EXPECT_NEAR(right, 222, 0.01);
    EXPECT_NEAR(bottom, 142, 0.01);

    // A zero-sized window keeps the previous scale.
    canvas.window = {0, 0};
    canvas.drawable = {0, 0};
    ASSERT_TRUE(frame().has_value());
    ImGui::SetCurrentContext(gui_->context());
    EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, 2);
    EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.y, 2);
}

TEST_F(GuiDrawing, ListsBeyond65536VerticesUseVertexOffsets) {
    support::FakeCanvas canvas;
    ASSERT_TRUE(gui_->draw(canvas, [](Ui&) {
                       box("Many", {0, 0}, {600, 400});
                       ImDrawList* list = ImGui::GetWindowDrawList();
                       // Each filled rectangle adds four vertices, so 20,000 of them make at least
                       // 80,000, more than 16-bit indices can address; the list is then split with
                       // vertex offsets, and the submitted indices, offset added, must reach that
                       // high while each stays within its draw's vertices.
                       for (int i = 0; i < 20'000; ++i) {
                           const float x = static_cast<float>(i % 100) * 5;
                           const float y = static_cast<float>(i / 100) * 2;
                           list->AddRectFilled({x, y}, {x + 4, y + 1}, IM_COL32_WHITE);
                       }
                       ImGui::End();
                   }).has_value());
    std::int32_t highest = 0;
    for (const auto& draw : canvas.draws) {
        for (const std::int32_t i : draw.indices) {
            highest = std::max(highest, i);
            ASSERT_LT(static_cast<std::size_t>(i), draw.vertices.size());
        }
    }
    EXPECT_GE(highest, 80'000);
}

TEST_F(GuiDrawing, ImagesFillByNumber) {
    set_image(1, 4, 4, {255, 0, 0});
    EXPECT_EQ(gui_->image_count(), 1u);
    SDL_Texture* first = gui_->image(1);
    ASSERT_NE(first, nullptr);

    // Image numbers are slots: setting 1 and then 5 makes the count 5, with 2 to 4 empty and 6 out
    // of range, all of which read as null.
    set_image(5, 8, 2, {0, 0, 255});
    EXPECT_EQ(gui_->image_count(), 5u);
    for (const std::size_t id : {2u, 3u, 4u}) EXPECT_EQ(gui_->image(id), nullptr) << id;
    EXPECT_NE(gui_->image(5), nullptr);
    EXPECT_EQ(gui_->image(6), nullptr);

    // Same size: the texture is reused; a new size replaces it.
    set_image(1, 4, 4, {0, 255, 0});
    // Uploading the same 4 x 4 size again keeps the texture pointer; a 6 x 3 upload replaces it
    // with one of the new size.
    EXPECT_EQ(gui_->image(1), first);
    set_image(1, 6, 3, {0, 255, 0});
    int w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(gui_->image(1), nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);

    // Ten bytes fall short of 2 x 2 x 3 = 12, so the upload fails and slot 2 stays empty; number 0
    // fails even with enough bytes for 1 x 1, and a 0 x 0 image fails because SDL makes no empty
    // texture.
    const std::vector<std::uint8_t> short_pixels(10);
    const auto too_few = gui_->set_image(renderer_, 2, short_pixels, 2, 2);
    ASSERT_FALSE(too_few.has_value());
    EXPECT_EQ(too_few.error(), "GUI image 2 has 10 bytes of pixels; 2x2 RGB pixels need 12");
    EXPECT_EQ(gui_->image(2), nullptr);
    EXPECT_FALSE(gui_->set_image(renderer_, 0, short_pixels, 1, 1).has_value());
    EXPECT_FALSE(gui_->set_image(renderer_, 2, {}, 0, 0).has_value()) << "SDL makes no empty texture";
}

TEST_F(GuiDrawing, ImagesDrawTexturedAndEmptyOnesPlain) {
    set_image(1, 2, 2, {255, 0, 0});
    set_image(3, 2, 2, {0, 0, 255});
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Image 2 was never uploaded, so it draws untextured in the vertex colour, white, while 1 and
    // 3 draw their red and blue.
    const auto images = [](Ui&) {
        box("Images", {0, 0}, {400, 100});
        ImGui::SetCursorScreenPos({20, 20});
        ImGui::Image(texture_id(1), {20, 20});
        ImGui::SetCursorScreenPos({60, 20});
        ImGui::Image(texture_id(2), {20, 20});  // never uploaded
        ImGui::SetCursorScreenPos({100, 20});
        ImGui::Image(texture_id(3), {20, 20});
        ImGui::End();
    };
    ASSERT_TRUE(gui_->draw(renderer_, images).has_value());
    EXPECT_EQ(pixel(30, 30), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(70, 30), (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(pixel(110, 30), (std::array<std::uint8_t, 3>{0, 0, 255}));

    // Textures lost: a new font texture, and every image draws plain until
    // it is uploaded again.
    SDL_Texture* old_font = gui_->font_texture();
    // reset_textures makes a new font texture and drops every image, so the count is 0 and both
    // images draw white until they are set again.
    ASSERT_TRUE(gui_->reset_textures(renderer_).has_value());
    EXPECT_NE(gui_->font_texture(), nullptr);
    EXPECT_NE(gui_->font_texture(), old_font);
    EXPECT_EQ(gui_->image_count(), 0u);
    SDL_RenderClear(renderer_);
    ASSERT_TRUE(gui_->draw(renderer_, images).has_value());
    EXPECT_EQ(pixel(30, 30), (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(pixel(110, 30), (std::array<std::uint8_t, 3>{255, 255, 255}));
}

TEST_F(GuiDrawing, TextIsDrawnFromTheFontTexture) {
    support::FakeCanvas canvas;
    ASSERT_TRUE(gui_->draw(canvas, [](Ui&) {
                       box("Text", {0, 0}, {200, 60});
                       ImGui::TextUnformatted("Tavrel");
                       ImGui::End();
                   }).has_value());
    ASSERT_FALSE(canvas.draws.empty());
    // Every draw of the text uses the font texture, a static ABGR8888 texture drawn with blending;
    // the font size, window padding and check mark colour checked below are the Gui's own style.
    for (const auto& draw : canvas.draws) EXPECT_EQ(draw.texture, gui_->font_texture());
    // The atlas: a static RGBA texture drawn blended.
    Uint32 format = 0;
    int access = 0;
    ASSERT_EQ(SDL_QueryTexture(gui_->font_texture(), &format, &access, nullptr, nullptr), 0);
    EXPECT_EQ(format, SDL_PIXELFORMAT_ABGR8888);
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STATIC);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    ASSERT_EQ(SDL_GetTextureBlendMode(gui_->font_texture(), &blend), 0);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
    ImGui::SetCurrentContext(gui_->context());
    EXPECT_EQ(ImGui::GetFontSize(), 17);
    EXPECT_EQ(ImGui::GetStyle().WindowPadding.x, 18);
    EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_CheckMark].x, 0.91f);
}

TEST_F(GuiDrawing, OverlayAndToastSitInTheirCorners) {
    desktop::performance::Performance overlay;
    overlay.visible = true;
    overlay.observe(std::chrono::milliseconds(16));
    const std::optional<desktop::performance::Toast> toast{
        {"Screenshot saved", std::chrono::steady_clock::now() + std::chrono::seconds(5)}};
    // The overlay keeps 8 points from the top right and the toast 8 from the bottom left; each is
    // as wide as its cap, 410 and 650, or the window less 16, whichever is smaller, so at 300 x
    // 200 both are 284 wide.
    for (const std::pair<int, int>& size : {std::pair{800, 600}, std::pair{300, 200}}) {
        support::FakeCanvas canvas;
        canvas.window = size;
        // Auto-sized windows settle on their second frame.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(gui_->draw(canvas, [&](Ui& ui) {
                               overlay.show(ui, {320, 224}, {640, 448}, 3, "software");
                               desktop::performance::feedback(ui, toast);
                           }).has_value());
        }
        ImGui::SetCurrentContext(gui_->context());
        const float w = static_cast<float>(size.first), h = static_cast<float>(size.second);
        const ImGuiWindow* top_right = ImGui::FindWindowByName("Performance | F2");
        ASSERT_NE(top_right, nullptr);
        EXPECT_EQ(top_right->Pos.x + top_right->Size.x, w - 8) << w;
        EXPECT_EQ(top_right->Pos.y, 8);
        EXPECT_EQ(top_right->Size.x, std::min(w - 16, 410.0f));
        EXPECT_EQ(top_right->FontWindowScale, desktop::performance::font_scale(w, h));
        const ImGuiWindow* bottom_left = ImGui::FindWindowByName("Capture feedback");
        ASSERT_NE(bottom_left, nullptr);
        EXPECT_EQ(bottom_left->Pos.x, 8);
        EXPECT_EQ(bottom_left->Pos.y + bottom_left->Size.y, h - 8);
        EXPECT_EQ(bottom_left->Size.x, std::min(w - 16, 650.0f));
        ImGui::SetCurrentContext(nullptr);
    }
}

TEST_F(GuiDrawing, TheLayoutFileIsWrittenOnlyWhereAPathIsGiven) {
    support::TempDir dir;
    // The working directory moves into the temporary directory so that an imgui.ini written under
    // Dear ImGui's default relative name would appear there, where the last check looks for it; it
    // is restored before the checks.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto layout = dir / "config" / "imgui.ini";
    std::filesystem::create_directories(layout.parent_path());
    {
        auto with = Gui::create(renderer_, layout);
        auto without = Gui::create(renderer_, std::nullopt);
        ASSERT_TRUE(with.has_value() && without.has_value());
        const auto window = [](Ui&) {
            ImGui::Begin("Remembered");
            ImGui::End();
        };
        // Both Guis draw the same window inside the block; the checks come after it, once both
        // have been destroyed.
        for (Gui* gui : {&*with, &*without}) ASSERT_TRUE(gui->draw(renderer_, window).has_value());
    }
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::exists(layout));
    EXPECT_NE(support::read_file(layout).find("[Window][Remembered]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "imgui.ini"));
}

// The layout file is read before the first frame: a saved window comes back
// where it was. One that exists but cannot be read (here far longer than a
// layout) is named on standard error, and neither read nor replaced.
TEST_F(GuiDrawing, TheLayoutFileIsReadWhenItCanBeAndLeftAloneWhenNot) {
    support::TempDir dir;
    const auto window = [](Ui&) {
        ImGui::Begin("Remembered");
        ImGui::End();
    };
    const auto layout = dir / "imgui.ini";
    // The saved layout puts the window at (123, 77) with size 300 x 200; after the first frame the
    // window must be there.
    support::write_file(layout, "[Window][Remembered]\nPos=123,77\nSize=300,200\nCollapsed=0\n");
    {
        auto gui = Gui::create(renderer_, layout);
        ASSERT_TRUE(gui.has_value()) << gui.error();
        ASSERT_TRUE(gui->draw(renderer_, window).has_value());
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(gui->context());
        const ImGuiWindow* remembered = ImGui::FindWindowByName("Remembered");
        ASSERT_NE(remembered, nullptr);
        EXPECT_EQ(remembered->Pos.x, 123);
        EXPECT_EQ(remembered->Pos.y, 77);
        EXPECT_EQ(remembered->Size.x, 300);
        ImGui::SetCurrentContext(previous);
    }

    // 64 GiB, far over the 1 MiB limit the message names; resize_file only sets the length, and
    // the unchanged size afterwards shows the file was not rewritten.
    const std::uintmax_t size = std::uintmax_t{64} << 30;
    std::filesystem::resize_file(layout, size);
    {
        ::testing::internal::CaptureStderr();
        auto gui = Gui::create(renderer_, layout);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "gui: could not read " + layout.string() +
                      ": file exceeds 1 MiB; the window layout is neither restored nor saved\n");
        ASSERT_TRUE(gui.has_value()) << gui.error();
        ASSERT_TRUE(gui->draw(renderer_, window).has_value());
    }
    EXPECT_EQ(std::filesystem::file_size(layout), size);

    // A FIFO is told by its type: neither read nor opened for writing, either
    // of which would wait for the other end.
    std::filesystem::remove(layout);
    // reader reports afterwards whether anything was written into the FIFO, and symlink_status
    // confirms the path is still a FIFO rather than a replaced file.
    ASSERT_EQ(::mkfifo(layout.c_str(), 0600), 0);
    const support::FifoReader reader(layout);
    {
        ::testing::internal::CaptureStderr();
        auto gui = Gui::create(renderer_, layout);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "gui: could not read " + layout.string() +
                      ": not a regular file; the window layout is neither restored nor saved\n");
        ASSERT_TRUE(gui.has_value()) << gui.error();
        ASSERT_TRUE(gui->draw(renderer_, window).has_value());
    }
    EXPECT_EQ(std::filesystem::symlink_status(layout).type(), std::filesystem::file_type::fifo);
    EXPECT_FALSE(reader.written());
}

// Dear ImGui says when the layout changed (a while after, io.IniSavingRate,
// here as short as can be); the layout is then written the way the settings
// are: through a link into the file it names, the link kept. A FIFO put in
// that file's place is refused, then and when the Gui goes, and left alone.
TEST_F(GuiDrawing, AChangedLayoutIsWrittenAWhileLaterThroughALink) {
    support::TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles");
    const auto layout = dir / "imgui.ini";
    const auto file = dir / "dotfiles" / "layout.ini";
    // The layout path is a relative link into dotfiles; the write must follow it into layout.ini
    // and leave the link itself in place.
    std::filesystem::create_symlink("dotfiles/layout.ini", layout);
    bool change = true;
    const auto window = [&change](Ui&) {
        // std::exchange makes the layout dirty on one frame only, and a saving rate of FLT_MIN
        // makes the save due as soon as Dear ImGui allows.
        if (std::exchange(change, false)) {
            ImGui::GetIO().IniSavingRate = FLT_MIN;
            ImGui::MarkIniSettingsDirty();
        }
        ImGui::Begin("Remembered");
        ImGui::End();
    };
    auto gui = Gui::create(renderer_, layout);
    ASSERT_TRUE(gui.has_value()) << gui.error();
    ASSERT_TRUE(gui->draw(renderer_, window).has_value());
    // The first frame only marks the layout changed; the file appears after the second.
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(gui->draw(renderer_, window).has_value());
    EXPECT_NE(support::read_file(file).find("[Window][Remembered]"), std::string::npos);
    EXPECT_EQ(std::filesystem::read_symlink(layout), "dotfiles/layout.ini");
    // No temporary file is left beside the target after the write.
    EXPECT_FALSE(std::filesystem::exists(dir / "dotfiles" / "layout.ini.tmp"));

    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const support::FifoReader reader(file);
    change = true;
    const std::string refused = "gui: could not save " + layout.string() + ": not a regular file\n";
    ::testing::internal::CaptureStderr();
    // Two frames, as before, make the save due; it is refused once with the message, and the FIFO
    // is left untouched.
    ASSERT_TRUE(gui->draw(renderer_, window).has_value());
    ASSERT_TRUE(gui->draw(renderer_, window).has_value());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refused);
    ::testing::internal::CaptureStderr();
    // Assigning an error result destroys the held Gui, which tries its save once more and is
    // refused with the same message.
    gui = fail("gone");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refused);
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), std::filesystem::file_type::fifo);
    EXPECT_FALSE(reader.written());
    EXPECT_EQ(std::filesystem::read_symlink(layout), "dotfiles/layout.ini");
}

}  // namespace
