// The full game without a window: tavrel-native --boot --headless on a
// builder image, checked by what it prints and writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

struct BootRun {
    support::TempDir dir;
    std::string rom = (dir / "front.bin").string();
    std::string trace = (dir / "trace.csv").string();

    explicit BootRun(std::string_view preset = "front") {
        const auto& image = support::preset_image(preset);
        support::write_file(rom, std::string(image.begin(), image.end()));
    }

    support::RunResult boot(std::vector<std::string> extra) const {
        std::vector<std::string> args{"--boot", "--headless", "--rom", rom};
        args.insert(args.end(), extra.begin(), extra.end());
        return support::run_native(args);
    }
};

std::string trace_rows(int ticks) {
    std::string out(TRACE_HEADER);
    for (int t = 0; t < ticks; ++t) out += std::to_string(t) + ",,,,,,,,false,,,,,\n";
    return out;
}

TEST(BootCommandLine, StartsAtTheBootLogoAndReachesTheTitle) {
    const BootRun run;
    struct Case {
        int frames;
        std::string mode;
    };
    // The front preset holds no story picture: the story gives way to the
    // title on its first tick.
    for (const Case& c : {Case{1, "TohlLogo"}, Case{215, "TohlLogo"}, Case{216, "Intro"}, Case{427, "Story"},
                          Case{428, "Title"}}) {
        const auto r = run.boot({"--frames", std::to_string(c.frames), "--trace", run.trace, "--disable-effect",
                                 "parallax"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("Game: ticks=" + std::to_string(c.frames) + " frame=")) << r.out;
        EXPECT_TRUE(r.out.ends_with(" mode=" + c.mode + "\n")) << r.out;
        EXPECT_EQ(support::read_file(run.trace), trace_rows(c.frames));
    }
}

TEST(BootCommandLine, PlaysTheIntroTheStoryAndTheScenesBeforeTheTitle) {
    const BootRun run("cinema");
    struct Case {
        int frames;
        std::string mode;
    };
    // The logo sequence hands over on tick 427; the story runs 2024 ticks,
    // the scene sequence 663.
    for (const Case& c : {Case{2450, "Story"}, Case{2451, "Intro"}, Case{3113, "Intro"}, Case{3114, "Title"}}) {
        const auto r = run.boot({"--frames", std::to_string(c.frames)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with(" mode=" + c.mode + "\n")) << c.frames << ": " << r.out;
    }
}

}  // namespace

namespace {

// Ticks of the tape that waits for the title, opens its menu, moves the
// cursor down `rows` times and confirms; then `then` follows.
std::string menu_tape(int rows, std::string_view then) {
    std::string tape = "0 * 520\n64\n0 * 10\n";
    for (int i = 0; i < rows; ++i) tape += "8\n0 * 4\n";
    tape += "64\n0 * 60\n";
    tape += then;
    return tape;
}

TEST(BootCommandLine, TheTitleMenuReachesTheProfileAndPracticeScreens) {
    const BootRun run("game");
    const std::string tape = (run.dir / "tape.txt").string();
    struct Case {
        const char* name;
        int rows;
        std::string then;
        std::string mode;
    };
    // Rows: NEW GAME, PRACTICE, OPTIONS, ACHIEVEMENTS, STATISTICS. On the
    // practice screen Start picks EXPLORE and then the locked stage 1-1; on
    // the profile screens Start goes back to the title.
    const std::vector<Case> cases{
        {"achievements", 3, "8 * 30\n0 * 5\n", "Profile"},
        {"statistics", 4, "2\n0\n1\n0\n", "Profile"},
        {"practice", 1, "64\n0\n64\n0 * 5\n", "Practice"},
        {"back from achievements", 3, "0\n64\n0 * 20\n", "Title"},
        {"back from practice", 1, "128\n0\n128\n0 * 20\n", "Title"},
    };
    for (const Case& c : cases) {
        support::write_file(tape, menu_tape(c.rows, c.then));
        const auto r = run.boot({"--input-script", tape});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_TRUE(r.out.ends_with(" mode=" + c.mode + "\n")) << c.name << ": " << r.out;
    }
}

}  // namespace
