/*
 * Advances the LFO and envelope clocks shared by all channels one chip sample at a time, recording
 * each sample's AM, PM and envelope-tick values for the voices. A register write is routed to the
 * operator or channel field it sets.
 */
#include "sound/ym2612.hpp"

#include <array>

namespace sound::ym2612 {

void ClockState::advance(std::uint8_t lfo_register, std::span<ChipClocks> out) {
    for (ChipClocks& c : out) c = advance(lfo_register);
}

ChipClocks ClockState::advance(std::uint8_t lfo_register) {
    lfo.advance(lfo_register);
    ChipClocks clocks;
    clocks.am = am_value(lfo.step);
    clocks.pm = pm_value(lfo.step);
    clocks.envelope_tick = envelope.advance();
    clocks.envelope_counter = envelope.counter;
    return clocks;
}

void write_register(Voice& voice, std::uint8_t reg, std::uint8_t value) {
    // Register bits 2..3 pick the slot and slots run operator 1, 3, 2, 4: $34 is slot 1, so it
    // lands in operators[2], operator 3.
    static constexpr std::array<std::size_t, 4> slot_operator{0, 2, 1, 3};
    Operator& op = voice.operators[slot_operator[(reg >> 2) & 3]];
    switch (reg & 0xF0) {
    case 0x30: op.phase.dt_mul = value; break;
    case 0x40: op.tl = value; break;
    case 0x50: op.envelope.ks_ar = value; break;
    case 0x60: op.envelope.am_d1r = value; break;
    case 0x70: op.envelope.d2r = value; break;
    case 0x80: op.envelope.sl_rr = value; break;
    // Only the low four SSG-EG bits are kept.
    case 0x90: op.envelope.ssg_eg = value & 0x0F; break;
    case 0xB0:
        if (reg & 4) {
            voice.ams_fms = value & 0x37;
        } else {
            voice.algorithm = value & 7;
            voice.feedback = (value >> 3) & 7;
        }
        break;
    default: break;
    }
}

}  // namespace sound::ym2612
