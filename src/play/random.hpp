#pragma once

// The shared random state's generator, x' = 5 x + 1 over 16 bits. The
// routines that draw two or three values at once use its second and third
// powers (25 x + 6, 125 x + 31).

#include <cstdint>

namespace play::random {

// The value `n` steps after `x`.
constexpr std::uint16_t after(std::uint16_t x, unsigned n = 1) {
    for (unsigned i = 0; i < n; ++i)
        x = static_cast<std::uint16_t>(5u * x + 1u);
    return x;
}

// Steps the state once; the new value.
inline std::uint16_t next(std::uint16_t& state) { return state = after(state); }

}  // namespace play::random

// The name the behaviours, the stage objects and the boot logo know it by.
namespace enemies {
namespace random = play::random;
}  // namespace enemies
