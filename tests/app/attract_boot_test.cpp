// The attract demo through the executable: left alone, the title gives way to
// the demo, which plays its tape and hands over to the boot logo.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/attract.hpp"
#include "support/common/process.hpp"

namespace {

// The first tick after which the demo is the current mode: the title comes at
// tick 428 and, left alone, gives way to the demo 777 ticks later.
constexpr int DEMO_STARTS = 1205;
// 14 ticks of fade-in, 1800 tape ticks, 14 of fade-out.
constexpr int DEMO_TICKS = 14 + 1800 + 14;

TEST(AttractCommandLine, TheIdleTitleShowsTheDemoThenTheBootLogo) {
    support::TempDir dir;
    const std::string rom = (dir / "attract.bin").string();
    const auto& image = support::attract_tables::quiet_image();
    support::write_file(rom, std::string(image.begin(), image.end()));
    // No button at all: the title is left alone.
    const std::string tape = (dir / "idle.tape").string();
    support::write_file(tape, "0 * 4000\n");
    struct Case {
        int frames;
        std::string mode;
    };
    // The router raised the demo counter to 1 before building the demo: demo 1, 1-1 part 1.
    for (const Case& c : {Case{DEMO_STARTS - 1, "Title"}, Case{DEMO_STARTS, "Demo"},
                          Case{DEMO_STARTS + DEMO_TICKS - 1, "Demo"}, Case{DEMO_STARTS + DEMO_TICKS, "TohlLogo"}}) {
        const auto r = support::run_native(
            {"--boot", "--headless", "--rom", rom, "--input-script", tape, "--frames", std::to_string(c.frames)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("Game: ")) << r.out;
        EXPECT_NE(r.out.find(" ticks=" + std::to_string(c.frames) + " frame="), std::string::npos) << r.out;
        EXPECT_TRUE(r.out.ends_with(" mode=" + c.mode + "\n")) << c.frames << ": " << r.out;
        if (c.mode == "Demo") {
            EXPECT_NE(r.out.find("round=1-1 part=1 "), std::string::npos) << r.out;
        }
    }
}

}  // namespace
