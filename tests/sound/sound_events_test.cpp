/*
 * Tests that map sound event numbers and table rows to driver command bytes, using a cartridge
 * image built by the sound preset. Table gives each row kind a ROM address and turns a row byte
 * into a command by adding that kind's base; Direct has no address and uses the byte as it is.
 * SoundEvent::command, Cues::load and Effects::load read the image and return Result values, whose
 * errors name the first ROM offset that lies past the end of the image.
 */
#include "sound/sound_events.hpp"

#include <gtest/gtest.h>

#include "support/cart/presets/sound.hpp"

namespace {

using sound_events::Table;

// Built once on first use and shared by every test in this file through a function-local static;
// callers get a const reference, so no test can change it.
const std::vector<std::uint8_t>& image() {
    static const std::vector<std::uint8_t> bytes = support::sound::image_with(support::sound::default_sound());
    return bytes;
}

// The default sound-test rows: music row k is $81 + k, effects row k is
// $9d + k (then DAC cues from row 60), voice row k is $da + k.
TEST(SoundEvents, CartridgeTableAddresses) {
    EXPECT_EQ(Table(Table::Music).address(), 0x5986u);
    EXPECT_EQ(Table(Table::Effects).address(), 0x5B56u);
    EXPECT_EQ(Table(Table::Voices).address(), 0x5F76u);
    EXPECT_EQ(Table(Table::Direct).address(), std::nullopt);
}

TEST(SoundEvents, EventsReadTheirRows) {
    struct Case { std::uint8_t event; std::uint8_t command; };
    const Case cases[] = {
        {0, 0x9D + 5},  {1, 0xDA + 7},  {10, 0xDA + 3}, {14, 0x9D},
        {17, 0x9E},     {19, 0x9E},     {24, 0x81 + 11}, {25, 0x81 + 12},     {26, 0xFC},
        {27, 0x81 + 24}, {45, 0x9D + 18},
    };
    for (const Case c : cases) {
        const auto command = sound_events::SoundEvent::command(c.event, image());
        ASSERT_TRUE(command) << int(c.event) << ": " << command.error();
        EXPECT_EQ(*command, c.command) << int(c.event);
    }
    const auto cues = sound_events::Cues::load(image());
    ASSERT_TRUE(cues);
    EXPECT_EQ((*cues)[33], 0xDA + 19);
    EXPECT_EQ((*cues)[26], 0xFC);
}

// Event 26 yields $FC even from an empty image, so that event is answered without reading ROM;
// Direct likewise passes its row byte straight through.
TEST(SoundEvents, FadeOutNeedsNoImage) {
    const std::vector<std::uint8_t> empty;
    EXPECT_EQ(sound_events::SoundEvent::command(26, empty), 0xFC);
    EXPECT_EQ(Table::command(Table::Direct, empty, 0xA0), 0xA0);
}

TEST(SoundEvents, RowByteStoredInTheImage) {
    const auto image = support::sound::image_with(support::sound::default_sound(), [](support::Cartridge& cart) {
        cart.byte(0x12571, 3);
        cart.byte(0x12572, 0xB4);
    });
    // The same row byte 3 gives $DA + 3 under the voice base and $9D + 3 under the effects base.
    EXPECT_EQ(Table::command_at(Table::Voices, image, 0x12571), 0xDA + 3) << "byte 0 of the voice row at $5fa6";
    EXPECT_EQ(Table::command_at(Table::Effects, image, 0x12571), 0x9D + 3);
    EXPECT_EQ(Table::command_at(Table::Direct, image, 0x12572), 0xB4) << "the row byte is the command";
}

TEST(SoundEvents, EffectRowRanges) {
    // Rows are read from the first bound up to but not including the second, so rows 2..5 give
    // four commands. Equal or reversed bounds give an empty list, not an error.
    const auto effects = sound_events::Effects::load(image(), 2, 6);
    ASSERT_TRUE(effects);
    EXPECT_EQ(effects->commands, (std::vector<std::uint8_t>{0x9F, 0xA0, 0xA1, 0xA2}));
    EXPECT_TRUE(sound_events::Effects::load(image(), 6, 6)->commands.empty());
    EXPECT_TRUE(sound_events::Effects::load(image(), 9, 2)->commands.empty());
}

TEST(SoundEvents, ReadsOutsideTheImage) {
    // The image ends exactly where the effects table starts. Rows are 16 bytes apart: music row 29
    // is $5986 + 29 × 16 = $5B56, and event 0 reads effects row 5 at $5B56 + 5 × 16 = $5BA6.
    const std::vector<std::uint8_t> short_image(0x5B56, 0);
    struct Case { const char* name; Result<std::uint8_t> result; const char* message; };
    const Case cases[] = {
        {"effects row", sound_events::SoundEvent::command(0, short_image), "truncated ROM byte at $005ba6"},
        {"row byte", Table::command_at(Table::Music, short_image, 0x5B56), "truncated ROM byte at $005b56"},
        {"row past the end", Table::command(Table::Music, short_image, 29), "truncated ROM byte at $005b56"},
        {"unknown event", sound_events::SoundEvent::command(46, image()), "no sound event 46"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.result) << c.name;
        EXPECT_EQ(c.result.error(), c.message) << c.name;
    }
    EXPECT_EQ(sound_events::Cues::load(short_image).error(), "truncated ROM byte at $005ba6");
    EXPECT_EQ(sound_events::Effects::load(short_image, 0, 2).error(), "truncated ROM byte at $005b56");
}

}  // namespace
