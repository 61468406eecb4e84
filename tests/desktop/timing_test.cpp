/*
 * Checks the fixed-step clock and the refresh probe against tables of inputs and expected results.
 * The clock's accumulated counter is kept in nanoseconds times 60, so one tick is 1,000,000,000
 * units. For example, 16 ms adds 960,000,000, which is too little for a tick; a second 16 ms makes
 * 1,920,000,000, which is one tick with 920,000,000 left. The probe gives no answer until it holds
 * 120 interval and wait samples, answers on the 120th, then empties both lists.
 */
#include "desktop/timing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using timing::Duration;
using timing::FixedClock;
using timing::RefreshProbe;

TEST(FixedClock, Advance) {
    struct Case {
        const char* what;
        std::vector<Duration> steps;
        std::vector<std::uint64_t> ticks;
        std::uint64_t left;
    };
    // Steps above 100 ms are clamped, so 1 s counts as 6,000,000,000 units, six ticks. A step of
    // 16,666,667 ns is 1,000,000,020 units, so each such step leaves 20 more behind. A negative
    // step adds nothing.
    const Case cases[] = {
        {"16 ms twice", {16ms, 16ms}, {0, 1}, 920'000'000},
        {"a 1 s stall counts as 100 ms", {1s}, {6}, 0},
        {"exactly 100 ms", {100ms}, {6}, 0},
        {"one rounded tick", {Duration(16'666'667)}, {1}, 20},
        {"the remainder grows", {Duration(16'666'667), Duration(16'666'667), Duration(16'666'667)}, {1, 1, 1}, 60},
        {"no time", {0ns}, {0}, 0},
        {"time going backwards counts as none", {-5ms}, {0}, 0},
    };
    for (const auto& c : cases) {
        FixedClock clock;
        // Steps and expected ticks share one index, so each case must list one tick count per
        // step.
        for (std::size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(clock.advance(c.steps[i]), c.ticks[i]) << c.what;
        EXPECT_EQ(clock.accumulated, c.left) << c.what;
    }
}

TEST(FixedClock, AdvanceDisplay) {
    struct Case {
        Duration dt;
        std::uint64_t ticks;
        std::uint64_t left;
    };
    // Every case starts from 500 units. Unlike advance, dt is not simply scaled here: both 20 ms
    // and 25 ms give one tick and leave the 500 untouched.
    const Case cases[] = {
        {20ms, 1, 500},
        {25ms, 1, 500},
        {40ms, 2, 399'999'980 + 500},
        {1s, 7, 500},
    };
    for (const auto& c : cases) {
        FixedClock clock;
        clock.accumulated = 500;
        EXPECT_EQ(clock.advance_display(c.dt), c.ticks) << c.dt.count();
        EXPECT_EQ(clock.accumulated, c.left) << c.dt.count();
    }
}

TEST(FixedClock, SinceAndUntilTheTick) {
    FixedClock clock;
    // 300,000,000 units is 5 ms. The 700,000,000 units still to go are 11,666,666.7 ns, and
    // until_tick rounds that up. since_tick rounds down, which the last pair shows with 16,666,666
    // ns and 1 ns.
    clock.accumulated = 300'000'000;
    EXPECT_EQ(clock.since_tick(), 5ms);
    EXPECT_EQ(clock.until_tick(), Duration(11'666'667));
    clock.accumulated = 0;
    EXPECT_EQ(clock.since_tick(), 0ns);
    EXPECT_EQ(clock.until_tick(), Duration(16'666'667));
    clock.accumulated = 999'999'999;
    EXPECT_EQ(clock.since_tick(), Duration(16'666'666));
    EXPECT_EQ(clock.until_tick(), 1ns);
}

TEST(RefreshProbe, DecidesAfter120Samples) {
    struct Case {
        const char* what;
        Duration interval;
        Duration wait;
        bool locked;
    };
    // Only the near-60 Hz intervals with a wait of at least 250 us count as locked. The last two
    // cases pin that boundary to within 1 ns.
    const Case cases[] = {
        {"59.94 Hz blocking", Duration(16'680'000), 2ms, true},
        {"60 Hz blocking", Duration(16'666'667), 1ms, true},
        {"75 Hz", Duration(13'330'000), 2ms, false},
        {"present does not block", Duration(16'670'000), 100us, false},
        {"wait just at 250 us", Duration(16'670'000), 250us, true},
        {"wait just below 250 us", Duration(16'670'000), Duration(249'999), false},
    };
    for (const auto& c : cases) {
        RefreshProbe probe;
        // ASSERT stops the case at the first premature answer.
        for (int i = 0; i < 119; ++i) ASSERT_EQ(probe.observe(c.interval, c.wait), std::nullopt) << c.what;
        EXPECT_EQ(probe.observe(c.interval, c.wait), c.locked) << c.what;
        // It starts over.
        EXPECT_TRUE(probe.intervals.empty() && probe.waits.empty()) << c.what;
        EXPECT_EQ(probe.observe(c.interval, c.wait), std::nullopt) << c.what;
    }
}

TEST(RefreshProbe, TakesTheMedianOfEachList) {
    // 59 stalls and 61 good frames: the 61st smallest is a good one.
    RefreshProbe probe;
    std::optional<bool> answer;
    for (int i = 0; i < 120; ++i) {
        // i = 0, 2, ..., 116 gives 59 stalls. Sorted intervals put the 61 good frames first and
        // sorted waits put the 59 zero waits first, so the 61st of each list is a good frame's
        // value.
        const bool stall = i % 2 == 0 && i < 118;
        answer = probe.observe(stall ? 50ms : Duration(16'670'000), stall ? 0ns : 3ms);
    }
    EXPECT_EQ(answer, true);
}

}  // namespace
