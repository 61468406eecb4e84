/*
 * Renders an FM channel from per-sample chip clocks. Voice::render and Voice::advance both go
 * through render_voice: a voice whose operators are all released and silent only moves its phases
 * on. Otherwise a heard run goes to an algorithm-specific render_run that computes operators 1..4
 * in order, each modulated by outputs already produced that sample. An unheard run steps phases
 * and envelopes and keeps only operator 1's last two outputs. Per-run operator values come once
 * from prepare_run, and feedback_latest and feedback_previous carry operator 1's history from one
 * call to the next.
 */
#include "sound/ym2612/channel.hpp"

#include <algorithm>

#include "sound/bits.hpp"
#include "sound/ym2612/lfo.hpp"

namespace sound::ym2612 {

namespace {

// Modulation input of operators 2..4 before halving, by algorithm.
constexpr std::int32_t modulation_sum(std::uint8_t algorithm, std::size_t k, const std::array<std::int32_t, 4>& o) {
    // k is 1..3 for operators 2..4, and only outputs of lower operators computed earlier in the
    // same sample are read. Algorithm 0 chains 1→2→3→4; in algorithm 2 operator 4 takes o[0] +
    // o[2]; algorithm 7 modulates nothing.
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
            // Without FMS the increment is the same every sample, so one multiply covers the run,
            // masked to the 20-bit phase counter.
            const std::uint64_t inc = op.phase.increment(r.w, 7, 1.0);
            op.phase.counter = static_cast<std::uint32_t>((op.phase.counter + clocks.size() * inc) & 0xFFFFFu);
            continue;
        }
        // With FMS the LFO's PM changes the increment per sample, so each sample is stepped.
        for (const ChipClocks& c : clocks) {
            op.phase.counter = (op.phase.counter + increment_at(op, r, fms, c, t)) & 0xFFFFFu;
        }
    }
    // Operator 1 outputs 0 throughout, so one sample shifts the old latest output down and two or
    // more leave both zero, as rendering the run would.
    v.feedback_previous = clocks.size() == 1 ? v.feedback_latest : 0;
    v.feedback_latest = 0;
}

// Per-run values of every operator.
std::array<OperatorRun, 4> prepare_run(Voice& v, std::uint16_t block_frequency, std::uint8_t attenuation) {
    const unsigned carriers = carrier_mask(v.algorithm);
    const std::size_t fms = v.ams_fms & 7;
    std::array<OperatorRun, 4> run{};
    for (std::size_t k = 0; k < 4; ++k) {
        run[k] = prepare_operator_run(v.operators[k], v.operator_word(k, block_frequency), ((carriers >> k) & 1u) != 0,
                                      attenuation, fms);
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
    // Feedback 7 gives a shift of 3 on the sum of operator 1's last two outputs; feedback 0
    // bypasses it below.
    const unsigned feedback_shift = 10u - v.feedback;
    const auto sample = [&]<bool TICK>(const ChipClocks& c) {
        // The AMS bits (4..5) choose how far the LFO's AM value is shifted before it reaches the
        // operator's level.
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
            // Only carriers of the algorithm reach the channel sum.
            if ((carriers >> k) & 1u) sum += o[k];
        }
        // Operator 1's output shifts into the feedback history after all four operators have read
        // the previous pair.
        v.feedback_previous = v.feedback_latest;
        v.feedback_latest = o[0];
        return std::clamp(sum, -8192, 8191);
    };
    for (std::size_t i = 0; i < clocks.size(); ++i) {
        // The envelope tick picks the template instance, so envelope work is compiled only into
        // tick samples.
        out[i] = clocks[i].envelope_tick ? sample.template operator()<true>(clocks[i])
                                         : sample.template operator()<false>(clocks[i]);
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
    // With feedback each output modulates the next, so every remaining sample is computed in
    // order.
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

    // Operators 2..4 have no output that later samples need, so each advances alone.
    for (std::size_t k = 1; k < 4; ++k) {
        Operator op = v.operators[k];
        advance_operator(op, run[k], clocks, fms, t);
        v.operators[k] = op;
    }
}

template <bool HEARD>
void render_voice(Voice& v, std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation,
                  std::int32_t* out) {
    // Checked before any algorithm work; a silent heard run yields zeros.
    if (v.silent()) {
        advance_silent(v, clocks, block_frequency);
        if constexpr (HEARD) std::fill_n(out, clocks.size(), 0);
        return;
    }
    if constexpr (!HEARD) {
        advance_run(v, clocks, block_frequency, attenuation);
    } else {
        // Each algorithm gets its own render_run instance, so carrier mask and routing are
        // compile-time constants.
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
    // A single sample goes through the run path as spans of one.
    render(std::span(&clocks, 1), block_frequency, attenuation, std::span(&out, 1));
    return out;
}

}  // namespace sound::ym2612
