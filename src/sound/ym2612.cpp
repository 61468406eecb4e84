#include "sound/ym2612.hpp"

#include <algorithm>
#include <cmath>

#include "sound/bits.hpp"
#include "sound/table_data.hpp"

namespace sound::ym2612 {

namespace {

Tables build_tables() {
    Tables t;
    t.sine = table_data::SINE;
    // Halving is exact, so the octave pinned as constants gives the rest.
    for (std::size_t i = 0; i < 1024; ++i) {
        t.attenuation[i] = std::ldexp(table_data::ATTENUATION_OCTAVE[i % 64], -static_cast<int>(i / 64));
    }
    t.phase_modulation = table_data::PHASE_MODULATION;
    return t;
}

// Modulation input of operators 2..4 before halving, by algorithm.
constexpr std::int32_t modulation_sum(std::uint8_t algorithm, std::size_t k, const std::array<std::int32_t, 4>& o) {
    switch (algorithm) {
    case 0: return o[k - 1];
    case 1: return k == 1 ? 0 : k == 2 ? o[0] + o[1] : o[2];
    case 2: return k == 1 ? 0 : k == 2 ? o[1] : o[0] + o[2];
    case 3: return k == 1 ? o[0] : k == 2 ? 0 : o[1] + o[2];
    case 4: return k == 1 ? o[0] : k == 2 ? 0 : o[2];
    case 5: return o[0];
    case 6: return k == 1 ? o[0] : 0;
    default: return 0;
    }
}

}  // namespace

const Tables& tables() {
    static const Tables instance = build_tables();
    return instance;
}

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

void Operator::key_on(std::uint16_t w) {
    phase.counter = 0;
    envelope.key_on(key_code(w));
}

bool Voice::silent() const {
    return std::ranges::all_of(operators, [](const Operator& op) { return op.envelope.silent(); });
}

std::uint16_t Voice::operator_word(std::size_t k, std::uint16_t block_frequency) const {
    static constexpr std::array<std::size_t, 4> offset_of{0, 2, 1, 3};
    return bits::add16(block_frequency, fm3_offsets[offset_of[k]]);
}

void Voice::key_on(std::uint16_t block_frequency) {
    for (std::size_t k = 0; k < 4; ++k) operators[k].key_on(operator_word(k, block_frequency));
}

void Voice::key_off() {
    for (auto& op : operators) op.key_off();
}

namespace {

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

[[gnu::always_inline]] inline std::uint32_t increment_at(Operator& op, const OperatorRun& r, std::size_t fms, const ChipClocks& c, const Tables& t) {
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

[[gnu::always_inline]] inline std::int32_t operator_output(const Tables& t, const Step& s, std::int32_t modulation) {
    if (s.total >= 0x3FF) return 0;
    const std::uint32_t index = (static_cast<std::uint32_t>(modulation) + (s.phase >> 10)) & 0x3FFu;
    // The conversion truncates toward zero.
    return static_cast<std::int32_t>(t.sine[index] * t.attenuation[s.total] * 8191.0);
}

// Released operators at the silent level neither step their envelope nor
// sound, and nothing inside a run keys them on again: only their phases move
// on, and operator 1's output is 0.
void advance_silent(Voice& v, std::span<const ChipClocks> clocks, std::uint16_t block_frequency) {
    if (clocks.empty()) return;
    const Tables& t = tables();
    const std::size_t fms = v.ams_fms & 7;
    for (std::size_t k = 0; k < 4; ++k) {
        Operator& op = v.operators[k];
        OperatorRun r;
        r.w = v.operator_word(k, block_frequency);
        if (fms == 0) {
            const std::uint64_t inc = op.phase.increment(r.w, 7, 1.0);
            op.phase.counter = static_cast<std::uint32_t>((op.phase.counter + clocks.size() * inc) & 0xFFFFFu);
            continue;
        }
        for (const ChipClocks& c : clocks) {
            op.phase.counter = (op.phase.counter + increment_at(op, r, fms, c, t)) & 0xFFFFFu;
        }
    }
    v.feedback_previous = clocks.size() == 1 ? v.feedback_latest : 0;
    v.feedback_latest = 0;
}

// Per-run values of every operator.
std::array<OperatorRun, 4> prepare_run(Voice& v, std::uint16_t block_frequency, std::uint8_t attenuation) {
    const unsigned carriers = carrier_mask(v.algorithm);
    const std::size_t fms = v.ams_fms & 7;
    std::array<OperatorRun, 4> run{};
    for (std::size_t k = 0; k < 4; ++k) {
        Operator& op = v.operators[k];
        OperatorRun& r = run[k];
        r.w = v.operator_word(k, block_frequency);
        r.kc = key_code(r.w);
        r.rate = op.envelope.rates(r.kc);
        unsigned tl = op.tl & 0x7Fu;
        if ((carriers >> k) & 1u) tl = std::min(127u, tl + attenuation);
        r.tl8 = 8 * tl;
        r.am = (op.envelope.am_d1r & 0x80) != 0;
        // FMS 0 never modulates: its row is all 1.0.
        if (fms == 0) r.increment = op.phase.increment(r.w, 7, 1.0);
    }
    return run;
}

// Renders the carriers' sum of each chip sample into out.
template <std::uint8_t ALG>
void render_run(Voice& v, std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation,
                std::int32_t* out) {
    const Tables& t = tables();
    constexpr unsigned carriers = carrier_mask(ALG);
    const std::size_t fms = v.ams_fms & 7;
    const unsigned am_shift = AM_SHIFT[(v.ams_fms >> 4) & 3];
    const std::array<OperatorRun, 4> run = prepare_run(v, block_frequency, attenuation);
    const unsigned feedback_shift = 10u - v.feedback;
    const auto sample = [&]<bool TICK>(const ChipClocks& c) {
        const auto am_level = static_cast<unsigned>(c.am >> am_shift);
        std::array<std::int32_t, 4> o{};
        std::int32_t sum = 0;
        // Unrolled so the algorithm's routing and carrier set fold per operator.
#pragma GCC unroll 4
        for (std::size_t k = 0; k < 4; ++k) {
            Operator& op = v.operators[k];
            const Step s = step_operator<TICK>(op, run[k], c, increment_at(op, run[k], fms, c, t), am_level);
            const std::int32_t modulation =
                k != 0 ? bits::asr(modulation_sum(ALG, k, o), 1)
                       : (v.feedback != 0 ? bits::asr(v.feedback_latest + v.feedback_previous, feedback_shift) : 0);
            o[k] = operator_output(t, s, modulation);
            if ((carriers >> k) & 1u) sum += o[k];
        }
        v.feedback_previous = v.feedback_latest;
        v.feedback_latest = o[0];
        return std::clamp(sum, -8192, 8191);
    };
    for (std::size_t i = 0; i < clocks.size(); ++i) {
        out[i] = clocks[i].envelope_tick ? sample.template operator()<true>(clocks[i])
                                         : sample.template operator()<false>(clocks[i]);
    }
}

// An unheard operator's envelope and phase through the chip samples.
void advance_operator(Operator& op, const OperatorRun& r, std::span<const ChipClocks> clocks, std::size_t fms,
                      const Tables& t) {
    if (op.envelope.ssg_eg & 8) {
        for (const ChipClocks& c : clocks) {
            const std::uint32_t inc = increment_at(op, r, fms, c, t);
            c.envelope_tick ? step_operator<true>(op, r, c, inc, 0) : step_operator<false>(op, r, c, inc, 0);
        }
        return;
    }
    // Without SSG-EG the envelope never touches the phase, so each runs
    // through the samples on its own.
    if (!op.envelope.settled(r.rate)) {
        for (const ChipClocks& c : clocks) {
            if (c.envelope_tick) op.envelope.tick(r.rate, c.envelope_counter);
        }
    }
    if (fms == 0) {
        // Without vibrato the phase only accumulates.
        const std::uint64_t moved = op.phase.counter + clocks.size() * std::uint64_t{r.increment};
        op.phase.counter = static_cast<std::uint32_t>(moved & 0xFFFFFu);
    } else {
        for (const ChipClocks& c : clocks) {
            op.phase.counter = (op.phase.counter + increment_at(op, r, fms, c, t)) & 0xFFFFFu;
        }
    }
}

// The same chip samples unheard: only what later samples depend on moves on,
// every operator's phase and envelope and operator 1's output for the
// feedback. Each operator runs through the samples on its own, as none of
// them needs another's output.
void advance_run(Voice& v, std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation) {
    const Tables& t = tables();
    const std::size_t fms = v.ams_fms & 7;
    const unsigned am_shift = AM_SHIFT[(v.ams_fms >> 4) & 3];
    const std::array<OperatorRun, 4> run = prepare_run(v, block_frequency, attenuation);

    Operator first = v.operators[0];
    // Without feedback operator 1's outputs feed nothing but the two kept for
    // a later voice: only the last two need computing.
    const std::size_t quiet = v.feedback == 0 && clocks.size() > 2 ? clocks.size() - 2 : 0;
    advance_operator(first, run[0], clocks.first(quiet), fms, t);
    std::int32_t latest = v.feedback_latest;
    std::int32_t previous = v.feedback_previous;
    const unsigned feedback_shift = 10u - v.feedback;
    for (const ChipClocks& c : clocks.subspan(quiet)) {
        const std::uint32_t inc = increment_at(first, run[0], fms, c, t);
        const auto am_level = static_cast<unsigned>(c.am >> am_shift);
        const Step s = c.envelope_tick ? step_operator<true>(first, run[0], c, inc, am_level)
                                       : step_operator<false>(first, run[0], c, inc, am_level);
        const std::int32_t modulation = v.feedback != 0 ? bits::asr(latest + previous, feedback_shift) : 0;
        previous = latest;
        latest = operator_output(t, s, modulation);
    }
    v.operators[0] = first;
    v.feedback_latest = latest;
    v.feedback_previous = previous;

    for (std::size_t k = 1; k < 4; ++k) {
        Operator op = v.operators[k];
        advance_operator(op, run[k], clocks, fms, t);
        v.operators[k] = op;
    }
}

template <bool HEARD>
void render_voice(Voice& v, std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation,
                  std::int32_t* out) {
    if (v.silent()) {
        advance_silent(v, clocks, block_frequency);
        if constexpr (HEARD) std::fill_n(out, clocks.size(), 0);
        return;
    }
    if constexpr (!HEARD) {
        advance_run(v, clocks, block_frequency, attenuation);
    } else {
        switch (v.algorithm & 7) {
        case 0: return render_run<0>(v, clocks, block_frequency, attenuation, out);
        case 1: return render_run<1>(v, clocks, block_frequency, attenuation, out);
        case 2: return render_run<2>(v, clocks, block_frequency, attenuation, out);
        case 3: return render_run<3>(v, clocks, block_frequency, attenuation, out);
        case 4: return render_run<4>(v, clocks, block_frequency, attenuation, out);
        case 5: return render_run<5>(v, clocks, block_frequency, attenuation, out);
        case 6: return render_run<6>(v, clocks, block_frequency, attenuation, out);
        default: return render_run<7>(v, clocks, block_frequency, attenuation, out);
        }
    }
}

}  // namespace

void Voice::render(std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation,
                   std::span<std::int32_t> out) {
    render_voice<true>(*this, clocks, block_frequency, attenuation, out.data());
}

void Voice::advance(std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation) {
    render_voice<false>(*this, clocks, block_frequency, attenuation, nullptr);
}

std::int32_t Voice::render(const ChipClocks& clocks, std::uint16_t block_frequency, std::uint8_t attenuation) {
    std::int32_t out = 0;
    render(std::span(&clocks, 1), block_frequency, attenuation, std::span(&out, 1));
    return out;
}

}  // namespace sound::ym2612
