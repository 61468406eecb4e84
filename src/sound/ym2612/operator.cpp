#include "sound/ym2612/operator.hpp"

#include <cmath>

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

}  // namespace

const Tables& tables() {
    static const Tables instance = build_tables();
    return instance;
}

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

}  // namespace sound::ym2612
