/*
 * Checks how the window size and display settings choose the frame width, the picture rectangle
 * and the output scale. It also checks how a window point maps back to a frame pixel, and the CPU
 * filters that darken scanlines or gray the picture. Each table case is traced through the
 * functions in turn. The filter tests count allocations to show that a reused output buffer is not
 * grown again.
 */
#include "desktop/presentation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using desktop::presentation::Rect;
using settings::Settings;

// Only the display fields are set; the cases name aspect 0 square pixels, 1 4:3 and 2 fill.
Settings display(bool widescreen, bool integer, std::size_t aspect = 0) {
    Settings s;
    s.widescreen = widescreen;
    s.integer_scale = integer;
    s.aspect = aspect;
    return s;
}

TEST(Presentation, PictureRectangles) {
    struct Case {
        const char* what;
        std::uint32_t w, h;
        Settings settings;
        std::size_t frame_width;
        Rect rect;
        std::size_t output_scale;
    };
    // Widescreen on 1920x1080 picks a 480-wide frame, and integer scale 4 makes it 1920x896,
    // centred (1080 − 896) / 2 = 92 down. 4:3 at 672 high is 896 wide, leaving 32 on each side.
    // The output scale rounds up, so 1919 / 398 ≈ 4.82 gives 5. Empty outputs still give a 1x1
    // rectangle.
    const Case cases[] = {
        {"widescreen, integer", 1920, 1080, display(true, true), 480, {0, 92, 1920, 896}, 4},
        {"widescreen, fractional", 1920, 1080, display(true, false), 398, {0, 0, 1919, 1080}, 5},
        {"square pixels", 960, 672, display(false, true, 0), 320, {0, 0, 960, 672}, 3},
        {"4:3", 960, 672, display(false, true, 1), 320, {32, 0, 896, 672}, 3},
        {"below scale 1 stays fractional", 200, 150, display(false, true, 0), 320, {0, 5, 200, 140}, 1},
        {"fill", 1000, 500, display(false, true, 2), 320, {0, 0, 1000, 500}, 4},
        {"fill of nothing", 0, 0, display(false, true, 2), 320, {0, 0, 1, 1}, 1},
        {"fill ignored in widescreen", 1920, 1080, display(true, true, 2), 480, {0, 92, 1920, 896}, 4},
        {"very wide output", 8000, 224, display(true, true), 4096, {1952, 0, 4096, 224}, 1},
        {"tall narrow output", 300, 2000, display(true, true), 320, {0, 895, 300, 210}, 1},
        {"no output", 0, 0, display(true, true), 320, {0, 0, 1, 1}, 1},
    };
    for (const auto& c : cases) {
        // The widescreen width matters only when widescreen is on, so it is checked only then.
        if (c.settings.widescreen) {
            EXPECT_EQ(desktop::presentation::widescreen_width(c.w, c.h, c.settings), c.frame_width) << c.what;
        }
        const Rect rect = desktop::presentation::presentation_rect(c.w, c.h, c.settings);
        EXPECT_EQ(rect, c.rect) << c.what << ": " << rect.x << "," << rect.y << " " << rect.width << "x"
                                << rect.height;
        EXPECT_EQ(desktop::presentation::picture_output_scale(rect, c.frame_width), c.output_scale) << c.what;
    }
}

TEST(Presentation, FitFrameFollowsTheOutputShape) {
    render::Frame frame;
    Settings s = display(true, true);
    s.smooth_wave_effects = true;
    // The first call resizes the frame and reports it. A call with the same shape reports nothing,
    // yet the smooth-wave flag is still copied across.
    EXPECT_TRUE(desktop::presentation::fit_frame_to_output(frame, 1920, 1080, s));
    EXPECT_EQ(frame.width(), 480u);
    EXPECT_TRUE(frame.smooth_wave_effects);
    // Without an art pack the output scale stays 1 and nothing changes again.
    EXPECT_FALSE(desktop::presentation::fit_frame_to_output(frame, 1920, 1080, s));
    EXPECT_EQ(frame.output_scale(), 1u);
    s.smooth_wave_effects = false;
    EXPECT_FALSE(desktop::presentation::fit_frame_to_output(frame, 1920, 1080, s));
    EXPECT_FALSE(frame.smooth_wave_effects);
    s.widescreen = false;
    EXPECT_TRUE(desktop::presentation::fit_frame_to_output(frame, 1920, 1080, s));
    EXPECT_EQ(frame.width(), 320u);
    s.widescreen = true;
    // A zero-width output leaves the frame as it was and reports no change.
    EXPECT_FALSE(desktop::presentation::fit_frame_to_output(frame, 0, 1080, s));
    EXPECT_EQ(frame.width(), 320u);
}

TEST(Presentation, ARebuiltFrameKeepsItsArtPack) {
    const auto pack = std::make_shared<const art_pack::ArtPack>();
    render::Frame frame;
    frame.set_art_pack(pack);
    EXPECT_TRUE(desktop::presentation::fit_frame_to_output(frame, 1920, 1080, display(true, true)));
    EXPECT_EQ(frame.width(), 480u);
    EXPECT_EQ(frame.art_pack(), pack);
}

TEST(Presentation, MenuPoints) {
    using Point = std::optional<std::pair<std::int32_t, std::int32_t>>;
    const Rect wide{0, 92, 1920, 896};
    const Rect plain{0, 0, 960, 672};
    struct Case {
        const char* what;
        double x, y;
        std::uint32_t window_w, window_h, output_w, output_h;
        Rect picture;
        std::size_t frame_width;
        double k;
        Point point;
    };
    // A window point is scaled to output pixels (doubled in the high-DPI case) and then into the
    // picture and frame. x counts from (frame_width − 320) / 2, so the 480 frame's left margin
    // reads −80. Curvature k can bend a corner outside the picture, and the right edge and black
    // bars give no point.
    const Case cases[] = {
        {"centre of a wide frame", 960, 540, 1920, 1080, 1920, 1080, wide, 480, 0, Point{{160, 112}}},
        {"centre of a plain frame", 480, 336, 960, 672, 960, 672, plain, 320, 0, Point{{160, 112}}},
        {"high-DPI output", 480, 270, 960, 540, 1920, 1080, wide, 480, 0, Point{{160, 112}}},
        {"centre with curvature", 960, 540, 1920, 1080, 1920, 1080, wide, 480, 0.045, Point{{160, 112}}},
        {"left margin", 1, 93, 1920, 1080, 1920, 1080, wide, 480, 0, Point{{-80, 0}}},
        {"corner bent out", 1, 93, 1920, 1080, 1920, 1080, wide, 480, 0.045, std::nullopt},
        {"bottom-right pixel", 959.9, 671.9, 960, 672, 960, 672, plain, 320, 0, Point{{319, 223}}},
        {"right edge is outside", 960, 300, 960, 672, 960, 672, plain, 320, 0, std::nullopt},
        {"black bar above", 960, 50, 1920, 1080, 1920, 1080, wide, 480, 0, std::nullopt},
        {"no window", 10, 10, 0, 0, 960, 672, plain, 320, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop::presentation::menu_point(c.x, c.y, c.window_w, c.window_h, c.output_w, c.output_h,
                                                    c.picture, c.frame_width, c.k),
                  c.point)
            << c.what;
    }
}

TEST(Presentation, Scanlines) {
    const std::vector<std::uint8_t> column(6 * 3, 200);  // six rows one pixel wide
    std::vector<std::uint8_t> out;
    // Every other band of `scale` rows is dimmed by the percent: with scale 2 at 50, rows 2 and 3
    // fall to 100.
    desktop::presentation::scanlines(column, 1, 2, 50, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{200, 200, 200, 200, 200, 200, 100, 100, 100, 100, 100, 100, 200, 200,
                                              200, 200, 200, 200}));
    desktop::presentation::scanlines(column, 1, 1, 0, out);
    EXPECT_EQ(out, column);
    // At 255 the dimmed band goes black.
    desktop::presentation::scanlines(column, 1, 3, 255, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{200, 200, 200, 200, 200, 200, 200, 200, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Two-pixel rows with a short last row; 255 at 33 % keeps 170.
    const std::vector<std::uint8_t> rows(2 * 3 + 2 * 3 + 3, 255);
    desktop::presentation::scanlines(rows, 2, 1, 33, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255, 170, 170, 170, 170, 170, 170, 255, 255,
                                              255}));
    // Width and scale 0 count as 1.
    desktop::presentation::scanlines(column, 0, 0, 50, out);
    EXPECT_EQ(out[3], 100);
}

TEST(Presentation, GrayOut) {
    std::vector<std::uint8_t> out;
    // Each whole pixel becomes one grey written to all three bytes: white gives 153 and (255,0,0)
    // gives 45. The two trailing bytes that make no pixel are dropped.
    desktop::presentation::gray_out(std::vector<std::uint8_t>{200, 200, 200, 255, 255, 255, 255, 0, 0, 9, 9}, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{120, 120, 120, 153, 153, 153, 45, 45, 45}));
}

TEST(Presentation, FiltersReuseTheirBuffer) {
    const std::vector<std::uint8_t> picture(1194 * 672 * 3, 77);
    std::vector<std::uint8_t> out;
    // The first call sizes out; the counter then sees no allocation from a second scanlines pass
    // or from gray_out on the same picture.
    desktop::presentation::scanlines(picture, 1194, 3, 40, out);
    support::AllocationCount count;
    desktop::presentation::scanlines(picture, 1194, 3, 40, out);
    desktop::presentation::gray_out(picture, out);
    EXPECT_EQ(count.count(), 0u);
}

}  // namespace
