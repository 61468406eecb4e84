#pragma once

// An operator's phase generator: a 20-bit counter that grows every chip
// sample by an increment from the frequency word, the detune and the multiple;
// the output reads the sine at its top ten bits.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace sound::ym2612 {

// Frequency-number bits 7..10 to the two low key-code bits.
inline constexpr std::array<std::uint8_t, 16> KEY_CODE{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};

inline constexpr std::array<std::array<std::uint8_t, 32>, 4> DETUNE{{
    {},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
}};

// Key code of a block/frequency word: block × 4 + two bits from the frequency.
// The detune reads it, and so does the envelope's rate scaling.
inline std::uint8_t key_code(std::uint16_t block_frequency) {
    const unsigned block = (block_frequency >> 11) & 7u;
    return static_cast<std::uint8_t>(block * 4 + KEY_CODE[(block_frequency >> 7) & 15u]);
}

// 20-bit phase increment per chip sample of word w, with the frequency number
// scaled by the vibrato's multiplier.
inline std::uint32_t phase_increment(std::uint16_t w, std::uint8_t dt_mul, double pm_multiplier) {
    const unsigned block = (w >> 11) & 7u;
    std::uint32_t fnum = w & 0x7FFu;
    if (pm_multiplier != 1.0) {
        fnum = static_cast<std::uint32_t>(std::trunc(pm_multiplier * static_cast<double>(fnum)));
        fnum = std::min<std::uint32_t>(fnum, 0xFFF);
    }
    std::uint32_t det = DETUNE[(dt_mul >> 4) & 3u][key_code(w)];
    if (dt_mul & 0x40) det = 0u - det;
    std::uint32_t inc = det + ((fnum << block) >> 1);
    const std::uint32_t mul = dt_mul & 15u;
    return mul != 0 ? (inc & 0x1FFFFu) * mul : (inc >> 1) & 0xFFFFu;
}

struct Phase {
    std::uint32_t counter = 0;  // 20 bits
    std::uint8_t dt_mul = 0;

    // The last increment and what it was computed from, packed as
    // bit 31 | FMS/PM key << 24 | DT/MUL << 16 | frequency word (0: none yet);
    // the frequency rarely changes between chip samples.
    std::uint32_t cached_key = 0;
    std::uint32_t cached_increment = 0;

    // The increment for word w, recomputed only when w, DT/MUL or the FMS/PM
    // key (FMS << 4 | (PM + 7), below $80) changed.
    std::uint32_t increment(std::uint16_t w, std::uint8_t pm_key, double pm_multiplier) {
        const std::uint32_t key = 0x80000000u | static_cast<std::uint32_t>(pm_key) << 24 |
                                  static_cast<std::uint32_t>(dt_mul) << 16 | w;
        if (cached_key != key) {
            cached_increment = phase_increment(w, dt_mul, pm_multiplier);
            cached_key = key;
        }
        return cached_increment;
    }
};

}  // namespace sound::ym2612
