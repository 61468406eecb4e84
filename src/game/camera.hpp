#pragma once

// The automatic camera scroll of a stage part.

#include <cstdint>

namespace game::camera {

struct CameraAutoScroll {
    std::int32_t speed_y = 0;  // 16.16 pixels per tick
    std::int32_t speed_x = 0;
    std::int32_t y = 0;  // the scrolled camera position, pixels
    std::int32_t x = 0;
    std::int32_t step_y = 0;  // speed_y when the last tick moved vertically
    std::uint16_t fraction_y = 0;
    std::uint16_t fraction_x = 0;
    bool vertical = false;
    bool horizontal = false;
    bool running = false;
    bool delay = false;  // skip the next tick once

    CameraAutoScroll() = default;
    // From a section's scroll word: bits 8..15 the speed in sixteenths of a
    // pixel, bit 3 vertical (bit 5 upwards), bit 2 horizontal (bit 4
    // leftwards), bit 1 running from the start, one tick late.
    CameraAutoScroll(std::uint16_t word, std::int32_t camera_x, std::int32_t camera_y);

    // The scroll a seamless hand-off carries into the next part: the speeds
    // and fractions stay, the position becomes the re-based camera, and the
    // new part's word sets the axes (bits 3 and 2). Without bit 0 it runs at
    // once; with bit 0 it runs only with bit 1, and then one tick late.
    void rearm(std::uint16_t word, std::int32_t camera_x, std::int32_t camera_y);

    void tick();

    bool active() const { return vertical || horizontal; }
    friend bool operator==(const CameraAutoScroll&, const CameraAutoScroll&) = default;
};

}  // namespace game::camera
