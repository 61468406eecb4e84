// The CPU picture filters of the presentation.

#include <algorithm>
#include <array>

#include "desktop/presentation.hpp"

namespace desktop::presentation {

void scanlines(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t scale, std::uint8_t strength,
               std::vector<std::uint8_t>& out) {
    const std::size_t g = strength > 100 ? 0 : 100u - strength;
    std::array<std::uint8_t, 256> dark{};
    for (std::size_t b = 0; b < dark.size(); ++b) dark[b] = static_cast<std::uint8_t>(((g * b) >> 2) / 25);
    const std::size_t row_bytes = std::max<std::size_t>(width, 1) * 3;
    const std::size_t band = std::max<std::size_t>(scale, 1);
    out.resize(pixels.size());
    for (std::size_t start = 0, row = 0; start < pixels.size(); start += row_bytes, ++row) {
        const auto line = pixels.subspan(start, std::min(row_bytes, pixels.size() - start));
        const auto to = out.begin() + static_cast<std::ptrdiff_t>(start);
        // Every second game line, whatever the output scale.
        if ((row / band) % 2 == 1) {
            std::ranges::transform(line, to, [&](std::uint8_t b) { return dark[b]; });
        } else {
            std::ranges::copy(line, to);
        }
    }
}

void gray_out(std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>& out) {
    const std::size_t count = pixels.size() / 3 * 3;
    out.resize(count);
    // Plain pointers: a byte store may alias the vector's own pointers, which
    // would otherwise be reloaded for every pixel.
    const std::uint8_t* from = pixels.data();
    std::uint8_t* to = out.data();
    for (std::size_t i = 0; i < count; i += 3) {
        const unsigned luma = (77u * from[i] + 150u * from[i + 1] + 29u * from[i + 2]) >> 8;
        // 60 % of the luma, rounded down: 157,287 / 2^18 is just over 0.6.
        const auto v = static_cast<std::uint8_t>((luma * 157'287u) >> 18);
        to[i] = v;
        to[i + 1] = v;
        to[i + 2] = v;
    }
}

}  // namespace desktop::presentation
