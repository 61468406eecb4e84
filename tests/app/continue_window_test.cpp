// The continue file as a player meets it: a new game started from the title
// in the window leaves "continue.kqs" in the configuration folder, and that
// file replays to the game it was written from.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "support/common/process.hpp"
#include "support/desktop/present_log.hpp"
#include "support/desktop/xvfb.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace event = devtools::replay::event;

// Starts the full game, focuses its window and presses the keys given after
// the image's folder ("$3"), each as "KEY@TICK": sent once the run has
// reported TICK ticks (its timing log), and no sooner than 20 ticks after
// the key before it, which gives that key 7 ticks to reach a tick (a pass
// runs at most 6) and the screen 13 to answer it. Then the run waits for
// the continue file to be new ("$4": the file it must differ from, or none
// for a file that must appear), and is closed as by its window's close
// button, which writes the file once more. Every wait has its limit.
constexpr const char* SCRIPT = R"sh(
prog="$1"; dir="$2"; keys="$3"; before="$4"
timeout 120 "$prog" --boot --mute --rom "$dir/game.bin" >"$dir/out.txt" 2>"$dir/err.txt" &
pid=$!
wid=$(find_window --name '^Tavrel$')
[ -n "$wid" ] || { kill "$pid"; echo "no window"; exit 1; }
send "the window's focus" windowfocus --sync "$wid"
next=0
for press in $keys; do
  key=${press%@*}; at=${press#*@}
  [ "$at" -lt "$next" ] && at=$next
  wait_ticks "$dir/err.txt" "$at" || { kill "$pid"; exit 1; }
  send "key $key at tick $at" key --window "$wid" "$key" getwindowname "$wid"
  next=$(($(reported_ticks "$dir/err.txt") + 20))
done
file="$dir/config/continue.kqs"
i=0
while [ ! -f "$file" ] || { [ -n "$before" ] && cmp -s "$before" "$file"; }; do
  i=$((i + 1))
  [ $i -gt 1200 ] && { echo "no new continue file in a minute"; kill "$pid"; exit 1; }
  sleep 0.05
done
kill -INT "$pid"
wait "$pid"
echo "status $?"
)sh";

struct Window {
    support::Xvfb xvfb;
    support::TempDir dir;

    explicit Window(const std::vector<std::uint8_t>& image) {
        support::write_file(dir / "game.bin", std::string(image.begin(), image.end()));
        fs::create_directories(dir / "config");
    }

    // Runs the full game once with the keys, until the continue file is new;
    // the run's standard error.
    std::string play(const std::string& keys, const std::string& before = "") const {
        const auto run = support::run("/bin/sh",
                                      {"-c",
                                       std::string(support::FIND_WINDOW_SH) + support::SEND_SH + support::TICKS_SH +
                                           SCRIPT,
                                       "sh", TAVREL_NATIVE_PATH, dir.path().string(), keys, before},
                                      {{"HOME", dir.path().string()},
                                       {"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
                                       {"TAVREL_VSYNC", "0"},
                                       {"TAVREL_PRESENT_LOG", "1"},
                                       {"SDL_AUDIODRIVER", "dummy"},
                                       {"TAVREL_ROM", "\x01unset"}});
        const std::string err = support::without_timing_lines(support::read_file(dir / "err.txt"));
        EXPECT_EQ(run.out, "status 0\n") << err;
        return err;
    }

    std::vector<std::uint8_t> continue_file() const {
        const std::string text = support::read_file(dir / "config" / "continue.kqs");
        return {text.begin(), text.end()};
    }
};

// The title shows from tick 428 on (the logo and the story come first) and
// waits 720 ticks before its demo, its menu 480 after each key: keys sent
// from tick 440 on land there. Return opens the menu on NEW GAME and takes
// it: the new game writes the continue file at once.
constexpr const char* NEW_GAME = "Return@440 Return@0";
// With a saved run the menu opens on NEW GAME too; Down steps to CONTINUE and
// Return takes it. The continue file changes at the next checkpoint.
constexpr const char* CONTINUE = "Return@440 Down@0 Return@0";

TEST(ContinueWindow, ANewGameLeavesAContinueFileThatReplaysAndContinues) {
    const auto& image = support::game_image();
    const Window window(image);
    ASSERT_FALSE(window.xvfb.display().empty()) << "Xvfb did not start";
    const std::string err = window.play(NEW_GAME);

    const auto& dir = window.dir;
    ASSERT_TRUE(fs::exists(dir / "config" / "continue.kqs")) << err;
    EXPECT_FALSE(fs::exists(dir / "config" / "continue.tmp"));
    const std::vector<std::uint8_t> bytes = window.continue_file();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "KQSAVE02");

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

    // The next start: CONTINUE replays the run and goes on with it; at the
    // end of the run the file holds the same run, continued.
    const auto& before = saved->history->events;
    support::write_file(dir / "before.kqs", std::string(bytes.begin(), bytes.end()));
    const std::string next_err = window.play(CONTINUE, (dir / "before.kqs").string());
    auto next = devtools::SaveState::decode(window.continue_file(), devtools::rom_key(image));
    ASSERT_TRUE(next) << next.error() << next_err;
    ASSERT_TRUE(next->history);
    const auto& after = next->history->events;
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(std::any_of(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end(),
                            [](const auto& e) { return std::holds_alternative<event::StateLoad>(e); }));
}

}  // namespace
