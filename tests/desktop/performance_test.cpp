// The overlay's figures and texts, and when the toast shows.

#include "desktop/performance.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using desktop::performance::Performance;
using namespace std::chrono_literals;

// One period at about 60 Hz: 16,667 µs.
constexpr auto FRAME = 16'667us;

std::string fps(const Performance& p) {
    const auto s = p.summary();
    // "none" stands for an empty summary.
    return s ? std::string(desktop::performance::fps_line(*s).view()) : "none";
}

std::string range(const Performance& p) {
    const auto s = p.summary();
    return s ? std::string(desktop::performance::range_line(*s, p.count).view()) : "none";
}

TEST(PerformanceOverlay, SteadyFrames) {
    Performance p;
    EXPECT_FALSE(p.visible);
    EXPECT_EQ(fps(p), "none") << "no line before the second present";
    // 300 periods into a 240-slot ring: count stops at 240 and next wraps to 300 − 240 = 60.
    for (int i = 0; i < 300; ++i) p.observe(FRAME);
    EXPECT_EQ(p.count, 240u);
    EXPECT_EQ(p.next, 60u);
    EXPECT_EQ(fps(p), "FPS 60.0 | avg 60.0 | 16.67 ms");
    EXPECT_EQ(range(p), "Frame ms: 0..33.3 | peak 16.7 (240 frames)");
}

TEST(PerformanceOverlay, AHitchHoldsThePeakFor240Periods) {
    Performance p;
    p.observe(FRAME);
    p.observe(100ms);
    // The current period of 100 ms gives FPS 10.0. The average comes from the mean period, (16.667
    // + 100) / 2 ≈ 58.3 ms, and 1000 / 58.3 ≈ 17.1.
    EXPECT_EQ(fps(p), "FPS 10.0 | avg 17.1 | 100.00 ms");
    EXPECT_EQ(range(p), "Frame ms: 0..100.0 | peak 100.0 (2 frames)");
    // After 239 more periods the ring holds 240, having dropped the first period but not the
    // hitch; the next one pushes the hitch out and the peak falls to 16.7.
    for (int i = 0; i < 239; ++i) p.observe(FRAME);
    EXPECT_EQ(range(p), "Frame ms: 0..100.0 | peak 100.0 (240 frames)");
    p.observe(FRAME);
    EXPECT_EQ(range(p), "Frame ms: 0..33.3 | peak 16.7 (240 frames)");
}

TEST(PerformanceOverlay, AZeroPeriodIsFlooredAtAMicrosecond) {
    Performance p;
    p.observe(0ns);
    // 1 µs is 0.001 ms, and 1000 / 0.001 gives 1,000,000 FPS.
    EXPECT_EQ(fps(p), "FPS 1000000.0 | avg 1000000.0 | 0.00 ms");
}

TEST(PerformanceOverlay, PeriodsKeepSecondsAndNanoseconds) {
    Performance p;
    p.observe(2s + 500'000ns);
    // 2 s plus 500,000 ns is 2000.5 ms, so neither part is lost in the conversion.
    EXPECT_FLOAT_EQ(p.periods[0], 2000.5f);
}

TEST(PerformanceOverlay, PassLines) {
    Performance p;
    p.raster_ms = 1.234f;
    p.resolve_ms = 0.5f;
    p.upload_ms = 0.25f;
    p.submit_ms = 2;
    p.present_ms = 15.999f;
    // 3 × 512 × 1024 bytes print as 1536.0 KiB, and 15.999 ms rounds to 16.00.
    p.upload_bytes = 3 * 512 * 1024;
    p.ticks = 2;
    const auto lines = desktop::performance::pass_lines(p, {398, 224}, {1194, 672}, 17, "opengl");
    const char* expected[] = {
        "CPU raster 1.23 | RGB 0.50 ms",
        "CPU upload 0.25 | submit 2.00 ms",
        "Present/wait 16.00 ms",
        "Source 398x224 | view 1194x672 px",
        "Sprites 17 | upload 1536.0 KiB | ticks 2",
        "Renderer: opengl",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].view(), expected[i]);
}

TEST(PerformanceOverlay, FontScaleFollowsTheWindowWithinLimits) {
    using desktop::performance::font_scale;
    // The scale is the smaller of width / 420 and height / 260, capped at 1 and floored at 0.45:
    // 210 wide gives 0.5, 195 high gives 0.75, and 100x50 would fall below 0.45.
    EXPECT_FLOAT_EQ(font_scale(1920, 1080), 1.0f);
    EXPECT_FLOAT_EQ(font_scale(420, 260), 1.0f);
    EXPECT_FLOAT_EQ(font_scale(210, 1080), 0.5f);
    EXPECT_FLOAT_EQ(font_scale(800, 195), 0.75f);
    EXPECT_FLOAT_EQ(font_scale(100, 50), 0.45f);
}

TEST(CaptureToast, ShowsUntilItsExpiry) {
    using desktop::performance::showing;
    const auto now = std::chrono::steady_clock::now();
    EXPECT_FALSE(showing(std::nullopt, now));
    // A toast shows only while its expiry is strictly after now.
    EXPECT_TRUE(showing(desktop::performance::Toast{"Saved", now + 1ms}, now));
    EXPECT_FALSE(showing(desktop::performance::Toast{"Saved", now}, now));
    EXPECT_FALSE(showing(desktop::performance::Toast{"Saved", now - 1s}, now));
}

}  // namespace
