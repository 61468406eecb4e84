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

bool ssg_enabled(std::uint8_t ssg) { return (ssg & 8) != 0; }
bool ssg_attack(std::uint8_t ssg) { return (ssg & 4) != 0; }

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
    if (envelope_sub == 2) {
        envelope_sub = 0;
        envelope_counter = static_cast<std::uint16_t>(envelope_counter % 4095 + 1);
        clocks.envelope_tick = true;
    } else {
        ++envelope_sub;
    }
    clocks.envelope_counter = envelope_counter;
    return clocks;
}

std::uint8_t effective_rate(std::uint8_t base, std::uint8_t kc, std::uint8_t ks_ar) {
    if (base == 0) return 0;
    const unsigned ks = ks_ar >> 6;
    const unsigned r = (2u * base + (static_cast<unsigned>(kc) >> (3 - ks))) & 255u;
    return static_cast<std::uint8_t>(std::min(63u, r));
}

std::uint8_t envelope_increment(std::uint8_t r, std::uint16_t counter) {
    const unsigned shift = r < 48 ? 11u - (r >> 2) : 0u;
    if ((counter & ((1u << shift) - 1u)) != 0) return 0;
    const unsigned row = r < 2 ? 18u : r < 48 ? (r & 3u) : std::min<unsigned>(r, 60) - 44u;
    return ENVELOPE_INCREMENTS[row][(static_cast<unsigned>(counter) >> shift) & 7u];
}

void Operator::end_attack() { envelope = sl_rr < 16 ? SUSTAIN : DECAY; }

void Operator::key_on(std::uint16_t w) {
    phase.counter = 0;
    inverted = false;
    envelope = ATTACK;
    const std::uint8_t ar = ks_ar & 31;
    if (ar != 0 && effective_rate(ar, key_code(w), ks_ar) >= 62) {
        attenuation = 0;
        end_attack();
    }
}

void Operator::key_off() {
    if (envelope == RELEASE) return;
    if (ssg_enabled(ssg_eg) && inverted != ssg_attack(ssg_eg)) {
        attenuation = static_cast<std::uint16_t>((0x200u - attenuation) & 0x3FFu);
    }
    inverted = false;
    envelope = RELEASE;
}

std::uint8_t Operator::base_rate(std::uint8_t envelope_phase) const {
    switch (envelope_phase) {
    case ATTACK: return ks_ar & 31;
    case DECAY: return am_d1r & 31;
    case SUSTAIN: return d2r & 31;
    default: return static_cast<std::uint8_t>(2 * (sl_rr & 15) + 1);
    }
}

void Operator::envelope_step(const ChipClocks& clocks, std::uint8_t kc) {
    advance_envelope(effective_rate(base_rate(envelope), kc, ks_ar), clocks.envelope_counter);
}

void Operator::advance_envelope(std::uint8_t r, std::uint16_t counter) {
    if (envelope == ATTACK) {
        if (r >= 62) {
            attenuation = 0;
            end_attack();
            return;
        }
        const std::uint8_t inc = envelope_increment(r, counter);
        if (inc == 0) return;
        const std::int32_t a = attenuation;
        const std::int32_t next = a + bits::asr(~a * inc, 4);
        if (next < 1) {
            attenuation = 0;
            end_attack();
        } else {
            attenuation = static_cast<std::uint16_t>(next);
        }
        return;
    }
    unsigned inc = envelope_increment(r, counter);
    // No step due: the level stays, and only decay has a check to make.
    if (inc == 0 && envelope != DECAY) return;
    if (ssg_enabled(ssg_eg) && envelope != RELEASE) inc = attenuation < 0x200 ? 4 * inc : 0;
    attenuation = static_cast<std::uint16_t>(std::min(0x3FFu, attenuation + inc));
    if (envelope == DECAY) check_sustain();
}

void Operator::check_sustain() {
    const unsigned sl = sl_rr >> 4;
    const unsigned sustain_level = sl == 15 ? 0x3E0u : sl * 32u;
    if (attenuation >= sustain_level) envelope = SUSTAIN;
}

void Operator::ssg_eg_step(std::uint8_t kc) {
    if (!ssg_enabled(ssg_eg) || attenuation < 0x200 || envelope == RELEASE) return;
    if ((ssg_eg & 1) == 0) {
        if (ssg_eg & 2) {
            inverted = !inverted;
        } else {
            phase.counter = 0;
        }
        if (envelope != ATTACK) {
            const std::uint8_t ar = ks_ar & 31;
            if (ar == 0 || effective_rate(ar, kc, ks_ar) < 62) {
                envelope = ATTACK;
            } else {
                attenuation = 0;
                end_attack();
            }
        }
    } else {
        if (ssg_eg & 2) inverted = true;
        if (envelope != ATTACK && inverted == ssg_attack(ssg_eg)) attenuation = 0x3FF;
    }
}

std::uint16_t Operator::level() const {
    if (ssg_enabled(ssg_eg) && envelope != RELEASE && inverted != ssg_attack(ssg_eg)) {
        return static_cast<std::uint16_t>((0x200u - attenuation) & 0x3FFu);
    }
    return attenuation;
}


bool Voice::silent() const {
    return std::ranges::all_of(operators, [](const Operator& op) { return op.envelope == RELEASE && op.attenuation == 0x3FF; });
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

// The envelope counter bits that must be clear for a step at each rate.
constexpr std::array<std::uint16_t, 64> RATE_MASK = [] {
    std::array<std::uint16_t, 64> masks{};
    for (unsigned r = 0; r < 48; ++r) masks[r] = static_cast<std::uint16_t>((1u << (11u - (r >> 2))) - 1u);
    return masks;
}();

// What holds for a whole run of chip samples: registers, frequency word and
// track attenuation change only between driver ticks.
struct OperatorRun {
    std::uint16_t w = 0;
    std::uint8_t kc = 0;
    std::array<std::uint8_t, 8> rate{};  // effective envelope rate by phase
    std::uint32_t increment = 0;         // without vibrato
    unsigned tl8 = 0;                    // 8 × TL, track attenuation included for a carrier
    bool am = false;
};

[[gnu::always_inline]] inline std::uint32_t increment_at(Operator& op, const OperatorRun& r, std::size_t fms, const ChipClocks& c, const Tables& t) {
    if (fms == 0) return r.increment;
    const auto pm = static_cast<std::size_t>(c.pm + 7);
    return op.phase.increment(r.w, static_cast<std::uint8_t>((fms << 4) | pm), t.phase_modulation[fms][pm]);
}

// The envelope step of an envelope tick.
[[gnu::always_inline]] inline void envelope_tick(Operator& op, const OperatorRun& r, const ChipClocks& c) {
    // A released operator at the silent level stays there.
    if (op.envelope == RELEASE && op.attenuation == 0x3FF) return;
    // Off its rate's beat a step changes nothing, except that decay still
    // checks the sustain level.
    const std::uint8_t rate = r.rate[op.envelope & 7u];
    if ((c.envelope_counter & RATE_MASK[rate]) == 0) {
        op.advance_envelope(rate, c.envelope_counter);
    } else if (op.envelope == DECAY) {
        op.check_sustain();
    }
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
    if constexpr (TICK) envelope_tick(op, r, c);
    if (op.ssg_eg & 8) op.ssg_eg_step(r.kc);
    const Step s{op.level() + r.tl8 + (r.am ? am_level : 0u), op.phase.counter};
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
        for (std::uint8_t e = 0; e < 8; ++e) r.rate[e] = effective_rate(op.base_rate(e), r.kc, op.ks_ar);
        unsigned tl = op.tl & 0x7Fu;
        if ((carriers >> k) & 1u) tl = std::min(127u, tl + attenuation);
        r.tl8 = 8 * tl;
        r.am = (op.am_d1r & 0x80) != 0;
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

// Whether envelope ticks leave an operator without SSG-EG exactly as it is:
// outside decay (which checks the sustain level on every tick), either at
// the silent level past attack, where a step adds to a level already at its
// ceiling, or at a rate below 2, whose steps add nothing.
bool envelope_settled(const Operator& op, const OperatorRun& r) {
    if (op.envelope == DECAY) return false;
    if (op.envelope != ATTACK && op.attenuation == 0x3FF) return true;
    return r.rate[op.envelope & 7u] < 2;
}

// An unheard operator's envelope and phase through the chip samples.
void advance_operator(Operator& op, const OperatorRun& r, std::span<const ChipClocks> clocks, std::size_t fms,
                      const Tables& t) {
    if (op.ssg_eg & 8) {
        for (const ChipClocks& c : clocks) {
            const std::uint32_t inc = increment_at(op, r, fms, c, t);
            c.envelope_tick ? step_operator<true>(op, r, c, inc, 0) : step_operator<false>(op, r, c, inc, 0);
        }
        return;
    }
    // Without SSG-EG the envelope never touches the phase, so each runs
    // through the samples on its own.
    if (!envelope_settled(op, r)) {
        for (const ChipClocks& c : clocks) {
            if (c.envelope_tick) envelope_tick(op, r, c);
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
