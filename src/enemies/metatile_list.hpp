#pragma once

// Lists of layout cells an object rewrites: 6-byte records, the first byte's
// bit 7 ending the list; each entry is the x offset (word at +2), the
// metatile (byte at +1) and the y offset (word at +4).

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace enemies::shared {

struct MetatileEntry {
    std::uint16_t dx = 0;
    std::uint8_t metatile = 0;
    std::uint16_t dy = 0;
    friend bool operator==(const MetatileEntry&, const MetatileEntry&) = default;
};

// The list at `address`; one running past the image fails with the reader's
// message.
Result<std::vector<MetatileEntry>> metatile_list(rom::Image image, std::uint32_t address);

}  // namespace enemies::shared
