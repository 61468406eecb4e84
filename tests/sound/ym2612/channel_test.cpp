/*
 * Exercises a four-operator Voice. key_on() starts it at a block/frequency word, render() produces
 * samples from per-sample ChipClocks, and advance() moves the same state forward without producing
 * output. The third argument to both is a track attenuation in TL steps. sine_voice() sets every
 * operator to multiplier 1, AR 31 and RR 15, and mutes all but operator 1 with TL $7F. The last
 * test checks that rendering or advancing in runs of any length ends in exactly the state and
 * output of rendering one sample at a time.
 */
#include "sound/ym2612/channel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "sound/ym2612.hpp"

namespace {

using namespace sound::ym2612;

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
    // Only operator 1 is left at full level, so output depends on the algorithm routing operator 1
    // to the output.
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
        // One TL step is eight envelope steps, so $3FF − 8 plus TL 1 reaches $3FF, the silent
        // limit.
        v.operators[static_cast<std::size_t>(i)].envelope.attenuation = 0x3FF - 8;  // tl 1 pushes the total to $3FF
        v.operators[static_cast<std::size_t>(i)].tl = 1;
    }
    // Sixty-four samples cover enough of the phase that any audible operator would produce a
    // nonzero sample.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(v.render(ChipClocks{}, (4 << 11) | 1084, 0), 0);
}

TEST(Ym2612Voice, AlgorithmSevenClampsTheCarrierSum) {
    Voice v = sine_voice(7);
    // All four operators at TL 0 under algorithm 7 sum past the output range; the peak must be
    // clamped to 8191.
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
        // The third argument is the track attenuation: 8 TL steps, which is 64 envelope steps and
        // halves the amplitude.
        for (int i = 0; i < 400; ++i) peaks[k] = std::max(peaks[k], v.render(ChipClocks{}, w, k == 0 ? 0 : 8));
    }
    // 8 steps of TL are 64 envelope steps: one half.
    EXPECT_NEAR(static_cast<double>(peaks[1]) / peaks[0], 0.5, 0.01);
}

TEST(Ym2612Voice, SsgEgRepeatRestartsThePhaseHeardOrNot) {
    const std::uint16_t w = (4 << 11) | 1084;
    struct Case { const char* name; std::uint8_t ssg; bool restarts; };
    // Each envelope sits in sustain at $200 with a slow attack. The heard and unheard paths must
    // treat the SSG-EG step the same way.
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
            // Repeat resets the phase counter before the sample's increment is added, leaving just
            // inc. Alternate keeps the old counter and adds inc to it.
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
    // The same 3000 clock entries feed the reference run and every chunked run, so any difference
    // comes from chunking alone.
    for (int i = 0; i < 3000; ++i) clocks.push_back(clock.advance(0x0E));
    for (const Shape& shape : shapes) for (const std::uint8_t feedback : {std::uint8_t{0}, std::uint8_t{6}}) {
        SCOPED_TRACE(shape.name);
        // Algorithm 4, with TL rising 0, 4, 8, 12 across the operators. The AM bit is set, with
        // decay rates from 5 to 8, so the envelopes keep moving throughout the run.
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
        // A copy taken just before key-off, so the chunked runs can be compared with the reference
        // at the same point.
        Voice sounding;  // as it was just before the key-off
        std::vector<std::int32_t> expected;
        for (std::size_t i = 0; i < clocks.size(); ++i) {
            if (i == 2000) {
                sounding = one;
                // Key-off at sample 2000 leaves 1000 samples of release, enough for the voice to
                // fall silent.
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
                    // The last chunk of a segment is shorter when run does not divide it. For
                    // example, runs of 7 split 2000 samples into 285 chunks of 7 and one chunk of
                    // 5.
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
