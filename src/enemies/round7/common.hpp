#pragma once

// Routines several round-7 kinds share: frame lists from per-tick mapping
// words, a pair of flying explosion fragments, and an animation of short-lived
// effects that follows one motion path.

#include <cstdint>
#include <span>
#include <vector>

#include "play/objects.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round7 {

// One frame of a frame list: a mapping shown for some ticks.
struct Frame {
    std::uint16_t mapping = 0;
    std::uint16_t ticks = 0;

    friend bool operator==(const Frame&, const Frame&) = default;
};
using Frames = std::vector<Frame>;

// The 16.16 path an animation follows.
struct Motion {
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t x_fraction = 0;
    std::uint16_t y_fraction = 0;

    friend bool operator==(const Motion&, const Motion&) = default;
};

// Each run of equal consecutive words becomes one frame of step ticks per word.
Frames runs(std::span<const std::uint16_t> words, std::uint16_t step);

// Two fragments flying apart from a point near the object, offset by (dx, dy).
void bursts(ctx::Ctx& ctx, const play::objects::Enemy& object, std::int32_t dx, std::int32_t dy);

// One kind-12 effect per frame, each starting where and when the one before
// ends; the path is first advanced `start` ticks.
void animate(ctx::Ctx& ctx, std::int32_t x, std::int32_t y, Motion motion, std::uint16_t art_word,
             std::uint16_t start, std::span<const Frame> frames, std::uint8_t blinks);

}  // namespace enemies::round7
