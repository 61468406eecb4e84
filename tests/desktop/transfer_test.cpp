// The frame's way into the window, flat or through the CRT pass, in a real
// GL window: which path is uploaded, what is shown, and the fallback when
// the pass fails.

#include "desktop/transfer.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/common/alloc_count.hpp"
#include "support/desktop/gl_window.hpp"

namespace {

using desktop::transfer::Buffers;
using desktop::transfer::CrtPass;
using desktop::transfer::Transfer;
using Pixel = std::array<std::uint8_t, 3>;

// One native frame as RGB24: 320 x 224 pixels at 3 bytes each, 215,040 bytes, the size every
// single upload reports.
constexpr std::size_t NATIVE_BYTES = 320 * 224 * 3;

// Square pixels, whole multiples, no widescreen: a window of n x (320, 224)
// shows the picture at (0, 0) n times enlarged.
settings::Settings plain(bool crt, std::uint8_t scanlines = 0) {
    // Every other setting keeps its default, so the tests differ only in the CRT switch and the
    // scanline strength.
    settings::Settings s;
    s.widescreen = false;
    s.crt = crt;
    s.scanlines = scanlines;
    return s;
}

class Transfers : public ::testing::Test {
protected:
    // One window serves the whole suite; each test resets its size and contents in SetUp instead
    // of opening a new one.
    static void SetUpTestSuite() { window_ = std::make_unique<support::GlWindow>(320, 224); }
    static void TearDownTestSuite() { window_.reset(); }

    // The window is set back to 320 x 224 so that (160, 112) is its centre. The texture and the
    // CRT pass are made anew for each test, so a test that disables the pass or replaces it with
    // an error leaves the next one untouched.
    void SetUp() override {
        ASSERT_TRUE(window_->error().empty()) << window_->error();
        ASSERT_TRUE(window_->resize(320, 224));
        window_->clear();
        auto gl = desktop::gl::load();
        ASSERT_TRUE(gl.has_value()) << gl.error();
        gl_ = *gl;
        texture_ = SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     static_cast<int>(frame_.output_width()),
                                     static_cast<int>(frame_.output_height()));
        ASSERT_NE(texture_, nullptr) << SDL_GetError();
        auto crt = desktop::crt::Crt::create(renderer());
        ASSERT_TRUE(crt.has_value()) << crt.error();
        crt_.emplace(std::move(crt));
    }

    // The pass is released before the texture. A GL error still pending at the end fails the test,
    // so each path must leave GL clean. get_error stays null when SetUp stopped before loading the
    // functions.
    void TearDown() override {
        crt_.reset();
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (gl_.get_error != nullptr) {
            EXPECT_EQ(gl_.get_error(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }

    static SDL_Renderer* renderer() { return window_->renderer(); }

    Result<Transfer> upload(const settings::Settings& s, bool focused = true) {
        // Both wrappers share buffers_, so state kept between upload and draw carries over exactly
        // as it would in the program.
        return buffers_.upload(renderer(), texture_, *crt_, frame_, s, focused);
    }
    Result<std::optional<Transfer>> draw(const settings::Settings& s, bool focused = true) {
        return desktop::transfer::draw(renderer(), texture_, *crt_, frame_, s, focused, buffers_);
    }
    // What the flat texture holds, copied plainly over the window.
    Pixel texture_centre() {
        // The clear keeps an earlier CRT picture from showing through, so the pixel read comes
        // from the texture alone.
        window_->clear();
        EXPECT_EQ(SDL_RenderCopy(renderer(), texture_, nullptr, nullptr), 0) << SDL_GetError();
        return window_->pixel(160, 112);
    }

    static inline std::unique_ptr<support::GlWindow> window_;
    desktop::gl::Functions gl_;
    render::Frame frame_;
    SDL_Texture* texture_ = nullptr;
    std::optional<CrtPass> crt_;
    Buffers buffers_;
};

// The CRT picture's centre keeps a primary colour's channels apart.
void expect_primary(const Pixel& shown, const Pixel& color) {
    // The check is loose because the CRT picture is not an exact copy. A channel that is off must
    // stay at 0 and one that is on must read above 200, which catches any bleed between channels.
    for (std::size_t c = 0; c < 3; ++c) {
        if (color[c] == 0) {
            EXPECT_EQ(shown[c], 0) << "channel " << c;
        } else {
            EXPECT_GT(shown[c], 200) << "channel " << c;
        }
    }
}

TEST_F(Transfers, CrtPathUploadsToThePassOnly) {
    // The flat upload fills the texture with blue first. The CRT upload of red must then leave it
    // blue, which proves that the CRT path writes only to the pass.
    frame_.clear({0, 0, 255});
    ASSERT_TRUE(upload(plain(false)).has_value());

    frame_.clear({255, 0, 0});
    const auto sent = upload(plain(true));
    ASSERT_TRUE(sent.has_value()) << sent.error();
    EXPECT_EQ(sent->bytes, NATIVE_BYTES);
    EXPECT_GE(sent->upload_ms, 0.0f);
    EXPECT_EQ((*crt_)->size(), (std::pair<std::size_t, std::size_t>{320, 224}));
    EXPECT_EQ(texture_centre(), (Pixel{0, 0, 255}));

    window_->clear();
    const auto drawn = draw(plain(true));
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    // An empty optional means the CRT pass drew the frame and no flat fallback was needed.
    EXPECT_FALSE(drawn->has_value());
    expect_primary(window_->pixel(160, 112), {255, 0, 0});
}

TEST_F(Transfers, SwitchingPathsShowsTheCurrentFrame) {
    struct Pass {
        bool crt;
        Pixel color;
    };
    // Alternating flat and CRT with a new colour each time shows that neither path shows a frame
    // left over from the other.
    const Pass passes[] = {{false, {255, 0, 0}}, {true, {0, 255, 0}}, {false, {0, 0, 255}}, {true, {255, 0, 0}}};
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.crt ? "crt" : "flat");
        frame_.clear({pass.color[0], pass.color[1], pass.color[2]});
        window_->clear();
        const auto sent = upload(plain(pass.crt));
        ASSERT_TRUE(sent.has_value()) << sent.error();
        EXPECT_EQ(sent->bytes, NATIVE_BYTES);
        const auto drawn = draw(plain(pass.crt));
        ASSERT_TRUE(drawn.has_value()) << drawn.error();
        EXPECT_FALSE(drawn->has_value());
        const Pixel shown = window_->pixel(160, 112);
        if (pass.crt) {
            expect_primary(shown, pass.color);
        } else {
            EXPECT_EQ(shown, pass.color);
        }
    }
}

TEST_F(Transfers, FailingCrtDrawShowsTheFrameFlatInTheSamePass) {
    frame_.clear({0, 0, 255});
    ASSERT_TRUE(upload(plain(false)).has_value());
    frame_.clear({0, 255, 0});
    // The texture holds the blue frame and the pass holds green, so the colour shown tells which
    // one the fallback drew.
    ASSERT_TRUE(upload(plain(true)).has_value());

    // A GL error left behind by anyone before the pass draws fails the draw.
    gl_.enable(0xFFFF);
    // The enable call leaves a GL error pending before the draw, as the comment above describes.
    testing::internal::CaptureStderr();
    const auto drawn = draw(plain(true));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    // A returned Transfer means the draw fell back to the flat path in this same call. Its bytes
    // are the flat upload of the frame the pass held, which is why green is shown and not the
    // texture's old blue.
    ASSERT_TRUE(drawn->has_value());
    EXPECT_EQ((*drawn)->bytes, NATIVE_BYTES);
    EXPECT_EQ(err, "CRT disabled: OpenGL error 0x0500\n");
    ASSERT_FALSE(crt_->has_value());
    EXPECT_EQ(crt_->error(), "OpenGL error 0x0500");
    EXPECT_EQ(window_->pixel(160, 112), (Pixel{0, 255, 0}));

    // From now on the flat path serves, with the setting still on.
    frame_.clear({255, 0, 0});
    // With the pass now holding an error, an upload with crt still set goes to the texture.
    const auto sent = upload(plain(true));
    ASSERT_TRUE(sent.has_value()) << sent.error();
    EXPECT_EQ(sent->bytes, NATIVE_BYTES);
    EXPECT_EQ(texture_centre(), (Pixel{255, 0, 0}));
}

TEST_F(Transfers, FailingCrtUploadFallsBackToTheTexture) {
    frame_.clear({0, 255, 0});
    gl_.enable(0xFFFF);
    testing::internal::CaptureStderr();
    const auto sent = upload(plain(true));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sent.has_value()) << sent.error();
    // The failed attempt counts as well as the flat upload.
    EXPECT_EQ(sent->bytes, 2 * NATIVE_BYTES);
    EXPECT_EQ(err, "CRT disabled: OpenGL error 0x0500\n");
    EXPECT_FALSE(crt_->has_value());
    EXPECT_EQ(texture_centre(), (Pixel{0, 255, 0}));
}

TEST_F(Transfers, UnfocusedGrayWithScanlines) {
    // At 640 x 448 each game line covers two window rows, so row / 2 is the line index.
    ASSERT_TRUE(window_->resize(640, 448));
    window_->clear();
    *crt_ = std::unexpected<std::string>("CRT requires the desktop OpenGL renderer.");
    frame_.clear({200, 200, 200});
    const auto sent = upload(plain(true, 50), false);
    ASSERT_TRUE(sent.has_value()) << sent.error();
    EXPECT_EQ(sent->bytes, NATIVE_BYTES);
    const auto drawn = draw(plain(true, 50), false);
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    EXPECT_FALSE(drawn->has_value());
    // Each game line is two window rows; every second one is darkened.
    const auto column = window_->read(SDL_Rect{300, 0, 1, 448});
    for (std::size_t row = 0; row < 448; ++row) {
        const std::uint8_t expected = (row / 2) % 2 == 0 ? 120 : 60;
        ASSERT_EQ(column[row * 3], expected) << "row " << row;
        ASSERT_EQ(column[row * 3 + 1], expected) << "row " << row;
        ASSERT_EQ(column[row * 3 + 2], expected) << "row " << row;
    }
}

TEST_F(Transfers, OneUploadAndDrawEqualTheDirectCrtPass) {
    // Vertical bars of eight colours, and a darker lower half.
    for (std::int32_t y = 0; y < 224; ++y) {
        for (std::int32_t x = 0; x < 320; ++x) {
            // x / 40 numbers eight bars, 0 to 7. Bits 1, 2 and 4 switch red, green and blue on,
            // and the lower half uses level 128, which tests colour and brightness at once.
            const auto bar = static_cast<std::uint8_t>(x / 40);
            const std::uint8_t level = y < 112 ? 255 : 128;
            frame_.pixel(x, y, {bar & 1 ? level : std::uint8_t{0}, bar & 2 ? level : std::uint8_t{0},
                                bar & 4 ? level : std::uint8_t{0}});
        }
    }
    const auto s = plain(true, 40);
    ASSERT_TRUE(upload(s).has_value());
    ASSERT_TRUE(draw(s).has_value());
    const auto through_transfer = window_->read(SDL_Rect{0, 0, 320, 224});

    window_->clear();
    auto direct = desktop::crt::Crt::create(renderer());
    ASSERT_TRUE(direct.has_value()) << direct.error();
    // The same frame and settings go through a second pass made directly, drawn over the whole 320
    // x 224 window. The two pictures must match byte for byte.
    ASSERT_TRUE(direct->upload(renderer(), frame_.presentation_rgb(), 320, 224).has_value());
    ASSERT_TRUE(direct->draw(renderer(), {0, 0, 320, 224}, 320, s.crt_curvature, s.scanlines).has_value());
    EXPECT_TRUE(window_->read(SDL_Rect{0, 0, 320, 224}) == through_transfer);
}

TEST_F(Transfers, BuffersStopGrowingAfterTheFirstFrame) {
    // SDL's software renderer: a texture update is a copy, so whatever
    // allocates is the transfer's own.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 224, 32, SDL_PIXELFORMAT_RGBA8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    // The software renderer renders into the surface, so this test needs no GL.
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(software, nullptr) << SDL_GetError();
    SDL_Texture* texture = SDL_CreateTexture(software, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320, 224);
    ASSERT_NE(texture, nullptr) << SDL_GetError();
    CrtPass off = std::unexpected<std::string>("CRT requires the desktop OpenGL renderer.");
    frame_.clear({90, 150, 30});
    const auto s = plain(true, 50);
    // The first upload is left outside the count, so the buffers can reach their size there. After
    // that, focused and unfocused uploads must both reuse those buffers.
    ASSERT_TRUE(buffers_.upload(software, texture, off, frame_, s, false).has_value());
    std::size_t allocations = 0;
    for (int i = 0; i < 3; ++i) {
        const support::AllocationCount count;
        ASSERT_TRUE(buffers_.upload(software, texture, off, frame_, s, false).has_value());
        ASSERT_TRUE(buffers_.upload(software, texture, off, frame_, s, true).has_value());
        allocations += count.count();
    }
    EXPECT_EQ(allocations, 0u);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(software);
    SDL_FreeSurface(surface);
}

}  // namespace
