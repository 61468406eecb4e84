/*
 * Tests the asset viewer's command-line path. asset_scene turns Options, EffectSwitches and an
 * image into either a scene holding a Viewer or an error string, and summary_line formats the
 * headless one-line summary. The native executable is also run as a child process with argument
 * lists. The cases check that range errors quote the limits the viewer itself computes, that
 * options land in the viewer's fields, and that the asset report is written or its write error
 * returned. They also check that damaged images either fail with a message or draw every view, and
 * that the executable's output, exit status and files are right.
 */
#include "app/entry.hpp"

#include <gtest/gtest.h>


#include <fmt/ranges.h>

#include "app/headless.hpp"
#include "game/scene.hpp"
#include "support/common/process.hpp"
#include "support/video/viewer_fixture.hpp"

namespace {

using support::stage_image;

// The shared base for every case: the asset viewer with no window. Left at their defaults, round,
// substage and part give stage 1-1 part 0, as the summary line shows.
Options asset_options() {
    Options o;
    o.assets = true;
    o.headless = true;
    return o;
}

TEST(AssetViewerCommandLine, OutOfRangeOptionsGiveTheirMessages) {
    struct Case {
        const char* what;
        std::function<void(Options&)> set;
        std::string message;
    };
    // Stage 2-1 part 0: horizontal, 3 layout rows wide enough for X up to the
    // extent less 320; stage 3-1 is vertical.
    const auto limits = [](stage::id::StageId id) {
        // The limits are read from a viewer built the same way, so the expected messages follow
        // the viewer's own clamping rather than copied numbers.
        return support::stage_viewer(id).camera_limits();
    };
    const auto [hx, hy] = limits({2, 1, 0});
    const auto [vx, vy] = limits({3, 1, 0});
    // These match the clamps in the panning tests: Y up to 320 on 2-1 and X up to 192 on 3-1.
    ASSERT_EQ(hy, 320);
    ASSERT_EQ(vx, 192);
    // Pages are checked one-based against the current view's page count. Scene, and Metatiles on
    // this stage, both have a single page, hence "1..1".
    const Case cases[] = {
        {"page 0", [](Options& o) { o.page = 0; }, "page must be 1..1 for this view"},
        {"page past the end", [](Options& o) { o.page = 2; }, "page must be 1..1 for this view"},
        {"metatile page past the end",
         [](Options& o) {
             o.view = viewer::View::Metatiles;
             o.page = 99;
         },
         "page must be 1..1 for this view"},
        {"palette 4", [](Options& o) { o.palette = 4; }, "palette must be 0..3"},
        {"camera X -1", [](Options& o) { o.camera = std::pair{-1, 0}; },
         fmt::format("camera must be X=0..{}, Y=0..{}", hx, hy)},
        {"camera Y past the limit", [hy](Options& o) { o.camera = std::pair{0, hy + 1}; },
         fmt::format("camera must be X=0..{}, Y=0..{}", hx, hy)},
        {"camera X past a vertical part",
         [](Options& o) {
             o.round = 3;
             o.camera = std::pair{193, 0};
         },
         fmt::format("camera must be X=0..{}, Y=0..{}", vx, vy)},
        {"a part the substage lacks", [](Options& o) { o.part = 9; },
         assets::StageAssets::load_stage(stage_image(), {2, 1, 9}).error()},
    };
    for (const Case& c : cases) {
        Options o = asset_options();
        // Every case starts from 2-1 and changes one thing; the vertical case also overrides the
        // round to 3.
        o.round = 2;
        o.substage = 1;
        c.set(o);
        const auto scene = asset_scene(o, EffectSwitches{}, stage_image());
        ASSERT_FALSE(scene.has_value()) << c.what;
        EXPECT_EQ(scene.error(), c.message) << c.what;
    }
}

TEST(AssetViewerCommandLine, OptionsReachTheViewer) {
    Options o = asset_options();
    o.round = 3;
    o.view = viewer::View::Objects;
    o.page = 1;
    o.palette = 0;
    // X 192 is exactly the 3-1 limit, so it is accepted. The one-based page 1 becomes page 0
    // inside the viewer.
    o.camera = std::pair{192, 16};
    // The switches set palette on and parallax and vegetation off; priority is not checked here.
    const auto scene = asset_scene(o, EffectSwitches{true, false, true, false}, stage_image());
    ASSERT_TRUE(scene.has_value()) << scene.error();
    const viewer::Viewer& v = *std::get<Scene::Assets>(scene->value).viewer;
    EXPECT_EQ(v.view, viewer::View::Objects);
    EXPECT_EQ(v.page, 0u);
    EXPECT_EQ(v.palette_line, 0u);
    EXPECT_EQ(v.camera, (std::pair<std::int32_t, std::int32_t>{192, 16}));
    EXPECT_EQ(v.camera_y_fixed, 16 * 65536);
    EXPECT_TRUE(v.effects.palette);
    EXPECT_FALSE(v.effects.parallax);
    EXPECT_FALSE(v.effects.vegetation);
}

TEST(AssetViewerCommandLine, AssetReport) {
    support::TempDir dir;
    Options o = asset_options();
    // The report file must hold exactly the text load_stage gives for the default stage 1-1 part
    // 0.
    o.asset_report = dir.path() / "report.txt";
    const auto scene = asset_scene(o, EffectSwitches{}, stage_image());
    ASSERT_TRUE(scene.has_value()) << scene.error();
    const auto expected = assets::StageAssets::load_stage(stage_image(), {1, 1, 0})->report();
    EXPECT_EQ(support::read_file(dir.path() / "report.txt"), expected);

    // The parent directory is not created, so the write fails and its system message becomes the
    // scene error.
    o.asset_report = dir.path() / "missing" / "report.txt";
    const auto failed = asset_scene(o, EffectSwitches{}, stage_image());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), (dir.path() / "missing" / "report.txt").string() + ": No such file or directory");
}

TEST(AssetViewerCommandLine, SummaryLines) {
    Options o = asset_options();
    auto scene = asset_scene(o, EffectSwitches{}, stage_image());
    ASSERT_TRUE(scene.has_value()) << scene.error();
    render::Frame frame;
    scene->tick(input::Input{}, frame.width());
    scene->draw(frame);
    // Page is printed one-based. The tick count is the argument passed in, and the camera is 1-1's
    // start after one tick.
    const std::string line = summary_line(o, *scene, frame, 1);
    EXPECT_EQ(line, fmt::format("Asset viewer: round=1-1 part=0 view=Scene page=1 ticks=1 frame={:016x} camera=(0, 304)",
                                frame.checksum()));
    o.assets = false;
    o.sound = true;
    // With assets off and sound on, the sound-demo format is used, and it still takes its tick
    // count from the argument.
    EXPECT_EQ(summary_line(o, *scene, frame, 7), fmt::format("Sound demo: ticks=7 frame={:016x}", frame.checksum()));
}

// However the image is cut or overwritten, the viewer either refuses it with
// a message or draws every view.
TEST(AssetViewerCommandLine, CorruptImagesNeverCrash) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"first 64 KiB", [](auto& b) { b.resize(0x10000); }},
        {"first 320 KiB", [](auto& b) { b.resize(0x50000); }},
        {"last half gone", [](auto& b) { b.resize(b.size() / 2); }},
        {"tables overwritten with $FF", [](auto& b) { std::fill(b.begin() + 0x40000, b.begin() + 0x50000, 0xFF); }},
        {"every byte $FF", [](auto& b) { std::fill(b.begin(), b.end(), 0xFF); }},
        {"art overwritten with $00", [](auto& b) { std::fill(b.begin() + 0x80000, b.end(), 0x00); }},
    };
    for (const Case& c : cases) {
        // Seven kinds of damage are tried on three rounds. A refusal must carry a non-empty
        // message; otherwise the scene gets six tick-and-draw passes.
        for (std::uint8_t round : std::initializer_list<std::uint8_t>{1, 3, 6}) {
            std::vector<std::uint8_t> bytes = stage_image();
            c.damage(bytes);
            Options o = asset_options();
            o.round = round;
            auto scene = asset_scene(o, EffectSwitches{}, bytes);
            if (!scene) {
                EXPECT_FALSE(scene.error().empty()) << c.what;
                continue;
            }
            render::Frame frame(render::WIDE_WIDTH);
            for (int view = 0; view < 6; ++view) {
                input::Input in{};
                // The first pass has no input and the next five press Jump, so each of the six
                // views is drawn once in a wide frame; the test passes if nothing crashes.
                if (view > 0) in = input::Input{input::mask(input::Button::Jump), input::mask(input::Button::Jump)};
                scene->tick(in, frame.width());
                scene->draw(frame);
            }
        }
    }
}

// The output with the 16 hexadecimal digits after "frame=" replaced by "*",
// where the expected text has "frame=*".
std::string masked(std::string out, const std::string& expected) {
    const auto at = expected.find("frame=*");
    // at + 6 is the first digit after "frame=". Without the marker, or with output too short, the
    // output is returned unchanged and fails the comparison as usual.
    if (at == std::string::npos || out.size() < at + 6 + 16) return out;
    // Works because the text before "frame=" is the same length in both strings, so the digits sit
    // at the same offset.
    return out.replace(at + 6, 16, "*");
}

// The executable on a builder image, as a user runs it.
TEST(AssetViewerExecutable, HeadlessRuns) {
    support::TempDir dir;
    const auto rom = dir.path() / "stage.bin";
    support::write_file(rom, std::string(stage_image().begin(), stage_image().end()));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole of standard output
        std::string err;  // the last line of standard error
    };
    const std::string frame = "frame=*";
    // The default run prints the same checksum as the scene-1-1 golden. The error cases expect
    // exit status 1, and the 9999 case quotes 1-1's limits.
    const Case cases[] = {
        {{}, 0, "Asset viewer: round=1-1 part=0 view=Scene page=1 ticks=1 frame=c23a4429a6479f3d camera=(0, 304)\n", ""},
        {{"--view", "palettes", "--round", "2", "--frames", "3"}, 0,
         "Asset viewer: round=2-1 part=0 view=Palettes page=1 ticks=3 " + frame + " camera=(0, 288)\n", ""},
        {{"--view", "objects", "--palette", "2", "--widescreen"}, 0,
         "Asset viewer: round=1-1 part=0 view=Objects page=1 ticks=1 " + frame + " camera=(0, 304)\n", ""},
        {{"--camera", "16,8", "--disable-effect", "parallax", "--disable-effect", "priority"}, 0,
         "Asset viewer: round=1-1 part=0 view=Scene page=1 ticks=1 " + frame + " camera=(16, 8)\n", ""},
        {{"--page", "0"}, 1, "", "error: page must be 1..1 for this view"},
        {{"--palette", "4"}, 1, "", "error: palette must be 0..3"},
        {{"--camera", "9999,0"}, 1, "", "error: camera must be X=0..704, Y=0..320"},
        {{"--view", "tiles"}, 1, "", "error: unknown asset view: tiles"},
        {{"--disable-effect", "fog"}, 1, "", "error: unknown effect"},
        {{"--round", "2", "--part", "7"}, 1, "",
         "error: " + assets::StageAssets::load_stage(stage_image(), {2, 1, 7}).error()},
        // Round and substage 0 name the byte-wrapped index, as play does.
        {{"--round", "0"}, 1, "", "error: round index 255 outside 7 rounds"},
        {{"--substage", "0"}, 1, "", "error: substage index 255 outside 3 substages"},
    };
    for (const Case& c : cases) {
        // Every run starts from the asset viewer, headless, on the temporary image; the case
        // arguments are appended after these.
        std::vector<std::string> args{"--assets", "--headless", "--rom", rom.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = support::run_native(args);
        const std::string what = fmt::format("{}", fmt::join(c.args, " "));
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_EQ(masked(r.out, c.out), c.out) << what;
        if (!c.err.empty()) {
            // Only the end of standard error is checked, so earlier diagnostic lines may differ.
            EXPECT_TRUE(r.err.ends_with(c.err + "\n")) << what << ": " << r.err;
        }
    }
}

TEST(AssetViewerExecutable, ReportCaptureAndFrameDumps) {
    support::TempDir dir;
    const auto rom = dir.path() / "stage.bin";
    support::write_file(rom, std::string(stage_image().begin(), stage_image().end()));
    // Two frames are run. The last one is captured as a wide picture, and every frame is dumped to
    // a directory.
    const auto r = support::run_native({"--assets", "--headless", "--rom", rom.string(), "--frames", "2", "--capture",
                                        (dir.path() / "last.ppm").string(), "--dump-frames",
                                        (dir.path() / "frames").string(), "--asset-report",
                                        (dir.path() / "report.txt").string(), "--widescreen"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(support::read_file(dir.path() / "report.txt"),
              assets::StageAssets::load_stage(stage_image(), {1, 1, 0})->report());
    const std::string header = fmt::format("P6\n{} 224\n255\n", render::WIDE_WIDTH);
    EXPECT_TRUE(support::read_file(dir.path() / "last.ppm").starts_with(header));
    // The capture is a binary PPM: its header, then WIDE_WIDTH * 224 pixels of three bytes each.
    EXPECT_EQ(support::read_file(dir.path() / "last.ppm").size(), header.size() + render::WIDE_WIDTH * 224 * 3);
    // Dumped frames are numbered from 1 with six digits, one file per tick.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "frames" / "frame000001.ppm"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "frames" / "frame000002.ppm"));
}

TEST(AssetViewerExecutable, SoundDemoShowsStageOneOne) {
    support::TempDir dir;
    const auto rom = dir.path() / "stage.bin";
    support::write_file(rom, std::string(stage_image().begin(), stage_image().end()));
    const auto r = support::run_native({"--sound", "--headless", "--rom", rom.string(), "--frames", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The sound demo's frame checksum equals the asset viewer's default 1-1 scene frame, so it
    // draws that same picture.
    EXPECT_EQ(r.out, "Sound demo: ticks=1 frame=c23a4429a6479f3d\n");
}

}  // namespace
