// The desktop window as a user meets it: tavrel-native on a private X server,
// driven with xdotool and looked at with xwininfo and xwd.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "art_pack/png.hpp"
#include "cart/assets/stage_assets.hpp"
#include "game/devtools/save_state.hpp"
#include "settings/settings.hpp"
#include "support/common/fifo.hpp"
#include "support/common/process.hpp"
#include "support/desktop/present_log.hpp"
#include "support/desktop/xvfb.hpp"
#include "support/desktop/xwd.hpp"
#include "support/game/game_fixture.hpp"
#include "support/video/viewer_fixture.hpp"
#include "video/viewer.hpp"

namespace {

namespace fs = std::filesystem;

// Starts the demo, takes one screenshot and quits.
constexpr const char* ONE_SCREENSHOT = R"sh(
start --demo
shot 1
quit
)sh";

using Pixel = std::array<std::uint8_t, 3>;

// Shell functions every script uses, beside the timing log's (the program
// runs with TAVREL_PRESENT_LOG set, its standard error in "$dir/err.txt") and
// `send` for every xdotool step:
// `fail STEP` names the step that did not come, stops the program and ends
// the script; `wait_until STEP COMMAND...` runs the command until it
// succeeds, failing STEP after a minute; `start ARGS...` runs the program in
// the background (stdout and stderr to files), waits for its window, focuses
// it and waits for its first tick (ticks run only while the loop knows itself
// focused, and only then does it take keys); `wait_err TEXT N` waits until
// standard error holds N lines with TEXT; `shot N` presses F12 and waits for
// the Nth screenshot; `name_has TEXT` and `width_is W` look at the window's
// name and width; `click X Y` moves the pointer there, presses the left
// button and releases it, each once a picture has been drawn with the step
// before (so a GUI frame sees the button held), and waits for the pictures
// after the release; `settle` waits until the pictures drawn show everything
// sent so far, a window opened by it too; `quit` presses Escape and `stop`
// interrupts the program (as closing the window does), each reporting the
// exit status.
constexpr const char* PRELUDE = R"sh(
prog="$1"; dir="$2"; pid=""
fail() {
  echo "timed out: $1"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}
wait_until() {
  wu_step=$1; shift
  wu_end=$(($(date +%s) + 60))
  until "$@"; do
    [ "$(date +%s)" -ge "$wu_end" ] && fail "$wu_step"
    sleep 0.05
  done
}
start() {
  TAVREL_PRESENT_LOG=1 timeout 120 "$prog" "$@" >"$dir/out.txt" 2>"$dir/err.txt" &
  pid=$!
  wid=$(find_window --name '^Tavrel') || fail "the window"
  echo "$wid" >"$dir/wid.txt"
  send "the window's focus" windowfocus --sync "$wid"
  wait_ticks "$dir/err.txt" 1 || fail "the first tick"
}
err_count() {
  ec_n=$(grep -c "$1" "$dir/err.txt" 2>/dev/null)
  [ "${ec_n:-0}" -ge "$2" ]
}
wait_err() {
  wait_until "$2 lines with '$1' on standard error" err_count "$1" "$2"
}
shot() {
  send "F12 for screenshot $1" key F12
  wait_err "Screenshot saved: " "$1"
}
name_has() {
  send "the window's name" getwindowname "$wid"
  printf '%s\n' "$sent" | grep -q "$1"
}
width_is() {
  timeout 10 xwininfo -id "$wid" | grep -q "Width: $1\$"
}
settle() {
  wait_presents "$dir/err.txt" 3 || fail "the pictures after the step before"
}
click() {
  send "the pointer to $1,$2" mousemove --window "$wid" "$1" "$2"
  wait_presents "$dir/err.txt" 2 || fail "a picture with the pointer at $1,$2"
  send "the button down at $1,$2" mousedown 1
  wait_presents "$dir/err.txt" 2 || fail "a picture with the button held at $1,$2"
  send "the button up at $1,$2" mouseup 1
  settle
}
stop() {
  kill -INT "$pid"
  wait "$pid"
  echo "status $?"
}
quit() {
  send_closing Escape
  wait "$pid"
  echo "status $?"
}
)sh";

class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        fs::create_directories(dir_ / "config");
    }

    // Runs the script's body after the prelude; its output.
    support::RunResult script(const std::string& body, std::map<std::string, std::string> env = {}) {
        env.emplace("TAVREL_CONFIG", (dir_ / "config" / "settings.ini").string());
        env.emplace("TAVREL_VSYNC", "0");
        env.emplace("SDL_AUDIODRIVER", "dummy");
        env.emplace("TAVREL_ROM", "\x01unset");
        return support::run("/bin/sh",
                            {"-c",
                             std::string(support::FIND_WINDOW_SH) + support::SEND_SH + support::TICKS_SH +
                                 support::WINDOW_SHOWS_SH + PRELUDE + body,
                             "sh", TAVREL_NATIVE_PATH, dir_.path().string()},
                            env);
    }

    // What the program wrote to standard error, without the timing log.
    std::string err() const { return support::without_timing_lines(support::read_file(dir_ / "err.txt")); }
    std::string out() const { return support::read_file(dir_ / "out.txt"); }

    // The screenshots written so far, oldest first.
    std::vector<fs::path> screenshots() const {
        std::vector<fs::path> files;
        if (!fs::exists(dir_ / "config" / "screenshots")) return files;
        for (const auto& entry : fs::directory_iterator(dir_ / "config" / "screenshots")) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    // The screenshots of a run that ended with status 0, decoded; empty
    // (with the failure reported) unless there are `count` of them.
    std::vector<art_pack::DecodedPng> decoded_screenshots(const support::RunResult& run, std::size_t count) const {
        if (run.out.find("status 0\n") == std::string::npos) {
            ADD_FAILURE() << run.out << run.err << err();
            return {};
        }
        const auto files = screenshots();
        if (files.size() != count) {
            ADD_FAILURE() << files.size() << " screenshots\n" << err();
            return {};
        }
        std::vector<art_pack::DecodedPng> decoded;
        for (const auto& file : files) {
            auto png = art_pack::read_png(file);
            if (!png) {
                ADD_FAILURE() << file << ": " << png.error();
                return {};
            }
            decoded.push_back(std::move(*png));
        }
        return decoded;
    }

    static Pixel png_pixel(const art_pack::DecodedPng& png, std::uint32_t x, std::uint32_t y) {
        const auto& p = png.pixels[std::size_t{y} * png.width + x];
        return {p[0], p[1], p[2]};
    }

    support::Xvfb xvfb_;
    support::TempDir dir_;
};

TEST_F(DesktopWindow, ScreenshotHoldsThePictureAsShown) {
    const auto run = script(R"sh(
start --demo
shot 1
send "the window to 1920x1080" windowsize --sync "$wid" 1920 1080
settle
shot 2
quit
)sh");
    const auto shots = decoded_screenshots(run, 2);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(err().find("Screenshot saved: " + screenshots()[0].string() + "\n"), std::string::npos) << err();
    EXPECT_EQ(shots[0].width, 1194u);
    EXPECT_EQ(shots[0].height, 672u);
    EXPECT_EQ(png_pixel(shots[0], 477, 120), (Pixel{15, 24, 42}));
    EXPECT_EQ(shots[1].width, 1920u);
    EXPECT_EQ(shots[1].height, 896u);
}

TEST_F(DesktopWindow, ScanlinesDarkenEverySecondBand) {
    support::write_file(dir_ / "config" / "settings.ini", "[display]\nscanlines = 50\n");
    const auto shots = decoded_screenshots(script(ONE_SCREENSHOT), 1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(png_pixel(shots[0], 477, 120), (Pixel{15, 24, 42}));
    EXPECT_EQ(png_pixel(shots[0], 477, 123), (Pixel{7, 12, 21}));
}

TEST_F(DesktopWindow, F7ShrinksTheWindowAndSavesTheScale) {
    const auto run = script(R"sh(
start --demo
send F7 key F7
wait_until "the window 796 wide" width_is 796
timeout 10 xwininfo -id "$wid" | grep -E 'Width|Height'
send "the window's name" getwindowname "$wid"
echo "name $sent"
quit
)sh");
    EXPECT_NE(run.out.find("Width: 796\n"), std::string::npos) << run.out << err();
    EXPECT_NE(run.out.find("Height: 448\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("name Tavrel \u2014 Demo | scale 2x\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << err();
    EXPECT_NE(support::read_file(dir_ / "config" / "settings.ini").find("\nscale = 2\n"), std::string::npos);
}

TEST_F(DesktopWindow, LosingFocusGraysThePictureAndStopsTheTicks) {
    const auto run = script(R"sh(
start --demo
timeout 10 xwd -silent -id "$wid" -out "$dir/focused.xwd"
timeout 60 xmessage -geometry +1700+1000 other &
other=$!
owid=$(find_window --name '^xmessage') || fail "the other window"
send "the other window's focus" windowfocus --sync "$owid"
# The pass that sees the focus go runs no tick and draws the gray picture.
window_shows 477 120 477 120 13 13 13 0 || fail "the gray picture"
cp "$dir/shown.xwd" "$dir/unfocused.xwd"
echo "ticks $(reported_ticks "$dir/err.txt")"
sleep 0.5
echo "ticks $(reported_ticks "$dir/err.txt")"
kill "$other"
quit
)sh");
    ASSERT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
    const auto focused = support::read_xwd(dir_ / "focused.xwd");
    const auto unfocused = support::read_xwd(dir_ / "unfocused.xwd");
    ASSERT_TRUE(focused.has_value()) << focused.error();
    ASSERT_TRUE(unfocused.has_value()) << unfocused.error();
    EXPECT_EQ(focused->at(477, 120), (Pixel{15, 24, 42}));
    EXPECT_EQ(unfocused->at(477, 120), (Pixel{13, 13, 13}));
    // The two tick counts read half a second apart agree.
    const auto first = run.out.find("ticks ");
    ASSERT_NE(first, std::string::npos) << run.out;
    const auto second = run.out.find("ticks ", first + 1);
    ASSERT_NE(second, std::string::npos) << run.out;
    const std::string a = run.out.substr(first, run.out.find('\n', first) - first);
    const std::string b = run.out.substr(second, run.out.find('\n', second) - second);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, "ticks ");
    const std::string log = support::read_file(dir_ / "err.txt");
    EXPECT_EQ(log.rfind("present_us,period_us,ticks,pacing,audio_underrun_frames\n", 0), 0u) << log;
}

TEST_F(DesktopWindow, OverlayShowsInTheWindowButNotInTheScreenshot) {
    const auto run = script(R"sh(
start --demo
shot 1
send F2 key F2
settle
timeout 10 xwd -silent -id "$wid" -out "$dir/overlay.xwd"
shot 2
quit
)sh");
    const auto shots = decoded_screenshots(run, 2);
    ASSERT_EQ(shots.size(), 2u);
    const auto& before = shots[0];
    const auto& after = shots[1];
    const auto shown = support::read_xwd(dir_ / "overlay.xwd");
    ASSERT_TRUE(shown.has_value()) << shown.error();
    ASSERT_EQ(shown->width, 1194u);
    // The overlay sits in the top-right corner.
    std::size_t shown_differs = 0;
    std::size_t saved_differs = 0;
    for (std::uint32_t y = 0; y < 200; ++y) {
        for (std::uint32_t x = 894; x < 1194; ++x) {
            if (shown->at(x, y) != png_pixel(before, x, y)) ++shown_differs;
            if (png_pixel(after, x, y) != png_pixel(before, x, y)) ++saved_differs;
        }
    }
    EXPECT_GT(shown_differs, 1000u);
    EXPECT_EQ(saved_differs, 0u);
}

TEST_F(DesktopWindow, DevtoolsPanelShowsOverThePictureUntilF1AndKeepsItsLayout) {
    const auto run = script(R"sh(
start --demo --devtools
shot 1
timeout 10 xwd -silent -id "$wid" -out "$dir/panel.xwd"
send F1 key F1
settle
timeout 10 xwd -silent -id "$wid" -out "$dir/game.xwd"
shot 2
quit
)sh");
    const auto shots = decoded_screenshots(run, 2);
    ASSERT_EQ(shots.size(), 2u);
    const auto panel = support::read_xwd(dir_ / "panel.xwd");
    const auto game = support::read_xwd(dir_ / "game.xwd");
    ASSERT_TRUE(panel.has_value()) << panel.error();
    ASSERT_TRUE(game.has_value()) << game.error();
    // The title bar, active or not, and the window's background.
    const auto title = [](const Pixel& p) { return p == Pixel{48, 26, 31} || p == Pixel{28, 31, 36}; };
    const auto background = [](const Pixel& p) {
        return std::abs(p[0] - 19) <= 6 && std::abs(p[1] - 20) <= 6 && std::abs(p[2] - 24) <= 6;
    };
    EXPECT_TRUE(title(panel->at(600, 38))) << int{panel->at(600, 38)[0]} << "," << int{panel->at(600, 38)[1]};
    EXPECT_TRUE(background(panel->at(30, 300)));
    // After F1 the game shows there, as in the screenshot.
    EXPECT_FALSE(title(game->at(600, 38)));
    EXPECT_EQ(game->at(600, 38), png_pixel(shots[1], 600, 38));
    // Screenshots never hold the panel.
    std::size_t differs = 0;
    for (std::uint32_t y = 24; y < 644; ++y) {
        for (std::uint32_t x = 24; x < 744; ++x) differs += png_pixel(shots[0], x, y) != png_pixel(shots[1], x, y);
    }
    EXPECT_EQ(differs, 0u);
    const std::string layout = support::read_file(dir_ / "config" / "imgui.ini");
    const auto window = layout.find("[Window][Tavrel | F1]");
    ASSERT_NE(window, std::string::npos) << layout;
    EXPECT_NE(layout.find("Pos=24,24", window), std::string::npos) << layout;
    EXPECT_NE(layout.find("Size=720,620", window), std::string::npos) << layout;
}

// The fresh layout's places, in window pixels: the tabs and the Saves
// tab's thumbnail box.
constexpr int SAVES_TAB_X = 346, ART_TAB_X = 258, TAB_Y = 144;
constexpr std::uint32_t THUMB_LEFT = 322, THUMB_TOP = 194, THUMB_W = 280, THUMB_H = 196;

TEST_F(DesktopWindow, F5WithThePanelOpenSavesTheSlotAndTheSavesTabShowsIt) {
    const auto& image = support::game_image();
    support::write_file(dir_ / "game.bin", std::string(image.begin(), image.end()));
    const auto run = script(fmt::format(R"sh(
start --play --devtools --rom "$dir/game.bin"
send F5 key F5
wait_until "'saved' in the window's name" name_has saved
send "the window's name" getwindowname "$wid"
echo "name $sent"
click {} {}
timeout 10 xwd -silent -id "$wid" -out "$dir/saves.xwd"
stop
)sh",
                                        SAVES_TAB_X, TAB_Y),
                            {{"TAVREL_ART_PACKS", (dir_ / "packs").string()}});
    EXPECT_NE(run.out.find("name Tavrel | saved slot 1 (1-1 part 0)\n"), std::string::npos) << run.out << err();
    // The thumbnail went to the GUI while the panel was drawn, without error.
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << err();

    const std::string bytes = support::read_file(dir_ / "config" / "saves" / "slot-1.kqs");
    ASSERT_TRUE(bytes.starts_with("KQSAVE02")) << bytes.size();
    const auto state = devtools::SaveState::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), devtools::rom_key(image));
    ASSERT_TRUE(state.has_value()) << state.error();
    EXPECT_EQ(state->stage, (stage::id::StageId{1, 1, 0}));
    ASSERT_EQ(state->thumbnail.size(), devtools::THUMB_BYTES);

    // The Saves tab shows that thumbnail in its 280 x 196 box: the box's mean
    // colour is the thumbnail's (scaling moves colours, not their mean), and
    // the panel's background lies beside it.
    const auto shown = support::read_xwd(dir_ / "saves.xwd");
    ASSERT_TRUE(shown.has_value()) << shown.error();
    std::array<double, 3> thumb{}, box{};
    for (std::size_t i = 0; i < state->thumbnail.size(); ++i) thumb[i % 3] += state->thumbnail[i];
    for (std::uint32_t y = THUMB_TOP + 2; y < THUMB_TOP + THUMB_H - 2; ++y) {
        for (std::uint32_t x = THUMB_LEFT + 2; x < THUMB_LEFT + THUMB_W - 2; ++x) {
            for (std::size_t c = 0; c < 3; ++c) box[c] += shown->at(x, y)[c];
        }
    }
    const double box_pixels = double{THUMB_W - 4} * (THUMB_H - 4);
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(box[c] / box_pixels, thumb[c] / (devtools::THUMB_WIDTH * devtools::THUMB_HEIGHT), 6.0) << c;
    }
    const Pixel beside = shown->at(THUMB_LEFT + THUMB_W + 20, THUMB_TOP + THUMB_H / 2);
    EXPECT_TRUE(std::abs(beside[0] - 19) <= 6 && std::abs(beside[1] - 20) <= 6 && std::abs(beside[2] - 24) <= 6)
        << int{beside[0]} << "," << int{beside[1]} << "," << int{beside[2]};
}

TEST_F(DesktopWindow, ThePanelWithoutAConfigurationFolderWritesNoLayout) {
    fs::create_directories(dir_ / "work");
    const auto run = script(R"sh(
cd "$dir/work"
start --demo --devtools
settle
stop
)sh",
                            {{"TAVREL_CONFIG", "\x01unset"},
                             {"HOME", "\x01unset"},
                             {"XDG_CONFIG_HOME", "\x01unset"},
                             {"TAVREL_ART_PACKS", (dir_ / "packs").string()}});
    ASSERT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
    EXPECT_NE(err().find("settings: no config directory; set TAVREL_CONFIG to persist\n"), std::string::npos) << err();
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
        EXPECT_NE(entry.path().filename(), "imgui.ini") << entry.path();
    }
}

// The Art packs tab: a pack folder moved in while the tab shows the open
// list of packs joins the list, choosing it loads it (the setting names its
// folder) and the game picture shows its painted texels.
TEST_F(DesktopWindow, ArtPacksTabListsANewPackAndLoadsTheChosenOne) {
    const auto& image = support::game_image();
    support::write_file(dir_ / "game.bin", std::string(image.begin(), image.end()));
    const viewer::Viewer part(
        std::make_shared<const assets::StageAssets>(*assets::StageAssets::load_stage(image, {1, 1, 0})),
        viewer::View::Scene);
    const auto pack = support::stage_pack(part, 2, true);
    pack.write(dir_ / "packs" / "painted");
    pack.write(dir_ / "spare");
    // Both packs have one name: the list orders them by folder, so once
    // "late" is listed it is the entry under "Original", and the list has a
    // third entry (the tops of its letters show below the second's).
    const auto run = script(fmt::format(R"sh(
start --play --devtools --rom "$dir/game.bin"
shot 1
click {0} {1}
click 270 272
mv "$dir/spare" "$dir/packs/late"
window_shows 42 356 200 361 || fail "a third entry in the open list"
click 270 337
wait_until "the chosen pack in the settings file" grep -qs '^pack = late$' "$dir/config/settings.ini"
shot 2
stop
)sh",
                                        ART_TAB_X, TAB_Y),
                            {{"TAVREL_ART_PACKS", (dir_ / "packs").string()}});
    const auto shots = decoded_screenshots(run, 2);
    ASSERT_EQ(shots.size(), 2u);
    const std::string settings = support::read_file(dir_ / "config" / "settings.ini");
    EXPECT_NE(settings.find("\npack = late\n"), std::string::npos) << settings;
    const auto magenta = [](const art_pack::DecodedPng& png) {
        return std::count_if(png.pixels.begin(), png.pixels.end(),
                             [](const auto& p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; });
    };
    EXPECT_GT(magenta(shots[1]), magenta(shots[0]) + 1000) << magenta(shots[0]) << " " << magenta(shots[1]);
}

// The Gallery's sprite page: the player frame on the plain background inside
// the picture box; its palette page: the first line's swatches in the stage's
// colours, 30 pixels apart. The screenshot first makes sure the window shows
// pictures before anything is clicked.
TEST_F(DesktopWindow, GalleryShowsTheSpritePageAndThePaletteSwatches) {
    const auto& image = support::game_image();
    support::write_file(dir_ / "game.bin", std::string(image.begin(), image.end()));
    const auto run = script(R"sh(
start --play --devtools --rom "$dir/game.bin"
shot 1
click 424 144
click 270 301
click 270 366
send "the pointer away from the panel" mousemove --window "$wid" 900 600
settle
timeout 10 xwd -silent -id "$wid" -out "$dir/sprite.xwd"
click 270 301
click 270 392
send "the pointer away from the panel" mousemove --window "$wid" 900 600
settle
timeout 10 xwd -silent -id "$wid" -out "$dir/palettes.xwd"
stop
)sh",
                            {{"TAVREL_ART_PACKS", (dir_ / "packs").string()}});
    ASSERT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
    const auto sprite = support::read_xwd(dir_ / "sprite.xwd");
    const auto palettes = support::read_xwd(dir_ / "palettes.xwd");
    ASSERT_TRUE(sprite.has_value()) << sprite.error();
    ASSERT_TRUE(palettes.has_value()) << palettes.error();

    // The picture box of the fresh layout: 285 x 200 at (42, 401); the frame
    // at (160, 156) of 320 x 224 lands near (184, 540).
    const Pixel background{24, 26, 31};
    for (const auto& [x, y] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {45, 404}, {323, 404}, {45, 597}, {323, 597}, {184, 420}, {120, 540}, {250, 540}, {184, 590}}) {
        EXPECT_EQ(sprite->at(x, y), background) << x << "," << y;
    }
    std::size_t painted = 0;
    for (std::uint32_t y = 500; y < 546; ++y) {
        for (std::uint32_t x = 164; x < 205; ++x) painted += sprite->at(x, y) != background;
    }
    EXPECT_GT(painted, 0u);
    EXPECT_NE(sprite->at(40, 500), background);  // the panel beside the box

    const auto part = assets::StageAssets::load_stage(image, {1, 1, 0});
    ASSERT_TRUE(part.has_value()) << part.error();
    for (std::uint32_t i = 0; i < 16; ++i) {
        const render::Color c = part->palettes[0][i];
        EXPECT_EQ(palettes->at(52 + 30 * i, 639), (Pixel{c.r, c.g, c.b})) << i;
    }
}

TEST_F(DesktopWindow, EscapeEndsTheDemoWithTheSummaryLine) {
    const auto run = script(R"sh(
start --demo
quit
)sh");
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
    const std::string summary = out();
    EXPECT_EQ(summary.rfind("Engine demo: ticks=", 0), 0u) << summary;
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1) << summary;
}

// SDL turns an interrupt into a quit request: the run ends as when the
// window is closed.
TEST_F(DesktopWindow, InterruptEndsTheRunLikeClosingTheWindow) {
    const auto run = script(R"sh(
start --demo
stop
)sh");
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
    EXPECT_EQ(out().rfind("Engine demo: ticks=", 0), 0u) << out();
}

}  // namespace

namespace {

// Runs that meet a bad configuration: each names the problem and plays on.
TEST_F(DesktopWindow, BadConfigurationIsReportedAndTheDemoRunsOn) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::string settings;  // written to settings.ini when not empty
        bool settings_folder;  // settings.ini is a folder
        std::string message;   // the start of a line on standard error, or none
    };
    const std::string config = (dir_ / "config" / "settings.ini").string();
    const std::vector<Case> cases{
        {"unreadable settings", {}, "", true, "settings: could not read " + config + ": "},
        {"no configuration folder",
         {{"TAVREL_CONFIG", "\x01unset"}, {"HOME", "\x01unset"}, {"XDG_CONFIG_HOME", "\x01unset"}},
         "",
         false,
         "settings: no config directory; set TAVREL_CONFIG to persist\n"},
        {"unknown audio driver", {{"SDL_AUDIODRIVER", "no-such-driver"}}, "", false,
         "Audio unavailable; running muted: "},
        {"broken art pack", {}, "[art]\npack = no-such-pack\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "config");
        fs::create_directories(dir_ / "config");
        if (c.settings_folder) fs::create_directories(config);
        if (!c.settings.empty()) support::write_file(config, c.settings);
        const auto run = script(R"sh(
cd "$dir"
timeout 60 "$prog" --demo --frames 30 >"$dir/out.txt" 2>"$dir/err.txt"
echo "status $?"
)sh",
                                c.env);
        EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
        EXPECT_EQ(out().rfind("Engine demo: ticks=30 ", 0), 0u) << out();
        const std::string e = err();
        if (c.message.empty()) {
            EXPECT_EQ(e, "");
            continue;
        }
        const auto at = e.rfind(c.message, 0) == 0 ? 0 : e.find("\n" + c.message);
        ASSERT_NE(at, std::string::npos) << e;
        const std::string line = e.substr(at == 0 ? 0 : at + 1, e.find('\n', at + 1) - (at == 0 ? 0 : at + 1));
        if (c.settings_folder) {
            // A folder holds no settings to keep: nothing is saved over it.
            EXPECT_EQ(line, c.message + "Is a directory; using defaults (nothing is saved over it)");
        }
    }
    // Without a configuration folder nothing was written beside the program.
    EXPECT_FALSE(fs::exists(dir_ / "screenshots"));
}

// A settings file as users edit it, then F10 (volume up, which saves): a
// file the program could not read (text that is not UTF-8, a file no reader
// would reach the end of, a link to an endless device) is kept whole as
// settings.ini.bak before the save replaces it, one it could read keeps its
// settings, and the file saved keeps the permission bits of the one it
// replaced. Kept in a dotfiles folder through a link, the file is kept
// beside itself there, the start says where, and the link stays. A
// temporary profile file a killed run left is gone after the start.
TEST_F(DesktopWindow, F10KeepsASettingsFileItCouldNotRead) {
    const auto& image = support::game_image();
    support::write_file(dir_ / "game.bin", std::string(image.begin(), image.end()));
    const fs::path config = dir_ / "config" / "settings.ini";
    const fs::path linked = dir_ / "dotfiles" / "tavrel.ini";
    const std::string latin1 = "# Einstellungen f\xfcr Tavrel\n[display]\nscale = 2\n";
    struct Case {
        const char* name;
        std::string file;
        std::string older_backup;  // written first when not empty
        bool kept;                 // the file becomes the backup
        std::uint32_t scale;       // in the file after F10
        std::string reason = "not valid UTF-8 text";  // why a kept file could not be read
        std::uintmax_t length = 0;  // when not 0, the file is made this long (sparse) first
        fs::perms mode = fs::perms::unknown;  // when known, set on the file first
        bool linked = false;  // settings.ini links to the file in the dotfiles folder
    };
    const Case cases[] = {
        {"a Latin-1 comment", latin1, "", true, 3},
        {"a Latin-1 comment over an older backup", latin1, "older", true, 3},
        {"a byte-order mark first", "\xEF\xBB\xBF[display]\nscale = 2\n# Einstellungen f\xc3\xbcr Tavrel\n", "", false,
         2},
        {"an endless file", "", "", true, 3, "file exceeds 1 MiB", std::uintmax_t{64} << 30},
        {"a read-only file", "[display]\nscale = 2\n", "", false, 2, "", 0, fs::perms(0444)},
        {"a Latin-1 comment in a linked file", latin1, "", true, 3, "not valid UTF-8 text", 0, fs::perms::unknown,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "config");
        fs::remove_all(dir_ / "dotfiles");
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "dotfiles");
        const fs::path file = c.linked ? linked : config;
        const fs::path backup =
            c.linked ? fs::canonical(dir_ / "dotfiles") / "tavrel.ini.bak" : dir_ / "config" / "settings.ini.bak";
        if (c.linked) fs::create_symlink("../dotfiles/tavrel.ini", config);
        support::write_file(file, c.file);
        if (c.length != 0) fs::resize_file(file, c.length);
        if (c.mode != fs::perms::unknown) fs::permissions(file, c.mode);
        if (!c.older_backup.empty()) support::write_file(backup, c.older_backup);
        const pid_t killed = fork();
        if (killed == 0) _exit(0);
        waitpid(killed, nullptr, 0);
        const fs::path left = dir_ / "config" / fmt::format("profile.json.{}.tmp", killed);
        support::write_file(left, "{");
        const auto run = script(R"sh(
start --play --rom "$dir/game.bin"
send F10 key F10
wait_until "'volume 100%' in the window's name" name_has 'volume 100%'
send "the window's name" getwindowname "$wid"
echo "name $sent"
stop
)sh");
        EXPECT_NE(run.out.find("volume 100%\n"), std::string::npos) << run.out << err();
        EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << err();
        const std::string e = err();
        const std::string warning = "settings: could not read " + config.string() + ": " + c.reason +
                                    "; using defaults (saving keeps the file as " + backup.string() + ")\n";
        EXPECT_EQ(e.find(warning) != std::string::npos, c.kept) << e;
        if (c.kept && c.length != 0) {
            std::error_code missing;
            EXPECT_EQ(fs::file_size(backup, missing), c.length) << missing.message();
        } else if (c.kept) {
            EXPECT_EQ(support::read_file(backup), c.file);
        } else {
            EXPECT_FALSE(fs::exists(backup));
        }
        if (c.mode != fs::perms::unknown) {
            EXPECT_EQ(fs::status(config).permissions(), c.mode);
        }
        if (c.linked) {
            EXPECT_TRUE(fs::is_symlink(config));
            EXPECT_EQ(fs::read_symlink(config), "../dotfiles/tavrel.ini");
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "config" / "settings.ini.bak")));
            EXPECT_FALSE(fs::exists(linked.string() + ".tmp"));
        }
        const auto saved = settings::Settings::load(file);
        ASSERT_TRUE(saved.has_value()) << saved.error();
        EXPECT_EQ(saved->settings.scale, c.scale);
        EXPECT_TRUE(saved->warnings.empty());
        EXPECT_FALSE(fs::exists(dir_ / "config" / "settings.ini.tmp"));
        EXPECT_FALSE(fs::exists(left));
    }
}

// What is not a regular file where the settings belong (a FIFO, or a link to
// one, as a user stops a program keeping a file) holds no settings: the run
// says so at start, F10 saves nothing over it and says which file, and it
// stays as it was, with no backup made.
TEST_F(DesktopWindow, F10NeitherBacksUpNorReplacesWhatIsNotARegularFile) {
    const auto& image = support::game_image();
    support::write_file(dir_ / "game.bin", std::string(image.begin(), image.end()));
    const fs::path config = dir_ / "config" / "settings.ini";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a link to a FIFO" : "a FIFO");
        fs::remove_all(dir_ / "config");
        fs::remove(dir_ / "elsewhere.fifo");
        fs::create_directories(dir_ / "config");
        const fs::path fifo = linked ? dir_ / "elsewhere.fifo" : config;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (linked) fs::create_symlink(fifo, config);
        const support::FifoReader reader(fifo);
        const auto run = script(R"sh(
start --play --rom "$dir/game.bin"
send F10 key F10
wait_until "'volume 100%' in the window's name" name_has 'volume 100%'
stop
)sh");
        EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << err();
        const std::string e = err();
        EXPECT_NE(e.find("settings: could not read " + config.string() +
                         ": not a regular file; using defaults (nothing is saved over it)\n"),
                  std::string::npos)
            << e;
        EXPECT_NE(e.find("settings: could not save " + config.string() + ": not a regular file\n"), std::string::npos)
            << e;
        EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
        if (linked) {
            EXPECT_EQ(fs::read_symlink(config), fifo);
        }
        EXPECT_FALSE(reader.written());
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "config" / "settings.ini.bak")));
        EXPECT_FALSE(fs::exists(dir_ / "config" / "settings.ini.tmp"));
    }
}

// A FIFO where the continue file and the profile belong, as a user stops a
// program keeping a file: the run names each by its full path on standard
// error, once, where the title's status line and the practice hint cut it,
// and leaves both as they are.
TEST_F(DesktopWindow, AFifoInPlaceOfTheContinueFileOrTheProfileIsNamedInFull) {
    const auto& image = support::game_image();
    support::write_file(dir_ / "game.bin", std::string(image.begin(), image.end()));
    const fs::path continue_file = dir_ / "config" / "continue.kqs";
    const fs::path profile = dir_ / "config" / "profile.json";
    ASSERT_EQ(::mkfifo(continue_file.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
    const support::FifoReader continue_reader(continue_file);
    const support::FifoReader profile_reader(profile);
    const std::string messages[] = {
        "Continue unavailable: " + continue_file.string() + ": not a regular file\n",
        "PROFILE READ ERROR: " + profile.string() + ": not a regular file\n",
    };
    const auto run = script(R"sh(
start --play --rom "$dir/game.bin"
wait_err "^Continue unavailable: " 1
wait_err "^PROFILE READ ERROR: " 1
stop
)sh");
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << err();
    const std::string e = err();
    for (const std::string& message : messages) {
        const auto at = e.find(message);
        EXPECT_NE(at, std::string::npos) << e;
        EXPECT_EQ(e.find(message, at + 1), std::string::npos) << "twice:\n" << e;
    }
    EXPECT_EQ(fs::symlink_status(continue_file).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(profile).type(), fs::file_type::fifo);
    EXPECT_FALSE(continue_reader.written());
    EXPECT_FALSE(profile_reader.written());
}

// The sanitizer build's program, run by hand with its leak check on and the
// suite's suppressions, ends a window run without a leak report (in other
// builds there is no leak check and this simply runs).
TEST_F(DesktopWindow, AWindowRunEndsWithoutALeakReport) {
    const auto run = script(R"sh(
timeout 60 "$prog" --demo --frames 30 >"$dir/out.txt" 2>"$dir/err.txt"
echo "status $?"
)sh",
                            {{"ASAN_OPTIONS", "detect_leaks=1"}});
    EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
    EXPECT_EQ(err().find("LeakSanitizer"), std::string::npos) << err();
    EXPECT_TRUE(out().starts_with("Engine demo: ticks=30 ")) << out();
}

TEST_F(DesktopWindow, SoftwareRendererShowsTheFlatPicture) {
    support::write_file(dir_ / "config" / "settings.ini", "[display]\ncrt = 1\n");
    const auto shots = decoded_screenshots(script(ONE_SCREENSHOT, {{"SDL_RENDER_DRIVER", "software"}}), 1);
    ASSERT_EQ(shots.size(), 1u);
    // No curved edge (the CRT pass leaves the corners black): the flat picture.
    EXPECT_EQ(png_pixel(shots[0], 1, 1), png_pixel(shots[0], 4, 4));
    EXPECT_NE(png_pixel(shots[0], 1, 1), (Pixel{0, 0, 0}));
    EXPECT_EQ(png_pixel(shots[0], 477, 120), (Pixel{15, 24, 42}));
}

TEST_F(DesktopWindow, UnwritableScreenshotFolderIsReportedAndPlayGoesOn) {
    support::write_file(dir_ / "config" / "screenshots", "not a folder");
    const auto run = script(R"sh(
start --demo
send F12 key F12
wait_err "screenshot" 1
send F7 key F7
wait_until "scale 2 in the settings file" grep -qs '^scale = 2$' "$dir/config/settings.ini"
quit
)sh");
    ASSERT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << run.err << err();
    const std::string e = err();
    EXPECT_EQ(e.find("Screenshot saved"), std::string::npos) << e;
    EXPECT_NE(e.find("Could not save screenshot in " + (dir_ / "config" / "screenshots").string() + ": "),
              std::string::npos)
        << e;
    EXPECT_NE(support::read_file(dir_ / "config" / "settings.ini").find("\nscale = 2\n"), std::string::npos);
}

}  // namespace
