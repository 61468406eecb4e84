/*
 * Reads a list of 6-byte records into entries, stopping at the first record whose first byte has
 * bit 7 set.
 */
#include "enemies/metatile_list.hpp"

#include "base/try.hpp"

namespace enemies::shared {

Result<std::vector<MetatileEntry>> metatile_list(rom::Image image, std::uint32_t address) {
    std::vector<MetatileEntry> out;
    for (std::size_t at = address;; at += 6) {
        // The end record adds no entry. An image that ends before it fails through TRY.
        if (TRY(rom::byte(image, at)) & 0x80) return out;
        MetatileEntry e;
        e.dx = TRY(rom::word(image, at + 2));
        e.metatile = TRY(rom::byte(image, at + 1));
        e.dy = TRY(rom::word(image, at + 4));
        out.push_back(e);
    }
}

}  // namespace enemies::shared
