#include "sound/ym2612.hpp"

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

}  // namespace sound::ym2612
