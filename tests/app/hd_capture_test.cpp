// A high-resolution pack on the desktop: the asset viewer in a scale-3 window
// with a scale-4 pack, its --capture file against the F12 screenshot.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "art_pack/png.hpp"
#include "support/common/process.hpp"
#include "support/desktop/present_log.hpp"
#include "support/desktop/xvfb.hpp"
#include "support/video/viewer_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Focuses the window and, once the loop has run a tick (it takes keys only
// while it knows itself focused), presses F12, waits for the screenshot to be
// saved, then presses Escape. A step that does not come within a minute is
// named and the program stopped.
constexpr const char* SCRIPT = R"sh(
TAVREL_PRESENT_LOG=1 timeout 60 "$1" --assets --rom "$2/stage.bin" --capture "$2/out.ppm" >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
fail() {
  echo "timed out: $1"
  kill "$pid"
  exit 1
}
wid=$(find_window --name '^Tavrel') || fail "the window"
send "the window's focus" windowfocus --sync "$wid"
wait_ticks "$2/err.txt" 1 || fail "the first tick"
send F12 key --window "$wid" F12
end=$(($(date +%s) + 60))
until grep -q "^Screenshot saved: " "$2/err.txt"; do
  [ "$(date +%s)" -ge "$end" ] && fail "the screenshot"
  sleep 0.05
done
send_closing Escape
wait "$pid"
echo "status $?"
)sh";

TEST(HdCapture, CaptureAtOutputScaleEqualsTheScreenshot) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    fs::create_directories(dir / "config");
    const auto& image = support::stage_image();
    support::write_file(dir / "stage.bin", std::string(image.begin(), image.end()));
    support::stage_pack(support::stage_viewer({1, 1, 0}), 4, true).write(dir / "pack");
    support::write_file(dir / "config" / "settings.ini",
                        fmt::format("[display]\nscale = 3\n[art]\npack = {}\n", (dir / "pack").string()));

    const auto run = support::run("/bin/sh",
                                  {"-c",
                                   std::string(support::FIND_WINDOW_SH) + support::SEND_SH + support::TICKS_SH +
                                       SCRIPT,
                                   "sh", TAVREL_NATIVE_PATH, dir.path().string()},
                                  {{"HOME", dir.path().string()},
                                   {"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
                                   {"TAVREL_ROM", "\x01unset"},
                                   {"TAVREL_VSYNC", "0"},
                                   {"SDL_AUDIODRIVER", "dummy"}});
    const std::string err = support::without_timing_lines(support::read_file(dir / "err.txt"));
    ASSERT_NE(run.out.find("status 0\n"), std::string::npos) << run.out << err;
    EXPECT_EQ(err.find("Could not load artwork"), std::string::npos) << err;

    const std::string ppm = support::read_file(dir / "out.ppm");
    const std::string header = "P6\n1194 672\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + std::size_t{1194} * 672 * 3);
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    // The painted texels show.
    EXPECT_NE(ppm.find("\xFF\x00\xFF", header.size()), std::string::npos);

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(dir / "config" / "screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    const auto png = art_pack::read_png(shots[0]);
    ASSERT_TRUE(png.has_value()) << png.error();
    ASSERT_EQ(png->width, 1194u);
    ASSERT_EQ(png->height, 672u);
    std::size_t different = 0, magenta = 0;
    for (std::size_t i = 0; i < png->pixels.size(); ++i) {
        const auto& px = png->pixels[i];
        const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + header.size() + 3 * i);
        different += px[0] != rgb[0] || px[1] != rgb[1] || px[2] != rgb[2];
        magenta += px[0] == 255 && px[1] == 0 && px[2] == 255;
    }
    EXPECT_EQ(different, 0u);
    EXPECT_GT(magenta, 0u);
}

}  // namespace
