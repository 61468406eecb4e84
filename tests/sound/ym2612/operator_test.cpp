/*
 * Checks the shared lookup tables and the operator pipeline. The tables cover an offset sine,
 * attenuation halving every 64 steps, and phase modulation in cents. `prepare_operator_run` and
 * `step_operator` combine an operator's registers into a total attenuation and an advanced phase
 * counter. `operator_output` turns that total and phase, plus a modulation input, into a signed
 * sample read from the sine table.
 */
#include "sound/ym2612/operator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace sound::ym2612;

TEST(Ym2612Tables, SineIsOffsetByHalfAStepAndAntisymmetric) {
    const Tables& t = tables();
    // Sample i is taken at (i + 0.5) of 1024 steps per turn, so entry 0 is small but not zero.
    EXPECT_DOUBLE_EQ(t.sine[0], std::sin(0.5 * 2.0 * M_PI / 1024.0));
    EXPECT_NEAR(t.sine[255], t.sine[256], 1e-15);  // symmetric about the quarter turn
    // Entries half a turn (512) apart are exact negatives.
    for (std::size_t i : {0u, 100u, 300u, 511u}) EXPECT_NEAR(t.sine[i], -t.sine[i + 512], 1e-15) << i;
    EXPECT_LT(t.sine[1023], 0.0);
}

TEST(Ym2612Tables, AttenuationHalvesEvery64Steps) {
    const Tables& t = tables();
    struct Case { std::size_t index; double level; };
    // Entry i is 2^(-i/64). So 32 gives the square root of one half, and 640 gives 2^-10.
    for (const Case c : {Case{0, 1.0}, Case{64, 0.5}, Case{128, 0.25}, Case{640, 1.0 / 1024.0}, Case{32, M_SQRT1_2}}) {
        EXPECT_NEAR(t.attenuation[c.index], c.level, 1e-15) << c.index;
    }
}

TEST(Ym2612Tables, PhaseModulationDepthInCents) {
    const Tables& t = tables();
    // The row is the FMS and the column is PM + 7, so column 7 is PM 0.
    for (std::size_t j = 0; j < 15; ++j) EXPECT_EQ(t.phase_modulation[0][j], 1.0) << "FMS 0 never modulates";
    for (std::size_t f = 0; f < 8; ++f) EXPECT_EQ(t.phase_modulation[f][7], 1.0) << "PM 0 is unity";
    // FMS 7 reaches 80 cents at PM +7. FMS 3 gives 10/7 cents per PM step, so PM +1 (column 8) is
    // 10/7 cents.
    EXPECT_NEAR(t.phase_modulation[7][14], std::pow(2.0, 80.0 / 1200.0), 1e-15);
    EXPECT_NEAR(t.phase_modulation[7][0], std::pow(2.0, -80.0 / 1200.0), 1e-15);
    EXPECT_NEAR(t.phase_modulation[3][8], std::pow(2.0, 10.0 / 7.0 / 1200.0), 1e-15);
}

// Total = envelope level + 8 × min(TL & 0x7F, plus the track attenuation on a carrier, 127) +
// tremolo when AM bit 7 is set. In the third case 0x7C + 9 = 133 caps at 127.
TEST(Ym2612Operator, RunAddsTlTrackAttenuationOnACarrierAndTremolo) {
    struct Case { const char* name; bool carrier; std::uint8_t tl, track, am_d1r; unsigned total; };
    // Envelope level $40, tremolo level 10.
    const Case cases[] = {
        {"modulator: the track's attenuation left out", false, 3, 5, 0x80, 0x40 + 8 * 3 + 10},
        {"carrier: the track's attenuation added", true, 3, 5, 0x80, 0x40 + 8 * (3 + 5) + 10},
        {"carrier: TL and track capped at 127", true, 0x7C, 9, 0x00, 0x40 + 8 * 127},
        {"AM off, TL bit 7 ignored", false, 0x83, 0, 0x1F, 0x40 + 8 * 3},
    };
    for (const Case& c : cases) {
        Operator op;
        op.tl = c.tl;
        op.envelope.am_d1r = c.am_d1r;
        op.envelope.phase = SUSTAIN;
        op.envelope.attenuation = 0x40;
        // The counter starts 0x10 below 2^20. Stepping by the 0x20 passed to step_operator gives
        // 0x100010, which wraps to 0x10.
        op.phase.counter = 0xFFFF0;
        const OperatorRun r = prepare_operator_run(op, (4 << 11) | 1084, c.carrier, c.track, 0);
        const Step s = step_operator<false>(op, r, ChipClocks{}, 0x20, 10);
        EXPECT_EQ(s.total, c.total) << c.name;
        EXPECT_EQ(s.phase, 0xFFFF0u) << c.name << ": the output reads the phase before the step";
        EXPECT_EQ(op.phase.counter, 0x10u) << c.name << ": the counter wraps at 20 bits";
    }
}

// The sine index is ((phase >> 10) + modulation) mod 1024. The level is sine × 2^(-total/64) ×
// 8191, truncated toward zero. For example, 1000 + 40 = 1040 gives index 16, and 5 − 16 gives
// 1013.
TEST(Ym2612Operator, OutputReadsTheSineAtPhasePlusModulationTruncated) {
    struct Case { unsigned total; std::uint32_t phase; std::int32_t modulation; std::size_t index; };
    const Case cases[] = {
        {0, 256u << 10, 0, 256},              // the top ten bits of the phase
        {0, (1000u << 10) | 0x3FF, 40, 16},   // the sum wraps at 1024
        {0, 5u << 10, -16, 1013},             // a negative input reads behind the phase
        {0, 768u << 10, 0, 768},              // −8190.96 truncates toward zero
        {64, 100u << 10, 0, 100},             // 64 steps halve the level
        {768, 256u << 10, 0, 256},            // deep down, 1.9998 is 1
    };
    const Tables& t = tables();
    for (const Case& c : cases) {
        const double level = std::sin((static_cast<double>(c.index) + 0.5) * 2.0 * M_PI / 1024.0) *
                             std::pow(2.0, -static_cast<double>(c.total) / 64.0) * 8191.0;
        EXPECT_EQ(operator_output(t, Step{c.total, c.phase}, c.modulation), static_cast<std::int32_t>(std::trunc(level)))
            << c.total << " " << c.phase << " " << c.modulation;
    }
    // At a total of 0x3FF and above, the output is zero whatever the sine value.
    EXPECT_EQ(operator_output(t, Step{0x3FF, 256u << 10}, 0), 0) << "silent from $3FF";
    EXPECT_EQ(operator_output(t, Step{0x5A0, 256u << 10}, 0), 0) << "and beyond";
}

}  // namespace
