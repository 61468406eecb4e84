// The widescreen origin: callers draw in the console's 320-pixel coordinates
// and the frame places that screen within its own width.

#include "video/render.hpp"

#include <algorithm>

namespace render {

namespace {

// Negation that wraps like the 32-bit hardware registers instead of overflowing.
std::int32_t negate(std::int32_t v) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
}

}  // namespace

std::int32_t Frame::view_left() const {
    return negate(origin_x_);
}

std::int32_t Frame::view_right() const {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(width_) - origin_x_);
}

void Frame::center_content() {
    origin_x_ = static_cast<std::int32_t>((width_ - WIDTH) / 2);
}

std::pair<std::int32_t, std::int32_t> Frame::world_view(std::size_t width, std::int32_t camera_x,
                                                        std::int32_t world_width) {
    const auto w = static_cast<std::int64_t>(width);
    std::int64_t left = 0;
    if (width == WIDTH) {
        left = 0;
    } else if (world_width < w) {
        // A world narrower than the frame sits centred with equal space each side.
        left = -((w - world_width) / 2) - camera_x;
    } else {
        const std::int64_t wanted = std::int64_t{camera_x} - (w - static_cast<std::int64_t>(WIDTH)) / 2;
        left = std::clamp<std::int64_t>(wanted, 0, std::int64_t{world_width} - w) - camera_x;
    }
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(left + w)};
}

void Frame::align_world(std::int32_t camera_x, std::int32_t world_width) {
    origin_x_ = negate(world_view(width_, camera_x, world_width).first);
}

std::int32_t Frame::world_camera_delta() const {
    return static_cast<std::int32_t>(std::int64_t{view_left()} + static_cast<std::int64_t>((width_ - WIDTH) / 2));
}

}  // namespace render
