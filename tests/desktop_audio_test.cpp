/*
 * Checks that desktop::audio::track_name looks up a music id in the sound-test rows of a cartridge
 * image. Only the first matching row counts, and the name is trimmed, with bytes that are not
 * valid UTF-8 turned into replacement characters. The id follows in hex, or stands alone when no
 * readable row holds it.
 */
#include "desktop/audio.hpp"

#include <gtest/gtest.h>

#include "support/cart_sound.hpp"

namespace {

using namespace support::sound;

TEST(DesktopAudioTrackName, NamesFromTheMusicSoundTestRows) {
    Sound s = default_sound();
    // Spaces around the name are trimmed away.
    s.music_rows[18] = {0x93, "  FORTRESS    "};
    s.music_rows[19] = {0x93, "SHADOWED"};  // only the first matching row counts
    s.music_rows[20] = {0x88, "BAD \xFF\xC3 BYTE"};
    s.music_rows[21] = {0xA1, "CAF\xC3\xA9"};
    // An empty name still matches, so only a space precedes the hex id.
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
    const auto image = image_with(default_sound());
    // Cut inside row 2: rows 0 and 1 stay readable.
    const std::vector<std::uint8_t> cut(image.begin(), image.begin() + 0x5986 + 16 * 2 + 8);
    EXPECT_EQ(desktop::audio::track_name(cut, 0x82), "TRACK 1 ($82)");
    // Row 2 runs past the cut, so its id is not found and falls back to the bare hex.
    EXPECT_EQ(desktop::audio::track_name(cut, 0x83), "$83");
}

}  // namespace
