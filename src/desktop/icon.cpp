#include "desktop/icon.hpp"

#include <algorithm>
#include <array>

namespace desktop::icon {
namespace {

constexpr void put16(std::array<std::uint8_t, BMP_BYTES>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void put32(std::array<std::uint8_t, BMP_BYTES>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A four-pointed throwing star of shaded steel around a red ring, its hole
// and the background black (transparent). Coordinates are doubled so the
// centre (31.5, 31.5) is a whole number.
constexpr std::array<std::uint8_t, 3> pixel(int x, int y) {
    const int dx = 2 * x - 63, dy = 2 * y - 63;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int major = std::max(ax, ay), minor = std::min(ax, ay);
    const int r2 = dx * dx + dy * dy;
    if (r2 < 10 * 10) return {0, 0, 0};
    if (r2 < 18 * 18) return {196, 32, 40};
    if (major + 3 * minor >= 62) return {0, 0, 0};
    // Light from the top left: one face of each arm brighter than the other.
    const bool lit = (dx < 0) == (dy < 0) ? dx + dy < 0 : ax > ay;
    const int shade = lit ? 255 - major : (255 - major) / 2 + 20;
    const auto channel = [&](int offset) { return static_cast<std::uint8_t>(shade - offset); };
    return lit ? std::array<std::uint8_t, 3>{channel(20), channel(10), channel(0)}
               : std::array<std::uint8_t, 3>{channel(20), channel(12), channel(0)};
}

constexpr std::array<std::uint8_t, BMP_BYTES> build() {
    std::array<std::uint8_t, BMP_BYTES> b{};
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, BMP_BYTES);
    put32(b, 10, 54);  // pixel data offset
    put32(b, 14, 40);  // BITMAPINFOHEADER
    put32(b, 18, SIZE);
    put32(b, 22, SIZE);  // positive: bottom-up
    put16(b, 26, 1);     // planes
    put16(b, 28, 24);    // bits per pixel
    put32(b, 34, SIZE * SIZE * 3);
    put32(b, 38, 2835);  // 72 dpi
    put32(b, 42, 2835);
    for (std::size_t row = 0; row < SIZE; ++row) {
        const auto y = static_cast<int>(SIZE - 1 - row);
        for (std::size_t x = 0; x < SIZE; ++x) {
            const auto rgb = pixel(static_cast<int>(x), y);
            const std::size_t at = 54 + (row * SIZE + x) * 3;
            b[at] = rgb[2];  // BGR
            b[at + 1] = rgb[1];
            b[at + 2] = rgb[0];
        }
    }
    return b;
}

constexpr std::array<std::uint8_t, BMP_BYTES> BMP = build();

}  // namespace

std::span<const std::uint8_t> bmp() { return BMP; }

}  // namespace desktop::icon
