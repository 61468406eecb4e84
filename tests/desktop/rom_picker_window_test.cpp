// The picker as a user meets it: tavrel-native on a private X server with no
// image anywhere.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "support/common/process.hpp"
#include "support/desktop/xvfb.hpp"
#include "support/desktop/xwd.hpp"

namespace {

namespace fs = std::filesystem;

// Starts the program, waits for its window, reports the window's name and
// size, waits for its heading to be drawn (the picker then takes keys),
// presses Escape and reports the program's exit status; every step has a
// time limit, and one that does not come is named.
constexpr const char* SCRIPT = R"sh(
dir=$2
timeout 90 "$1" --play --rom "$2/roms/missing.bin" >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
wid=$(find_window --name 'Locate ROM') || { kill "$pid"; echo "no window"; exit 1; }
send "the window's name" getwindowname "$wid"
echo "name $sent"
timeout 10 xwininfo -id "$wid" | grep -E 'Width|Height'
send "the window's focus" windowfocus --sync "$wid"
window_shows 10 10 300 40 || { echo "no heading drawn"; kill "$pid"; exit 1; }
send Escape key --window "$wid" Escape
wait "$pid"
echo "status $?"
)sh";

// A home, a configuration folder and a folder for images, none of them
// holding an image the program would find by itself.
std::map<std::string, std::string> private_environment(const support::TempDir& dir) {
    fs::create_directories(dir / "roms");
    fs::create_directories(dir / "config");
    return {{"HOME", dir.path().string()},
            {"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
            {"XDG_CONFIG_HOME", "\x01unset"},
            {"TAVREL_ROM", "\x01unset"},
            {"SDL_AUDIODRIVER", "dummy"}};
}

support::RunResult run_script(const char* script, const support::TempDir& dir) {
    return support::run("/bin/sh",
                        {"-c",
                         std::string(support::FIND_WINDOW_SH) + support::SEND_SH + support::WINDOW_SHOWS_SH + script,
                         "sh", TAVREL_NATIVE_PATH, dir.path().string()},
                        private_environment(dir));
}

TEST(RomPickerWindow, OpensWithItsTitleAndEscapeEndsTheProgram) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    const auto run = run_script(SCRIPT, dir);
    EXPECT_NE(run.out.find("name Tavrel \xE2\x80\x94 Locate ROM\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("Width: 760\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Height: 560\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << support::read_file(dir / "err.txt");
    EXPECT_EQ(support::read_file(dir / "out.txt"), "");
    EXPECT_TRUE(fs::is_empty(dir / "config"));
    EXPECT_TRUE(fs::is_empty(dir / "roms"));
}

// Chooses the only image in the list and opens it (clicks at the fixed
// layout's places: the list's first row, then "Open ROM"), lets the game run
// its 30 ticks, then starts again with no --rom.
constexpr const char* PICK_AND_PLAY = R"sh(
dir=$2
timeout 120 "$1" --play --frames 30 --rom "$2/roms/missing.bin" >"$2/out1.txt" 2>"$2/err1.txt" &
pid=$!
wid=$(find_window --name 'Locate ROM') || { kill "$pid"; echo "no picker window"; exit 1; }
send "the picker's focus" windowfocus --sync "$wid"
# The list's row, once drawn; then the path it puts in the ROM file field.
window_shows 10 212 300 230 || { echo "no list row drawn"; kill "$pid"; exit 1; }
send "the click on the list's row" mousemove --window "$wid" 100 221 click 1
window_shows 10 495 300 515 || { echo "no path in the ROM file field"; kill "$pid"; exit 1; }
send "the click on Open ROM" mousemove --window "$wid" 60 528 click 1
game=$(find_window --name '^Tavrel$') || { kill "$pid"; echo "no game window"; exit 1; }
send "the game window's focus" windowfocus --sync "$game"
wait "$pid"
echo "first $?"

timeout 120 "$1" --play --frames 30 >"$2/out2.txt" 2>"$2/err2.txt" &
pid=$!
game=$(find_window --name '^Tavrel') || { kill "$pid"; echo "no second window"; exit 1; }
send "the second window's name" getwindowname "$game"
echo "second window $sent"
send "the second window's focus" windowfocus --sync "$game"
wait "$pid"
echo "second $?"
)sh";

TEST(RomPickerWindow, AChosenImageStartsTheGameAndIsRemembered) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    fs::create_directories(dir / "roms");
    const fs::path image = dir / "roms" / "game.bin";
    const auto made = support::run(TAVREL_TESTCART_PATH, {image.string(), "game"});
    ASSERT_EQ(made.status, 0) << made.err;

    const auto run = run_script(PICK_AND_PLAY, dir);
    EXPECT_NE(run.out.find("first 0\n"), std::string::npos) << run.out << support::read_file(dir / "err1.txt");
    EXPECT_EQ(support::read_file(dir / "out1.txt").rfind("Game: round=1-1 part=0 ticks=30 ", 0), 0u)
        << support::read_file(dir / "out1.txt");
    EXPECT_EQ(support::read_file(dir / "config" / "rom-path.txt"), image.string());

    // The next start reads the remembered image: the first window is the game's.
    EXPECT_NE(run.out.find("second window Tavrel\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("second 0\n"), std::string::npos) << run.out << support::read_file(dir / "err2.txt");
    EXPECT_EQ(support::read_file(dir / "out2.txt").rfind("Game: round=1-1 part=0 ticks=30 ", 0), 0u)
        << support::read_file(dir / "out2.txt");
}

// Waits until the picker's window shows the read error's colour where the
// message goes, below the fixed texts, and keeps that dump; then presses
// Escape.
constexpr const char* SCREENSHOT = R"sh(
dir=$2
timeout 90 "$1" --play --rom "$2/roms/missing.bin" >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
wid=$(find_window --name 'Locate ROM') || { kill "$pid"; echo "no window"; exit 1; }
window_shows 10 0 120 300 255 140 122 12 || { echo "no message drawn"; kill "$pid"; exit 1; }
mv "$2/shown.xwd" "$2/picker.xwd"
echo "xwd done"
send "the window's focus" windowfocus --sync "$wid"
send Escape key --window "$wid" Escape
wait "$pid"
echo "status $?"
)sh";

using Rgb = std::array<std::uint8_t, 3>;

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(int{a[c]} - int{b[c]}) > tolerance) return false;
    return true;
}

// The read error that opened the picker is drawn as one line in the message
// colour below the two fixed texts; the window's background shows where no
// widget is.
TEST(RomPickerWindow, ScreenshotShowsTheReadErrorInRedBelowTheFixedTexts) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    const auto run = run_script(SCREENSHOT, dir);
    ASSERT_NE(run.out.find("xwd done\n"), std::string::npos) << run.out << run.err << support::read_file(dir / "err.txt");
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << support::read_file(dir / "err.txt");

    constexpr Rgb MESSAGE{255, 140, 122}, WHITE{255, 255, 255}, BACKGROUND{19, 20, 24};
    // The dump that showed the message: the picker had drawn by then.
    const auto shot = support::read_xwd(dir / "picker.xwd");
    ASSERT_TRUE(shot.has_value()) << shot.error();
    ASSERT_EQ(shot->width, 760u);
    ASSERT_EQ(shot->height, 560u);
    std::set<std::uint32_t> red_rows, white_rows;
    for (std::uint32_t y = 0; y < shot->height; ++y) {
        for (std::uint32_t x = 0; x < shot->width; ++x) {
            if (near(shot->at(x, y), MESSAGE, 12)) red_rows.insert(y);
            if (near(shot->at(x, y), WHITE, 25)) white_rows.insert(y);
        }
    }
    ASSERT_FALSE(red_rows.empty());
    const std::uint32_t top = *red_rows.begin(), bottom = *red_rows.rbegin();
    EXPECT_LE(bottom - top, 20u) << "one line of text";
    // Two texts above it: a gap of background rows splits the white rows.
    std::size_t bands = 0;
    std::uint32_t last = 0;
    for (const std::uint32_t y : white_rows) {
        if (y >= top) break;
        if (bands == 0 || y > last + 8) ++bands;
        last = y;
    }
    EXPECT_EQ(bands, 2u);
    EXPECT_LT(last, top);
    // The background: right of the texts, inside the empty list, the corners.
    for (const auto& [x, y] : {std::pair{700u, 24u}, std::pair{700u, 300u}, std::pair{400u, 300u},
                               std::pair{5u, 5u}, std::pair{755u, 555u}}) {
        EXPECT_EQ(shot->at(x, y), BACKGROUND) << x << "," << y;
    }
}

}  // namespace
