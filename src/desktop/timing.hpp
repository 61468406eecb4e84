#pragma once

// Scheduling the game's fixed 1/60 s ticks on the desktop: an exact clock that
// turns elapsed time into whole ticks, and a probe that tells from the first
// presents whether presentation is locked to a 60 Hz display.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace timing {

using Duration = std::chrono::nanoseconds;

class FixedClock {
public:
    // Elapsed nanoseconds times 60: one tick is exactly 10^9 units. A u64 is
    // exact here: the 100 ms limit keeps it below 7 * 10^9.
    std::uint64_t accumulated = 0;

    static constexpr std::uint64_t TICK = 1'000'000'000;
    // A stall longer than this counts as this (at most 6 ticks).
    static constexpr Duration MAX_STEP = std::chrono::milliseconds(100);

    // Clock pacing: adds `dt` and answers the ticks that fell due.
    std::uint64_t advance(Duration dt);
    // Display pacing: the ticks for one refresh that took `dt`: exactly one,
    // plus what a missed refresh's late part adds up to.
    std::uint64_t advance_display(Duration dt);
    // How long ago the latest tick fell due (rounded down).
    Duration since_tick() const;
    // How long until the next tick falls due (rounded up).
    Duration until_tick() const;
};

class RefreshProbe {
public:
    // Samples per decision.
    static constexpr std::size_t SAMPLES = 120;

    // One present: the time since the previous present ended and the time
    // spent inside this one. Nothing until SAMPLES samples are in; then
    // whether presents block at about 60 Hz, and the probe starts over.
    std::optional<bool> observe(Duration interval, Duration wait);

    std::vector<Duration> intervals;
    std::vector<Duration> waits;
};

}  // namespace timing
