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

TEST(Ym2612Clocks, EachChipSampleSeesTheLfoAndEnvelopeClockAfterTheirStep) {
    // Period 5: the 20th chip sample moves the LFO to step 4, AM 8, PM 1.
    ClockState single;
    std::vector<ChipClocks> one_by_one;
    for (int i = 0; i < 20; ++i) one_by_one.push_back(single.advance(0x08 | 7));
    EXPECT_EQ(one_by_one.back().am, 8);
    EXPECT_EQ(one_by_one.back().pm, 1);
    // Every third chip sample, the 18th the sixth, is an envelope tick.
    EXPECT_TRUE(one_by_one[17].envelope_tick);
    EXPECT_EQ(one_by_one[17].envelope_counter, 6);
    EXPECT_FALSE(one_by_one.back().envelope_tick);
    EXPECT_EQ(one_by_one.back().envelope_counter, 6);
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

// A voice whose operator 1 alone sounds, at full level.
Voice sine_voice(std::uint8_t algorithm) {
    Voice v;
    v.algorithm = algorithm;
    for (auto& op : v.operators) {
        op.phase.dt_mul = 0x01;
        op.envelope.ks_ar = 0x1F;
        op.envelope.sl_rr = 0x0F;
        op.tl = 0x7F;
    }
    v.operators[0].tl = 0;
    return v;
}

TEST(Ym2612Voice, SilentBelowTheAudibleTotal) {
    Voice v = sine_voice(7);
    for (auto& op : v.operators) op.tl = 0;
    v.key_on((4 << 11) | 1084);
    v.operators[0].envelope.attenuation = 0x3FF;  // at the limit: silent
    v.operators[0].envelope.phase = SUSTAIN;
    for (int i = 1; i < 4; ++i) {
        v.operators[static_cast<std::size_t>(i)].envelope.attenuation = 0x3FF - 8;  // tl 1 pushes the total to $3FF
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

TEST(Ym2612Voice, SsgEgRepeatRestartsThePhaseHeardOrNot) {
    const std::uint16_t w = (4 << 11) | 1084;
    struct Case { const char* name; std::uint8_t ssg; bool restarts; };
    for (const Case c : {Case{"repeat", 0x8, true}, Case{"alternate", 0xA, false}}) {
        for (const bool heard : {true, false}) {
            Voice v = sine_voice(7);
            Operator& op = v.operators[0];
            op.envelope.ks_ar = 0x04;
            op.envelope.ssg_eg = c.ssg;
            op.envelope.phase = SUSTAIN;
            op.envelope.attenuation = 0x200;
            op.phase.counter = 0x12345;
            const ChipClocks clocks{};
            std::int32_t out = 0;
            if (heard) {
                v.render(std::span(&clocks, 1), w, 0, std::span(&out, 1));
            } else {
                v.advance(std::span(&clocks, 1), w, 0);
            }
            const std::uint32_t inc = phase_increment(w, op.phase.dt_mul, 1.0);
            EXPECT_EQ(op.phase.counter, c.restarts ? inc : 0x12345 + inc) << c.name << (heard ? ", heard" : ", unheard");
            EXPECT_EQ(op.envelope.phase, ATTACK) << c.name;
        }
    }
}

// Everything later samples depend on.
void expect_same_state(const Voice& a, const Voice& b, const char* what) {
    for (std::size_t k = 0; k < 4; ++k) {
        const Operator& x = a.operators[k];
        const Operator& y = b.operators[k];
        EXPECT_EQ(x.phase.counter, y.phase.counter) << what << " operator " << k + 1;
        EXPECT_EQ(x.envelope.attenuation, y.envelope.attenuation) << what << " operator " << k + 1;
        EXPECT_EQ(x.envelope.phase, y.envelope.phase) << what << " operator " << k + 1;
        EXPECT_EQ(x.envelope.inverted, y.envelope.inverted) << what << " operator " << k + 1;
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
             v.operators[2].envelope.ssg_eg = 0x0A;
         }},
        // Envelopes that stand still while unheard: a sustain at rate 0, an
        // attack at rate 0 (it never ends), a decay at rate 0 that is already
        // past its sustain level (it still moves to sustain); after key-off
        // they fall silent at different times.
        {"no vibrato, envelopes at rate 0",
         [](Voice& v) {
             v.operators[2].envelope.phase = DECAY;
             v.operators[2].envelope.am_d1r = 0x80;
             v.operators[2].envelope.attenuation = 0x100;
             v.operators[1].envelope.d2r = 0;
             v.operators[3].envelope.ks_ar = 0;
             v.operators[3].envelope.attenuation = 0x200;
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
            op.envelope.ks_ar = 0x1A;
            op.envelope.am_d1r = static_cast<std::uint8_t>(0x85 + k);
            op.envelope.d2r = 0x03;
            op.envelope.sl_rr = 0x2F;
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
