// The isolated sound cue from the command line, as a user runs it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/cart/presets/sound.hpp"
#include "support/common/process.hpp"

namespace {

using namespace support::sound;

// Writes the image as cart.bin in `dir` and returns its path; a second call in the same directory
// overwrites that file.
std::string write_image(const support::TempDir& dir, const std::vector<std::uint8_t>& image) {
    const auto path = dir / "cart.bin";
    support::write_file(path, std::string(image.begin(), image.end()));
    return path.string();
}

// Reads four bytes at `at` as a little-endian value, high byte first: bytes 80 BB 00 00 at offset
// 24 give 0xBB80, which is 48000.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// True when every byte from offset 44, the end of the WAV header, is zero, so a WAV with no data
// also counts as silent.
bool silent_after_header(const std::string& wav) {
    return wav.find_first_not_of('\0', 44) == std::string::npos;
}

// Cue b0 runs for 180 frames by default: 180 × 3200 data bytes plus the 44-byte header gives
// 576044 bytes, and the RIFF size at offset 4 is that total minus 8.
TEST(SoundCli, IsolatedCueWritesItsWav) {
    support::TempDir dir;
    const std::string rom = write_image(dir, image_with(default_sound()));
    const auto wav = dir / "out.wav";
    const auto r = support::run_native({"--headless", "--sound", "--sound-cue", "b0", "--wav", wav.string(), "--rom", rom});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "no summary line";
    const std::string bytes = support::read_file(wav);
    ASSERT_EQ(bytes.size(), 576044u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), 576036u);
    EXPECT_EQ(le32(bytes, 24), 48000u);
    EXPECT_EQ(le32(bytes, 40), 576000u);
    EXPECT_FALSE(silent_after_header(bytes));
}

// The cue is accepted with a $, 0x or + prefix or with none, in either case. Each stem writes
// frames × 3200 + 44 bytes and is silent when the cue sounds only on the other chip.
TEST(SoundCli, FramesAndStems) {
    support::TempDir dir;
    const std::string rom = write_image(dir, image_with(default_sound()));
    struct Case { const char* cue; const char* stem; const char* frames; std::size_t size; bool silent; };
    const Case cases[] = {
        {"$b0", "psg", "60", 60 * 3200 + 44, false},  // a PSG effect
        {"0xb0", "fm", "60", 60 * 3200 + 44, true},
        {"+9D", "fm", "10", 10 * 3200 + 44, false},   // an FM effect
        {"9d", "psg", "10", 10 * 3200 + 44, true},
        {"81", "mix", "1", 3200 + 44, false},
    };
    // Every case writes the same stem.wav path, so each run replaces the previous file before it
    // is read.
    for (const Case& c : cases) {
        const auto wav = dir / "stem.wav";
        const auto r = support::run_native({"--headless", "--sound", "--sound-cue", c.cue, "--stem", c.stem, "--frames",
                                            c.frames, "--wav", wav.string(), "--rom", rom});
        ASSERT_EQ(r.status, 0) << c.cue << " " << c.stem << ": " << r.err;
        const std::string bytes = support::read_file(wav);
        EXPECT_EQ(bytes.size(), c.size) << c.cue << " " << c.stem;
        EXPECT_EQ(silent_after_header(bytes), c.silent) << c.cue << " " << c.stem;
    }
}

// Each failure must exit with status 1 and print an "error: " line ending in a newline, and it
// must not leave a WAV behind.
TEST(SoundCli, BadCuesAndBadDataEndWithAMessage) {
    Sound broken = default_sound();
    // Effect $B1 gets an extra channel whose sequence holds the extended command $09, which the
    // driver reports as unknown.
    broken.effects[0xB1].channels.push_back({0x80, 4, Seq{A4, 0x02, 0xFF, 0x09}});
    Sound cut = default_sound();
    // The header pointer for $81 is moved to 0xFFFFE, so reading the header runs off the end of
    // the data.
    cut.header_pointers[0x81] = 0xFFFFE;
    struct Case {
        const char* name;
        Sound sound;
        const char* cue;
        const char* frames;
        std::string message;
    };
    const Case cases[] = {
        {"not a cue", default_sound(), "fc", "180", "$fc is not a music or SFX command"},
        {"DAC cue", default_sound(), "da", "180", "$da is not a music or SFX command"},
        {"more ticks than a WAV holds", default_sound(), "b0", "4294967295", "WAV exceeds RIFF size limit"},
        {"corrupt sequence", broken, "b1", "180", "unknown extended sound command $09 at $"},
        {"corrupt cue table", cut, "b0", "180", "short music header"},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case means a WAV left by an earlier case cannot break the
        // check that no file exists.
        support::TempDir dir;
        const std::string rom = write_image(dir, image_with(c.sound));
        const auto wav = dir / "out.wav";
        const auto r = support::run_native(
            {"--headless", "--sound", "--sound-cue", c.cue, "--frames", c.frames, "--wav", wav.string(), "--rom", rom});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_TRUE(r.err.find("error: " + c.message) != std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(r.err.ends_with("\n")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(wav)) << c.name << ": nothing written";
    }
}

}  // namespace
