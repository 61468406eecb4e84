#pragma once

#include <cstdint>
#include <span>

// The player tables as the movement and the animator read them, straight from
// the process-wide cell; every read stops the program when the player assets
// were never loaded or their tables failed to decode.
namespace movement::tables {

struct Sequence {
    std::span<const std::uint8_t> frames;
    // Added to the 8.8 frame counter each tick.
    std::uint8_t speed = 0;
};

// The animation of pose 0..75.
Sequence sequence(std::uint32_t pose);
// The ceiling-movement distance for hang frame index i (0..7).
std::int32_t ceiling_step(std::uint32_t i);
// The hang successor frame index for hang frame index i (0..7).
std::uint8_t ceiling_frame(std::uint32_t i);
// How far the head sits from the feet line in frame f; -54 past the last frame.
std::int32_t head_offset(std::uint32_t frame);

}  // namespace movement::tables
