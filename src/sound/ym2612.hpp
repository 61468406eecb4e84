#pragma once

// The YM2612 as the player synthesises it: the channel registers the driver
// writes, and the LFO and envelope clocks shared by every channel. The units
// live under sound/ym2612: each operator's phase and envelope generators
// (phase.hpp, envelope.hpp), its output (operator.hpp), the channel's
// algorithms (channel.hpp) and the LFO (lfo.hpp).

#include <cstdint>
#include <span>

#include "sound/ym2612/channel.hpp"
#include "sound/ym2612/envelope.hpp"
#include "sound/ym2612/lfo.hpp"
#include "sound/ym2612/operator.hpp"

namespace sound::ym2612 {

// The chip's 7670454 Hz master clock divided by 144.
inline constexpr double CHIP_RATE = 53267.041666666664;

// The LFO and envelope counters, advanced once per chip sample.
struct ClockState {
    Lfo lfo;
    EnvelopeClock envelope;

    ChipClocks advance(std::uint8_t lfo_register);
    // One chip sample's clocks per entry of out.
    void advance(std::uint8_t lfo_register, std::span<ChipClocks> out);
};

// A write of `value` to one of the channel's registers: $30..$9F by operator
// slot (slots run operator 1, 3, 2, 4), $B0 algorithm and feedback, $B4 AMS
// and FMS (its pan bits are the track's). Other registers change nothing here.
void write_register(Voice& voice, std::uint8_t reg, std::uint8_t value);

}  // namespace sound::ym2612
