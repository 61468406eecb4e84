// Window runs where no display can be reached: SDL then settles on a video
// driver that shows nothing, where a window never gets focus and a run would
// never end. Each window run stops at once and says how to go on.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* UNSET = "\x01unset";
const std::string WINDOW_RUN =
    "error: no display for the window (SDL video driver \"offscreen\"); run with a display, or add --headless\n";
const std::string BENCHMARK_RUN =
    "error: no display for the window (SDL video driver \"offscreen\"); the rendering benchmark needs a display\n";

class NoDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& image = support::game_image();
        support::write_file(rom_, std::string(image.begin(), image.end()));
        fs::create_directories(dir_ / "config");
    }

    // The environment of a desktop session without a display: no X server,
    // no Wayland compositor, no driver chosen.
    std::map<std::string, std::string> environment(const std::map<std::string, std::string>& extra) const {
        std::map<std::string, std::string> env{{"DISPLAY", UNSET},
                                               {"WAYLAND_DISPLAY", UNSET},
                                               {"SDL_VIDEODRIVER", UNSET},
                                               {"SDL_AUDIODRIVER", "dummy"},
                                               {"TAVREL_CONFIG", (dir_ / "config" / "settings.ini").string()},
                                               {"TAVREL_ROM", UNSET},
                                               {"ASAN_OPTIONS", "detect_leaks=0"}};
        for (const auto& [key, value] : extra) env[key] = value;
        return env;
    }

    support::TempDir dir_;
    const std::string rom_ = (dir_ / "game.bin").string();
};

TEST_F(NoDisplay, EveryWindowRunStopsAtOnceAndNamesTheWayOut) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string message;
    };
    const std::vector<Case> cases{
        {"the engine demo", {"--demo"}, {}, WINDOW_RUN},
        {"the full game from an image given alone", {"--rom", rom_}, {}, WINDOW_RUN},
        {"direct play", {"--play", "--rom", rom_, "--frames", "10"}, {}, WINDOW_RUN},
        {"the asset viewer", {"--assets", "--rom", rom_}, {}, WINDOW_RUN},
        {"the sound demo", {"--sound", "--rom", rom_}, {}, WINDOW_RUN},
        {"the ROM picker", {"--play"}, {{"TAVREL_ROM", (dir_ / "missing.bin").string()}}, WINDOW_RUN},
        {"an X server that cannot be reached", {"--demo"}, {{"DISPLAY", ":65000"}}, WINDOW_RUN},
        {"an empty driver choice", {"--demo"}, {{"SDL_VIDEODRIVER", ""}}, WINDOW_RUN},
        {"the rendering benchmark",
         {"--render-benchmark", (dir_ / "bench").string(), "--frames", "1"},
         {},
         BENCHMARK_RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "config");
        fs::create_directories(dir_ / "config");
        std::vector<std::string> args{"60", TAVREL_NATIVE_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = support::run("/usr/bin/timeout", args, environment(c.env));
        // 124 would be the time limit ending a run that went on invisibly.
        ASSERT_NE(run.status, 124) << "the run did not end by itself\n" << run.err;
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // It stopped before the window: no settings, profile or continue file,
        // and nothing of the benchmark's, not even its folder.
        EXPECT_TRUE(fs::is_empty(dir_ / "config"));
        EXPECT_FALSE(fs::exists(dir_ / "bench"));
    }
}

// A driver the user asked for is taken as asked: the run opens its window
// there (the timing log's header comes once it has) and ends when
// interrupted. The files of the run before are gone first: its header would
// otherwise send the interrupt before this run could take it.
TEST_F(NoDisplay, AChosenDriverIsTaken) {
    constexpr const char* SCRIPT = R"sh(
rm -f "$2/out.txt" "$2/err.txt"
timeout 60 "$1" --demo >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
i=0
until grep -qs '^present_us,' "$2/err.txt"; do
  i=$((i + 1))
  if [ $i -gt 1200 ] || ! kill -0 "$pid" 2>/dev/null; then echo "no window"; break; fi
  sleep 0.05
done
kill -INT "$pid"
wait "$pid"
echo "status $?"
)sh";
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        const auto run = support::run("/bin/sh", {"-c", SCRIPT, "sh", TAVREL_NATIVE_PATH, dir_.path().string()},
                                      environment({{"SDL_VIDEODRIVER", driver}, {"TAVREL_PRESENT_LOG", "1"}}));
        const std::string err = support::read_file(dir_ / "err.txt");
        EXPECT_EQ(run.out, "status 0\n") << err;
        EXPECT_EQ(err.find("no display"), std::string::npos) << err;
        EXPECT_TRUE(support::read_file(dir_ / "out.txt").starts_with("Engine demo: ticks=")) << err;
    }
}

}  // namespace
