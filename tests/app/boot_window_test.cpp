// The full game in a window on a private X server with nobody at the keys:
// the title's idle countdown asks for the attract demo, which the front
// preset cannot give, so the boot logo comes back.

#include <gtest/gtest.h>

#include <string>

#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

// Starts the program, focuses its window as soon as it shows (ticks run only
// with focus) and waits for the frame limit to end it; every step has a time
// limit.
constexpr const char* SCRIPT = R"sh(
timeout 120 "$1" --boot --rom "$2/front.bin" --frames "$3" >"$2/out.txt" 2>"$2/err.txt" &
pid=$!
wid=$(find_window --name '^Tavrel') || { kill "$pid"; echo "no window"; exit 1; }
send "the window's focus" windowfocus --sync "$wid"
wait "$pid"
echo "status $?"
)sh";

TEST(BootWindow, TheIdleTitleFallsBackToTheBootLogo) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    const auto& image = support::preset_image("front");
    support::write_file(dir / "front.bin", std::string(image.begin(), image.end()));
    struct Case {
        int frames;
        const char* mode;
    };
    // The title comes on tick 428 and finishes its fade-in; 720 ticks later
    // it asks for the demo, fades out over 14 ticks and, without a demo
    // stage, the boot logo takes over on tick 1205.
    for (const Case c : {Case{1204, "Title"}, Case{1205, "TohlLogo"}}) {
        const auto run = support::run("/bin/sh",
                                      {"-c", std::string(support::FIND_WINDOW_SH) + support::SEND_SH + SCRIPT, "sh",
                                       TAVREL_NATIVE_PATH, dir.path().string(), std::to_string(c.frames)},
                                      {{"TAVREL_CONFIG", (dir / "settings.ini").string()},
                                       {"TAVREL_VSYNC", "0"},
                                       {"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_NE(run.out.find("status 0\n"), std::string::npos)
            << run.out << run.err << support::read_file(dir / "err.txt");
        const std::string out = support::read_file(dir / "out.txt");
        EXPECT_TRUE(out.starts_with("Game: ticks=" + std::to_string(c.frames) + " frame=")) << out;
        EXPECT_TRUE(out.ends_with(std::string(" mode=") + c.mode + "\n")) << out;
        EXPECT_EQ(support::read_file(dir / "err.txt").find("error"), std::string::npos);
    }
}

}  // namespace
