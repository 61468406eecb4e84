/*
 * Fixed-tick arithmetic and the refresh probe. Time is kept in units of nanoseconds times 60, so
 * one 1/60 s tick is exactly 10^9 units and no rounding drift builds up.
 */
#include "desktop/timing.hpp"

#include <algorithm>
#include <cmath>

namespace timing {

std::uint64_t FixedClock::advance(Duration dt) {
    const Duration step = std::clamp(dt, Duration::zero(), MAX_STEP);
    // 16,666,667 ns adds 1,000,000,020 units: one tick, with 20 units carried over.
    accumulated += static_cast<std::uint64_t>(step.count()) * 60;
    const std::uint64_t ticks = accumulated / TICK;
    accumulated -= ticks * TICK;
    return ticks;
}

std::uint64_t FixedClock::advance_display(Duration dt) {
    // Jitter of the refresh period must neither add nor lose ticks.
    if (dt <= std::chrono::milliseconds(25)) return 1;
    // A 40 ms refresh gives 1 plus advance(23,333,333 ns), which is one more tick with about 0.4
    // of a tick left over.
    return 1 + advance(dt - Duration(16'666'667));
}

Duration FixedClock::since_tick() const { return Duration(static_cast<Duration::rep>(accumulated / 60)); }

Duration FixedClock::until_tick() const {
    const std::uint64_t left = TICK - std::min(accumulated, TICK);
    // Adding 59 rounds the wait up to the next whole nanosecond.
    return Duration(static_cast<Duration::rep>((left + 59) / 60));
}

std::optional<bool> RefreshProbe::observe(Duration interval, Duration wait) {
    intervals.push_back(interval);
    waits.push_back(wait);
    if (intervals.size() < SAMPLES) return std::nullopt;
    std::ranges::sort(intervals);
    std::ranges::sort(waits);
    // The middle of 120 sorted samples, index 60, ignores stray slow or fast presents.
    const Duration interval_median = intervals[SAMPLES / 2];
    const Duration wait_median = waits[SAMPLES / 2];
    intervals.clear();
    waits.clear();
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(interval_median);
    const double seconds =
        static_cast<double>(whole.count()) + static_cast<double>((interval_median - whole).count()) / 1e9;
    // Present really blocked, and at 60 Hz within half a percent.
    const bool blocked = wait_median >= std::chrono::microseconds(250);
    const bool sixty = std::abs(seconds / (1.0 / 60.0) - 1.0) <= 0.005;
    return blocked && sixty;
}

}  // namespace timing
