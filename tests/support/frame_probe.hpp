#pragma once

#include "video/render.hpp"

#include <cstddef>

namespace support {

// The resolved colour of one pixel of the frame's native picture.
inline render::Color at(const render::Frame& f, std::size_t col, std::size_t row) {
    const auto rgb = f.rgb();
    const std::size_t i = 3 * (row * f.width() + col);
    return render::Color{rgb[i], rgb[i + 1], rgb[i + 2]};
}

}  // namespace support
