// Play driven by input tapes as a user runs it: the trace, pausing, the frame
// width, determinism and bad traces.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/game_fixture.hpp"
#include "support/process.hpp"

namespace {

struct TapeRun {
    support::TempDir dir;
    std::string rom = (dir / "game.bin").string();

    TapeRun() {
        const auto& image = support::game_image();
        support::write_file(rom, std::string(image.begin(), image.end()));
    }

    support::RunResult play(const std::string& tape_text, std::vector<std::string> extra, const std::string& name = "t") const {
        const std::string tape = (dir / (name + ".tape")).string();
        support::write_file(tape, tape_text);
        std::vector<std::string> args{"--headless", "--play", "--rom", rom, "--input-script", tape};
        args.insert(args.end(), extra.begin(), extra.end());
        return support::run_native(args);
    }
    std::string trace(const std::string& name) const { return (dir / (name + ".csv")).string(); }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Everything after the tick number.
std::string columns(const std::string& row) { return row.substr(row.find(',')); }

TEST(TickCommandLine, AJumpMovesTheTraceAndEveryRowIsFilled) {
    const TapeRun run;
    const auto r = run.play("0 * 40\n0x10 * 20\n0 * 20\n", {"--trace", run.trace("jump")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(support::read_file(run.trace("jump")));
    ASSERT_EQ(rows.size(), 81u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].find(",,"), std::string::npos) << rows[i];
        EXPECT_EQ(rows[i].rfind(std::to_string(i - 1) + ",", 0), 0u);
    }
    // The y column moves while the jump is held.
    const auto y_at = [&](std::size_t row) {
        std::vector<std::string> fields;
        std::istringstream in(rows[row]);
        for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
        return fields.at(3);
    };
    EXPECT_NE(y_at(41), y_at(50));
}

TEST(TickCommandLine, APauseHoldsEveryColumnButTheTick) {
    const TapeRun run;
    const auto r = run.play("0 * 30\n0x40\n0 * 20\n", {"--trace", run.trace("pause")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("mode=Pause"), std::string::npos) << r.out;
    const auto rows = lines(support::read_file(run.trace("pause")));
    ASSERT_EQ(rows.size(), 52u);
    for (std::size_t i = 33; i < rows.size(); ++i) EXPECT_EQ(columns(rows[i]), columns(rows[32]));
}

TEST(TickCommandLine, TheFrameWidthDoesNotChangePlayAndRunsRepeat) {
    const TapeRun run;
    const std::string tape = "0x02 * 60\n0x12 * 30\n0x22\n0x02 * 100\n";
    const auto narrow = run.play(tape, {"--trace", run.trace("narrow")});
    const auto again = run.play(tape, {"--trace", run.trace("again")});
    const auto wide = run.play(tape, {"--widescreen", "--trace", run.trace("wide")});
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(narrow.out, again.out);
    EXPECT_EQ(support::read_file(run.trace("narrow")), support::read_file(run.trace("again")));
    EXPECT_EQ(support::read_file(run.trace("narrow")), support::read_file(run.trace("wide")));
}

TEST(TickCommandLine, FramesBeyondTheTapeRunWithoutButtons) {
    const TapeRun run;
    const auto r = run.play("0x02 * 5\n", {"--frames", "30", "--trace", run.trace("long")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ticks=30 "), std::string::npos) << r.out;
    EXPECT_EQ(lines(support::read_file(run.trace("long"))).size(), 31u);
}

TEST(TickCommandLine, BadTapesAndTracesEndWithTheirMessage) {
    const TapeRun run;
    struct Case {
        std::string tape;
        std::string message;
    };
    for (const Case& c : {Case{"1\n2\nzz\n", "invalid button mask at line 3"},
                          Case{"4096\n", "unknown button bits at line 1"},
                          Case{"1 * 0\n", "invalid repeat count at line 1"},
                          Case{"1 * 18446744073709551616\n", "invalid repeat count at line 1"}}) {
        const auto r = run.play(c.tape, {}, "bad");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("bad.tape: " + c.message), std::string::npos) << r.err;
    }
    const auto huge = run.play("2 * 18446744073709551615\n", {"--frames", "3"});
    EXPECT_EQ(huge.status, 0) << huge.err;
    EXPECT_NE(huge.out.find("ticks=3 "), std::string::npos);

    const auto r = run.play("0\n", {"--trace", (run.dir / "missing" / "t.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

}  // namespace
