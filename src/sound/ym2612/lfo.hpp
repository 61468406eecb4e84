#pragma once

// The chip's low-frequency oscillator: one counter shared by every channel,
// read as a tremolo depth (the AM value) and a vibrato step (the PM step) that
// each channel scales by its own sensitivities.

#include <array>
#include <cstdint>

namespace sound::ym2612 {

// LFO period in chip samples by the register's frequency bits.
inline constexpr std::array<std::uint8_t, 8> LFO_PERIOD{108, 77, 71, 67, 62, 44, 8, 5};
// How far a channel's AMS shifts the AM value down.
inline constexpr std::array<std::uint8_t, 4> AM_SHIFT{8, 3, 1, 0};

// The AM value of an LFO step: a triangle over the 128 steps, 0..126.
inline std::uint8_t am_value(std::uint8_t lfo_step) {
    const unsigned v = ((lfo_step & 63u) * 2u) ^ ((lfo_step & 64u) ? 126u : 0u);
    return static_cast<std::uint8_t>(v);
}

// The PM step of an LFO step: up to 7 and back over the first half, the same
// below zero over the second.
inline std::int8_t pm_value(std::uint8_t lfo_step) {
    const unsigned p = ((lfo_step >> 2) ^ ((lfo_step & 32u) ? ~0u : 0u)) & 15u;
    return static_cast<std::int8_t>((lfo_step & 64u) ? -static_cast<int>(p) : static_cast<int>(p));
}

struct Lfo {
    std::uint32_t counter = 0;  // chip samples into the current step
    std::uint8_t step = 0;      // 0..127

    // One chip sample. Bit 3 of the LFO register runs the LFO at the period
    // its bits 0..2 select; with bit 3 clear it rests at step 0.
    void advance(std::uint8_t lfo_register) {
        if (lfo_register & 8) {
            if (++counter >= LFO_PERIOD[lfo_register & 7]) {
                counter = 0;
                step = static_cast<std::uint8_t>((step + 1) & 127);
            }
        } else {
            counter = 0;
            step = 0;
        }
    }
};

}  // namespace sound::ym2612
