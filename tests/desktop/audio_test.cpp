/*
 * Checks two parts of the desktop audio code: track_name, which turns a music id into text taken
 * from the music sound test rows of a cartridge image, and AudioOutput::push_tick, which turns one
 * tick of 16-bit samples into floats and queues them on a ring. Rig builds an output over a fresh
 * ring and keeps the consumer end, so a test can drain frames to make room. The queue counts below
 * show the first push leaving 5600 frames beyond its own, and a ring holding 8000 frames refusing
 * a further 800-frame tick.
 */
#include "desktop/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/cart/presets/sound.hpp"

namespace {

using namespace support::sound;

TEST(DesktopAudioTrackName, NamesFromTheMusicSoundTestRows) {
    Sound s = default_sound();
    // Names are trimmed at both ends before the id is appended in uppercase hex inside
    // parentheses.
    s.music_rows[18] = {0x93, "  FORTRESS    "};
    s.music_rows[19] = {0x93, "SHADOWED"};  // only the first matching row counts
    // The two bytes here that are not valid UTF-8 each become the three-byte replacement sequence;
    // the valid two-byte sequence of the next row passes unchanged.
    s.music_rows[20] = {0x88, "BAD \xFF\xC3 BYTE"};
    s.music_rows[21] = {0xA1, "CAF\xC3\xA9"};
    // An empty name still gets its suffix, which leaves a leading space.
    s.music_rows[7] = {0x7F, ""};
    const auto image = image_with(s);
    struct Case { std::optional<std::uint8_t> music; std::string name; };
    const Case cases[] = {
        {std::nullopt, "None"},
        {0x93, "FORTRESS ($93)"},
        {0x88, "BAD \xEF\xBF\xBD\xEF\xBF\xBD BYTE ($88)"},
        {0xA1, "CAF\xC3\xA9 ($A1)"},
        {0x7F, " ($7F)"},
        {0xE0, "$E0"},  // no row holds it
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::audio::track_name(image, c.music), c.name);
}

TEST(DesktopAudioTrackName, RowsOutsideTheImageAreSkipped) {
    // Rows are 16 bytes from offset 0x5986, so the cut keeps rows 0 and 1 whole and eight bytes of
    // row 2.
    const auto image = image_with(default_sound());
    // Cut inside row 2: rows 0 and 1 stay readable.
    const std::vector<std::uint8_t> cut(image.begin(), image.begin() + 0x5986 + 16 * 2 + 8);
    EXPECT_EQ(desktop::audio::track_name(cut, 0x82), "TRACK 1 ($82)");
    // Music 0x83's row is the cut one, so it reads as if no row held it.
    EXPECT_EQ(desktop::audio::track_name(cut, 0x83), "$83");
}

// An output over a fresh ring, with the ring's consumer end beside it.
struct Rig {
    Rig() : Rig(audio_output::audio_ring(48000)) {}
    explicit Rig(std::pair<audio_output::AudioProducer, audio_output::AudioConsumer> ends)
        : output(std::move(ends.first)), consumer(std::move(ends.second)) {}
    desktop::audio::AudioOutput output;
    audio_output::AudioConsumer consumer;
};

TEST(DesktopAudioPush, ScalesSamplesByTheGain) {
    Rig rig;
    auto& output = rig.output;
    const std::vector<std::int16_t> samples{16384, -32768, 0, 8192};
    std::vector<float> floats{9.0f};
    // Gain 0.5 over a full scale of 32768: 16384 gives 0.25, -32768 gives -0.5, 8192 gives 0.125;
    // the stale 9.0 shows the buffer is replaced, not appended to.
    ASSERT_TRUE(output.push_tick(samples, true, 0.5f, floats));
    EXPECT_EQ(floats, (std::vector<float>{0.25f, -0.5f, 0.0f, 0.125f}));
    // Four samples are two stereo frames, counted on top of 5600 frames already queued.
    EXPECT_EQ(output.producer.queued_frames(), 5600u + 2);
    // A tick that was not rendered is still queued, as zeros the same length as the samples.
    ASSERT_TRUE(output.push_tick(samples, false, 0.5f, floats));
    EXPECT_EQ(floats, (std::vector<float>(4, 0.0f))) << "silence when nothing was rendered";
}

TEST(DesktopAudioPush, DemoBeepFadesOverFiftyMilliseconds) {
    Rig rig;
    auto& output = rig.output;
    output.demo_remaining = desktop::audio::DEMO_BEEP_FRAMES;
    const std::vector<std::int16_t> silence(1600, 0);
    std::vector<float> floats;
    std::vector<float> beep;
    std::vector<float> drained(2 * 800);
    // Three 800-frame ticks bring the ring to 8000 frames, so 800 are drained before the fourth.
    for (int t = 0; t < 4; ++t) {
        if (t == 3) rig.consumer.render(drained);  // make room for the fourth tick
        // The beep sounds whether or not the tick was rendered, with equal left and right in every
        // frame.
        ASSERT_TRUE(output.push_tick(silence, t % 2 == 0, 1.0f, floats));
        for (std::size_t i = 0; i < floats.size(); i += 2) {
            ASSERT_EQ(floats[i], floats[i + 1]);
            beep.push_back(floats[i]);
        }
    }
    EXPECT_EQ(output.demo_remaining, 0u);
    EXPECT_EQ(beep[0], 0.0f) << "the tone starts at phase 0";
    // At frame 100: a 660 Hz sine at 48000 frames per second, times a linear fade of (2400 - 100)
    // / 2400, times a peak of 0.08.
    const double expected = std::sin(100 * 660.0 * 2.0 * std::numbers::pi / 48000.0) * 2300 / 2400.0 * 0.08;
    EXPECT_NEAR(beep[100], expected, 1e-7);
    float loudest = 0.0f;
    for (std::size_t i = 0; i < 2400; ++i) loudest = std::max(loudest, std::abs(beep[i]));
    EXPECT_NEAR(loudest, 0.08f, 0.002f);
    for (std::size_t i = 2400; i < beep.size(); ++i) ASSERT_EQ(beep[i], 0.0f) << i;
}

TEST(DesktopAudioPush, RefusedTickIsDroppedWhole) {
    Rig rig;
    auto& output = rig.output;
    const std::vector<std::int16_t> tick(1600, 100);
    std::vector<float> floats;
    for (int t = 0; t < 3; ++t) ASSERT_TRUE(output.push_tick(tick, true, 1.0f, floats));
    // Three 800-frame ticks after the 5600 primed frames bring the ring to 8000.
    EXPECT_EQ(output.producer.queued_frames(), 8000u);
    EXPECT_FALSE(output.push_tick(tick, true, 1.0f, floats));
    // The refused tick adds none of its frames, not a part of them.
    EXPECT_EQ(output.producer.queued_frames(), 8000u);
}

}  // namespace
