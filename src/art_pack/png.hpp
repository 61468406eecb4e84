#pragma once

// Art-pack images: any PNG colour type and bit depth, decoded to 8-bit RGBA;
// and the writer of the sheets the program makes itself.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "art_pack/rgba.hpp"
#include "base/result.hpp"

namespace art_pack {

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Rgba> pixels;  // row by row from the top, each row from the left

    bool operator==(const DecodedPng&) const = default;
};

// The most pixels one image may have: 4096 x 4096, 64 MiB of RGBA. A larger
// image fails on its header, before any pixel data is decoded.
inline constexpr std::uint64_t PNG_PIXEL_LIMIT = 16'777'216;
// The most memory the PNG reader may hold for its own buffers.
inline constexpr std::size_t PNG_READER_MEMORY = 64u << 20;

// Decodes a PNG held in memory. Failures carry the PNG reader's message, or
// "PNG exceeds 64 MiB decoded RGBA size" when the header names too many pixels.
Result<DecodedPng> decode_png(std::span<const std::uint8_t> bytes);

// Decodes the PNG file at `path`; a file that cannot be opened gives the
// system's error text.
Result<DecodedPng> read_png(const std::filesystem::path& path);

// Creates (or empties) the file at `path` and writes `pixels`, `width` x
// `height` of them row by row from the top, as a non-interlaced 8-bit RGBA
// PNG. Failures carry the system's error text or the PNG writer's message.
Result<void> write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                       std::span<const Rgba> pixels);

}  // namespace art_pack
