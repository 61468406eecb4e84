// The pause and game-over screens in direct play, as a user runs them:
// tavrel-native --headless --play with a tape on a builder image that has
// their texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/game_screens.hpp"
#include "support/common/process.hpp"

namespace {

struct ScreensRun {
    support::TempDir dir;
    std::string rom = (dir / "screens.bin").string();

    ScreensRun() {
        const auto& image = support::preset_image("game-screens");
        support::write_file(rom, std::string(image.begin(), image.end()));
    }

    support::RunResult play(const std::string& tape_text, std::vector<std::string> stage,
                            const std::string& name) const {
        const std::string tape = (dir / (name + ".tape")).string();
        support::write_file(tape, tape_text);
        std::vector<std::string> args{"--headless", "--play", "--rom", rom, "--input-script", tape};
        args.insert(args.end(), stage.begin(), stage.end());
        return support::run_native(args);
    }
};

// `count` presses of `buttons`, one every 30 ticks.
std::string presses(const std::string& buttons, int count) {
    std::string tape;
    for (int i = 0; i < count; ++i) tape += "0 * 29\n" + buttons + "\n";
    return tape;
}

const std::vector<std::string> START_STAGE{"--round", "1", "--substage", "1", "--part", "0"};

TEST(GameScreensPlay, StartPausesAndTheMenuResumesOrQuitsToTheTitle) {
    const ScreensRun run;
    struct Case {
        std::string tape;
        std::string ends;
    };
    const Case cases[] = {
        // Opening and settling take 17 ticks; the panel stays up.
        {"0 * 30\n0x40\n0 * 40\n", " mode=Pause\n"},
        // A Start while the panel opens is not read; one after it closes it.
        {"0 * 30\n0x40\n0 * 5\n0x40\n0 * 40\n", " mode=Pause\n"},
        {"0 * 30\n0x40\n0 * 20\n0x40\n0 * 10\n", " mode=Game\n"},
        // B asks, C confirms: 14 fade steps, then the title's menu.
        {"0 * 30\n0x40\n0 * 20\n0x20\n0 * 2\n0x10\n0 * 14\n", " mode=Pause\n"},
        {"0 * 30\n0x40\n0 * 20\n0x20\n0 * 2\n0x10\n0 * 16\n", " mode=Title\n"},
    };
    for (const Case& c : cases) {
        const auto r = run.play(c.tape, START_STAGE, "pause");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.ends_with(c.ends)) << c.tape << r.out;
    }
}

TEST(GameScreensPlay, TheLastLifeLostShowsThePromptThenContinueOrEnd) {
    const ScreensRun run;
    // A part without a floor: the player falls out of the picture every life;
    // Attack ends each death's wait.
    const std::vector<std::string> stage{"--round", "1", "--substage", "2", "--part", "0"};
    const std::string over = presses("0x20", 27);
    struct Case {
        std::string after;
        std::string ends;
    };
    const Case cases[] = {
        {"0 * 30\n", " mode=GameOver\n"},
        // Start continues behind the round card; the card's skip hands the
        // new game back.
        {"0 * 30\n0x40\n0 * 20\n", " mode=RoundCard\n"},
        {"0 * 30\n0x40\n0 * 20\n0x40\n0 * 100\n", " mode=Game\n"},
        // Down and Start: the end row, straight to the boot logo.
        {"0 * 30\n0x48\n0 * 13\n", " mode=GameOver\n"},
        {"0 * 30\n0x48\n0 * 14\n", " mode=TohlLogo\n"},
    };
    for (const Case& c : cases) {
        const auto r = run.play(over + c.after, stage, "over");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.ends_with(c.ends)) << c.after << r.out;
    }
}

}  // namespace
