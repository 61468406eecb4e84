/*
 * Tests how Frame::pixels writes a horizontal run of colours: each pixel lands at the expected
 * column and row, anything outside the frame is dropped, and rows from the line clip on are left
 * untouched.
 */
#include "render.hpp"
#include "support/frame_probe.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using render::Color;
using render::Frame;

using support::at;

TEST(FramePixels, RunsAreClippedOnceAndFollowTheOrigin) {
    struct Case {
        std::size_t width;
        std::int32_t x, y;
        std::int64_t first_column;  // frame column of colour 0 (may lie outside)
    };
    // The run starts at column x + (width - 320) / 2. With width 398 the shift is 39, so x = -39
    // starts at column 0 and x = 355 at column 394. Rows -1 and 224, and x = INT32_MIN, draw
    // nothing.
    const Case cases[] = {
        {320, 10, 5, 10}, {320, -3, 5, -3}, {320, 316, 5, 316}, {398, -39, 223, 0}, {398, 355, 0, 394},
        {320, 0, -1, 0},  {320, 0, 224, 0}, {320, INT32_MIN, 5, INT32_MIN},
    };
    std::vector<Color> run;
    for (std::uint8_t i = 0; i < 8; ++i) run.push_back(Color{static_cast<std::uint8_t>(i + 1), 0, 0});
    for (const Case& c : cases) {
        Frame f(c.width);
        f.pixels(c.x, c.y, run);
        for (std::size_t row = 0; row < render::HEIGHT; ++row) {
            for (std::size_t col = 0; col < f.width(); ++col) {
                // k is the run index expected at this column. It is computed in 64 bits so that
                // subtracting INT32_MIN cannot overflow.
                const std::int64_t k = static_cast<std::int64_t>(col) - c.first_column;
                const bool inside = static_cast<std::int64_t>(row) == c.y && k >= 0 && k < 8;
                const Color expected = inside ? run[static_cast<std::size_t>(k)] : Color{};
                ASSERT_EQ(at(f, col, row), expected) << c.x << "," << c.y << " at " << col << "," << row;
            }
        }
    }
}

TEST(FramePixels, RunsRespectTheLineClip) {
    Frame f;
    // After clip_lines(10), row 10 and every row below it refuse runs, while row 9 still accepts
    // them.
    f.clip_lines(10);
    const std::vector<Color> run(4, Color{9, 9, 9});
    f.pixels(0, 10, run);
    f.pixels(0, 9, run);
    EXPECT_EQ(at(f, 0, 10), Color{});
    EXPECT_EQ(at(f, 0, 9), (Color{9, 9, 9}));
}

}  // namespace
