// The picker as a user meets it: tavrel-native on a private X server with no
// image anywhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.hpp"
#include "support/xvfb.hpp"

namespace {

namespace fs = std::filesystem;

// Starts the program, waits for its window, reports the window's name and
// size, presses Escape and reports the program's exit status; every step has
// a time limit.
constexpr const char* SCRIPT = R"sh(
timeout 30 "$1" --play --rom "$2/roms/missing.bin" >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
wid=$(timeout 15 xdotool search --sync --name 'Locate ROM' | head -n 1)
[ -n "$wid" ] || { kill "$pid"; exit 1; }
echo "name $(timeout 10 xdotool getwindowname "$wid")"
timeout 10 xwininfo -id "$wid" | grep -E 'Width|Height'
timeout 10 xdotool windowfocus --sync "$wid"
sleep 0.3
timeout 10 xdotool key --window "$wid" Escape
wait "$pid"
echo "status $?"
)sh";

TEST(RomPickerWindow, OpensWithItsTitleAndEscapeEndsTheProgram) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    fs::create_directories(dir / "roms");
    fs::create_directories(dir / "config");
    const auto run = support::run("/bin/sh", {"-c", SCRIPT, "sh", TAVREL_NATIVE_PATH, dir.path().string()},
                                  {{"HOME", dir.path().string()},
                                   {"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
                                   {"XDG_CONFIG_HOME", "\x01unset"},
                                   {"TAVREL_ROM", "\x01unset"}});
    EXPECT_NE(run.out.find("name Tavrel \xE2\x80\x94 Locate ROM\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("Width: 760\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Height: 560\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << support::read_file(dir / "err.txt");
    EXPECT_EQ(support::read_file(dir / "out.txt"), "");
    EXPECT_TRUE(fs::is_empty(dir / "config"));
    EXPECT_TRUE(fs::is_empty(dir / "roms"));
}

}  // namespace
