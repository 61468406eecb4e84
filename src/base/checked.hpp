#pragma once

// Unsigned sizes from outside input (image and manifest dimensions) worked
// out without wrapping: nothing when the exact result does not fit.

#include <cstdint>
#include <optional>

namespace checked {

constexpr std::optional<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

constexpr std::optional<std::uint64_t> mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
    return product;
}

}  // namespace checked
