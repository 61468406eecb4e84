/*
 * Checks the envelope helpers: the effective rate from base rate, key code and key scale, the
 * increment due at each envelope-clock counter value, and the clock that ticks every third call.
 * It also checks an Envelope through attack, decay, sustain, release and the SSG-EG modes. keyed()
 * builds envelopes keyed on at key code 31. The phase tests call tick() with rates(31) and a
 * counter that rises from 1, as the clock would supply.
 */
#include "sound/ym2612/envelope.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sound::ym2612;

// The table expects 2 × base + (kc >> (3 − KS)), capped at 63, with KS in the top two bits of
// ks_ar. For base 10 and kc 31, that gives 20 + 3 = 23 at KS 0 and 20 + 31 = 51 at KS 3.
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

TEST(Ym2612EnvelopeClock, TicksEveryThirdChipSample) {
    EnvelopeClock clock;
    std::vector<std::uint16_t> ticks;
    for (int i = 0; i < 9; ++i) {
        if (clock.advance()) ticks.push_back(clock.counter);
    }
    // advance() reports a tick only on every third call, and each tick raises counter by one, so
    // nine calls give ticks 1, 2, 3.
    EXPECT_EQ(ticks, (std::vector<std::uint16_t>{1, 2, 3}));
    clock.counter = 4095;
    // Setting sub to 2 makes the next call the third of its group, so that call ticks.
    clock.sub = 2;
    EXPECT_TRUE(clock.advance());
    EXPECT_EQ(clock.counter, 1) << "the counter wraps from 4095 to 1";
}

// An envelope with the given registers, keyed on at the highest key code.
Envelope keyed(std::uint8_t ks_ar, std::uint8_t sl_rr, std::uint8_t ssg = 0) {
    Envelope env;
    env.ks_ar = ks_ar;
    env.sl_rr = sl_rr;
    env.ssg_eg = ssg;
    env.key_on(31);
    return env;
}

TEST(Ym2612Envelope, InstantAttackSkipsToSustainOrDecay) {
    // AR 31 reaches attenuation 0 at key-on. With SL 0 the envelope goes straight to sustain,
    // while with SL 4 ($4F) it goes to decay.
    const Envelope sustained = keyed(0x1F, 0x0F);
    EXPECT_EQ(sustained.attenuation, 0);
    EXPECT_EQ(sustained.phase, SUSTAIN);
    const Envelope decaying = keyed(0x1F, 0x4F);
    EXPECT_EQ(decaying.phase, DECAY);
    Envelope stuck = keyed(0x00, 0x0F);
    EXPECT_EQ(stuck.phase, ATTACK);
    EXPECT_EQ(stuck.attenuation, 0x3FF);
    // An AR 0 attack never moves from $3FF however many ticks pass.
    for (std::uint16_t n = 1; n < 200; ++n) stuck.tick(stuck.rates(31), n);
    EXPECT_EQ(stuck.attenuation, 0x3FF) << "AR 0 never progresses";
}

TEST(Ym2612Envelope, AttackFallsExponentiallyThenDecaysToSustainLevel) {
    Envelope env = keyed(0x10, 0x2F);  // AR 16, SL 2
    env.am_d1r = 31;
    ASSERT_EQ(env.phase, ATTACK);
    std::uint16_t previous = env.attenuation;
    std::uint16_t n = 1;
    for (; env.phase == ATTACK && n < 4000; ++n) {
        env.tick(env.rates(31), n);
        EXPECT_LE(env.attenuation, previous);
        previous = env.attenuation;
    }
    ASSERT_EQ(env.phase, DECAY);
    EXPECT_EQ(env.attenuation, 0);
    // Decay stops at SL 2: the test expects 64 at least and below 72, allowing one increment of at
    // most 8 past the level.
    for (; env.phase == DECAY && n < 8000; ++n) env.tick(env.rates(31), n);
    EXPECT_EQ(env.phase, SUSTAIN);
    EXPECT_GE(env.attenuation, 64);
    EXPECT_LT(env.attenuation, 64 + 8);
}

TEST(Ym2612Envelope, ReleaseRisesToSilenceAndSticks) {
    Envelope env = keyed(0x1F, 0x0F);
    env.key_off();
    // RR 15 reaches $3FF within 2000 ticks, and the envelope stays in RELEASE at that level.
    for (std::uint16_t n = 1; n < 2000; ++n) env.tick(env.rates(31), n);
    EXPECT_EQ(env.phase, RELEASE);
    EXPECT_EQ(env.attenuation, 0x3FF);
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
    // Each envelope sits in sustain at $200 with a slow attack rate.
    const Case cases[] = {
        {"repeat", 0x8, false, ATTACK, 0x200, true},
        {"alternate", 0xA, true, ATTACK, 0x200, false},
        {"hold", 0x9, false, SUSTAIN, 0x3FF, false},
        {"hold alternate", 0xB, true, SUSTAIN, 0x200, false},
        {"hold attack", 0xD, false, SUSTAIN, 0x200, false},
        {"disabled", 0x1, false, SUSTAIN, 0x200, false},
    };
    for (const Case& c : cases) {
        Envelope env;
        env.ks_ar = 0x04;
        env.ssg_eg = c.ssg;
        env.phase = SUSTAIN;
        env.attenuation = 0x200;
        // With the envelope at the $200 halfway level, one SSG-EG step applies the mode and
        // returns whether the phase counter must restart, which only repeat does.
        const bool restart = env.ssg_eg_step(0);
        EXPECT_EQ(env.inverted, c.inverted_after) << c.name;
        EXPECT_EQ(env.phase, c.envelope_after) << c.name;
        EXPECT_EQ(env.attenuation, c.attenuation_after) << c.name;
        EXPECT_EQ(restart, c.phase_reset) << c.name;
    }
}

TEST(Ym2612SsgEg, InversionMirrorsTheLevelAndKeyOffKeepsWhatWasHeard) {
    Envelope env;
    env.ssg_eg = 0xC;  // enabled, attack bit: heard inverted while the flag is clear
    env.phase = DECAY;
    env.attenuation = 0x080;
    // The heard level mirrors the attenuation around $200: $200 − $080 = $180.
    EXPECT_EQ(env.level(), 0x180);
    env.key_off();
    EXPECT_EQ(env.phase, RELEASE);
    // Key-off stores the mirrored $180 as the attenuation, so release starts from what was being
    // heard rather than the raw $080.
    EXPECT_EQ(env.attenuation, 0x180);
    EXPECT_EQ(env.level(), 0x180);
}

}  // namespace
