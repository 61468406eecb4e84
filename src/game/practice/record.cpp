#include "game/practice/record.hpp"

#include <algorithm>

namespace practice {

namespace {
constexpr std::int32_t POSITION_LIMIT = 65536;
constexpr std::uint8_t PART_LIMIT = 31;
constexpr std::uint16_t FRAME_LIMIT = 255;

bool position_in_range(std::int32_t v) { return v >= -POSITION_LIMIT && v <= POSITION_LIMIT; }
}  // namespace

bool GhostFrame::in_range() const {
    return part <= PART_LIMIT && position_in_range(x) && position_in_range(y) && frame <= FRAME_LIMIT &&
           (!overlay || *overlay <= FRAME_LIMIT);
}

bool Record::valid() const {
    // Compared as frames - 1 so that a tick count near the top of the range
    // cannot wrap round to match.
    return ticks != 0 && !frames.empty() && frames.size() <= MAX_GHOST_FRAMES && frames.size() - 1 == ticks &&
           std::ranges::all_of(frames, [](const GhostFrame& f) { return f.in_range(); });
}

}  // namespace practice
