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
#include "support/desktop/xvfb.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace event = devtools::replay::event;

// Starts the full game, focuses its window, presses the keys given after the
// image's folder ("$3", every half second) through the boot logo and the
// title, and waits for the frame limit to end the run.
constexpr const char* SCRIPT = R"sh(
timeout 60 "$1" --boot --mute --rom "$2/game.bin" --frames 600 >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
wid=$(find_window --name '^Tavrel$')
[ -n "$wid" ] || { kill "$pid"; exit 1; }
timeout 10 xdotool windowfocus --sync "$wid"
for key in $3; do
    sleep 0.5
    timeout 10 xdotool key --window "$wid" "$key"
done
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

    // Runs the full game once with the keys; the run's standard error.
    std::string play(const std::string& keys) const {
        const auto run =
            support::run("/bin/sh", {"-c", std::string(support::FIND_WINDOW_SH) + SCRIPT, "sh", TAVREL_NATIVE_PATH, dir.path().string(), keys},
                         {{"HOME", dir.path().string()},
                          {"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
                          {"TAVREL_VSYNC", "0"},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"TAVREL_ROM", "\x01unset"}});
        const std::string err = support::read_file(dir / "err.txt");
        EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << err;
        return err;
    }

    std::vector<std::uint8_t> continue_file() const {
        const std::string text = support::read_file(dir / "config" / "continue.kqs");
        return {text.begin(), text.end()};
    }
};

// Return through the logo and the title; once the menu is open, Down picks
// CONTINUE when it is offered and Return takes it.
constexpr const char* NEW_GAME = "Return Return Return Return Return Return Return Return Return Return";
// Which key reaches the title first once it takes input depends on how fast
// the machine runs the logo, and any key opens the menu: alternating Down and
// Return could land on NEW GAME and confirm it. Returns alone are safe with a
// saved run (NEW GAME asks first, and Return on the dialog's default declines),
// two Escapes then close the menu wherever it was, and the last three keys
// open it on NEW GAME, step to CONTINUE and take it.
constexpr const char* CONTINUE =
    "Return Return Return Return Return Return Return Return Escape Escape Return Down Return";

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
    // end of the run the file holds the same run, continued. The keys go by
    // the clock and the logo by the ticks: on a loaded machine they can all
    // land before the title takes them, which leaves the file as it was, so
    // the start is tried again a few times.
    const auto& before = saved->history->events;
    std::optional<devtools::SaveState> next;
    for (int attempt = 0; attempt < 3; ++attempt) {
        window.play(CONTINUE);
        auto decoded = devtools::SaveState::decode(window.continue_file(), devtools::rom_key(image));
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_TRUE(decoded->history);
        next = std::move(*decoded);
        if (next->history->events.size() > before.size()) break;
    }
    const auto& after = next->history->events;
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(std::any_of(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end(),
                            [](const auto& e) { return std::holds_alternative<event::StateLoad>(e); }));
}

}  // namespace
