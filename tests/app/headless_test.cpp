/*
 * Exercises the headless runner and its file writers in-process rather than through the program.
 * run_headless drives a Scene with an optional sound player and input tape into a render::Frame
 * and prints a summary line. The tests capture that line from stdout, and the runner can also
 * stream audio to a WAV file. tick_count decides a run's length from the options and the tape.
 * write_wav and TraceWriter are checked for exact bytes, for truncating an old file and for error
 * messages that name the path. WavRun starts a song so the headless WAV can be compared with the
 * same song rendered tick by tick in memory, and its heap peak measured.
 */
#include "app/headless.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/sound.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"

namespace {

// One parameterized case: the tape text, an optional frames cap, the summary's ending after the
// checksum, and the tick count the summary must open with.
struct TapeRun {
    const char* name;
    std::string tape;
    std::optional<std::uint64_t> frames;
    std::string summary_end;  // after the checksum
    std::string ticks;
};

class HeadlessTape : public ::testing::TestWithParam<TapeRun> {};

// Besides the tick count and the ending, the printed frame checksum must equal that of the frame
// the run leaves drawn, so the summary describes the final picture.
TEST_P(HeadlessTape, DrivesTheDemoTickForTick) {
    const auto& c = GetParam();
    auto tape = input::parse_tape(c.tape);
    ASSERT_TRUE(tape.has_value()) << tape.error();
    Options options;
    options.demo = true;
    options.headless = true;
    options.frames = c.frames;
    Scene scene{Scene::Demo{}};
    render::Frame frame;
    testing::internal::CaptureStdout();
    auto result = run_headless(options, scene, frame, nullptr, &*tape, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(out.starts_with("Engine demo: ticks=" + c.ticks + " frame=")) << out;
    EXPECT_TRUE(out.ends_with(c.summary_end + "\n")) << out;
    EXPECT_NE(out.find(fmt::format("frame={:016x} ", frame.checksum())), std::string::npos);
}

// The positions trace one rule: each tick of button 2 adds 512 to x and button 1 takes 512 away.
// Examples: 100 ticks give 10240 + 51200 = 61440, and a 3-frame cap gives 11776. With a 10-tick
// tape and 20 frames the run lasts 20 ticks but moves only 10 times (15360), so ticks past the
// tape press nothing. Ending the tape with 0x42 puts x back at the start. The largest 64-bit count
// with 5 frames still stops after 5 ticks (7680).
INSTANTIATE_TEST_SUITE_P(
    Headless, HeadlessTape,
    ::testing::Values(TapeRun{"EmptyTapeRunsNoTicks", "# nothing\n", std::nullopt, "position=(10240, 49152)", "0"},
                      TapeRun{"TapeLengthIsTheRun", "2 * 100", std::nullopt, "position=(61440, 49152)", "100"},
                      TapeRun{"ShortTapeThenNoButtons", "2 * 10", 20, "position=(15360, 49152)", "20"},
                      TapeRun{"FramesCutTheTape", "2 * 1000", 3, "position=(11776, 49152)", "3"},
                      TapeRun{"StartResets", "2 * 10\n0x42", std::nullopt, "position=(10240, 49152)", "11"},
                      TapeRun{"HugeTapeWithFrames", "1 * 18446744073709551615", 5, "position=(7680, 49152)", "5"}),
    [](const auto& test_info) { return test_info.param.name; });

// Default options and an empty tape run no tick, yet the scene is still drawn once. The frame
// differs from a blank one and matches what Demo::draw gives directly.
TEST(Headless, EmptyTapeStillDrawsTheFinalPicture) {
    auto tape = input::parse_tape("");
    Options options;
    Scene scene{Scene::Demo{}};
    render::Frame frame;
    const auto blank = frame.checksum();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(run_headless(options, scene, frame, nullptr, &*tape, nullptr).has_value());
    testing::internal::GetCapturedStdout();
    render::Frame expected;
    demo::Demo{}.draw(expected);
    EXPECT_NE(frame.checksum(), blank);
    EXPECT_EQ(frame.checksum(), expected.checksum());
}

// Without frames or a tape the run is 600 ticks, and the asset viewer alone takes 1. A tape sets
// the length (42) whether or not assets is set. An explicit frames value wins over both.
TEST(Headless, TickCountDefaults) {
    auto tape = input::parse_tape("1 * 42");
    struct Case {
        std::optional<std::uint64_t> frames;
        bool with_tape;
        bool assets;
        std::uint64_t ticks;
    } cases[] = {
        {std::nullopt, false, false, 600}, {std::nullopt, false, true, 1}, {std::nullopt, true, false, 42},
        {std::nullopt, true, true, 42},    {7, true, false, 7},            {9, false, true, 9},
    };
    for (const auto& c : cases) {
        Options o;
        o.frames = c.frames;
        o.assets = c.assets;
        EXPECT_EQ(tick_count(o, c.with_tape ? &*tape : nullptr), c.ticks);
    }
}

// The Input {0x020, 0x020} comes on every tick that is a multiple of 120, tick 0 included; every
// other tick gets an empty Input.
TEST(Headless, SoundDemoInputEvery120Ticks) {
    const input::Input attack{0x020, 0x020};
    for (std::uint64_t t : {0u, 120u, 240u, 1200u}) EXPECT_EQ(sound_demo_input(t), attack) << t;
    for (std::uint64_t t : {1u, 60u, 119u, 121u}) EXPECT_EQ(sound_demo_input(t), input::Input{}) << t;
}

// With no player, render_sound_tick succeeds but returns false and leaves the buffer alone. The
// fill of 7 shows no sample was written or cleared.
TEST(Headless, NoSoundPlayerRendersNothing) {
    Scene scene{Scene::Demo{}};
    std::array<std::int16_t, TICK_SAMPLES> samples;
    samples.fill(7);
    auto rendered = render_sound_tick(nullptr, scene, {0x040, 0x040}, true, samples);
    ASSERT_TRUE(rendered.has_value());
    EXPECT_FALSE(*rendered);
    for (auto s : samples) ASSERT_EQ(s, 7);
}

// The file starts at 100000 bytes, so a correct result also shows write_wav truncates. With zero
// ticks only the 44-byte header remains.
TEST(WriteWav, HeaderThenEverySampleReplacingTheFile) {
    support::TempDir dir;
    const auto path = dir / "out.wav";
    support::write_file(path, std::string(100000, 'x'));
    // Long enough to pass through the write buffer a few times, ending part-way.
    for (const std::size_t ticks : {std::size_t{0}, std::size_t{3}, std::size_t{50}}) {
        std::vector<std::int16_t> samples(ticks * TICK_SAMPLES);
        // Varying values make any dropped, doubled or misplaced sample show in the byte
        // comparison.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7 - 5000);
        ASSERT_TRUE(write_wav(path, samples).has_value());
        const std::string bytes = support::read_file(path);
        const auto expected = sound::wav_bytes(samples, 48000);
        ASSERT_TRUE(expected);
        // Each TICK_SAMPLES entry is an int16, two bytes in the file.
        ASSERT_EQ(bytes.size(), 44 + ticks * TICK_SAMPLES * 2) << ticks;
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), *expected) << ticks;
    }
}

// Places a WAV cannot be written to, with the message each gives.
struct UnwritableWav {
    std::filesystem::path path;
    std::string message;
};

// A missing parent directory, the directory itself, and /dev/full, which opens but fails every
// write. Each message is the path followed by the system's error text.
std::vector<UnwritableWav> unwritable_wavs(const support::TempDir& dir) {
    return {
        {dir / "none" / "x.wav", (dir / "none" / "x.wav").string() + ": No such file or directory"},
        {dir.path(), dir.path().string() + ": Is a directory"},
        {"/dev/full", "/dev/full: No space left on device"},
    };
}

TEST(WriteWav, FailuresNameThePath) {
    support::TempDir dir;
    // Two samples, one whole stereo frame, so only the path can cause the failure.
    const std::int16_t frame[2] = {1, -1};
    const auto cases = unwritable_wavs(dir);
    for (const auto& c : cases) {
        auto w = write_wav(c.path, frame);
        ASSERT_FALSE(w.has_value()) << c.path;
        EXPECT_EQ(w.error(), c.message);
    }
    // The sound side's own refusal passes through unchanged.
    const std::int16_t odd[3] = {1, 2, 3};
    // Three samples do not make whole stereo frames.
    auto w = write_wav(dir / "odd.wav", odd);
    ASSERT_FALSE(w.has_value());
    EXPECT_EQ(w.error(), "PCM buffer must contain complete stereo frames");
}

// create only puts the header in memory, so the file is still empty. The 1000 rows exceed 8192
// bytes, so write sends whole 8192-byte blocks and keeps the tail. flush writes the rest, leaving
// the header followed by every row in order.
TEST(TraceWriter, HeaderThenRowsThroughTheBuffer) {
    support::TempDir dir;
    const auto path = dir / "trace.csv";
    auto trace = TraceWriter::create(path);
    ASSERT_TRUE(trace.has_value()) << trace.error();
    // The header reaches the file only with the buffer.
    EXPECT_EQ(support::read_file(path), "");
    std::string rows;
    for (int t = 0; t < 1000; ++t) rows += std::to_string(t) + ",,,,,,,,false,,,,,\n";
    ASSERT_GT(rows.size(), 8192u);
    ASSERT_TRUE(trace->write(rows).has_value());
    // Full blocks went out as the buffer filled.
    const auto partial = support::read_file(path);
    EXPECT_EQ(partial.size() % 8192, 0u);
    EXPECT_GT(partial.size(), 0u);
    ASSERT_TRUE(trace->flush().has_value());
    EXPECT_EQ(support::read_file(path), std::string(TRACE_HEADER) + rows);
}

// A 20000-byte file shrinks to the header alone, so create truncates. The inner scope closes the
// writer before the file is read.
TEST(TraceWriter, TruncatesAnOldFile) {
    support::TempDir dir;
    support::write_file(dir / "t.csv", std::string(20000, 'x'));
    {
        auto trace = TraceWriter::create(dir / "t.csv");
        ASSERT_TRUE(trace.has_value());
        ASSERT_TRUE(trace->flush().has_value());
    }
    EXPECT_EQ(support::read_file(dir / "t.csv"), TRACE_HEADER);
}

// /dev/full opens, so create succeeds and the failure shows only when a block goes out. The 10000
// bytes overflow the buffer during write, and the header alone fails on flush.
TEST(TraceWriter, FailuresNameThePath) {
    support::TempDir dir;
    auto missing = TraceWriter::create(dir / "none" / "t.csv");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), (dir / "none" / "t.csv").string() + ": No such file or directory");

    // A full disk shows when a block goes out: as the buffer fills, and at the end.
    for (const bool rows : {true, false}) {
        auto full = TraceWriter::create("/dev/full");
        ASSERT_TRUE(full.has_value()) << full.error();
        auto written = rows ? full->write(std::string(10000, 'x')) : full->flush();
        ASSERT_FALSE(written.has_value()) << rows;
        EXPECT_EQ(written.error(), "/dev/full: No space left on device");
    }
}

// The engine demo with a sound player whose song starts at once and an idle
// tape, run headless into a WAV file.
struct WavRun {
    std::vector<std::uint8_t> image;
    // Held in an optional so it can be emplaced once create has returned a value.
    std::optional<sound::SoundPlayer> player;

    // A constructor cannot return a Result, so failures to create the player or start song 0x81
    // are thrown.
    explicit WavRun(std::vector<std::uint8_t> cartridge = support::preset_image("sound"))
        : image(std::move(cartridge)) {
        auto created = sound::SoundPlayer::create(image, 48000);
        if (!created) throw std::runtime_error(created.error());
        player.emplace(std::move(*created));
        if (auto started = player->play_music(0x81); !started) throw std::runtime_error(started.error());
    }

    // The empty tape plus frames makes the run exactly `ticks` long. Captured stdout is handed
    // back through `out` when one is given.
    Result<void> run(const std::filesystem::path& wav, std::uint64_t ticks, std::string* out = nullptr) {
        auto tape = input::parse_tape("");
        Options options;
        options.demo = true;
        options.headless = true;
        options.frames = ticks;
        options.wav = wav;
        Scene scene{Scene::Demo{}};
        render::Frame frame;
        testing::internal::CaptureStdout();
        auto result = run_headless(options, scene, frame, &*player, &*tape, nullptr);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out) *out = printed;
        return result;
    }
};

// Reads four bytes as little-endian. The loop goes from i = 3 down to 0, shifting 8 bits each
// step, so the byte at at+3 ends highest; bytes 10 00 00 00 give 16.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Two fresh players play the same song. The file from run_headless must equal wav_bytes of the
// samples rendered one TICK_SAMPLES slice at a time, which shows the run renders once per tick, in
// order. The 500000-byte pre-fill checks truncation, and the non-zero bytes after the header show
// the song is not silent.
TEST(HeadlessWav, TheFileHoldsEveryTickAsRendered) {
    support::TempDir dir;
    for (const std::uint64_t ticks : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{45}}) {
        const auto path = dir / "out.wav";
        support::write_file(path, std::string(500000, 'x'));
        WavRun played;
        ASSERT_TRUE(played.run(path, ticks).has_value());

        // The same song rendered tick by tick in memory.
        WavRun heard;
        std::vector<std::int16_t> samples(ticks * TICK_SAMPLES);
        for (std::uint64_t t = 0; t < ticks; ++t) {
            ASSERT_TRUE(heard.player->render(std::span(samples).subspan(t * TICK_SAMPLES, TICK_SAMPLES)));
        }
        const auto expected = sound::wav_bytes(samples, 48000);
        ASSERT_TRUE(expected);
        const std::string bytes = support::read_file(path);
        ASSERT_EQ(bytes.size(), 44 + ticks * TICK_SAMPLES * 2) << ticks;
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), *expected) << ticks;
        if (ticks > 0) {
            EXPECT_NE(bytes.find_first_not_of('\0', 44), std::string::npos) << "the song is heard";
        }
    }
}

// PeakHeap records the largest heap use while the run is alive. 600 ticks may use at most 64 KiB
// more than 60, while keeping 540 more ticks of samples would add 1728000 bytes. Samples must
// therefore go to the file as they are rendered.
TEST(HeadlessWav, MemoryStaysFlatWithTheRunsLength) {
    support::TempDir dir;
    const auto peak = [&](std::uint64_t ticks) {
        WavRun played;
        const support::PeakHeap heap;
        EXPECT_TRUE(played.run(dir / "out.wav", ticks).has_value());
        return heap.bytes();
    };
    const std::size_t short_run = peak(60);
    const std::size_t long_run = peak(600);
    // Holding the clip would take 3200 bytes a tick: 1.7 MB more for the long run.
    EXPECT_LT(long_run, short_run + 64 * 1024) << short_run << " " << long_run;
}

// Each unwritable path ends the run with the same message write_wav gives alone, and no summary is
// printed.
TEST(HeadlessWav, AFailingFileEndsTheRunWithItsPath) {
    support::TempDir dir;
    const auto cases = unwritable_wavs(dir);
    for (const auto& c : cases) {
        WavRun played;
        std::string out;
        auto result = played.run(c.path, 100, &out);
        ASSERT_FALSE(result.has_value()) << c.path;
        EXPECT_EQ(result.error(), c.message);
        EXPECT_EQ(out, "") << "no summary after a failure";
    }
}

// A sound player failing part-way ends the run; the WAV keeps the ticks
// rendered before, with a header that says so.
TEST(HeadlessWav, ARunFailingPartWayLeavesAWellFormedFile) {
    using namespace support::sound;
    Sound broken = default_sound();
    // This sequence makes song 0x81 fail only after it has started, so some ticks are written
    // before the error.
    broken.music[0x81].fm[1].sequence = Seq{0xEF, 0x00, A4, 0x30, 0xFF, 0x09};
    WavRun played(image_with(broken));
    support::TempDir dir;
    const auto path = dir / "cut.wav";
    auto result = played.run(path, 600);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("unknown extended sound command $09")) << result.error();
    const std::string bytes = support::read_file(path);
    ASSERT_GT(bytes.size(), 44u);
    // Shorter than the full 600 ticks, yet the payload is whole ticks. The RIFF size at offset 4
    // is the file size minus 8, and the data size at offset 40 is the size minus 44.
    EXPECT_LT(bytes.size(), 44 + 600 * TICK_SAMPLES * 2);
    EXPECT_EQ((bytes.size() - 44) % (TICK_SAMPLES * 2), 0u) << "whole ticks";
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
}

}  // namespace
