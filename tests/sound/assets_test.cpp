/*
 * Checks that SoundAssets::load indexes every music and effect cue in a cartridge image built from
 * the support sound presets. The tests check cue counts and IDs, the arithmetic of each header's
 * extent, the text report, and the exact error message for corrupt headers and unsupported images.
 * Each test builds an image, calls load, and inspects either the value or its error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>
#include <string>

#include "cart/assets/player_assets.hpp"
#include "support/cart/presets/sound.hpp"

namespace {

using assets::player_assets::SoundAssets;
using namespace support::sound;

// It sits 0x100 bytes below $100000, the first address the corrupt-header cases report as past the
// image, so a header written here fits while the offsets it holds can point beyond the end.
constexpr std::uint32_t HIGH = 0xFFF00;  // free bytes near the image's end

// The default sound has cues $81 upward for music and up to $D8 for effects, so the first music ID
// and the last effect ID pin both ends of the scan.
TEST(SoundAssets, ListsEveryCueWithItsChannels) {
    const auto image = image_with(default_sound());
    const auto assets = SoundAssets::load(image);
    ASSERT_TRUE(assets) << assets.error();
    ASSERT_EQ(assets->music.size(), 28u);
    ASSERT_EQ(assets->effects.size(), 60u);
    EXPECT_EQ(assets->music.front().id, 0x81);
    EXPECT_EQ(assets->effects.back().id, 0xD8);

    const auto& song = assets->music[0];  // six FM slots plus the DAC slot, three PSG
    EXPECT_EQ(song.channels.size(), 10u);
    // The header is 6 fixed bytes, then 4 bytes per FM or DAC entry and 6 per PSG entry: 6 + 28 +
    // 18 = 52 bytes.
    EXPECT_EQ(song.header_end, song.header_start + 6 + 4 * 7 + 6 * 3);
    EXPECT_EQ(song.instruments, song.header_end) << "the voices follow the header";
    // The song's two 25-byte voices sit between the header and its first channel, so that channel
    // starts 50 bytes after the instruments.
    EXPECT_EQ(song.channels.front(), song.instruments + 2 * 25);

    // Effects are indexed from $9D, so index 1 is cue $9E; its header is 4 fixed bytes plus three
    // 6-byte entries, 22 bytes in all.
    const auto& triple = assets->effects[0x9E - 0x9D];
    EXPECT_EQ(triple.channels.size(), 3u);
    EXPECT_EQ(triple.header_end, triple.header_start + 4 + 6 * 3);
}

TEST(SoundAssets, MusicWithoutPsgEndsAfterItsFmEntries) {
    Sound s = default_sound();
    Music m;
    m.fm = {{Seq{0xF2}}, {Seq{0xF2}}};
    s.music[0x85] = m;
    const auto image = image_with(s);
    const auto assets = SoundAssets::load(image);
    ASSERT_TRUE(assets) << assets.error();
    // Index 4 is cue $85, the one replaced above; two FM entries give a 6 + 8 = 14 byte header.
    const auto& cue = assets->music[4];
    EXPECT_EQ(cue.header_end, cue.header_start + 6 + 4 * 2);
    EXPECT_EQ(cue.channels.size(), 2u);
}

TEST(SoundAssets, ReportNamesEveryCue) {
    const auto image = image_with(default_sound());
    const auto assets = SoundAssets::load(image);
    ASSERT_TRUE(assets) << assets.error();
    const std::string report = assets->report();
    EXPECT_TRUE(report.starts_with("Sound Z80 image: $06ad3e..$06cc27\nmusic $81: header $"));
    EXPECT_NE(report.find("\nSFX $9d: header $"), std::string::npos);
    // One image-range line, then one line per cue: 1 + 28 + 60 newlines.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1 + 28 + 60);
    const auto& cue = assets->effects[0];
    const std::string line = fmt::format("SFX $9d: header ${:06x}..${:06x}, instruments ${:06x}, channels ${:06x}\n",
                                         cue.header_start, cue.header_end, cue.instruments, cue.channels[0]);
    EXPECT_NE(report.find(line), std::string::npos) << report.substr(0, 400);
}

// Each case drops the command's own cue, points its header at the chosen address and writes any
// given bytes there before loading.
TEST(SoundAssets, CorruptHeadersAreRefusedWithTheirMessage) {
    struct Case {
        const char* name;
        std::uint8_t command;
        std::uint32_t pointer;
        Bytes header;  // written at the pointer when not empty
        std::string message;
    };
    // After the 6 fixed bytes at HIGH, 4-byte FM entries start at $0fff06 + 4k and first reach
    // $100002 at k = 63. 6-byte PSG entries reach it at k = 42, so both overrun cases report the
    // same address.
    const Case cases[] = {
        {"music header cut after its voice word", 0x81, 0xFFFFE, {}, "short music header"},
        {"effect header cut before its count", 0x9D, 0xFFFFD, {}, "short SFX header"},
        {"header pointer past the image", 0x90, 0x100000, {}, "truncated ROM word at $100000"},
        {"voice table past the image", 0x82, HIGH, {0x02, 0x00, 0x00, 0x00, 0x01, 0x00}, "sound header references outside ROM"},
        {"channel past the image", 0x82, HIGH, {0x00, 0x06, 0x01, 0x00, 0x01, 0x00, 0x7F, 0x00, 0, 0},
         "sound header references outside ROM"},
        {"effect channel past the image", 0xA0, HIGH, {0x00, 0x04, 0x01, 0x01, 0x80, 0x00, 0x7F, 0xF0, 0, 0},
         "sound header references outside ROM"},
        {"FM entries running off the image", 0x83, HIGH, {0x00, 0x06, 0xFF, 0x00, 0x01, 0x00}, "truncated ROM word at $100002"},
        {"PSG entries running off the image", 0x83, HIGH, {0x00, 0x06, 0x00, 0xFF, 0x01, 0x00}, "truncated ROM word at $100002"},
    };
    for (const Case& c : cases) {
        Sound s = default_sound();
        s.music.erase(c.command);
        s.effects.erase(c.command);
        s.header_pointers[c.command] = c.pointer;
        // The callback runs on the cartridge after the sound is written, so the header bytes
        // overwrite whatever was placed at the pointer.
        const auto image = image_with(s, [&](support::Cartridge& cart) {
            if (!c.header.empty()) cart.bytes(c.pointer, c.header);
        });
        const auto assets = SoundAssets::load(image);
        ASSERT_FALSE(assets) << c.name;
        EXPECT_EQ(assets.error(), c.message) << c.name;
    }
}

// The image is written with write_sound alone, and load refuses it on its CRC32 before reading any
// header.
TEST(SoundAssets, RefusesAnUnsupportedImage) {
    support::Cartridge cart;
    write_sound(cart, default_sound());
    const auto assets = SoundAssets::load(cart.raw());  // no release CRC
    ASSERT_FALSE(assets);
    EXPECT_TRUE(assets.error().starts_with("Unsupported ROM (CRC32 ")) << assets.error();
}

}  // namespace
