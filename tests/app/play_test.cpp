// Direct play as a user runs it: tavrel-native --headless --play on a builder
// image, checked by what it prints and writes.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sstream>
#include <string>
#include <vector>

#include "cart/assets/player_assets.hpp"
#include "game/game.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

// Writes the builder game image and an empty tape once. Each play passes them with --headless
// --play and appends the extra flags, so later flags can add stage, capture or report options.
struct PlayRun {
    support::TempDir dir;
    std::string rom = (dir / "game.bin").string();
    // An empty tape makes each run do zero ticks, so everything printed and written reflects the
    // starting state.
    std::string tape = (dir / "empty.tape").string();

    PlayRun() {
        const auto& image = support::game_image();
        support::write_file(rom, std::string(image.begin(), image.end()));
        support::write_file(tape, "");
    }

    support::RunResult play(std::vector<std::string> extra) const {
        std::vector<std::string> args{"--headless", "--play", "--rom", rom, "--input-script", tape};
        args.insert(args.end(), extra.begin(), extra.end());
        return support::run_native(args);
    }
};

// Rebuilds the expected summary from a locally made Game and the frame it drew. ticks=0 and
// mode=Game hold because no tick runs. grounded prints as a bool and the music as two hex digits
// after '$'.
std::string summary(const game::Game& g, const render::Frame& frame) {
    const auto [x, y] = g.player.position();
    return fmt::format(
        "Game: round={}-{} part={} ticks=0 frame={:016x} position=({}, {}) camera=({}, {}) grounded={} music=${:02x} "
        "mode=Game\n",
        g.stage.round, g.stage.substage, g.stage.part, frame.checksum(), x, y, g.player.camera_x, g.player.camera_y,
        g.player.grounded != 0, g.current_music);
}

std::string ppm(const render::Frame& frame) {
    std::ostringstream out;
    EXPECT_TRUE(frame.write_ppm(out));
    return out.str();
}

// For each of three stages the program's line must equal one built from support::fresh_game, drawn
// in this process, so loading and the first picture agree.
TEST(PlayCommandLine, AnEmptyTapeRunsNoTickAndReportsTheStart) {
    const PlayRun run;
    for (const stage::id::StageId id : {stage::id::StageId{1, 1, 0}, stage::id::StageId{2, 1, 0}, stage::id::StageId{1, 2, 1}}) {
        const game::Game g = support::fresh_game(id);
        render::Frame frame;
        g.draw(frame);
        const auto r = run.play({"--round", std::to_string(id.round), "--substage", std::to_string(id.substage), "--part",
                                 std::to_string(id.part)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, summary(g, frame));
    }
}

// The capture is the start picture as PPM. The trace holds only its header because no tick runs.
// With --widescreen both the capture and the summary's checksum come from a render::WIDE_WIDTH
// frame.
TEST(PlayCommandLine, CaptureTraceAndWidescreen) {
    const PlayRun run;
    const std::string capture = (run.dir / "first.ppm").string();
    const std::string trace = (run.dir / "trace.csv").string();
    const auto r = run.play({"--capture", capture, "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    const game::Game g = support::fresh_game();
    render::Frame frame;
    g.draw(frame);
    EXPECT_EQ(support::read_file(capture), ppm(frame));
    EXPECT_EQ(support::read_file(trace),
              "tick,part,x_fixed,y_fixed,vy,camera_x,camera_y,grounded,complete,round,substage,health,score,lives\n");

    const auto wide = run.play({"--widescreen", "--capture", capture});
    ASSERT_EQ(wide.status, 0) << wide.err;
    render::Frame wide_frame(render::WIDE_WIDTH);
    g.draw(wide_frame);
    EXPECT_EQ(support::read_file(capture), ppm(wide_frame));
    EXPECT_EQ(wide.out, summary(g, wide_frame));
}

// The report is the game's report followed by the sound assets' report from the same image. A path
// in a missing folder gives status 1 and an error ending with that path.
TEST(PlayCommandLine, AssetReportIsTheGamesThenTheSoundAssets) {
    const PlayRun run;
    const std::string report = (run.dir / "report.txt").string();
    const auto r = run.play({"--asset-report", report});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto sound = assets::player_assets::SoundAssets::load(support::game_image());
    ASSERT_TRUE(sound);
    EXPECT_EQ(support::read_file(report), support::fresh_game().report() + sound->report());
    const auto unwritable = run.play({"--asset-report", (run.dir / "missing" / "r.txt").string()});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.ends_with((run.dir / "missing" / "r.txt").string() + ": No such file or directory\n"))
        << unwritable.err;
}

// Bad stage arguments print nothing on stdout, exit 1, and show the loader's message after "error:
// " as is.
TEST(PlayCommandLine, LoadErrorsPassThroughUnchanged) {
    const PlayRun run;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--part", "5"}, "1-1 part 5: substage has 2 parts"},
        {{"--round", "0"}, "round index 255 outside 7 rounds"},
        {{"--round", "1", "--substage", "2", "--part", "3"}, "1-2 part 3: substage has 3 parts"},
    };
    for (const auto& c : cases) {
        const auto r = run.play(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.ends_with("error: " + c.message + "\n")) << r.err;
    }
}

}  // namespace
