#pragma once

// Small writers the presets share: signed values as the cartridge's unsigned
// bytes and words, and word sequences with their end word.

#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support {

inline std::uint16_t u16(std::int16_t v) { return static_cast<std::uint16_t>(v); }
inline std::uint8_t u8(std::int8_t v) { return static_cast<std::uint8_t>(v); }

// The words, then an end word with bit 15.
inline void sequence(Cartridge& cart, std::uint32_t at, const std::vector<std::uint16_t>& words) {
    std::vector<std::uint16_t> all = words;
    all.push_back(0xFFFF);
    cart.words(at, all);
}

}  // namespace support
