#pragma once

// PNG fixtures written by libpng's own writer.

#include <png.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "art_pack/rgba.hpp"

namespace support {

struct PngImage {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int color_type = PNG_COLOR_TYPE_RGBA;
    int bit_depth = 8;
    bool interlaced = false;
    // Rows as PNG stores them: packed samples, 16-bit samples big-endian,
    // (width * channels * bit_depth + 7) / 8 bytes a row.
    std::vector<std::uint8_t> rows;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> palette_alpha;  // tRNS of an indexed image
    std::optional<std::array<std::uint16_t, 3>> transparent;  // tRNS of grey ([0]) or RGB
};

std::string encode_png(const PngImage& image);

// An 8-bit RGBA image.
std::string rgba_png(std::uint32_t width, std::uint32_t height, const std::vector<art_pack::Rgba>& pixels,
                     bool interlaced = false);

// The signature, the header, an empty image-data chunk and the end: enough
// for any check that comes before the pixel data.
std::string png_header_only(std::uint32_t width, std::uint32_t height, int color_type = PNG_COLOR_TYPE_RGBA,
                            int bit_depth = 8);

}  // namespace support
