/*
 * Checks PSG synthesis on a single Track: the attenuation table, the square tone averaged over
 * each chip sample, the cases that keep it silent, and the noise shift register in periodic and
 * white modes. psg_track gives a keyed track at a chosen tone frequency. Each render({}) call
 * produces one sample, whose first member is read as the output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sound/track.hpp"

namespace {

using sound::track::Track;

Track psg_track(double frequency) {
    Track t(sound::track::PSG, 0x80, 0, 0, 1, 0, 0);
    t.keyed = true;
    t.psg_frequency = frequency;
    return t;
}

// Level 0 is 0.1, each step is 2 dB lower, so level 14 is 0.1 × 10^(−28/20); level 15 is silent.
TEST(SoundPsgLevels, TwoDecibelStepsFromATenth) {
    const auto& levels = sound::track::psg_amplitude();
    EXPECT_DOUBLE_EQ(levels[0], 0.1);
    for (std::size_t i = 1; i < 15; ++i) {
        EXPECT_NEAR(20.0 * std::log10(levels[i - 1] / levels[i]), 2.0, 1e-12) << i;
    }
    EXPECT_NEAR(levels[14], 0.1 * std::pow(10.0, -1.4), 1e-15);
    EXPECT_EQ(levels[15], 0.0);
}

TEST(SoundPsgTone, SquareWaveIntegratedOverEachChipSample) {
    // Period 254: a half-period of exactly 254 PSG ticks, about 60.5 chip samples.
    Track t = psg_track(3579545.0 / (32 * 254));
    double sum = 0, high = 0, low = 0;
    const int n = 121 * 100;
    for (int i = 0; i < n; ++i) {
        const double v = t.render({}).first;
        sum += v;
        high = std::max(high, v);
        low = std::min(low, v);
    }
    EXPECT_DOUBLE_EQ(high, 0.1);
    EXPECT_DOUBLE_EQ(low, -0.1);
    EXPECT_NEAR(sum / n, 0.0, 0.001);
}

TEST(SoundPsgTone, TonesAboveTheWindowAverageOut) {
    // Each chip sample spans about 4.2 PSG ticks, more than this tone's half-period, so averaging
    // within the sample keeps the peak under 0.06.
    Track t = psg_track(60000.0);  // half-period below one chip sample's 4.2 PSG ticks
    double peak = 0;
    for (int i = 0; i < 1000; ++i) peak = std::max(peak, std::abs(t.render({}).first));
    EXPECT_LT(peak, 0.06);
}

TEST(SoundPsgTone, SilentWhenUnkeyedOrFullyAttenuated) {
    struct Case { bool keyed; std::uint8_t attenuation, envelope; bool silent; };
    // Attenuation and envelope add: 10 + 5 reaches 15 and is silent, while 10 + 4 still sounds;
    // 200 + 200 is far past the table.
    for (const Case c : {Case{false, 0, 0, true}, Case{true, 15, 0, true}, Case{true, 10, 5, true},
                         Case{true, 200, 200, true}, Case{true, 10, 4, false}}) {
        Track t = psg_track(440.0);
        t.keyed = c.keyed;
        t.attenuation = c.attenuation;
        t.psg_env_level = c.envelope;
        double peak = 0;
        for (int i = 0; i < 500; ++i) peak = std::max(peak, std::abs(t.render({}).first));
        EXPECT_EQ(peak == 0.0, c.silent) << c.keyed << " " << int(c.attenuation) << " " << int(c.envelope);
    }
    Track unkeyed = psg_track(440.0);
    unkeyed.keyed = false;
    unkeyed.render({});
    EXPECT_EQ(unkeyed.psg_time, 0.0) << "an unkeyed track's timing does not advance";
}

TEST(SoundPsgNoise, PeriodicNoiseIsHighOnceEvery16Shifts) {
    Track t = psg_track(0.0);
    t.noise = true;
    t.noise_mode = 0;  // periodic, 32 PSG ticks per shift
    std::vector<int> highs;
    // One shift every 32 / 4.2 chip samples: sample the register after each.
    std::uint16_t last = t.noise_register;
    int shifts = 0;
    for (int i = 0; i < 2000 && shifts < 48; ++i) {
        t.render({});
        if (t.noise_register != last) {
            ++shifts;
            if (t.noise_register & 1) highs.push_back(shifts);
            last = t.noise_register;
        }
    }
    EXPECT_EQ(highs, (std::vector<int>{15, 31, 47}));
}

TEST(SoundPsgNoise, WhiteNoiseTapsBitsZeroAndThree) {
    Track t = psg_track(0.0);
    t.noise = true;
    t.noise_mode = 4;
    // White-noise feedback is bit 0 XOR bit 3: for $0009 it is 0, so the shift gives $0004; for
    // $0001 it is 1 and lands in bit 15 as $8000.
    t.noise_register = 0x0009;  // bits 0 and 3 set: the feedback is 0
    for (int i = 0; i < 8; ++i) t.render({});  // the first shift lands within 32 PSG ticks
    EXPECT_EQ(t.noise_register, 0x0004);
    t.noise_register = 0x0001;
    // Starting the timing at 0.5 puts the next shift within a single render.
    t.psg_time = 0.5;
    t.render({});
    EXPECT_EQ(t.noise_register, 0x8000);
}

}  // namespace
