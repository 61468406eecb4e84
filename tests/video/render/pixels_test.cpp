/*
 * Checks direct_pixels, which writes a run of packed 0xRRGGBB words starting at a view coordinate.
 * The run is shifted by the frame's origin and clipped to the frame's columns and rows without
 * overflowing at extreme x. It also obeys the line clip and the high-sprite marks and behind mode.
 */
#include "video/render.hpp"
#include "support/video/frame_probe.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using render::Color;
using render::Frame;
using support::at;

// Writes a run of colours packed 0xRRGGBB; bits 24-31 are not part of the
// colour.
void write_run(Frame& f, std::int32_t x, std::int32_t y, const std::vector<Color>& run) {
    std::vector<std::uint32_t> rgb;
    for (const Color c : run) rgb.push_back(0xAB00'0000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
    f.direct_pixels(x, y, rgb);
}

// first_column is x plus the frame origin, which is 0 at width 320 and 39 at width 398. So x = 355
// lands at column 394 and only colours 0..3 fit. Rows -1 and 224, and x = INT32_MIN, draw nothing.
TEST(FramePixels, RunsAreClippedOnceAndFollowTheOrigin) {
    struct Case {
        std::size_t width;
        std::int32_t x, y;
        std::int64_t first_column;  // frame column of colour 0 (may lie outside)
    };
    const Case cases[] = {
        {320, 10, 5, 10}, {320, -3, 5, -3}, {320, 316, 5, 316}, {398, -39, 223, 0}, {398, 355, 0, 394},
        {320, 0, -1, 0},  {320, 0, 224, 0}, {320, INT32_MIN, 5, INT32_MIN},
    };
    std::vector<Color> run;
    for (std::uint8_t i = 0; i < 8; ++i) {
        // Each colour in the run is distinct, so a shifted or reversed run would fail the
        // per-pixel check.
        run.push_back(Color{static_cast<std::uint8_t>(i + 1), 0, static_cast<std::uint8_t>(200 - i)});
    }
    for (const Case& c : cases) {
        Frame f(c.width);
        write_run(f, c.x, c.y, run);
        for (std::size_t row = 0; row < render::HEIGHT; ++row) {
            for (std::size_t col = 0; col < f.width(); ++col) {
                const std::int64_t k = static_cast<std::int64_t>(col) - c.first_column;
                const bool inside = static_cast<std::int64_t>(row) == c.y && k >= 0 && k < 8;
                const Color expected = inside ? run[static_cast<std::size_t>(k)] : Color{};
                ASSERT_EQ(at(f, col, row), expected) << c.x << "," << c.y << " at " << col << "," << row;
            }
        }
    }
}

TEST(FramePixels, RunsRespectTheLineClipAndHighSpriteMarks) {
    const std::vector<Color> run(4, Color{9, 9, 9});
    Frame f;
    // clip_lines(10) drops row 10 and every row below it, while row 9 still takes the run.
    f.clip_lines(10);
    write_run(f, 0, 10, run);
    write_run(f, 0, 9, run);
    EXPECT_EQ(at(f, 0, 10), Color{});
    EXPECT_EQ(at(f, 0, 9), (Color{9, 9, 9}));

    // A run written while marking protects its pixels from later writes
    // behind high sprites; an unmarked run does not.
    Frame g;
    g.mark_high_sprites(true);
    write_run(g, 0, 5, {Color{1, 2, 3}, Color{4, 5, 6}});
    g.mark_high_sprites(false);
    write_run(g, 0, 6, {Color{1, 2, 3}});
    g.behind_high_sprites(true);
    // This run starts on the marked pixel (1, 5), which keeps {4, 5, 6}, and fills (2, 5) onward.
    // Row 6 was written unmarked, so the later run covers it.
    write_run(g, 1, 5, run);
    write_run(g, 0, 6, run);
    EXPECT_EQ(at(g, 0, 5), (Color{1, 2, 3}));
    EXPECT_EQ(at(g, 1, 5), (Color{4, 5, 6}));
    EXPECT_EQ(at(g, 2, 5), (Color{9, 9, 9}));
    EXPECT_EQ(at(g, 0, 6), (Color{9, 9, 9}));
}

}  // namespace
