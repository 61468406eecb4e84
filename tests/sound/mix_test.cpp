/*
 * Checks the output-stage pieces in isolation: biquad low-pass coefficients, Catmull-Rom
 * interpolation, scaling to 16-bit PCM, and WAV header building and size limits. The filter is
 * judged through its transfer function at DC and at Nyquist. WAV output is read back by a small
 * header parser of its own rather than through the writer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sound/sound.hpp"

namespace {

using sound::Biquad;

TEST(SoundFilter, LowPassHasUnityGainAtDc) {
    for (const double rate : {8000.0, 48000.0, 192000.0}) {
        // Cutoff is 0.45 of the lower of the output rate and the chip rate.
        const double cutoff = 0.45 * std::min(rate, sound::ym2612::CHIP_RATE);
        for (const double k : {1.0823922, 2.613126}) {
            const Biquad q = Biquad::low_pass(cutoff, k);
            // At z = 1 the transfer function reduces to (b0 + b1 + b2) / (1 + a1 + a2), the gain
            // at DC.
            EXPECT_NEAR((q.b0 + q.b1 + q.b2) / (1.0 + q.a1 + q.a2), 1.0, 1e-12) << rate << " " << k;
        }
    }
}

// The gain of both stages at the chip's Nyquist frequency, from the
// transfer function at z = -1.
TEST(SoundFilter, LowPassRemovesContentNearTheChipNyquist) {
    // The two stages are in cascade, so their gains at z = −1 multiply.
    double gain = 1.0;
    for (const double k : {1.0823922, 2.613126}) {
        // 0.45 × 48000 puts the cutoff at 21600 Hz.
        const Biquad q = Biquad::low_pass(0.45 * 48000.0, k);
        gain *= std::abs((q.b0 - q.b1 + q.b2) / (1.0 - q.a1 + q.a2));
    }
    EXPECT_LT(gain, 0.05);
}

TEST(SoundResample, CatmullRomPassesThroughItsInnerPoints) {
    struct Case { double p0, p1, p2, p3; };
    // At t = 0 the curve passes through p1 and at t = 1 through p2; at t = 0.25 on evenly spaced
    // points it gives 1 + 0.25.
    for (const Case c : {Case{0, 1, 2, 3}, Case{5, -2, 7, 1}, Case{0.25, 0.5, -0.75, 1}}) {
        EXPECT_DOUBLE_EQ(sound::catmull_rom(c.p0, c.p1, c.p2, c.p3, 0.0), c.p1);
        EXPECT_DOUBLE_EQ(sound::catmull_rom(c.p0, c.p1, c.p2, c.p3, 1.0), c.p2);
    }
    // A straight line stays straight in between.
    EXPECT_DOUBLE_EQ(sound::catmull_rom(0, 1, 2, 3, 0.25), 1.25);
}

TEST(SoundResample, PcmScaleClampsAndRoundsHalvesAway) {
    struct Case { double value; std::int16_t pcm; };
    // Values scale by 28000, clamp to ±28000 and round halves away from zero: 1.5 / 28000 scales
    // to 1.5 and gives 2, while 0.4 / 28000 gives 0.
    const Case cases[] = {
        {0.0, 0},          {1.0, 28000},       {-1.0, -28000},       {3.5, 28000},
        {-7.0, -28000},    {0.5, 14000},       {1.5 / 28000.0, 2},   {-1.5 / 28000.0, -2},
        {0.4 / 28000.0, 0},
    };
    for (const Case c : cases) EXPECT_EQ(sound::to_pcm(c.value), c.pcm) << c.value;
}

// Reads the header of a WAV file image without the writer's help.
struct WavHeader {
    // The strings come before the integer fields so that parse can fill them in aggregate order.
    std::string riff, wave, fmt, data;
    std::uint32_t riff_size, fmt_size, rate, byte_rate, data_size;
    std::uint16_t format, channels, block, bits;
};

// WAV fields are little-endian.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

WavHeader parse(const std::vector<std::uint8_t>& b) {
    auto tag = [&](std::size_t at) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4); };
    // The offsets are those of the 44-byte header: tags at 0, 8, 12 and 36; sizes and rates at 4,
    // 16, 24, 28 and 40; the 16-bit fields at 20, 22, 32 and 34.
    return WavHeader{tag(0),       tag(8),        tag(12),       tag(36),       le32(b, 4),  le32(b, 16),
                     le32(b, 24),  le32(b, 28),   le32(b, 40),   le16(b, 20),   le16(b, 22), le16(b, 32),
                     le16(b, 34)};
}

// Four samples are two stereo frames, 8 data bytes, so the RIFF size is 36 + 8; −32768 is written
// as 00 80.
TEST(SoundWav, HeaderDescribesStereoSixteenBitPcm) {
    const std::vector<std::int16_t> samples{1, -1, 0x1234, -32768};
    const auto bytes = sound::wav_bytes(samples, 44100);
    ASSERT_TRUE(bytes) << bytes.error();
    ASSERT_EQ(bytes->size(), 44u + 8);
    const WavHeader h = parse(*bytes);
    EXPECT_EQ(h.riff, "RIFF");
    EXPECT_EQ(h.riff_size, 36u + 8);
    EXPECT_EQ(h.wave, "WAVE");
    EXPECT_EQ(h.fmt, "fmt ");
    EXPECT_EQ(h.fmt_size, 16u);
    EXPECT_EQ(h.format, 1);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.rate, 44100u);
    EXPECT_EQ(h.byte_rate, 44100u * 4);
    EXPECT_EQ(h.block, 4);
    EXPECT_EQ(h.bits, 16);
    EXPECT_EQ(h.data, "data");
    EXPECT_EQ(h.data_size, 8u);
    const std::vector<std::uint8_t> pcm(bytes->begin() + 44, bytes->end());
    EXPECT_EQ(pcm, (std::vector<std::uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80}));
}

TEST(SoundWav, EmptyAndRefusedBuffers) {
    const auto empty = sound::wav_bytes({}, 48000);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 44u);
    EXPECT_EQ(parse(*empty).data_size, 0u);

    const std::vector<std::int16_t> odd{1, 2, 3};
    EXPECT_EQ(sound::wav_bytes(odd, 48000).error(), "PCM buffer must contain complete stereo frames");
}

TEST(SoundWav, HeaderAloneMatchesTheFileImageAndRefusesWithoutSamples) {
    const std::vector<std::int16_t> samples(6, 3);
    const auto header = sound::wav_header(samples.size(), 48000);
    const auto bytes = sound::wav_bytes(samples, 48000);
    ASSERT_TRUE(header && bytes);
    EXPECT_TRUE(std::equal(header->begin(), header->end(), bytes->begin()));
    // Counts no buffer could hold are refused before anything is allocated.
    struct Case { std::uint64_t count; const char* message; };
    // 1 << 31 samples is 2^32 data bytes, which exceeds the 32-bit RIFF size on its own.
    for (const Case c : {Case{3, "PCM buffer must contain complete stereo frames"},
                         Case{1ull << 31, "WAV exceeds RIFF size limit"},
                         Case{~0ull - 1, "WAV exceeds RIFF size limit"}}) {
        const auto refused = sound::wav_header(c.count, 48000);
        ASSERT_FALSE(refused) << c.count;
        EXPECT_EQ(refused.error(), c.message);
    }
}

TEST(SoundWav, RiffSizeLimit) {
    // Data of $FFFFFFDC bytes or more leaves no room for the 36 header bytes.
    EXPECT_TRUE(sound::wav_fits(0x7FFFFFEDull));
    // 0x7FFFFFED samples are 0xFFFFFFDA bytes, which plus 36 is 0xFFFFFFFE; one more sample makes
    // 0x100000000, past the limit.
    EXPECT_FALSE(sound::wav_fits(0x7FFFFFEEull));
    EXPECT_FALSE(sound::wav_fits(1ull << 31));
    EXPECT_FALSE(sound::wav_fits(~0ull));
}

}  // namespace
