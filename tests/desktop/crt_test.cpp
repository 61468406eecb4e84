// The CRT pass drawn in a real GL window, checked pixel by pixel, together
// with the GL state SDL's renderer relies on afterwards.

#include "desktop/crt.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/desktop/gl_window.hpp"

namespace {

using Pixel = std::array<std::uint8_t, 3>;

// Returns width * height copies of one colour. Reserving first avoids regrowth on large frames.
std::vector<std::uint8_t> solid(std::size_t width, std::size_t height, Pixel color) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(width * height * 3);
    for (std::size_t i = 0; i < width * height; ++i) rgb.insert(rgb.end(), color.begin(), color.end());
    return rgb;
}

// Red top-left, green top-right, blue bottom-left, white bottom-right.
std::vector<std::uint8_t> quadrants(std::size_t width, std::size_t height) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const Pixel p = !bottom ? (right ? Pixel{0, 255, 0} : Pixel{255, 0, 0})
                                    : (right ? Pixel{255, 255, 255} : Pixel{0, 0, 255});
            rgb.insert(rgb.end(), p.begin(), p.end());
        }
    }
    return rgb;
}

class Crt : public ::testing::Test {
protected:
    // One 400 x 300 GL window is shared by the suite. Each SetUp resizes it back and clears it, so
    // every test starts from the same state.
    static void SetUpTestSuite() { window_ = std::make_unique<support::GlWindow>(400, 300); }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(window_->error().empty()) << window_->error();
        ASSERT_TRUE(window_->resize(400, 300));
        window_->clear();
        // The GL function table the tests use to set and read state around the pass.
        auto gl = desktop::gl::load();
        ASSERT_TRUE(gl.has_value()) << gl.error();
        gl_ = *gl;
        auto crt = desktop::crt::Crt::create(renderer());
        ASSERT_TRUE(crt.has_value()) << crt.error();
        crt_.emplace(std::move(*crt));
    }

    void TearDown() override {
        // The pass is destroyed first, so the error check below also covers its clean-up.
        // get_error is null only if SetUp stopped before loading GL.
        crt_.reset();
        if (gl_.get_error != nullptr) {
            EXPECT_EQ(gl_.get_error(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }

    static SDL_Renderer* renderer() { return window_->renderer(); }

    // Loads a GL call the pass itself does not need.
    template <class Pointer>
    static Pointer call(const char* name) {
        return reinterpret_cast<Pointer>(SDL_GL_GetProcAddress(name));
    }

    static inline std::unique_ptr<support::GlWindow> window_;
    desktop::gl::Functions gl_;
    std::optional<desktop::crt::Crt> crt_;
};

TEST_F(Crt, UploadLeavesTheUnpackStateAsItFoundIt) {
    const auto gen_buffers = call<PFNGLGENBUFFERSPROC>("glGenBuffers");
    const auto delete_buffers = call<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    const auto buffer_data = call<PFNGLBUFFERDATAPROC>("glBufferData");
    ASSERT_NE(gen_buffers, nullptr);
    GLuint buffer = 0;
    gen_buffers(1, &buffer);
    // With a buffer bound to GL_PIXEL_UNPACK_BUFFER, a texture upload would read from that buffer
    // rather than client memory.
    gl_.bind_buffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // Green: if the upload read from the bound buffer, the picture would be.
    const auto green = solid(1024, 256, {0, 255, 0});
    buffer_data(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(green.size()), green.data(), GL_STREAM_DRAW);
    // Values chosen to differ from GL's defaults (0, 0, 0 and 4), so both a leak into the upload
    // and a failure to restore would show.
    gl_.pixel_storei(GL_UNPACK_ROW_LENGTH, 509);
    gl_.pixel_storei(GL_UNPACK_SKIP_PIXELS, 7);
    gl_.pixel_storei(GL_UNPACK_SKIP_ROWS, 3);
    gl_.pixel_storei(GL_UNPACK_ALIGNMENT, 8);

    const auto red = solid(398, 224, {255, 0, 0});
    const auto uploaded = crt_->upload(renderer(), red, 398, 224);
    EXPECT_TRUE(uploaded.has_value()) << uploaded.error();
    EXPECT_EQ(gl_.integer(GL_PIXEL_UNPACK_BUFFER_BINDING), static_cast<GLint>(buffer));
    EXPECT_EQ(gl_.integer(GL_UNPACK_ROW_LENGTH), 509);
    EXPECT_EQ(gl_.integer(GL_UNPACK_SKIP_PIXELS), 7);
    EXPECT_EQ(gl_.integer(GL_UNPACK_SKIP_ROWS), 3);
    EXPECT_EQ(gl_.integer(GL_UNPACK_ALIGNMENT), 8);

    // Back to GL's defaults and no buffer. Drawing now shows red only if the upload read the red
    // client pixels.
    gl_.bind_buffer(GL_PIXEL_UNPACK_BUFFER, 0);
    delete_buffers(1, &buffer);
    gl_.pixel_storei(GL_UNPACK_ROW_LENGTH, 0);
    gl_.pixel_storei(GL_UNPACK_SKIP_PIXELS, 0);
    gl_.pixel_storei(GL_UNPACK_SKIP_ROWS, 0);
    gl_.pixel_storei(GL_UNPACK_ALIGNMENT, 4);
    ASSERT_TRUE(crt_->draw(renderer(), {0, 0, 398, 224}, 398, 0, 0).has_value());
    // (199, 112) is the middle of the 398 x 224 rectangle.
    EXPECT_EQ(window_->pixel(199, 112), (Pixel{255, 0, 0}));
}

TEST_F(Crt, RefusesPixelsThatDoNotMatchTheSize) {
    struct Case {
        const char* what;
        std::size_t bytes, width, height;
    };
    // 398 * 224 * 3 = 267456 bytes are needed, so one byte short is 267455. (SIZE_MAX / 2) * 2 * 3
    // overflows size_t.
    const Case cases[] = {
        {"3 bytes", 3, 398, 224},
        {"one byte short", 398 * 224 * 3 - 1, 398, 224},
        {"no width", 0, 0, 224},
        {"no height", 0, 398, 0},
        {"a size that overflows", 3, SIZE_MAX / 2, 2},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> rgb(c.bytes, 0x80);
        const auto uploaded = crt_->upload(renderer(), rgb, c.width, c.height);
        ASSERT_FALSE(uploaded.has_value()) << c.what;
        EXPECT_EQ(uploaded.error(), "Invalid CRT RGB frame dimensions") << c.what;
    }
    // Nothing was ever accepted in this test, and refused uploads leave the size at zero.
    EXPECT_EQ(crt_->size(), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST_F(Crt, ShaderFailuresCarryTheDriversLog) {
    // "nonsense" is undeclared, so the fragment stage fails to compile. The error must carry the
    // driver's log after the prefix.
    const auto compiled = desktop::crt::compile_sources(gl_, desktop::crt::VERTEX_SOURCE,
                                                        "#version 120\nvoid main() { gl_FragColor = nonsense; }\n");
    ASSERT_FALSE(compiled.has_value());
    EXPECT_TRUE(compiled.error().starts_with("CRT shader: ")) << compiled.error();
    EXPECT_GT(compiled.error().size(), std::string("CRT shader: ").size());

    // Each stage compiles, but the fragment stage reads what no vertex writes.
    const auto linked = desktop::crt::compile_sources(
        gl_, desktop::crt::VERTEX_SOURCE,
        "#version 120\nvarying vec4 unwritten;\nvoid main() { gl_FragColor = unwritten; }\n");
    ASSERT_FALSE(linked.has_value());
    EXPECT_TRUE(linked.error().starts_with("CRT shader link: ")) << linked.error();

    const auto built = desktop::crt::compile_sources(gl_, desktop::crt::VERTEX_SOURCE,
                                                     desktop::crt::fragment_source());
    ASSERT_TRUE(built.has_value()) << built.error();
    // compile_sources returns a program name, which is deleted here.
    gl_.delete_program(*built);
}

TEST_F(Crt, OnlyRunsOnTheOpenGLRenderer) {
    // A software renderer on a plain surface has no GL context behind it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(software, nullptr) << SDL_GetError();
    const auto crt = desktop::crt::Crt::create(software);
    ASSERT_FALSE(crt.has_value());
    EXPECT_EQ(crt.error(), "CRT requires the desktop OpenGL renderer.");
    SDL_DestroyRenderer(software);
    SDL_FreeSurface(surface);
}

TEST_F(Crt, RedFrameShowsRed) {
    ASSERT_TRUE(crt_->upload(renderer(), solid(398, 224, {255, 0, 0}), 398, 224).has_value());
    const auto drawn = crt_->draw(renderer(), {0, 0, 398, 224}, 398, 0, 0);
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    const Pixel centre = window_->pixel(199, 112);
    // The exact value is not fixed, only that red is strong and the other channels are exactly
    // zero.
    EXPECT_GT(centre[0], 100);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_TRUE(crt_->finish(renderer()).has_value());
}

TEST_F(Crt, QuadrantsLandWhereTheyBelongAndSdlDrawsOnAfterwards) {
    // A half-transparent yellow texture SDL draws blended and clipped before
    // the pass: its renderer then believes the texture is still bound and
    // blending and scissoring still on when it draws it again afterwards.
    SDL_Texture* yellow = SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 2, 2);
    ASSERT_NE(yellow, nullptr) << SDL_GetError();
    const std::vector<std::uint8_t> yellow_pixels{255, 255, 0, 128, 255, 255, 0, 128,
                                                  255, 255, 0, 128, 255, 255, 0, 128};
    ASSERT_EQ(SDL_UpdateTexture(yellow, nullptr, yellow_pixels.data(), 8), 0) << SDL_GetError();
    ASSERT_EQ(SDL_SetTextureBlendMode(yellow, SDL_BLENDMODE_BLEND), 0) << SDL_GetError();
    const SDL_Rect clip{0, 0, 400, 290};

    for (const std::uint8_t curvature : std::array<std::uint8_t, 3>{0, 25, 100}) {
        SCOPED_TRACE(curvature);
        window_->clear();
        ASSERT_EQ(SDL_RenderSetClipRect(renderer(), &clip), 0) << SDL_GetError();
        const SDL_Rect before{0, 0, 8, 8};
        ASSERT_EQ(SDL_RenderCopy(renderer(), yellow, nullptr, &before), 0) << SDL_GetError();
        ASSERT_TRUE(crt_->upload(renderer(), quadrants(320, 224), 320, 224).has_value());
        // (400 - 320) / 2 = 40 and (300 - 224) / 2 = 38 centre the rectangle. Each curvature value
        // in the loop is passed with 35.
        const auto drawn = crt_->draw(renderer(), {40, 38, 320, 224}, 320, curvature, 35);
        ASSERT_TRUE(drawn.has_value()) << drawn.error();

        EXPECT_EQ(window_->pixel(10, 10), (Pixel{0, 0, 0}));
        // The rectangle's own top-left pixel reads black for every curvature value, zero included.
        EXPECT_EQ(window_->pixel(40, 38), (Pixel{0, 0, 0}));
        // Rectangle-local (80, 57) is in the red quadrant. (280, 95) and (120, 205) map to (240,
        // 57) in green and (80, 167) in blue.
        const Pixel red = window_->pixel(120, 95);
        EXPECT_GT(red[0], 150);
        EXPECT_EQ(red[1], 0);
        EXPECT_EQ(red[2], 0);
        const Pixel green = window_->pixel(280, 95);
        EXPECT_GT(green[1], 150);
        EXPECT_EQ(green[0], 0);
        EXPECT_EQ(green[2], 0);
        const Pixel blue = window_->pixel(120, 205);
        EXPECT_GT(blue[2], 150);
        EXPECT_EQ(blue[0], 0);
        EXPECT_EQ(blue[1], 0);

        // SDL's plain copy, blended and clipped, and its coloured geometry,
        // in SDL's own viewport.
        const SDL_Rect after{380, 280, 10, 20};
        ASSERT_EQ(SDL_RenderCopy(renderer(), yellow, nullptr, &after), 0) << SDL_GetError();
        const SDL_Vertex triangle[3] = {{{0, 290}, {0, 255, 255, 255}, {0, 0}},
                                        {{0, 260}, {0, 255, 255, 255}, {0, 0}},
                                        {{30, 290}, {0, 255, 255, 255}, {0, 0}}};
        ASSERT_EQ(SDL_RenderGeometry(renderer(), nullptr, triangle, 3, nullptr, 0), 0) << SDL_GetError();
        ASSERT_EQ(SDL_RenderSetClipRect(renderer(), nullptr), 0) << SDL_GetError();
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{385, 285}}) {
            const Pixel half = window_->pixel(x, y);
            // Yellow at alpha 128 over black gives about 255 * 128 / 255 = 128 in red and green,
            // allowing 2 for rounding.
            EXPECT_NEAR(half[0], 128, 2) << x << "," << y;
            EXPECT_NEAR(half[1], 128, 2) << x << "," << y;
            EXPECT_EQ(half[2], 0) << x << "," << y;
        }
        EXPECT_EQ(window_->pixel(385, 295), (Pixel{0, 0, 0}));
        // (3, 286) lies inside the cyan triangle (0, 290), (0, 260), (30, 290).
        EXPECT_EQ(window_->pixel(3, 286), (Pixel{0, 255, 255}));
        // Just left of the copy at 380, so it stays black.
        EXPECT_EQ(window_->pixel(379, 285), (Pixel{0, 0, 0}));
        EXPECT_EQ(gl_.get_error(), static_cast<GLenum>(GL_NO_ERROR));
    }
    SDL_DestroyTexture(yellow);
}

TEST_F(Crt, TextureFollowsTheFrameSize) {
    struct Step {
        std::size_t width, height;
        Pixel color;
    };
    // The frame shrinks to 24 x 24 and grows back, so the texture must be reallocated both ways.
    const Step steps[] = {{320, 224, {255, 0, 0}}, {24, 24, {0, 255, 0}}, {320, 224, {0, 0, 255}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.width);
        ASSERT_TRUE(crt_->upload(renderer(), solid(step.width, step.height, step.color), step.width, step.height)
                        .has_value());
        EXPECT_EQ(crt_->size(), (std::pair{step.width, step.height}));
        // The frame width is passed with each step, while the rectangle on screen stays the same.
        ASSERT_TRUE(crt_->draw(renderer(), {40, 38, 320, 224}, step.width, 0, 0).has_value());
        const Pixel centre = window_->pixel(200, 150);
        for (std::size_t c = 0; c < 3; ++c) {
            // Channels at 0 must stay exactly 0, and those at 255 must read above 200 at the
            // centre (200, 150).
            if (step.color[c] == 0) {
                EXPECT_EQ(centre[c], 0) << c;
            } else {
                EXPECT_GT(centre[c], 200) << c;
            }
        }
    }
}

}  // namespace
