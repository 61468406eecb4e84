#pragma once

// A stored time trial: its time and the ghost recorded on the way.

#include <cstdint>
#include <optional>
#include <vector>

namespace practice {

// One ghost sample, taken once per tick. Laid out in 16 bytes; the file keeps
// its six values in the order part, x, y, frame, mirror, overlay.
struct GhostFrame {
    // The second player frame drawn with it while riding the horse of round 2.
    std::optional<std::uint16_t> overlay;
    std::int32_t x = 0;  // player position in pixels (the 24.8 position floored)
    std::int32_t y = 0;
    std::uint16_t frame = 0;  // player frame index
    bool mirror = false;
    std::uint8_t part = 0;  // stage part; the ghost shows only in the player's part

    // Values a ghost can be drawn from; the mirror flag is not checked.
    bool in_range() const;

    friend bool operator==(const GhostFrame&, const GhostFrame&) = default;
};

// One hour of ticks plus the sample taken at the start.
inline constexpr std::size_t MAX_GHOST_FRAMES = 216001;

struct Record {
    std::uint64_t ticks = 0;  // from the start of the attempt to the goal
    std::vector<GhostFrame> frames;  // one per tick, the first at the start

    // A record worth racing and comparing with: at least one tick, one sample
    // per tick plus the first, at most an hour, every sample in range.
    bool valid() const;

    friend bool operator==(const Record&, const Record&) = default;
};

// A finished time-trial attempt as the profile store receives it.
struct Attempt {
    Record record;
    bool completed = false;  // the stage goal was reached
    bool clean = false;      // no option or developer change touched it
};

}  // namespace practice
