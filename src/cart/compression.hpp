#pragma once

// The cartridge's two compressed formats, decoded straight out of the image,
// and the standard CRC-32.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"

namespace assets {

// Decoded bytes and the address of the first byte after the compressed stream.
struct Decoded {
    std::vector<std::uint8_t> bytes;
    std::size_t end = 0;
};

// The game's own LZ format: a 16-bit header (mode in bits 15-14, group count
// minus one in bits 13-0), then groups of a flag byte and 8 items.
Result<Decoded> corlith(std::span<const std::uint8_t> data, std::size_t start, std::size_t limit);

// The Kosinski format.
Result<Decoded> kosinski(std::span<const std::uint8_t> data, std::size_t start, std::size_t limit);

// Appends `length` bytes copied from `distance` bytes back, one at a time, so
// a distance shorter than the length repeats the last bytes.
Result<void> copy_back(std::vector<std::uint8_t>& output, std::size_t distance, std::size_t length,
                       std::size_t limit);

// CRC-32 of IEEE 802.3.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace assets
