#pragma once

// The 68000's wrapping arithmetic: registers hold 8, 16 and 32 bits and every
// addition wraps. Computed in unsigned types, so no signed overflow is ever
// reached.

#include <cstdint>

namespace wrap {

constexpr std::uint8_t add8(std::uint8_t a, int b) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

constexpr std::uint16_t add16(std::uint16_t a, int b) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// A signed word, such as a scroll value, with the addition wrapping.
constexpr std::int16_t add16s(std::int16_t a, int b) {
    return static_cast<std::int16_t>(add16(static_cast<std::uint16_t>(a), b));
}

constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// NEG.L: the minimum stays itself.
constexpr std::int32_t neg32(std::int32_t a) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// A 32-bit register shifted left; bits shifted out are lost.
constexpr std::int32_t shl32(std::int32_t a, unsigned shift) {
    return shift >= 32 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << shift);
}

// A word register read as signed.
constexpr std::int16_t signed16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

// Arithmetic shift right (rounds toward minus infinity) without shifting a
// negative value.
constexpr std::int32_t asr(std::int32_t value, unsigned shift) {
    return value >= 0 ? value >> shift : ~((~value) >> shift);
}

}  // namespace wrap
