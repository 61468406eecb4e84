#pragma once

// One FM operator: its phase and envelope generators and its total level,
// and its output, the sine at the phase plus the modulation input, scaled by
// the attenuation the envelope, TL and tremolo add up to.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "sound/ym2612/envelope.hpp"
#include "sound/ym2612/phase.hpp"

namespace sound::ym2612 {

// Built once on first use and shared read-only.
struct Tables {
    std::array<double, 1024> sine{};         // sin((i + 0.5) · 2π / 1024)
    std::array<double, 1024> attenuation{};  // 2^(−i / 64)
    std::array<std::array<double, 15>, 8> phase_modulation{};  // [FMS][PM + 7]
};
const Tables& tables();

// What every operator sees of the chip's shared clocks in one chip sample.
struct ChipClocks {
    bool envelope_tick = false;
    std::uint16_t envelope_counter = 0;  // 1..4095 once running
    std::uint8_t am = 0;                 // 0..126
    std::int8_t pm = 0;                  // −7..7
};

struct Operator {
    Phase phase;
    Envelope envelope;
    std::uint8_t tl = 0;

    // Word w is the operator's frequency word.
    void key_on(std::uint16_t w) {
        phase.counter = 0;
        envelope.key_on(key_code(w));
    }
    void key_off() { envelope.key_off(); }
};

// What holds for a whole run of chip samples: registers, frequency word and
// track attenuation change only between driver ticks.
struct OperatorRun {
    std::uint16_t w = 0;
    std::uint8_t kc = 0;
    EnvelopeRates rate{};
    std::uint32_t increment = 0;         // without vibrato
    unsigned tl8 = 0;                    // 8 × TL, track attenuation included for a carrier
    bool am = false;
};

// The run of an operator at word w; a carrier's TL takes the track's
// attenuation on top. Without vibrato (FMS 0) the increment holds throughout.
inline OperatorRun prepare_operator_run(Operator& op, std::uint16_t w, bool carrier, std::uint8_t attenuation, std::size_t fms) {
    OperatorRun r;
    r.w = w;
    r.kc = key_code(r.w);
    r.rate = op.envelope.rates(r.kc);
    unsigned tl = op.tl & 0x7Fu;
    if (carrier) tl = std::min(127u, tl + attenuation);
    r.tl8 = 8 * tl;
    r.am = (op.envelope.am_d1r & 0x80) != 0;
    // FMS 0 never modulates: its row is all 1.0.
    if (fms == 0) r.increment = op.phase.increment(r.w, 7, 1.0);
    return r;
}

// The phase increment of a chip sample, with the vibrato at its PM step.
[[gnu::always_inline]] inline std::uint32_t increment_at(Operator& op, const OperatorRun& r, std::size_t fms,
                                                         const ChipClocks& c, const Tables& t) {
    if (fms == 0) return r.increment;
    const auto pm = static_cast<std::size_t>(c.pm + 7);
    return op.phase.increment(r.w, static_cast<std::uint8_t>((fms << 4) | pm), t.phase_modulation[fms][pm]);
}

struct Step {
    unsigned total = 0;         // attenuation of the output
    std::uint32_t phase = 0;    // the phase the output reads
};

// One chip sample of an operator: envelope, SSG-EG, level and phase.
// TICK: the sample is an envelope tick. Samples are told apart once rather
// than per operator: the one-in-three pattern, tested between the
// operators' own branches, defeats the branch predictor.
template <bool TICK>
[[gnu::always_inline]] inline Step step_operator(Operator& op, const OperatorRun& r, const ChipClocks& c,
                                                 std::uint32_t inc, unsigned am_level) {
    if constexpr (TICK) op.envelope.tick(r.rate, c.envelope_counter);
    if ((op.envelope.ssg_eg & 8) && op.envelope.ssg_eg_step(r.kc)) op.phase.counter = 0;
    const Step s{op.envelope.level() + r.tl8 + (r.am ? am_level : 0u), op.phase.counter};
    op.phase.counter = (s.phase + inc) & 0xFFFFFu;
    return s;
}

// The output of a step for a modulation input: silent from attenuation $3FF.
[[gnu::always_inline]] inline std::int32_t operator_output(const Tables& t, const Step& s, std::int32_t modulation) {
    if (s.total >= 0x3FF) return 0;
    const std::uint32_t index = (static_cast<std::uint32_t>(modulation) + (s.phase >> 10)) & 0x3FFu;
    // The conversion truncates toward zero.
    return static_cast<std::int32_t>(t.sine[index] * t.attenuation[s.total] * 8191.0);
}

// An unheard operator's envelope and phase through the chip samples.
void advance_operator(Operator& op, const OperatorRun& r, std::span<const ChipClocks> clocks, std::size_t fms,
                      const Tables& t);

}  // namespace sound::ym2612
