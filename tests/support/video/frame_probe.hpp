#pragma once

#include "video/render.hpp"

#include <cstddef>
#include <cstdint>

namespace support {

// The resolved colour of one pixel of the frame's native picture.
inline render::Color at(const render::Frame& f, std::size_t col, std::size_t row) {
    const auto rgb = f.rgb();
    const std::size_t i = 3 * (row * f.width() + col);
    return render::Color{rgb[i], rgb[i + 1], rgb[i + 2]};
}

// How many pixels of the rectangle have the colour.
inline int count(const render::Frame& f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                 render::Color c) {
    int n = 0;
    for (std::int32_t j = y; j < y + h; ++j)
        for (std::int32_t i = x; i < x + w; ++i)
            n += at(f, static_cast<std::size_t>(i), static_cast<std::size_t>(j)) == c ? 1 : 0;
    return n;
}

}  // namespace support
