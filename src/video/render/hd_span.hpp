/*
 * Writes one horizontal span of a tile into the high-resolution picture of a frame that has a
 * pack, asking `sample_at` for the tile-space (u, v) of each physical pixel. `x` and `y` are
 * physical coordinates, `hd_->scale` physical pixels to a native one, with `x` measured from the
 * native display's left edge. Replacement art for the tile and slot, when present, is sampled at
 * its own scale; otherwise the tile's 4-bit indices are used. Pixels lying on the native grid also
 * get the tile's index written into the native picture.
 */
#pragma once

// The plane renderer's span writer for wave and scaled effects while the frame
// has a pack: every physical pixel sampled on its own, the native picture
// getting exactly one sample per native pixel.

#include "video/render.hpp"
#include "video/render/entry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

template <class SampleAt>
void Frame::hd_tile_span(const Tile& tile, Slot slot, std::int64_t x, std::int64_t y, std::size_t count,
                         SampleAt&& sample_at, Flip flip) {
    if (!hd_) return;
    const auto s = static_cast<std::int64_t>(hd_->scale);
    const std::int64_t w = static_cast<std::int64_t>(width_) * s;
    const std::int64_t p = x + std::int64_t{origin_x_} * s;
    if (y < 0 || y >= static_cast<std::int64_t>(HEIGHT) * s) return;
    const auto n = static_cast<std::int64_t>(count);
    // `left` skips physical pixels left of column 0, and `right` stops at the row's end or at the
    // line clip. With width_ 320, a scale of 2 and end_ 100 pixels into this native row, line_end
    // is 200. With p = -3 and count 10, left is 3 and right is 10.
    const std::int64_t left = std::clamp<std::int64_t>(-p, 0, n);
    const std::int64_t native_row = y / s * static_cast<std::int64_t>(width_);
    const std::int64_t line_end =
        std::min(std::max<std::int64_t>(static_cast<std::int64_t>(end_) - native_row, 0),
                 static_cast<std::int64_t>(width_)) * s;
    const std::int64_t right = std::min(n, std::max<std::int64_t>(line_end - std::max<std::int64_t>(p, 0), 0) + left);
    if (left >= right || p >= w) return;
    invalidate();
    const Art art = replacement(tile, slot);
    const EncodedArt* encoded = art ? &replacement_entries(slot, art, art->scale) : nullptr;
    const std::int64_t r = encoded ? static_cast<std::int64_t>(encoded->scale) : 1;
    const std::int64_t last = 8 * r - 1;
    // A pixel maps to a native pixel only when both y and px are multiples of s. With s = 2, px =
    // 6 and y = 4, it writes native column 3 of row 2.
    const bool native_line = y % s == 0;
    const std::uint32_t base = entry::indexed(slot, 0);
    const std::size_t row_start = static_cast<std::size_t>(y * w);
    for (std::int64_t i = left; i < right; ++i) {
        const std::array<float, 2> uv = sample_at(static_cast<std::size_t>(i));
        const float u = std::max(uv[0], 0.0f);
        const float v = std::max(uv[1], 0.0f);
        const std::int64_t px = p + i;
        const bool native = native_line && px % s == 0;
        std::uint8_t index = 0;
        // The native picture always takes tile indices, so the index is still read on native
        // pixels when art is present. u and v are clamped to 0..7.
        if (!encoded || native) {
            const auto c = std::min<std::int64_t>(static_cast<std::int64_t>(u), 7);
            const auto rw = std::min<std::int64_t>(static_cast<std::int64_t>(v), 7);
            index = tile.index(static_cast<unsigned>(flip.x ? 7 - c : c), static_cast<unsigned>(flip.y ? 7 - rw : rw));
        }
        // Index 0 gets alpha 0, so the tile's transparent pixels stay transparent in the
        // high-resolution picture.
        Texel texel{base | index, static_cast<std::uint8_t>(index == 0 ? 0 : 255)};
        if (encoded) {
            // The art is row-major, 8r texels a side. With r = 4 and u = 7.9, the column is 31
            // (mirrored to 0 when flipped in x).
            std::int64_t c = std::min<std::int64_t>(static_cast<std::int64_t>(u * static_cast<float>(r)), last);
            std::int64_t rw = std::min<std::int64_t>(static_cast<std::int64_t>(v * static_cast<float>(r)), last);
            if (flip.x) c = last - c;
            if (flip.y) rw = last - rw;
            texel = encoded->pixels[static_cast<std::size_t>(rw * (last + 1) + c)];
        }
        put_hd_at(row_start + static_cast<std::size_t>(px), texel);
        // Only non-zero indices reach the native picture, leaving what lies behind visible.
        if (native && index != 0) {
            put_native(static_cast<std::size_t>(native_row + px / s), base | index);
        }
    }
}

}  // namespace render
