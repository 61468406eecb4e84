#include "sound/ym2612.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

using namespace sound::ym2612;

TEST(Ym2612Tables, SineIsOffsetByHalfAStepAndAntisymmetric) {
    const Tables& t = tables();
    EXPECT_DOUBLE_EQ(t.sine[0], std::sin(0.5 * 2.0 * M_PI / 1024.0));
    EXPECT_NEAR(t.sine[255], t.sine[256], 1e-15);  // symmetric about the quarter turn
    for (std::size_t i : {0u, 100u, 300u, 511u}) EXPECT_NEAR(t.sine[i], -t.sine[i + 512], 1e-15) << i;
    EXPECT_LT(t.sine[1023], 0.0);
}

TEST(Ym2612Tables, AttenuationHalvesEvery64Steps) {
    const Tables& t = tables();
    struct Case { std::size_t index; double level; };
    for (const Case c : {Case{0, 1.0}, Case{64, 0.5}, Case{128, 0.25}, Case{640, 1.0 / 1024.0}, Case{32, M_SQRT1_2}}) {
        EXPECT_NEAR(t.attenuation[c.index], c.level, 1e-15) << c.index;
    }
}

TEST(Ym2612Tables, PhaseModulationDepthInCents) {
    const Tables& t = tables();
    for (std::size_t j = 0; j < 15; ++j) EXPECT_EQ(t.phase_modulation[0][j], 1.0) << "FMS 0 never modulates";
    for (std::size_t f = 0; f < 8; ++f) EXPECT_EQ(t.phase_modulation[f][7], 1.0) << "PM 0 is unity";
    EXPECT_NEAR(t.phase_modulation[7][14], std::pow(2.0, 80.0 / 1200.0), 1e-15);
    EXPECT_NEAR(t.phase_modulation[7][0], std::pow(2.0, -80.0 / 1200.0), 1e-15);
    EXPECT_NEAR(t.phase_modulation[3][8], std::pow(2.0, 10.0 / 7.0 / 1200.0), 1e-15);
}

TEST(Ym2612Rates, EffectiveRateScalesWithKeyCode) {
    struct Case { std::uint8_t base, kc, ks_ar, rate; };
    const Case cases[] = {
        {0, 31, 0xC0, 0},    // a zero rate stays zero whatever the key scale
        {31, 31, 0xC0, 63},  // 62 + 31 capped at 63
        {10, 31, 0x00, 23},  // KS 0: kc >> 3
        {10, 31, 0x40, 27},  // KS 1: kc >> 2
        {10, 31, 0x80, 35},  // KS 2: kc >> 1
        {10, 31, 0xC0, 51},  // KS 3: kc
        {1, 0, 0x00, 2},
    };
    for (const Case c : cases) {
        EXPECT_EQ(effective_rate(c.base, c.kc, c.ks_ar), c.rate) << int(c.base) << " " << int(c.kc) << " " << int(c.ks_ar);
    }
}

TEST(Ym2612Rates, EnvelopeIncrementsByRateAndCounter) {
    struct Case { std::uint8_t rate; std::uint16_t counter; std::uint8_t increment; };
    const Case cases[] = {
        {0, 0, 0},    {1, 2048, 0},  // rates 0 and 1 never step
        {4, 1, 0},                   // shift 10: not due between multiples of 1024
        {4, 1024, 1}, {4, 2048, 0},  // row 0 at positions 1 and 2
        {7, 3072, 1},                // row 3 at position 3
        {44, 1, 1},   {44, 2, 0},    // shift 0: due every tick
        {48, 5, 1},                  // row 4
        {53, 3, 4},                  // row 9 at position 3
        {60, 0, 8},   {63, 7, 8},    // rates above 60 use row 16
    };
    for (const Case c : cases) {
        EXPECT_EQ(envelope_increment(c.rate, c.counter), c.increment) << int(c.rate) << " at " << c.counter;
    }
}

TEST(Ym2612Clocks, EachChipSampleSeesTheLfoAfterItsStep) {
    // Period 5: the 20th chip sample moves the LFO to step 4, AM 8, PM 1.
    ClockState single;
    std::vector<ChipClocks> one_by_one;
    for (int i = 0; i < 20; ++i) one_by_one.push_back(single.advance(0x08 | 7));
    EXPECT_EQ(one_by_one.back().am, 8);
    EXPECT_EQ(one_by_one.back().pm, 1);
    ClockState batch;
    std::vector<ChipClocks> batched(20);
    batch.advance(0x08 | 7, batched);
    for (std::size_t i = 0; i < batched.size(); ++i) {
        EXPECT_EQ(batched[i].am, one_by_one[i].am) << i;
        EXPECT_EQ(batched[i].pm, one_by_one[i].pm) << i;
        EXPECT_EQ(batched[i].envelope_tick, one_by_one[i].envelope_tick) << i;
        EXPECT_EQ(batched[i].envelope_counter, one_by_one[i].envelope_counter) << i;
    }
}

TEST(Ym2612Clocks, EnvelopeClockTicksEveryThirdChipSample) {
    ClockState state;
    std::vector<std::uint16_t> ticks;
    for (int i = 0; i < 9; ++i) {
        const ChipClocks c = state.advance(0);
        if (c.envelope_tick) ticks.push_back(c.envelope_counter);
    }
    EXPECT_EQ(ticks, (std::vector<std::uint16_t>{1, 2, 3}));
    state.envelope_counter = 4095;
    state.envelope_sub = 2;
    EXPECT_EQ(state.advance(0).envelope_counter, 1) << "the counter wraps from 4095 to 1";
}

// One operator with the given registers, keyed on at a high key code.
Operator keyed(std::uint8_t ks_ar, std::uint8_t sl_rr, std::uint8_t ssg = 0) {
    Operator op;
    op.ks_ar = ks_ar;
    op.sl_rr = sl_rr;
    op.ssg_eg = ssg;
    op.key_on((7 << 11) | 0x7FF);
    return op;
}

TEST(Ym2612Envelope, InstantAttackSkipsToSustainOrDecay) {
    const Operator sustained = keyed(0x1F, 0x0F);
    EXPECT_EQ(sustained.attenuation, 0);
    EXPECT_EQ(sustained.envelope, SUSTAIN);
    const Operator decaying = keyed(0x1F, 0x4F);
    EXPECT_EQ(decaying.envelope, DECAY);
    Operator stuck = keyed(0x00, 0x0F);
    EXPECT_EQ(stuck.envelope, ATTACK);
    EXPECT_EQ(stuck.attenuation, 0x3FF);
    for (std::uint16_t n = 1; n < 200; ++n) stuck.envelope_step(ChipClocks{true, n, 0, 0}, 31);
    EXPECT_EQ(stuck.attenuation, 0x3FF) << "AR 0 never progresses";
}

TEST(Ym2612Envelope, AttackFallsExponentiallyThenDecaysToSustainLevel) {
    Operator op = keyed(0x10, 0x2F);  // AR 16, SL 2
    op.am_d1r = 31;
    ASSERT_EQ(op.envelope, ATTACK);
    std::uint16_t previous = op.attenuation;
    std::uint16_t n = 1;
    for (; op.envelope == ATTACK && n < 4000; ++n) {
        op.envelope_step(ChipClocks{true, n, 0, 0}, 31);
        EXPECT_LE(op.attenuation, previous);
        previous = op.attenuation;
    }
    ASSERT_EQ(op.envelope, DECAY);
    EXPECT_EQ(op.attenuation, 0);
    for (; op.envelope == DECAY && n < 8000; ++n) op.envelope_step(ChipClocks{true, n, 0, 0}, 31);
    EXPECT_EQ(op.envelope, SUSTAIN);
    EXPECT_GE(op.attenuation, 64);
    EXPECT_LT(op.attenuation, 64 + 8);
}

TEST(Ym2612Envelope, ReleaseRisesToSilenceAndSticks) {
    Operator op = keyed(0x1F, 0x0F);
    op.key_off();
    for (std::uint16_t n = 1; n < 2000; ++n) op.envelope_step(ChipClocks{true, n, 0, 0}, 31);
    EXPECT_EQ(op.envelope, RELEASE);
    EXPECT_EQ(op.attenuation, 0x3FF);
}

TEST(Ym2612SsgEg, ModesAtTheHalfWayLevel) {
    struct Case {
        const char* name;
        std::uint8_t ssg;
        bool inverted_after;
        std::uint8_t envelope_after;
        std::uint16_t attenuation_after;
        bool phase_reset;
    };
    // Each operator sits in sustain at $200 with a slow attack rate.
    const Case cases[] = {
        {"repeat", 0x8, false, ATTACK, 0x200, true},
        {"alternate", 0xA, true, ATTACK, 0x200, false},
        {"hold", 0x9, false, SUSTAIN, 0x3FF, false},
        {"hold alternate", 0xB, true, SUSTAIN, 0x200, false},
        {"hold attack", 0xD, false, SUSTAIN, 0x200, false},
        {"disabled", 0x1, false, SUSTAIN, 0x200, false},
    };
    for (const Case& c : cases) {
        Operator op;
        op.ks_ar = 0x04;
        op.ssg_eg = c.ssg;
        op.envelope = SUSTAIN;
        op.attenuation = 0x200;
        op.phase.counter = 0x12345;
        op.ssg_eg_step(0);
        EXPECT_EQ(op.inverted, c.inverted_after) << c.name;
        EXPECT_EQ(op.envelope, c.envelope_after) << c.name;
        EXPECT_EQ(op.attenuation, c.attenuation_after) << c.name;
        EXPECT_EQ(op.phase.counter == 0, c.phase_reset) << c.name;
    }
}

TEST(Ym2612SsgEg, InversionMirrorsTheLevelAndKeyOffKeepsWhatWasHeard) {
    Operator op;
    op.ssg_eg = 0xC;  // enabled, attack bit: heard inverted while the flag is clear
    op.envelope = DECAY;
    op.attenuation = 0x080;
    EXPECT_EQ(op.level(), 0x180);
    op.key_off();
    EXPECT_EQ(op.envelope, RELEASE);
    EXPECT_EQ(op.attenuation, 0x180);
    EXPECT_EQ(op.level(), 0x180);
}

// A voice whose operator 1 alone sounds, at full level.
Voice sine_voice(std::uint8_t algorithm) {
    Voice v;
    v.algorithm = algorithm;
    for (auto& op : v.operators) {
        op.phase.dt_mul = 0x01;
        op.ks_ar = 0x1F;
        op.sl_rr = 0x0F;
        op.tl = 0x7F;
    }
    v.operators[0].tl = 0;
    return v;
}

TEST(Ym2612Voice, SilentBelowTheAudibleTotal) {
    Voice v = sine_voice(7);
    for (auto& op : v.operators) op.tl = 0;
    v.key_on((4 << 11) | 1084);
    v.operators[0].attenuation = 0x3FF;  // at the limit: silent
    v.operators[0].envelope = SUSTAIN;
    for (int i = 1; i < 4; ++i) {
        v.operators[static_cast<std::size_t>(i)].attenuation = 0x3FF - 8;  // tl 1 pushes the total to $3FF
        v.operators[static_cast<std::size_t>(i)].tl = 1;
    }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(v.render(ChipClocks{}, (4 << 11) | 1084, 0), 0);
}

TEST(Ym2612Voice, AlgorithmSevenClampsTheCarrierSum) {
    Voice v = sine_voice(7);
    for (auto& op : v.operators) op.tl = 0;
    const std::uint16_t w = (4 << 11) | 1084;
    v.key_on(w);
    std::int32_t peak = 0;
    for (int i = 0; i < 400; ++i) peak = std::max(peak, v.render(ChipClocks{}, w, 0));
    EXPECT_EQ(peak, 8191);
}

TEST(Ym2612Voice, TrackAttenuationOnlyLowersCarriers) {
    const std::uint16_t w = (4 << 11) | 1084;
    std::int32_t peaks[2] = {};
    for (int k = 0; k < 2; ++k) {
        Voice v = sine_voice(7);
        v.key_on(w);
        for (int i = 0; i < 400; ++i) peaks[k] = std::max(peaks[k], v.render(ChipClocks{}, w, k == 0 ? 0 : 8));
    }
    // 8 steps of TL are 64 envelope steps: one half.
    EXPECT_NEAR(static_cast<double>(peaks[1]) / peaks[0], 0.5, 0.01);
}

// Everything later samples depend on.
void expect_same_state(const Voice& a, const Voice& b, const char* what) {
    for (std::size_t k = 0; k < 4; ++k) {
        const Operator& x = a.operators[k];
        const Operator& y = b.operators[k];
        EXPECT_EQ(x.phase.counter, y.phase.counter) << what << " operator " << k + 1;
        EXPECT_EQ(x.attenuation, y.attenuation) << what << " operator " << k + 1;
        EXPECT_EQ(x.envelope, y.envelope) << what << " operator " << k + 1;
        EXPECT_EQ(x.inverted, y.inverted) << what << " operator " << k + 1;
    }
    EXPECT_EQ(a.feedback_latest, b.feedback_latest) << what;
    EXPECT_EQ(a.feedback_previous, b.feedback_previous) << what;
}

TEST(Ym2612Voice, RunsMatchSampleBySampleAndUnheardRunsKeepTheSameState) {
    // With and without feedback, each shape keyed on (and then adjusted) and
    // off part-way so the voice falls silent.
    struct Shape {
        const char* name;
        void (*apply)(Voice&);
    };
    const Shape shapes[] = {
        {"vibrato and tremolo from a running LFO, SSG-EG on one operator",
         [](Voice& v) {
             v.ams_fms = 0x37;
             v.operators[2].ssg_eg = 0x0A;
         }},
        // Envelopes that stand still while unheard: a sustain at rate 0, an
        // attack at rate 0 (it never ends), a decay at rate 0 that is already
        // past its sustain level (it still moves to sustain); after key-off
        // they fall silent at different times.
        {"no vibrato, envelopes at rate 0",
         [](Voice& v) {
             v.operators[2].envelope = DECAY;
             v.operators[2].am_d1r = 0x80;
             v.operators[2].attenuation = 0x100;
             v.operators[1].d2r = 0;
             v.operators[3].ks_ar = 0;
             v.operators[3].attenuation = 0x200;
         }},
    };
    const std::uint16_t w = (4 << 11) | 1084;
    std::vector<ChipClocks> clocks;
    ClockState clock;
    for (int i = 0; i < 3000; ++i) clocks.push_back(clock.advance(0x0E));
    for (const Shape& shape : shapes) for (const std::uint8_t feedback : {std::uint8_t{0}, std::uint8_t{6}}) {
        SCOPED_TRACE(shape.name);
        Voice start = sine_voice(4);
        start.feedback = feedback;
        for (std::size_t k = 0; k < 4; ++k) {
            Operator& op = start.operators[k];
            op.tl = static_cast<std::uint8_t>(4 * k);
            op.ks_ar = 0x1A;
            op.am_d1r = static_cast<std::uint8_t>(0x85 + k);
            op.d2r = 0x03;
            op.sl_rr = 0x2F;
        }
        start.key_on(w);
        shape.apply(start);

        Voice one = start;
        Voice sounding;  // as it was just before the key-off
        std::vector<std::int32_t> expected;
        for (std::size_t i = 0; i < clocks.size(); ++i) {
            if (i == 2000) {
                sounding = one;
                one.key_off();
            }
            expected.push_back(one.render(clocks[i], w, 3));
        }
        for (const std::size_t run : {std::size_t{2}, std::size_t{7}, std::size_t{500}}) {
            Voice heard = start;
            Voice unheard = start;
            std::vector<std::int32_t> got(clocks.size());
            auto play = [&](std::size_t from, std::size_t to) {
                for (std::size_t at = from; at < to; at += run) {
                    const std::size_t n = std::min(run, to - at);
                    const std::span<const ChipClocks> part(clocks.data() + at, n);
                    heard.render(part, w, 3, std::span(got).subspan(at, n));
                    unheard.advance(part, w, 3);
                }
            };
            play(0, 2000);
            expect_same_state(heard, sounding, "heard");
            expect_same_state(unheard, sounding, "unheard");
            heard.key_off();
            unheard.key_off();
            play(2000, clocks.size());
            EXPECT_EQ(got, expected) << "runs of " << run << ", feedback " << int(feedback);
            expect_same_state(heard, one, "heard");
            expect_same_state(unheard, one, "unheard");
        }
    }
}

}  // namespace
