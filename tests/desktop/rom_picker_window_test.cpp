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
send_closing Escape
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

// Where the picker drew its widgets, from a dump of its window (its layout
// moves down with each line the read error above the list wraps onto, and
// the widgets may then reach below the window). Down the column x = 24 lie
// the text fields ("Folder", "ROM file") and the buttons ("Go", "Open ROM")
// as runs of their colours; the list's row is the white text between "Go"
// and the "ROM file" field. `picker_places` prints the row's middle, the
// field's top and bottom, then the middle of "Open ROM" and 1 when the
// widgets fit in the window, or 0 and 0 when they do not (the picker then
// draws a scrollbar from its second frame on; until one shows, the layout
// may still change). `picker_places end` prints the middle of "Open ROM"
// once the window shows its end: the button whole, the window's padding
// below it.
constexpr const char* PICKER_PLACES = R"sh(
picker_places() {
  window_reads '
    sub is { my ($p, @c) = @_; for (0 .. 2) { return 0 if abs($p->[$_] - $c[$_]) > 4 } return 1 }
    my (@runs, $last);
    for my $y (0 .. $h - 1) {
      my @p = px(24, $y);
      my $kind = is(\@p, 71, 33, 41) ? "button" : is(\@p, 38, 41, 48) ? "field" : "";
      if ($kind ne "" && $kind eq $last) { $runs[-1][2] = $y } elsif ($kind ne "") { push @runs, [$kind, $y, $y] }
      $last = $kind;
    }
    @runs = grep { $_->[2] - $_->[1] >= 9 } @runs;
    my $middle = sub { int(($_[0][1] + $_[0][2]) / 2) };
    if (@ARGV && $ARGV[0] eq "end") {
      my $open = $runs[-1];
      exit 1 unless $open && $open->[0] eq "button" && $open->[2] - $open->[1] >= 24 && $open->[2] + 12 < $h;
      print $middle->($open), "\n";
      exit 0;
    }
    exit 1 unless join(" ", map { $_->[0] } @runs) =~ /^field button field( button)?$/;
    my (undef, $go, $file, $open) = @runs;
    my ($top, $bottom);
    for my $y ($go->[2] + 1 .. $file->[1] - 1) {
      for my $x (30 .. 300) {
        my @p = px($x, $y);
        next if grep { $_ < 200 } @p;
        $top //= $y;
        $bottom = $y;
        last;
      }
    }
    exit 1 unless defined $top;
    my $fits = $open && $open->[2] + 16 < $h;
    my $scrollbar = grep { my @p = px($w - 8, $_); is(\@p, 79, 79, 79) } 0 .. $h - 1;
    exit 1 unless $fits || $scrollbar >= 10;
    print int(($top + $bottom) / 2), " $file->[1] $file->[2] ", $fits ? $middle->($open) . " 1" : "0 0", "\n";
    exit 0' "$@"
}
)sh";

support::RunResult run_script(const char* script, const support::TempDir& dir) {
    return support::run("/bin/sh",
                        {"-c",
                         std::string(support::FIND_WINDOW_SH) + support::SEND_SH + support::WINDOW_SHOWS_SH +
                             PICKER_PLACES + script,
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

// Chooses the only image in the list and opens it (clicks where the picker
// drew them: the list's row, then "Open ROM", scrolled into the window when
// it lies below), lets the game run its 30 ticks, then starts again with no
// --rom.
constexpr const char* PICK_AND_PLAY = R"sh(
dir=$2
timeout 120 "$1" --play --frames 30 --rom "$2/roms/missing.bin" >"$2/out1.txt" 2>"$2/err1.txt" &
pid=$!
wid=$(find_window --name 'Locate ROM') || { kill "$pid"; echo "no picker window"; exit 1; }
send "the picker's focus" windowfocus --sync "$wid"
# The list's row, once drawn; then the path it puts in the ROM file field.
places=$(picker_places) || { echo "no list row drawn"; kill "$pid"; exit 1; }
read -r row field_top field_bottom open fits <<EOF
$places
EOF
send "the click on the list's row" mousemove --window "$wid" 100 "$row" click 1
window_shows 30 "$field_top" 300 "$field_bottom" || { echo "no path in the ROM file field"; kill "$pid"; exit 1; }
if [ "$fits" = 0 ]; then
  send "the wheel down to the picker's end" click --repeat 4 5
  open=$(picker_places end) || { echo "Open ROM not scrolled into the window"; kill "$pid"; exit 1; }
fi
send "the click on Open ROM" mousemove --window "$wid" 60 "$open" click 1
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
// Escape. The image is named from the folder the program starts in, so the
// error names that short path, whatever the temporary folder's length.
constexpr const char* SCREENSHOT = R"sh(
dir=$2
cd "$dir" || exit 1
timeout 90 "$1" --play --rom roms/missing.bin >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
wid=$(find_window --name 'Locate ROM') || { kill "$pid"; echo "no window"; exit 1; }
window_shows 10 0 120 300 255 140 122 12 || { echo "no message drawn"; kill "$pid"; exit 1; }
mv "$2/shown.xwd" "$2/picker.xwd"
echo "xwd done"
send_closing Escape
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
