/*
 * Exercises front_end::BootLogo: the seeded pick of one of two logo variants, the audio queued on
 * opening and how ticking ends. Ticking ends in Intro when the logo plays out and in Title after
 * Start and a fade. The remaining checks cover the black fallback for an image without logo art
 * and drawing at full colour. run() feeds one input per tick until tick() names the next screen.
 * tick() takes the speed mask, frame counter and music by reference, and the tests check what each
 * ending leaves in them.
 */
#include "front/boot_logo.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/front.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using front_end::BootLogo;
using front_end::ScreenCode;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("front"); }

// Start set in both masks; the last check of StartFadesOutThenGoesToTheTitle shows Start in the
// first mask alone is not taken as a press.
constexpr input::Input START{input::mask(input::Button::Start), input::mask(input::Button::Start)};

// next_variant advances the seed in place and returns 0 or 1. From 0 the picks run in pairs and
// fours, and the seed wraps at 16 bits: 0xFFFF steps to 0xFFFC.
TEST(BootLogo, VariantsFromSeedZero) {
    std::uint16_t seed = 0;
    std::vector<int> variants;
    for (int i = 0; i < 16; ++i) variants.push_back(BootLogo::next_variant(seed));
    EXPECT_EQ(variants, (std::vector<int>{0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0}));
    // 16-bit wrapping.
    seed = 0xFFFF;
    EXPECT_EQ(BootLogo::next_variant(seed), 1);
    EXPECT_EQ(seed, 0xFFFC);
}

TEST(BootLogo, OpensWithTheStopCommandAndTheLogoSound) {
    BootLogo screen = BootLogo::with_variant(image(), 0, 0);
    ASSERT_TRUE(screen.logo);
    // The queue opens with the stop command 0xFF, followed by the logo sound read from the image
    // at LOGO_SOUND. Taking it empties the queue.
    EXPECT_EQ(screen.take_audio(), (std::vector<std::uint8_t>{0xFF, image()[front_end::LOGO_SOUND]}));
    EXPECT_TRUE(screen.take_audio().empty());
    // Too short to hold the sound byte: the stop command alone.
    for (const std::size_t size : {std::size_t{0x6046}, std::size_t{0x100}}) {
        BootLogo cut = BootLogo::with_variant(Image(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(size)), 1, 0);
        EXPECT_FALSE(cut.logo) << size;
        EXPECT_EQ(cut.take_audio(), std::vector<std::uint8_t>{0xFF}) << size;
    }
}

// Ticks the screen until it names its successor.
struct Ending {
    ScreenCode code;
    unsigned tick;
    std::uint16_t speed_mask, frame_counter;
    std::optional<std::uint8_t> music;
};

// Ticks from 1 to 999 with Start pressed only on tick start_on, so 0 never presses. Running out
// returns Quit with tick 0.
Ending run(BootLogo& screen, unsigned start_on = 0) {
    std::uint16_t speed = 0x55, frame = 0x1234;
    std::optional<std::uint8_t> music = 0x81;
    for (unsigned t = 1; t < 1000; ++t) {
        const input::Input in = t == start_on ? START : input::Input{};
        if (const auto code = screen.tick(in, speed, frame, music)) return {*code, t, speed, frame, music};
    }
    return {ScreenCode::Quit, 0, speed, frame, music};
}

TEST(BootLogo, FinishedGoesToTheIntroCarryingTheLogosCounters) {
    struct Case {
        std::uint8_t variant;
        unsigned last;
    };
    // Variant 0 plays out on tick 216 and variant 1 on 254. Both hand the logo's own speed mask
    // and frame counter back through the references, leave music at 0x81 and queue no more audio.
    for (const Case c : {Case{0, 216}, Case{1, 254}}) {
        BootLogo screen = BootLogo::with_variant(image(), c.variant, 7);
        screen.take_audio();
        const Ending e = run(screen);
        EXPECT_EQ(e.code, ScreenCode::Intro);
        EXPECT_EQ(e.tick, c.last);
        EXPECT_EQ(e.speed_mask, screen.logo->video.speed);
        EXPECT_EQ(e.frame_counter, screen.logo->video.frame);
        EXPECT_NE(e.frame_counter, 0x1234);
        EXPECT_EQ(e.music, 0x81) << "a finished logo leaves the music alone";
        EXPECT_TRUE(screen.take_audio().empty());
    }
}

TEST(BootLogo, StartFadesOutThenGoesToTheTitle) {
    struct Case {
        unsigned start, last;
    };
    // Start on tick 1 ends at once, while Start on tick 60 fades until tick 74. Either way the
    // music is cleared to nullopt and a stop command is queued.
    for (const Case c : {Case{1, 1}, Case{60, 74}}) {
        BootLogo screen = BootLogo::with_variant(image(), 0, 0);
        screen.take_audio();
        const Ending e = run(screen, c.start);
        EXPECT_EQ(e.code, ScreenCode::Title) << c.start;
        EXPECT_EQ(e.tick, c.last) << c.start;
        EXPECT_EQ(e.music, std::nullopt);
        EXPECT_EQ(e.frame_counter, screen.logo->video.frame);
        EXPECT_EQ(screen.take_audio(), std::vector<std::uint8_t>{0xFF});
    }
    // Start held from before is not a press.
    BootLogo held = BootLogo::with_variant(image(), 0, 0);
    std::uint16_t speed = 0, frame = 0;
    std::optional<std::uint8_t> music;
    EXPECT_FALSE(held.tick(input::Input{input::mask(input::Button::Start), 0}, speed, frame, music));
}

TEST(BootLogo, WithoutArtItShowsBlackForOneTickThenTheIntro) {
    // An all-zero image loads no logo. Drawing then blacks out the frame, and the first tick
    // returns Intro without touching the counters or music, even with Start.
    BootLogo screen = BootLogo::with_variant(Image(0x7000, 0), 0, 0);
    ASSERT_FALSE(screen.logo);
    render::Frame frame;
    frame.clear(render::Color{9, 9, 9});
    screen.draw(frame);
    for (const auto v : frame.rgb()) ASSERT_EQ(v, 0);
    std::uint16_t speed = 3, counter = 5;
    std::optional<std::uint8_t> music = 1;
    EXPECT_EQ(screen.tick(START, speed, counter, music), ScreenCode::Intro);
    EXPECT_EQ(speed, 3);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(music, 1);
}

TEST(BootLogo, DrawsTheLogoAtFullColour) {
    BootLogo screen = BootLogo::with_variant(image(), 1, 0);
    std::uint16_t speed = 0, counter = 0;
    std::optional<std::uint8_t> music;
    // After 150 ticks the drawn frame matches the logo's VDP rendered at Fade::In(14), and at
    // least one byte is lit, so the match is not two black frames.
    for (int t = 0; t < 150; ++t) screen.tick({}, speed, counter, music);
    render::Frame drawn, expected;
    screen.draw(drawn);
    screen.logo->video.vdp.render(expected, render::Fade::In(14));
    EXPECT_TRUE(std::equal(drawn.rgb().begin(), drawn.rgb().end(), expected.rgb().begin()));
    bool lit = false;
    for (const auto v : drawn.rgb()) lit = lit || v != 0;
    EXPECT_TRUE(lit);
}

}  // namespace
