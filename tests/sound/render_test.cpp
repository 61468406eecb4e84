// Whole-pipeline sound: sequences through synthesis, mixing, filter and
// resampling to PCM, measured as a listener would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sound/sound.hpp"
#include "support/cart/presets/sound.hpp"

namespace {

using namespace support::sound;

constexpr std::uint8_t FM_TONE = 0x82;
constexpr std::uint8_t PSG_TONE = 0x83;
constexpr std::uint8_t DUET = 0x84;
constexpr std::uint8_t LOUD = 0x85;

// A4 on one FM channel (sine voice, frequency number 1084 at block 4).
Channel fm_a4() { return {Seq{0xEF, 0x00, A4, 0x7F}.jump(2)}; }
// A4 on one PSG tone channel (period 254).
Channel psg_a4() { return {Seq{A4, 0x7F}.jump(0)}; }

Sound tone_sound() {
    Sound s = default_sound();
    Music fm;
    fm.voices = {sine_voice()};
    fm.fm = {{Seq{0xF2}}, fm_a4()};
    s.music[FM_TONE] = fm;
    Music psg;
    psg.psg = {psg_a4()};
    s.music[PSG_TONE] = psg;
    Music duet = fm;
    duet.psg = {{Seq{A4 + 7, 0x7F}.jump(0)}};
    duet.fm[1].attenuation = 6;
    s.music[DUET] = duet;
    Music loud;
    Voice full = sine_voice();
    for (std::size_t k = 21; k < 25; ++k) full[k] = 0;  // every operator a carrier at full level
    loud.voices = {full};
    loud.fm = {{Seq{0xF2}}};
    for (int k = 0; k < 6; ++k) loud.fm.push_back(fm_a4());
    s.music[LOUD] = loud;
    return s;
}

const std::vector<std::uint8_t>& tone_image() {
    static const std::vector<std::uint8_t> image = image_with(tone_sound());
    return image;
}

std::vector<std::int16_t> cue(std::uint8_t command, std::uint64_t ticks, std::uint8_t stem = sound::STEM_MIX,
                              std::uint32_t rate = 48000) {
    auto samples = sound::render_cue(tone_image(), command, ticks, rate, stem);
    if (!samples) throw std::runtime_error(samples.error());
    return *samples;
}

// Frequency from the upward zero crossings of the left channel after `skip`
// frames, interpolated between samples.
double frequency(const std::vector<std::int16_t>& s, double rate, std::size_t skip) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = skip + 1; i < s.size() / 2; ++i) {
        const double a = s[2 * (i - 1)], b = s[2 * i];
        if (a < 0 && b >= 0) {
            const double at = static_cast<double>(i - 1) + (-a) / (b - a);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return (crossings - 1) / ((last - first) / rate);
}

double rms(const std::vector<std::int16_t>& s, std::size_t skip) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 2 * skip; i < s.size(); i += 2, ++n) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(n));
}

int peak(const std::vector<std::int16_t>& s) {
    int m = 0;
    for (auto v : s) m = std::max(m, std::abs(static_cast<int>(v)));
    return m;
}

TEST(SoundRender, PureFmToneFrequencyAndLevel) {
    const auto s = cue(FM_TONE, 90);
    EXPECT_NEAR(frequency(s, 48000, 4800), 440.532, 0.005);
    // 8191/8192 of full scale times the channel gain 0.22, times 28000.
    EXPECT_NEAR(peak(s), 0.22 * 28000, 0.22 * 28000 * 0.005);
    for (std::size_t i = 0; i < s.size(); i += 2) ASSERT_EQ(s[i], s[i + 1]) << "centre pan";
}

TEST(SoundRender, PurePsgToneFrequencyAndLevel) {
    const auto s = cue(PSG_TONE, 90);
    EXPECT_NEAR(frequency(s, 48000, 4800), 440.397, 0.005);
    // A square wave of level 0.1: its RMS is its amplitude, less the little
    // the low-pass takes of its harmonics.
    EXPECT_NEAR(rms(s, 4800), 0.1 * 28000, 0.1 * 28000 * 0.01);
}

TEST(SoundRender, ToneKeepsItsPitchAtEveryOutputRate) {
    for (const std::uint32_t rate : {8000u, 44100u, 192000u}) {
        const auto s = cue(FM_TONE, 60, sound::STEM_MIX, rate);
        ASSERT_EQ(s.size(), 2u * rate);
        EXPECT_NEAR(frequency(s, rate, rate / 10), 440.532, 0.01) << rate;
    }
}

TEST(SoundRender, MixIsTheSumOfItsStemsWithinOneStep) {
    const auto mix = cue(DUET, 30, sound::STEM_MIX);
    const auto fm = cue(DUET, 30, sound::STEM_FM);
    const auto psg = cue(DUET, 30, sound::STEM_PSG);
    ASSERT_GT(peak(fm), 1000);
    ASSERT_GT(peak(psg), 1000);
    int worst = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) worst = std::max(worst, std::abs(mix[i] - (fm[i] + psg[i])));
    EXPECT_LE(worst, 1);
}

TEST(SoundRender, StemsSilenceTheOtherChips) {
    struct Case { std::uint8_t command, stem; bool silent; };
    for (const Case c : {Case{FM_TONE, sound::STEM_PSG, true}, Case{PSG_TONE, sound::STEM_FM, true},
                         Case{PSG_TONE, sound::STEM_PSG, false}, Case{FM_TONE, sound::STEM_FM, false}}) {
        const auto s = cue(c.command, 20, c.stem);
        EXPECT_EQ(s.size(), 20u * 1600);
        EXPECT_EQ(peak(s) == 0, c.silent) << int(c.command) << " stem " << int(c.stem);
    }
}

TEST(SoundRender, FullScaleNeverExceeds28000) {
    const auto s = cue(LOUD, 20);
    EXPECT_EQ(peak(s), 28000);
}

TEST(SoundRender, CueLengthsAndRefusals) {
    EXPECT_EQ(cue(0x9D, 180).size(), 288000u);
    EXPECT_EQ(cue(0x9D, 0).size(), 0u);
    EXPECT_EQ(cue(0x9D, 1, sound::STEM_MIX, 44100).size(), 2u * 735);
    struct Case { std::uint8_t command; std::uint64_t ticks; const char* message; };
    const Case cases[] = {
        {0xFC, 180, "$fc is not a music or SFX command"},
        {0x80, 180, "$80 is not a music or SFX command"},
        {0xD9, 180, "$d9 is not a music or SFX command"},
        {0x81, 4294967295ull, "WAV exceeds RIFF size limit"},
        {0x81, ~0ull, "WAV exceeds RIFF size limit"},
    };
    for (const Case& c : cases) {
        const auto r = sound::render_cue(tone_image(), c.command, c.ticks, 48000, 0);
        ASSERT_FALSE(r) << int(c.command);
        EXPECT_EQ(r.error(), c.message);
    }
    const auto wav = sound::wav_bytes(cue(0x9D, 180), 48000);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->size(), 576044u);
}

TEST(SoundRender, SequenceErrorEndsRenderWithZerosAfterIt) {
    Sound s = tone_sound();
    Music broken;
    broken.voices = {sine_voice()};
    broken.fm = {{Seq{0xF2}}, {Seq{0xEF, 0x00, A4, 0x10, 0xFF, 0x09}}};
    s.music[0x86] = broken;
    const auto image = image_with(s);
    auto player = sound::SoundPlayer::create(image, 48000);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play_music(0x86));
    std::vector<std::int16_t> buffer(20 * 1600, 1);
    const auto r = player->render(buffer);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("unknown extended sound command $09 at $")) << r.error();
    // The failing tick is the 17th: 16 ticks of tone, then zeros.
    EXPECT_GT(peak(std::vector<std::int16_t>(buffer.begin(), buffer.begin() + 16 * 1600)), 1000);
    EXPECT_EQ(peak(std::vector<std::int16_t>(buffer.begin() + 16 * 1600, buffer.end())), 0);
}

// FNV-1a over the samples, pinning the whole synthesis bit for bit.
std::uint64_t checksum(const std::vector<std::int16_t>& samples) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::int16_t s : samples) {
        for (const unsigned byte : {static_cast<unsigned>(s) & 0xFFu, (static_cast<unsigned>(s) >> 8) & 0xFFu}) {
            h = (h ^ byte) * 0x100000001b3ull;
        }
    }
    return h;
}

TEST(SoundRender, SongAndEffectsArePinnedBitForBit) {
    auto player = sound::SoundPlayer::create(tone_image(), 48000);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play_music(0x81));
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> tick(TICK_SAMPLES);
    for (int t = 0; t < 120; ++t) {
        if (t == 20) player->play_command(0x9E);
        if (t == 50) player->play_command(0xDA);
        if (t == 70) player->play_command(0xFC);
        ASSERT_TRUE(player->render(tick));
        all.insert(all.end(), tick.begin(), tick.end());
    }
    EXPECT_GT(peak(all), 2000);
    EXPECT_EQ(checksum(all), 0xa5850d95820cd575ull) << std::hex << checksum(all);
}

// Every synthesis path at once: the LFO's AM and PM, SSG-EG, FM3 offsets,
// register writes, pan envelopes, all eight algorithms with feedback, white
// and periodic noise, DAC notes masked by a DAC cue that ends part-way through
// a tick, effects with their own gain, a pause, a music gain ramp and a fade.
Sound workout_sound() {
    Sound s = tone_sound();
    Music m;
    m.timing = 1;
    for (std::uint8_t alg = 0; alg < 8; ++alg) {
        Voice v = rich_voice();
        v[0] = static_cast<std::uint8_t>(((alg + 3) % 8) << 3 | alg);
        m.voices.push_back(v);
    }
    m.fm.push_back({Seq{0x81, 5, 0x88, 4, 0x85, 3, 0x8C, 2, 0x80, 1}.jump(0)});
    // LFO with AM on every operator, then PM at full depth.
    m.fm.push_back({Seq{0xEF, 0x07, 0xE9, 0xFB, 0x37, A4 - 12, 0x20, 0xEE, 0x22, 0x0E, A4 - 5, 0x18}.jump(5)});
    // SSG-EG in all four operators, every hold and alternate combination.
    m.fm.push_back({Seq{0xEF, 0x02, 0xFF, 0x00, 0x08, 0x0A, 0x0D, 0x0F, A4 + 3, 0x30, 0xFF, 0x00, 0x09, 0x0B, 0x0C, 0x0E, A4 - 2, 0x28}.jump(2)});
    // FM3 offsets, register writes and a pan envelope.
    m.fm.push_back({Seq{0xEF, 0x03, 0xFE, 0x01, 0x02, 0x03, 0x00, 0xE4, 0x03, 0x03, 0x01, 0x03, 0x02, 0xED, 0x34, 0x43,
                        0xED, 0xB0, 0x3D, A4 + 7, 0x09, 0xE7, A4 + 9, 0x07, 0xED, 0x48, 0x10, A4, 0x0B}.jump(7)});
    // The other algorithms in turn, with detune and modulation.
    Seq turns{0xE1, 0x03, 0xF0, 0x02, 0x01, 0x03, 0x06};
    const std::size_t top = turns.here();
    for (const std::uint8_t alg : std::initializer_list<std::uint8_t>{0, 1, 4, 5, 6}) turns({0xEF, alg, static_cast<std::uint8_t>(A4 - 7 + alg), 0x0C});
    m.fm.push_back({turns.jump(top)});
    m.fm.push_back({Seq{0xEF, 0x06, 0xE0, 0x80, A4 + 12, 0x0A, 0xE0, 0x40, A4 + 5, 0x0A}.jump(2), 0, 0x04});
    m.psg.push_back({Seq{A4 - 24, 0x0D, A4 + 24, 0x07, 0x80, 0x03}.jump(0), 0, 0x02, 1, 1});
    m.psg.push_back({Seq{A4 + 30, 0x05, A4 + 31, 0x05}.jump(0), 0, 0x00, 0, 2});
    m.psg.push_back({Seq{0xF3, 0x04, A4, 0x08, 0xF3, 0x07, A4 + 40, 0x08, 0xF3, 0x01, 0x80, 0x06, 0xF3, 0x06, A4, 0x05}.jump(0)});
    s.music[0x86] = m;

    // Pauses the music for a while, then lets it go on.
    Effect pause;
    pause.channels.push_back({0x80, 0xC0, Seq{0xFF, 0x01, 0x01, A4, 0x20, 0xFF, 0x01, 0x00, 0x80, 0x02, 0xE3}});
    s.effects[0xA1] = pause;
    return s;
}

struct Workout {
    std::uint32_t rate;
    std::uint8_t stem;
    std::uint64_t checksum;
};

TEST(SoundRender, EveryPathPinnedBitForBit) {
    const auto image = image_with(workout_sound());
    const Workout cases[] = {
        {48000, sound::STEM_MIX, 0x37fea2dca49d7b37ull},
        {44100, sound::STEM_MIX, 0x3eb75aea9a5604fcull},
        {8000, sound::STEM_MIX, 0x1830af40597c2ff0ull},
        {192000, sound::STEM_MIX, 0x52c35bfc5b084662ull},
        {48000, sound::STEM_FM, 0x8f2168f1c6043061ull},
        {48000, sound::STEM_PSG, 0x49b4d799977902e5ull},
    };
    for (const Workout& c : cases) {
        auto player = sound::SoundPlayer::create(image, c.rate);
        ASSERT_TRUE(player);
        player->set_stem(c.stem);
        ASSERT_TRUE(player->play_music(0x86));
        std::vector<std::int16_t> all;
        // Uneven buffers, so driver ticks fall inside them.
        std::vector<std::int16_t> chunk(2 * (c.rate / 47));
        for (int n = 0; n < 200; ++n) {
            if (n == 12) player->play_command(0xDC);   // DAC cue over the drums
            if (n == 20) player->play_command(0x9E);   // three-channel effect
            if (n == 40) player->set_music_gain(0.25);
            if (n == 55) player->play_command(0xA5);   // effect at gain 0.7
            if (n == 70) player->set_music_gain(1.0);
            if (n == 90) player->play_command(0xA1);   // pause and resume
            if (n == 120) player->play_command(0xDA);
            if (n == 150) player->play_command(0xFC);  // fade out
            ASSERT_TRUE(player->render(chunk)) << n;
            all.insert(all.end(), chunk.begin(), chunk.end());
        }
        EXPECT_GT(peak(all), 1000) << c.rate << " stem " << int(c.stem);
        EXPECT_EQ(checksum(all), c.checksum) << c.rate << " stem " << int(c.stem) << ": " << std::hex << checksum(all);
    }
}

// After the sound stops the output filter decays through subnormal values
// into a cycle that never reaches zero; sound that comes back later must
// still come out bit for bit, however the silence was cut into buffers.
TEST(SoundRender, SoundAfterLongSilencePinnedBitForBit) {
    // Two seconds of silence in buffers of several sizes.
    struct Case { std::uint32_t rate; std::size_t silence_buffer; std::uint64_t checksum; };
    for (const Case c : {Case{48000, 1600, 0x42853038dfba4be1ull}, Case{48000, 48, 0x42853038dfba4be1ull},
                         Case{48000, 192000, 0x42853038dfba4be1ull}, Case{44100, 2 * 735, 0x722298e61101603dull},
                         Case{8000, 200, 0xad3165aabf35b121ull}, Case{192000, 6400, 0xe5424b0c243f4eb5ull}}) {
        auto player = sound::SoundPlayer::create(tone_image(), c.rate);
        ASSERT_TRUE(player);
        std::vector<std::int16_t> all;
        std::vector<std::int16_t> tick(2 * (c.rate / 60));
        auto play = [&](int ticks) {
            for (int t = 0; t < ticks; ++t) {
                ASSERT_TRUE(player->render(tick));
                all.insert(all.end(), tick.begin(), tick.end());
            }
        };
        ASSERT_TRUE(player->play_music(0x81));
        play(30);
        player->stop();
        std::vector<std::int16_t> silence(c.silence_buffer);
        for (std::size_t done = 0; done < 4 * std::size_t{c.rate}; done += silence.size()) {
            ASSERT_TRUE(player->render(silence));
        }
        ASSERT_TRUE(std::all_of(silence.end() - 40, silence.end(), [](std::int16_t v) { return v == 0; }));
        ASSERT_TRUE(player->play_music(0x84));
        play(30);
        EXPECT_EQ(checksum(all), c.checksum) << c.rate << " " << c.silence_buffer << ": " << std::hex << checksum(all);
    }
}

}  // namespace
