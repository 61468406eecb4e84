/*
 * Runs the built program through support::run_native and checks its exit status, what it prints
 * and the files it writes. The areas covered are help, refused arguments, cross-option checks, the
 * headless engine demo's summary, captures and frame dumps, output failures, input tapes and
 * cartridge-image failures. Most tests are value-parameterized: a plain struct holds one case's
 * arguments and expected text, a TestWithParam fixture runs it, and INSTANTIATE_TEST_SUITE_P lists
 * the cases. Tests that touch files make their own support::TempDir and put its path in place of
 * "@" before comparing. The demo summary's frame field is tied to the captured pixels through
 * fnv1a, so a rendering change must update DEMO_SUMMARY.
 */
#include "app/entry.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "support/cart/cartridge.hpp"
#include "settings/bindings.hpp"
#include "support/common/process.hpp"
#include "support/video/viewer_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Hashes bytes the way the demo summary's frame field is checked to be hashed. Each byte is xored
// in before the multiply, in that order, and the multiply wraps modulo 2^64, which is defined for
// unsigned integers. Swapping the two steps would change every expected hash.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char ch : bytes) {
        // Taking the byte as unsigned keeps chars above 127 from sign-extending into the upper
        // bits before the xor.
        const auto c = static_cast<unsigned char>(ch);
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Splits on '\n' and drops the separators. A final newline adds no empty last line, because the
// loop stops once start passes the end: "a\nb\n" gives {"a", "b"}, while "a\n\nb" keeps an empty
// middle line. Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Every list holds -h or --help, even after other options or ahead of an unknown one. Each must
// exit 0 with nothing on standard error and exactly 22 nonblank lines on standard output. Only a
// few lines are pinned word for word.
TEST(EntryHelp, PrintsTheUsageAndStops) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-h"}, {"--help"}, {"--demo", "--help"}, {"-h", "--no-such-option"}, {"--frames", "5", "-h"}}) {
        auto r = support::run_native(args);
        // Labels a failure with the case's first argument.
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err, "");
        // Needed because lines_of drops a final newline, so output missing it would still split
        // into 22 lines.
        ASSERT_TRUE(r.out.ends_with('\n'));
        auto lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 22u);
        EXPECT_EQ(lines[0], "Tavrel: native Sorvane III port, engine demo and ROM asset viewer");
        EXPECT_EQ(lines[4], "Engine demo: --demo (synthetic test scene)");
        EXPECT_EQ(lines[9], "Replay: --headless --play --input-script FILE [--trace FILE] [--frames N]");
        EXPECT_EQ(lines[15], "Effects: --disable-effect palette|parallax|priority|vegetation (repeatable)");
        EXPECT_EQ(lines[16],
                  "Viewer controls: arrows pan/page, D / C / Space next view, X palette/layer, Enter reset.");
        EXPECT_EQ(lines[21],
                  "Headless defaults: demo/play = 600 scripted ticks; --input-script = the tape's length; "
                  "viewer = 1 tick.");
        // Catches a blank separator line, which lines_of keeps as an empty string.
        for (const auto& line : lines) EXPECT_FALSE(line.empty());
    }
}

// Every key the help names for the viewer's next view turns the view of an
// asset-viewer scene, through the default keyboard bindings.
TEST(EntryHelp, ViewerKeysTurnTheView) {
    // Reads the HELP_TEXT constant instead of running the program, so the keys tested are whatever
    // the help names today.
    const auto lines = lines_of(std::string(HELP_TEXT));
    const auto line =
        std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("Viewer controls: "); });
    ASSERT_NE(line, lines.end());
    // The keys sit between these two markers. For the current line the slice is "D / C / Space",
    // which splits on '/' and trims to D, C and Space.
    const std::string_view before = "arrows pan/page, ", after = " next view";
    const auto start = line->find(before), end = line->find(after);
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos && start < end) << *line;
    std::vector<std::string> keys;
    std::istringstream named(line->substr(start + before.size(), end - start - before.size()));
    for (std::string key; std::getline(named, key, '/');) {
        key.erase(0, key.find_first_not_of(' '));
        // For a piece of only spaces, the first erase empties it and find_last_not_of then returns
        // npos, and npos + 1 wraps to 0. The key ends up empty and then finds no binding.
        key.erase(key.find_last_not_of(' ') + 1);
        keys.push_back(key);
    }
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        std::optional<input::Button> bound;
        // If several rows name the key, the last one wins.
        for (const settings::TableRow& row : settings::default_keyboard_table()) {
            if (std::find(row.names.begin(), row.names.end(), key) != row.names.end()) bound = row.button;
        }
        ASSERT_TRUE(bound.has_value()) << "no button is bound to the key";
        // A fresh scene for each key, so every key starts from View::Scene. The view is held by
        // reference, so the check after the tick sees the updated value.
        Scene scene{Scene::Assets{std::make_unique<viewer::Viewer>(support::stage_viewer({1, 1, 0}))}};
        const auto& view = std::get<Scene::Assets>(scene.value).viewer->view;
        ASSERT_EQ(view, viewer::View::Scene);
        const auto mask = input::mask(*bound);
        // One tick with the button's mask in both input slots must turn the view from Scene to
        // Foreground.
        scene.tick({mask, mask}, render::WIDTH);
        EXPECT_EQ(view, viewer::View::Foreground);
    }
}

// One command line that must be rejected, with the text expected after "error: ".
struct Refusal {
    std::vector<std::string> args;
    std::string message;
};

class EntryRefuses : public ::testing::TestWithParam<Refusal> {};

// Every refusal exits with status 1, prints exactly one error line and prints nothing to standard
// output.
TEST_P(EntryRefuses, WithItsMessage) {
    const auto& c = GetParam();
    auto r = support::run_native(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
}

// Malformed arguments, parsed left to right until the first decision. "--frames=5" is not split at
// '='. Options match only in exact case. 2^64 overflows and is refused like a non-number, while
// "+0" parses and then fails the zero check. "--bogus --help" reports the unknown argument,
// whereas the help test shows help wins when it comes first.
INSTANTIATE_TEST_SUITE_P(
    Parsing, EntryRefuses,
    ::testing::Values(
        Refusal{{"--bogus"}, "unknown argument: --bogus"},
        Refusal{{"--bogus", "--help"}, "unknown argument: --bogus"},
        Refusal{{"--frames=5"}, "unknown argument: --frames=5"},
        Refusal{{"-hd"}, "unknown argument: -hd"},
        Refusal{{"--demo", "--HEADLESS"}, "unknown argument: --HEADLESS"},
        Refusal{{"--frames"}, "--frames needs a positive tick count"},
        Refusal{{"--frames", "-3"}, "--frames needs a positive tick count"},
        Refusal{{"--frames", ""}, "--frames needs a positive tick count"},
        Refusal{{"--frames", "+"}, "--frames needs a positive tick count"},
        Refusal{{"--frames", "18446744073709551616"}, "--frames needs a positive tick count"},
        Refusal{{"--frames", "0"}, "--frames must be greater than zero"},
        Refusal{{"--frames", "+0"}, "--frames must be greater than zero"},
        Refusal{{"--capture"}, "--capture needs a PPM path"},
        Refusal{{"--dump-frames"}, "--dump-frames needs a directory"},
        Refusal{{"--rom"}, "--rom needs a path"},
        Refusal{{"--render-benchmark"}, "--render-benchmark needs an output directory"},
        Refusal{{"--round"}, "--round needs 1..7"},
        Refusal{{"--round", "256"}, "invalid round"},
        Refusal{{"--round", "x"}, "invalid round"},
        Refusal{{"--substage"}, "--substage needs 1..3"},
        Refusal{{"--substage", "-1"}, "invalid substage"},
        Refusal{{"--part"}, "--part needs a part index (0-based)"},
        Refusal{{"--part", "1.5"}, "invalid part"},
        Refusal{{"--asset-report"}, "--asset-report needs a path"},
        Refusal{{"--input-script"}, "--input-script needs a file"},
        Refusal{{"--trace"}, "--trace needs a file"},
        Refusal{{"--wav"}, "--wav needs a file"},
        Refusal{{"--sound-cue"}, "--sound-cue needs a hex command"},
        Refusal{{"--sound-cue", "100"}, "--sound-cue needs a hex command such as b0"},
        Refusal{{"--sound-cue", "0Xb0"}, "--sound-cue needs a hex command such as b0"},
        Refusal{{"--sound-cue", "$"}, "--sound-cue needs a hex command such as b0"},
        Refusal{{"--sound-cue", "-b0"}, "--sound-cue needs a hex command such as b0"},
        Refusal{{"--stem"}, "--stem needs mix|fm|psg"},
        Refusal{{"--stem", "FM"}, "--stem needs mix|fm|psg"},
        Refusal{{"--view"}, "--view needs a name"},
        Refusal{{"--view", "Scene"}, "unknown asset view: Scene"},
        Refusal{{"--view", "tiles"}, "unknown asset view: tiles"},
        Refusal{{"--page"}, "--page needs a number (1-based)"},
        Refusal{{"--page", "-1"}, "invalid page"},
        Refusal{{"--palette"}, "--palette needs 0..3"},
        Refusal{{"--palette", "one"}, "invalid palette"},
        Refusal{{"--camera"}, "--camera needs X,Y"},
        Refusal{{"--camera", "10"}, "--camera needs X,Y"},
        Refusal{{"--camera", ",5"}, "invalid camera X"},
        Refusal{{"--camera", "2147483648,0"}, "invalid camera X"},
        Refusal{{"--camera", "5,1,2"}, "invalid camera Y"},
        Refusal{{"--camera", "5,"}, "invalid camera Y"},
        Refusal{{"--camera", "0,-2147483649"}, "invalid camera Y"},
        Refusal{{"--camera", "0,+-1"}, "invalid camera Y"},
        Refusal{{"--disable-effect"}, "--disable-effect needs palette|parallax|priority|vegetation"},
        // Parsing stops at the first error.
        Refusal{{"--frames", "0", "--bogus"}, "--frames must be greater than zero"}));

// These lines parse cleanly but break a rule checked after parsing. The second benchmark case also
// names two modes, which shows the benchmark check is reported before the separate-modes check.
INSTANTIATE_TEST_SUITE_P(
    Checks, EntryRefuses,
    ::testing::Values(
        Refusal{{"--render-benchmark", "out", "--headless"},
                "Rendering benchmarks require a desktop display; omit --headless"},
        Refusal{{"--render-benchmark", "out", "--headless", "--play", "--demo"},
                "Rendering benchmarks require a desktop display; omit --headless"},
        Refusal{{"--play", "--demo"}, "--assets, --play, --boot, --sound and --demo are separate modes"},
        Refusal{{"--assets", "--sound", "--boot"},
                "--assets, --play, --boot, --sound and --demo are separate modes"},
        Refusal{{"--boot", "--round", "2"},
                "--boot starts at the TOHL logo; use --play with --round/--substage/--part"},
        Refusal{{"--part", "1", "--boot"},
                "--boot starts at the TOHL logo; use --play with --round/--substage/--part"},
        Refusal{{"--demo", "--rom", "x.bin"}, "--rom requires --assets, --play or --sound"},
        // A value option takes the next argument whatever it looks like.
        Refusal{{"--demo", "--rom", "--help"}, "--rom requires --assets, --play or --sound"},
        Refusal{{"--demo", "--stem", "fm"},
                "--sound-cue/--stem require --headless --sound --sound-cue HEX --wav FILE"},
        Refusal{{"--demo", "--headless", "--sound-cue", "b0", "--wav", "x.wav"},
                "--sound-cue/--stem require --headless --sound --sound-cue HEX --wav FILE"},
        Refusal{{"--demo", "--view", "scene"}, "asset options require --assets"},
        Refusal{{"--demo", "--page", "1"}, "asset options require --assets"},
        Refusal{{"--demo", "--palette", "0"}, "asset options require --assets"},
        Refusal{{"--demo", "--camera", "1,2"}, "asset options require --assets"},
        Refusal{{"--demo", "--asset-report", "r.txt"}, "--asset-report requires --assets, --play or --sound"},
        Refusal{{"--demo", "--disable-effect", "bloom"}, "unknown effect"},
        Refusal{{"--demo", "--disable-effect", "palette", "--disable-effect", "Parallax"}, "unknown effect"},
        Refusal{{"--demo", "--round", "2"}, "--part, --round and --substage require --assets or --play"},
        Refusal{{"--demo", "--part", "1"}, "--part, --round and --substage require --assets or --play"},
        Refusal{{"--demo", "--dump-frames", "frames"}, "--dump-frames requires --headless"},
        Refusal{{"--demo", "--headless", "--wav", "x.wav"}, "--wav requires --headless with --sound or --play"},
        Refusal{{"--demo", "--headless", "--input-script", "t.txt"},
                "--input-script and --trace require --headless --play"},
        Refusal{{"--demo", "--headless", "--trace", "t.csv"},
                "--input-script and --trace require --headless --play"}));

// The cue's tick count is checked only after the image has been read: the
// image's release line comes before the error.
TEST(EntryChecks, IsolatedCueTickCountMustFit32Bits) {
    // Builds a cartridge image in a temporary folder so the run gets far enough to read it.
    support::TempDir dir;
    const auto image = support::Cartridge().image();
    support::write_file(dir / "us.bin", std::string(image.begin(), image.end()));
    // 4294967296 is one more than the largest 32-bit value. "$b0" is accepted here as a cue,
    // although "$" alone is refused.
    auto r = support::run_native({"--sound", "--headless", "--sound-cue", "$b0", "--wav", "x.wav", "--frames",
                                  "4294967296", "--rom", (dir / "us.bin").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ROM: USA (1993 retail) \u2014 native 60 Hz timing\nerror: --frames too large\n");
}

// The first checks fail before anything is written: the output files named
// on the command line are never created.
TEST(EntryChecks, NothingIsWrittenBeforeTheChecksPass) {
    // Every output path points into a fresh temporary folder, so their absence shows the run
    // created nothing.
    support::TempDir dir;
    auto r = support::run_native({"--demo", "--headless", "--capture", (dir / "c.ppm").string(), "--dump-frames",
                                  (dir / "frames").string(), "--disable-effect", "bloom"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: unknown effect\n");
    EXPECT_FALSE(fs::exists(dir / "c.ppm"));
    EXPECT_FALSE(fs::exists(dir / "frames"));
}

// Expected output of the default 600-tick headless demo. The frame field is fnv1a of the final
// picture's pixels, so any rendering change alters it.
constexpr const char* DEMO_SUMMARY = "Engine demo: ticks=600 frame=207d94256e8dc811 position=(71680, 49152)\n";

TEST(EngineDemo, HeadlessSummary) {
    auto r = support::run_native({"--demo", "--headless"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, DEMO_SUMMARY);
    // Mode-independent flags change nothing in the demo's picture.
    r = support::run_native({"--headless", "--demo", "--mute", "--devtools", "--scripted", "--part", "0",
                             "--disable-effect", "vegetation"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, DEMO_SUMMARY);
}

// One capture run: its test name, extra arguments, the expected picture width and the tick count
// the summary must report. The height is always 224.
struct Capture {
    const char* name;
    std::vector<std::string> extra;
    std::size_t width;
    std::uint64_t ticks;
};

class EngineDemoCapture : public ::testing::TestWithParam<Capture> {};

TEST_P(EngineDemoCapture, IsThePictureTheSummaryHashes) {
    const auto& c = GetParam();
    support::TempDir dir;
    const auto capture = dir / "out.ppm";
    std::vector<std::string> args{"--demo", "--headless", "--capture", capture.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = support::run_native(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = support::read_file(capture);
    // A binary PPM header. At width 320 it is "P6\n320 224\n255\n", 15 bytes long, which is why
    // other tests skip 15 bytes.
    const std::string header = "P6\n" + std::to_string(c.width) + " 224\n255\n";
    // Three bytes per pixel follow the header: 320 x 224 x 3 = 215040 bytes at the default width.
    ASSERT_EQ(bytes.size(), header.size() + c.width * 224 * 3);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // Hashes only the pixels, not the header, as 16 zero-padded lowercase hex digits. Only the
    // prefix is compared, because the position differs between runs.
    const std::string expected = fmt::format("Engine demo: ticks={} frame={:016x} position=", c.ticks,
                                             fnv1a(std::string_view(bytes).substr(header.size())));
    EXPECT_TRUE(r.out.starts_with(expected)) << r.out;
}

// --widescreen gives 398 columns, and "+1000" shows that a leading plus is accepted in a tick
// count.
INSTANTIATE_TEST_SUITE_P(
    Entry, EngineDemoCapture,
    ::testing::Values(Capture{"Default", {}, 320, 600}, Capture{"Widescreen", {"--widescreen"}, 398, 600},
                      Capture{"OneTick", {"--frames", "1"}, 320, 1},
                      Capture{"LongerRun", {"--frames", "+1000"}, 320, 1000},
                      Capture{"WideShort", {"--frames", "7", "--widescreen"}, 398, 7}),
    [](const auto& test_info) { return test_info.param.name; });

TEST(EngineDemo, CaptureOfTheDefaultRunHasTheKnownChecksum) {
    support::TempDir dir;
    auto r = support::run_native({"--demo", "--headless", "--capture", (dir / "c.ppm").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, DEMO_SUMMARY);
    const std::string bytes = support::read_file(dir / "c.ppm");
    // Skips the 15-byte header at width 320 and checks the pixels against the hash printed in
    // DEMO_SUMMARY.
    EXPECT_EQ(fnv1a(std::string_view(bytes).substr(15)), 0x207d94256e8dc811ull);
}

TEST(EngineDemo, FramesSetTheLength) {
    auto r = support::run_native({"--demo", "--headless", "--frames", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Right for 100 ticks: the jump of tick 10 lands on platform A at tick 49
    // (x 140 px), walks off its end at tick 86 (214 px) and falls for 14 ticks.
    EXPECT_TRUE(r.out.starts_with("Engine demo: ticks=100 frame=")) << r.out;
    EXPECT_TRUE(r.out.ends_with(" position=(61440, 46144)\n")) << r.out;
}

TEST(EngineDemo, DumpsOneFramePerTickIntoNewFolders) {
    support::TempDir dir;
    // Neither a nor b exists yet, so the run must create both levels.
    const auto frames = dir / "a" / "b";
    auto r = support::run_native({"--demo", "--headless", "--frames", "3", "--dump-frames", frames.string(),
                                  "--capture", (dir / "final.ppm").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Frames are numbered from 1 with six digits, and each is a full 320-wide picture with its
    // 15-byte header.
    for (const char* name : {"frame000001.ppm", "frame000002.ppm", "frame000003.ppm"}) {
        EXPECT_EQ(support::read_file(frames / name).size(), 15 + 320 * 224 * 3) << name;
    }
    // Exactly three files: numbering does not start at 0 or run past the tick count.
    EXPECT_FALSE(fs::exists(frames / "frame000000.ppm"));
    EXPECT_FALSE(fs::exists(frames / "frame000004.ppm"));
    EXPECT_NE(support::read_file(frames / "frame000001.ppm"), support::read_file(frames / "frame000003.ppm"));
    // The last dumped frame is the same picture as the final capture.
    EXPECT_EQ(support::read_file(frames / "frame000003.ppm"), support::read_file(dir / "final.ppm"));

    // An existing folder is fine; its old files are replaced.
    r = support::run_native({"--demo", "--headless", "--frames", "1", "--dump-frames", frames.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The one-tick run writes frame000001 again into the existing folder. Comparing it with the
    // earlier run's frame000003 shows that run also succeeded.
    EXPECT_NE(support::read_file(frames / "frame000001.ppm"), support::read_file(frames / "frame000003.ppm"));
}

// An output the demo cannot write and the error it must print. The name labels the generated test.
struct Unwritable {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the temporary folder
    std::string message;            // likewise
};

class EngineDemoOutputs : public ::testing::TestWithParam<Unwritable> {};

TEST_P(EngineDemoOutputs, FailWithThePathAndTheSystemText) {
    const auto& c = GetParam();
    support::TempDir dir;
    // Fixtures used by the cases: a regular file to dump under, a folder where frame 2 would go,
    // and a link to a folder that does not exist.
    support::write_file(dir / "file", "x");
    fs::create_directories(dir / "dump" / "frame000002.ppm");
    fs::create_symlink(dir / "gone" / "frames", dir / "link");
    auto expand = [&](std::string s) {
        // Puts the folder path in place of every '@' in the argument or message.
        for (auto at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, dir.path().string());
        return s;
    };
    std::vector<std::string> args{"--demo", "--headless"};
    for (const auto& a : c.args) args.push_back(expand(a));
    auto r = support::run_native(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: " + expand(c.message) + "\n");
    // The exit status and the error line must both show the failure.
    EXPECT_EQ(r.out, "");  // no summary after a failure
}

// /dev/full opens but fails on write, so CaptureDataFails shows the error is caught when data is
// written, not only at open. DumpFileIsAFolder runs 5 ticks so the second frame is reached. The
// link cases show a dangling link is reported with its target, and a path under it is prefixed
// with its own name.
INSTANTIATE_TEST_SUITE_P(
    Entry, EngineDemoOutputs,
    ::testing::Values(
        Unwritable{"CaptureInMissingFolder", {"--capture", "@/none/c.ppm"}, "@/none/c.ppm: No such file or directory"},
        Unwritable{"CaptureIsAFolder", {"--capture", "@"}, "@: Is a directory"},
        Unwritable{"CaptureDataFails", {"--capture", "/dev/full"}, "/dev/full: No space left on device"},
        Unwritable{"DumpUnderAFile", {"--dump-frames", "@/file/d"}, "@/file/d: Not a directory"},
        Unwritable{"DumpIntoALinkToAMissingFolder",
                   {"--dump-frames", "@/link"},
                   "@/link: the folder it links to is missing (@/gone/frames)"},
        Unwritable{"DumpUnderALinkToAMissingFolder",
                   {"--dump-frames", "@/link/d"},
                   "@/link/d: @/link: the folder it links to is missing (@/gone/frames)"},
        Unwritable{"DumpFileIsAFolder",
                   {"--frames", "5", "--dump-frames", "@/dump"},
                   "@/dump/frame000002.ppm: Is a directory"}),
    [](const auto& test_info) { return test_info.param.name; });

TEST(EngineDemo, WithoutHeadlessAWindowThatCannotOpenEndsTheRun) {
    // An unknown video driver in the environment keeps the window from opening. The run must stop
    // with status 1 and print no summary.
    auto r = support::run_native({"--demo"}, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    EXPECT_EQ(r.out, "");
}

// Tapes come from files: the path leads every message.
struct TapeFile {
    const char* name;
    std::string contents;  // written to "tape" unless empty
    std::string path;      // relative to the temporary folder
    std::string message;   // after "{path}: "
};

class TapeFiles : public ::testing::TestWithParam<TapeFile> {};

TEST_P(TapeFiles, FailWithThePath) {
    const auto& c = GetParam();
    support::TempDir dir;
    // Empty contents mean no file is written. Missing then names an absent file, and Folder, with
    // an empty path, names the temporary folder itself.
    if (!c.contents.empty()) support::write_file(dir / "tape", c.contents);
    const auto path = dir / c.path;
    // read_tape returns either the tape or an error string that already begins with the path.
    auto tape = read_tape(path);
    ASSERT_FALSE(tape.has_value());
    EXPECT_EQ(tape.error(), path.string() + ": " + c.message);
}

// Malformed shows lines count from 1 and each line holds a button mask. BadCount shows a line may
// carry "* count" and that a count of 0 is refused. Oversized is one byte past TAPE_BYTE_LIMIT and
// holds only newlines, so its size alone triggers the refusal.
INSTANTIATE_TEST_SUITE_P(
    Entry, TapeFiles,
    ::testing::Values(TapeFile{"Missing", "", "none.txt", "No such file or directory"},
                      TapeFile{"Folder", "", "", "Is a directory"},
                      TapeFile{"Malformed", "1\n2\nthree\n", "tape", "invalid button mask at line 3"},
                      TapeFile{"BadCount", "1 * 0\n", "tape", "invalid repeat count at line 1"},
                      TapeFile{"Oversized", std::string(TAPE_BYTE_LIMIT + 1, '\n'), "tape",
                               "input tape exceeds 16 MiB"}),
    [](const auto& test_info) { return test_info.param.name; });

TEST(TapeFiles, ReadsUpToTheLimit) {
    support::TempDir dir;
    // Spaces 12 short of the limit, plus the 12-character "\n0x20 * 1000", fill the limit exactly.
    // The result of 1000 entries shows the space-only line adds none and that hex masks are read.
    std::string text(TAPE_BYTE_LIMIT - 12, ' ');
    text += "\n0x20 * 1000";
    ASSERT_EQ(text.size(), TAPE_BYTE_LIMIT);
    support::write_file(dir / "tape", text);
    auto tape = read_tape(dir / "tape");
    ASSERT_TRUE(tape.has_value()) << tape.error();
    EXPECT_EQ(tape->size(), 1000u);
}

TEST(TapeFiles, EndlessDeviceIsRefused) {
    // /dev/zero never ends, so the limit has to be enforced while reading rather than from a file
    // size taken beforehand.
    auto tape = read_tape("/dev/zero");
    ASSERT_FALSE(tape.has_value());
    EXPECT_EQ(tape.error(), "/dev/zero: input tape exceeds 16 MiB");
}

// What a user reads when a run cannot go on: the arguments ("@" stands for a
// folder holding "game.bin", a playable image, "raw.bin", an image of no
// known release, "jp.bin", the Japanese release, and "short.bin" of 1000
// bytes), the exit status and how standard error ends. Standard output stays
// empty: no summary follows a failure.
struct Ending {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err_end;  // "@" stands for the folder here too
};

class EntryEndings : public ::testing::TestWithParam<Ending> {};

TEST_P(EntryEndings, ExitStatusAndMessage) {
    const auto& c = GetParam();
    support::TempDir dir;
    const auto write = [](const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        support::write_file(path, std::string(bytes.begin(), bytes.end()));
    };
    // Four images for the cases: a playable image, one of no known release, the Japanese release
    // and a 1000-byte file.
    write(dir / "game.bin", support::preset_image("game"));
    write(dir / "raw.bin", support::Cartridge().raw());
    write(dir / "jp.bin", support::Cartridge().image(support::Release::jp));
    write(dir / "short.bin", std::vector<std::uint8_t>(1000));
    fs::create_directory(dir / "dump");
    // The dump folder's first frame file is a link to /dev/full, so DumpOnAFullDisk fails on its
    // first write.
    fs::create_symlink("/dev/full", dir / "dump" / "frame000001.ppm");
    auto expand = [&](std::string s) {
        // Resumes the search after each inserted path, so an '@' inside the folder path is not
        // replaced again.
        for (auto at = s.find('@'); at != std::string::npos; at = s.find('@', at + dir.path().string().size())) {
            s.replace(at, 1, dir.path().string());
        }
        return s;
    };
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(expand(a));
    const auto r = support::run_native(args);
    EXPECT_EQ(r.status, c.status);
    // Only the end of standard error is compared, because lines before it, such as the image's
    // release line, differ between cases.
    EXPECT_TRUE(r.err.ends_with(expand(c.err_end))) << r.err;
    EXPECT_EQ(r.out, "");
}

// Ends every image-loading error. Its leading newline puts it on its own line after the specific
// message.
const std::string SUPPLY = "\nSupply a supported US or EU ROM with --rom FILE or TAVREL_ROM.\n";
// Follows the size in the wrong-size message.
const std::string CHOOSE = "Choose a plain 1 MiB Sorvane III US or EU cartridge image (.bin).";

// The first five cases fail while finding or checking the image, each ending with SUPPLY. The rest
// play one tick from a playable image and end with the failing output's own error on a fresh line,
// after earlier output on standard error.
INSTANTIATE_TEST_SUITE_P(
    Entry, EntryEndings,
    ::testing::Values(
        // No --rom, no TAVREL_ROM and nothing beside the program or remembered.
        Ending{"NoImageFound", {"--headless", "--play"}, 1, "error: No cartridge image found." + SUPPLY},
        Ending{"MissingImage", {"--headless", "--assets", "--rom", "@/none.bin"}, 1,
               "error: @/none.bin: No such file or directory" + SUPPLY},
        Ending{"WrongSize", {"--headless", "--play", "--rom", "@/short.bin"}, 1,
               "error: @/short.bin: 1000 bytes, not 1 MiB. " + CHOOSE + SUPPLY},
        Ending{"UnknownDump", {"--headless", "--sound", "--rom", "@/raw.bin"}, 1,
               "Supported retail dumps: US 5381506f, EU 0b6d3eb5. Use a plain binary dump without a copier header "
               "or interleaving." + SUPPLY},
        Ending{"JapaneseRelease", {"--headless", "--play", "--rom", "@/jp.bin"}, 1,
               "error: The Japanese release cannot be rebuilt by this build: its relocation data is incomplete. "
               "Use the US or EU cartridge image." + SUPPLY},
        Ending{"TraceInAMissingFolder",
               {"--headless", "--play", "--frames", "1", "--rom", "@/game.bin", "--trace", "@/none/t.csv"}, 1,
               "\nerror: @/none/t.csv: No such file or directory\n"},
        Ending{"TraceIsAFolder", {"--headless", "--play", "--frames", "1", "--rom", "@/game.bin", "--trace", "@"}, 1,
               "\nerror: @: Is a directory\n"},
        Ending{"TraceOnAFullDisk",
               {"--headless", "--play", "--frames", "1", "--rom", "@/game.bin", "--trace", "/dev/full"}, 1,
               "\nerror: /dev/full: No space left on device\n"},
        Ending{"CaptureOnAFullDisk",
               {"--headless", "--play", "--frames", "1", "--rom", "@/game.bin", "--capture", "/dev/full"}, 1,
               "\nerror: /dev/full: No space left on device\n"},
        Ending{"DumpOnAFullDisk",
               {"--headless", "--play", "--frames", "1", "--rom", "@/game.bin", "--dump-frames", "@/dump"}, 1,
               "\nerror: @/dump/frame000001.ppm: No space left on device\n"},
        Ending{"WavOnAFullDisk",
               {"--headless", "--play", "--frames", "1", "--rom", "@/game.bin", "--wav", "/dev/full"}, 1,
               "\nerror: /dev/full: No space left on device\n"}),
    [](const auto& test_info) { return test_info.param.name; });

}  // namespace
