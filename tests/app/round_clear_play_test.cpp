// A round cleared in direct play, as a user runs it: tavrel-native --headless
// --play with a tape on a builder image whose round 1 has one substage, whose
// last part ends a few steps from the start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart/stage/sections.hpp"
#include "support/cart_round_screens.hpp"
#include "support/cartridge.hpp"
#include "support/process.hpp"

namespace {

struct RoundClearRun {
    support::TempDir dir;
    std::string rom = (dir / "short.bin").string();
    std::string tape = (dir / "right.tape").string();

    RoundClearRun() {
        std::vector<std::uint8_t> image = support::round_screens::short_game();
        const auto sections = stage::sections::sections(image, 0, 0);
        if (!sections || sections->size() != 2) throw std::logic_error("1-1 has two parts");
        const auto& last = (*sections)[1];
        support::put_word(image, last.address + 2 * 5, static_cast<std::uint16_t>(last.decoded(2) + 60));
        support::force_release_crc(image);
        support::write_file(rom, std::string(image.begin(), image.end()));
        // Right for two seconds, then nothing.
        support::write_file(tape, "2 * 120\n0 * 1880\n");
    }

    support::RunResult play(unsigned frames) const {
        return support::run_native({"--headless", "--play", "--rom", rom, "--round", "1", "--substage", "1", "--part", "1",
                                    "--input-script", tape, "--frames", std::to_string(frames)});
    }
};

TEST(RoundClearPlay, TheTallyAndTheCardLeadToTheNextRound) {
    const RoundClearRun run;
    struct Case {
        unsigned frames;
        std::string starts, ends;
    };
    const Case cases[] = {
        {150, "Game: round=1-1 part=1 ticks=150 ", " mode=RoundClear\n"},
        {1100, "Game: round=1-1 part=1 ticks=1100 ", " mode=RoundCard\n"},
        {2000, "Game: round=2-1 part=0 ticks=2000 ", " mode=Game\n"},
    };
    for (const Case& c : cases) {
        const auto r = run.play(c.frames);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.starts_with(c.starts)) << r.out;
        EXPECT_TRUE(r.out.ends_with(c.ends)) << r.out;
    }
}

}  // namespace
