/*
 * Checks the DAC helpers: DPCM decoding, the playback rate for each rate byte, descriptor
 * addresses in both banks, and interpolated playback that ends in silence. It also checks that
 * loading samples from truncated images stops at the first missing byte with its address.
 */
#include "sound/dac.hpp"
#include "sound/ym2612.hpp"
#include "support/cart/presets/sound.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sound::dac::decode_dpcm;

TEST(SoundDpcm, DecodesTwoSamplesPerByteHighNibbleFirst) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> samples;
    };
    // The accumulator starts at $80 and each sample is (acc − $80) × 256. For $18, nibble 1 adds
    // 1, giving $81 and 256; nibble 8 adds 128, wrapping to $01, giving −127 × 256 = −32512.
    const Case cases[] = {
        {"empty", {}, {}},
        {"+1 then +128 wraps to $01", {0x18}, {256, -32512}},
        {"zero deltas hold the centre", {0x00}, {0, 0}},
        {"every negative step", {0x9A, 0xBC, 0xDE, 0xF0},
         {-256, -768, -1792, -3840, -7936, -16128, -32512, -32512}},
        {"+64 twice wraps, then -64", {0x77, 0xF0}, {16384, -32768, 16384, 16384}},
        {"accumulator carries across bytes", {0x12, 0x34}, {256, 768, 1792, 3840}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_dpcm(c.bytes), c.samples) << c.name;
}

TEST(SoundDac, PlaybackRateOfTheRateByte) {
    // The divisor is 13 × byte + 199.5, so byte 1 gives 212.5; byte 0 has its own value.
    EXPECT_DOUBLE_EQ(sound::dac::playback_rate(0), 1014.7540751240255);
    EXPECT_DOUBLE_EQ(sound::dac::playback_rate(1), 3579545.0 / 212.5);
    EXPECT_DOUBLE_EQ(sound::dac::playback_rate(255), 3579545.0 / (13.0 * 255 + 199.5));
}

TEST(SoundDac, DescriptorAddressesOfBothBanks) {
    // Descriptors are 12 bytes each. $81 heads the low bank at $6AEA9 and $88 heads the high bank
    // at $78D86, with $9D 21 entries after it.
    EXPECT_EQ(sound::dac::descriptor_address(0x81), 0x6AEA9u);
    EXPECT_EQ(sound::dac::descriptor_address(0x86), 0x6AEA9u + 5 * 12);
    EXPECT_EQ(sound::dac::descriptor_address(0x88), 0x78D86u);
    EXPECT_EQ(sound::dac::descriptor_address(0x9D), 0x78D86u + 21 * 12);
}

TEST(SoundDac, PlaybackInterpolatesAndEndsInSilence) {
    const std::vector<std::int16_t> data{0, 32767, -32768};
    double position = 0.5;
    // A step of half the chip rate advances the position by 0.5 per call; output is linearly
    // interpolated and scaled by 0.45 / 32768.
    const double half_step = sound::ym2612::CHIP_RATE / 2.0;
    EXPECT_NEAR(sound::dac::play(data, position, half_step), 32767.0 / 2 / 32768.0 * 0.45, 1e-12);
    EXPECT_DOUBLE_EQ(position, 1.0);
    EXPECT_NEAR(sound::dac::play(data, position, half_step), 32767.0 / 32768.0 * 0.45, 1e-12);
    // Past the last sample the next point is silence, so halfway gives half of −32768.
    position = 2.5;  // between the last sample and the silence after it
    EXPECT_NEAR(sound::dac::play(data, position, half_step), -32768.0 / 2 / 32768.0 * 0.45, 1e-12);
    position = 3.0;
    EXPECT_EQ(sound::dac::play(data, position, half_step), 0.0);
}

TEST(SoundDacSamples, TruncatedImagesEndInAMessage) {
    support::Cartridge cart;
    support::sound::write_sound(cart, support::sound::default_sound());
    struct Case { std::size_t length; const char* message; };
    // The rate byte is at offset 11 of each descriptor: $06aea9 + 11 = $06aeb4 and $078d86 + 11 =
    // $078d91.
    const Case cases[] = {
        {0x6AEA9, "truncated ROM byte at $06aea9"},  // the first descriptor missing
        {0x6AEAB, "truncated ROM byte at $06aeab"},  // inside its length
        {0x6AEB0, "truncated ROM byte at $06aeb4"},  // its rate byte
        {0x6AF05, "DAC sample outside ROM"},         // its data cut short
        {0x78D90, "truncated ROM byte at $078d91"},  // the first high descriptor's rate byte
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> image(cart.raw().begin(), cart.raw().begin() + static_cast<long>(c.length));
        const auto samples = sound::dac::Samples::load(image);
        ASSERT_FALSE(samples) << c.length;
        EXPECT_EQ(samples.error(), c.message);
    }
    EXPECT_TRUE(sound::dac::Samples::load(cart.raw()));
}

}  // namespace
