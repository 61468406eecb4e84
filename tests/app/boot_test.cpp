// The full game without a window: tavrel-native --boot --headless on a
// builder image, checked by what it prints and writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless.hpp"
#include "support/cartridge.hpp"
#include "support/process.hpp"

namespace {

struct BootRun {
    support::TempDir dir;
    std::string rom = (dir / "front.bin").string();
    std::string trace = (dir / "trace.csv").string();

    explicit BootRun(std::string_view preset = "front") {
        const auto& image = support::preset_image(preset);
        support::write_file(rom, std::string(image.begin(), image.end()));
    }

    support::RunResult boot(std::vector<std::string> extra) const {
        std::vector<std::string> args{"--boot", "--headless", "--rom", rom};
        args.insert(args.end(), extra.begin(), extra.end());
        return support::run_native(args);
    }
};

std::string trace_rows(int ticks) {
    std::string out(TRACE_HEADER);
    for (int t = 0; t < ticks; ++t) out += std::to_string(t) + ",,,,,,,,false,,,,,\n";
    return out;
}

TEST(BootCommandLine, StartsAtTheBootLogoAndReachesTheTitle) {
    const BootRun run;
    struct Case {
        int frames;
        std::string mode;
    };
    // The front preset holds no story picture: the story gives way to the
    // title on its first tick.
    for (const Case& c : {Case{1, "TohlLogo"}, Case{215, "TohlLogo"}, Case{216, "Intro"}, Case{427, "Story"},
                          Case{428, "Title"}}) {
        const auto r = run.boot({"--frames", std::to_string(c.frames), "--trace", run.trace, "--disable-effect",
                                 "parallax"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("Game: ticks=" + std::to_string(c.frames) + " frame=")) << r.out;
        EXPECT_TRUE(r.out.ends_with(" mode=" + c.mode + "\n")) << r.out;
        EXPECT_EQ(support::read_file(run.trace), trace_rows(c.frames));
    }
}

TEST(BootCommandLine, PlaysTheIntroTheStoryAndTheScenesBeforeTheTitle) {
    const BootRun run("cinema");
    struct Case {
        int frames;
        std::string mode;
    };
    // The logo sequence hands over on tick 427; the story runs 2024 ticks,
    // the scene sequence 663.
    for (const Case& c : {Case{2450, "Story"}, Case{2451, "Intro"}, Case{3113, "Intro"}, Case{3114, "Title"}}) {
        const auto r = run.boot({"--frames", std::to_string(c.frames)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with(" mode=" + c.mode + "\n")) << c.frames << ": " << r.out;
    }
}

}  // namespace
