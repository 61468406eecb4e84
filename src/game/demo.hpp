#pragma once

#include <cstdint>

#include "video/render.hpp"

// The engine demo: a synthetic side-scrolling scene that needs no cartridge
// image, drawn from rectangles and one built-in tile, with a figure that
// walks, jumps onto three platforms and slashes.
namespace demo {

// Positions are in 1/256 pixel.
inline constexpr std::int32_t START_X = 10240;  // 40 px
inline constexpr std::int32_t GROUND_Y = 49152;  // 192 px

class Demo {
public:
    std::uint64_t ticks = 0;
    std::int32_t x = START_X;  // the figure's centre
    std::int32_t y = GROUND_Y;  // the figure's feet
    std::int32_t vy = 0;        // positive downwards
    std::uint8_t slash = 0;     // ticks left of the sword slash
    bool grounded = true;
    bool facing_left = false;

    // One tick with the held and newly pressed button masks. True when a
    // jump started or Attack was pressed (the desktop starts its sound-demo
    // playback then).
    bool tick(std::uint16_t held, std::uint16_t pressed);
    // The horizontal scroll in pixels: 0 until the figure passes 160 px,
    // then following it up to 960.
    std::int32_t camera() const;
    void draw(render::Frame& frame) const;
};

}  // namespace demo
