// The continue file as a player meets it: a new game started from the title
// in the window leaves "continue.kqs" in the configuration folder, and that
// file replays to the game it was written from.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "support/game_fixture.hpp"
#include "support/process.hpp"
#include "support/xvfb.hpp"

namespace {

namespace fs = std::filesystem;
namespace event = devtools::replay::event;

// Starts the full game, focuses its window, presses Return once a second
// through the boot logo and the title into a new game, and waits for the
// frame limit to end the run.
constexpr const char* SCRIPT = R"sh(
timeout 60 "$1" --boot --mute --rom "$2/game.bin" --frames 600 >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
wid=$(timeout 15 xdotool search --sync --name '^Tavrel$' | head -n 1)
[ -n "$wid" ] || { kill "$pid"; exit 1; }
timeout 10 xdotool windowfocus --sync "$wid"
for i in 1 2 3 4 5 6 7 8; do
    sleep 1
    timeout 10 xdotool key --window "$wid" Return
done
wait "$pid"
echo "status $?"
)sh";

TEST(ContinueWindow, ANewGameLeavesAContinueFileThatReplays) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    const support::TempDir dir;
    const auto& image = support::game_image();
    support::write_file(dir / "game.bin", std::string(image.begin(), image.end()));
    fs::create_directories(dir / "config");
    const auto run = support::run("/bin/sh", {"-c", SCRIPT, "sh", TAVREL_NATIVE_PATH, dir.path().string()},
                                  {{"HOME", dir.path().string()},
                                   {"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
                                   {"TAVREL_VSYNC", "0"},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"TAVREL_ROM", "\x01unset"}});
    ASSERT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << support::read_file(dir / "err.txt");

    const auto path = dir / "config" / "continue.kqs";
    ASSERT_TRUE(fs::exists(path)) << support::read_file(dir / "err.txt");
    EXPECT_FALSE(fs::exists(dir / "config" / "continue.tmp"));
    const std::string text = support::read_file(path);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(text.substr(0, 8), "KQSAVE02");

    auto saved = devtools::SaveState::decode(bytes, devtools::rom_key(image));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->name, "Continue");
    EXPECT_EQ(saved->tick, 0u);
    EXPECT_EQ(saved->stage, (stage::id::StageId{1, 1, 0}));
    ASSERT_TRUE(saved->history);
    EXPECT_FALSE(saved->history->from_power_on);
    ASSERT_GE(saved->history->events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<event::SessionStart>(saved->history->events[0]));
    EXPECT_TRUE(std::holds_alternative<event::RunIdentity>(saved->history->events[1]));
    auto restored = saved->history->restore_checked(image, saved->stage, saved->frame_checksum);
    ASSERT_TRUE(restored) << restored.error();

    // Another image's key refuses it.
    EXPECT_EQ(devtools::SaveState::decode(bytes, devtools::rom_key(image) ^ 1).error(),
              "save version or ROM mismatch");
}

}  // namespace
