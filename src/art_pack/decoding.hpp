#pragma once

// The rules every decoded image of a pack is held to, sheets and player
// images alike.

#include <cstdint>
#include <optional>

#include "art_pack/png.hpp"
#include "base/checked.hpp"
#include "base/result.hpp"

namespace art_pack {

// The most decoded RGBA bytes one load may produce, inclusive. It bounds the
// decoding work of a load, not the memory held at once.
inline constexpr std::uint64_t DECODED_BYTE_LIMIT = std::uint64_t{1} << 30;

inline constexpr std::uint32_t MAX_SCALE = 10;

// Adds the image's 4 bytes a pixel to the load's running total.
inline Result<void> count_decoded(std::uint64_t& total, const DecodedPng& image) {
    const auto bytes = checked::mul(std::uint64_t{image.width} * image.height, 4);
    const auto sum = bytes ? checked::add(total, *bytes) : std::nullopt;
    if (!sum || *sum > DECODED_BYTE_LIMIT) return fail("art pack exceeds 1 GiB of decoded sheets");
    total = *sum;
    return {};
}

// The whole scale, 1..MAX_SCALE, at which `image` paints `width` x `height`
// native pixels exactly; nothing when there is none (or `width` is 0).
inline std::optional<std::uint32_t> image_scale(const DecodedPng& image, std::uint64_t width, std::uint64_t height) {
    if (width == 0) return std::nullopt;
    const std::uint64_t scale = image.width / width;
    if (scale < 1 || scale > MAX_SCALE) return std::nullopt;
    if (checked::mul(width, scale) != image.width || checked::mul(height, scale) != image.height) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(scale);
}

}  // namespace art_pack
