#pragma once

// Small arithmetic helpers shared by the sound units.

#include <cstdint>

namespace sound::bits {

// Arithmetic shift right (rounds toward minus infinity) without shifting a
// negative value.
constexpr std::int32_t asr(std::int32_t value, unsigned shift) {
    return value >= 0 ? value >> shift : ~((~value) >> shift);
}

// The 68000's wrapping byte and word additions.
constexpr std::uint8_t add8(std::uint8_t a, int b) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
constexpr std::uint16_t add16(std::uint16_t a, int b) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

}  // namespace sound::bits
