// A round cleared in direct play, as a user runs it: tavrel-native --headless
// --play with a tape on a builder image whose round 1 has one substage, whose
// last part ends a few steps from the start.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cart/stage/sections.hpp"
#include "front/round_screens.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/round_screens.hpp"
#include "support/common/process.hpp"
#include "support/front/round_screens_fixture.hpp"

namespace {

struct RoundClearRun {
    support::TempDir dir;
    std::string rom = (dir / "short.bin").string();
    std::string tape = (dir / "right.tape").string();

    RoundClearRun() {
        std::vector<std::uint8_t> image = support::round_screens::short_game();
        const auto sections = stage::sections::sections(image, 0, 0);
        // Round 1-1 must have exactly two sections, otherwise construction throws.
        if (!sections || sections->size() != 2) throw std::logic_error("1-1 has two parts");
        const auto& last = (*sections)[1];
        // Writes the last section's decoded(2) value plus 60 into the word five words past its
        // start. force_release_crc then sets the image's checksum again after the edit.
        support::put_word(image, last.address + 2 * 5, static_cast<std::uint16_t>(last.decoded(2) + 60));
        support::force_release_crc(image);
        support::write_file(rom, std::string(image.begin(), image.end()));
        // Right for two seconds, then nothing.
        support::write_file(tape, "2 * 120\n0 * 1880\n");
    }

    // The start is fixed at round 1, substage 1, part 1. `extra` arguments go after the fixed
    // ones.
    support::RunResult play(unsigned frames, std::vector<std::string> extra = {}) const {
        std::vector<std::string> args{"--headless", "--play",       "--rom", rom, "--round", "1", "--substage", "1", "--part",
                                      "1",          "--input-script", tape, "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        return support::run_native(args);
    }
};

// The score column of each trace row of round 1, then the first of round 2.
std::vector<std::uint32_t> round_one_scores(const std::string& trace) {
    std::istringstream in(trace);
    std::string line;
    std::getline(in, line);  // header
    std::vector<std::uint32_t> out;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        // Column 12 is the score and column 9 is the round. Rows are read up to and including the
        // first row of round 2. A short row makes `at` throw.
        out.push_back(static_cast<std::uint32_t>(std::stoul(cells.at(12))));
        if (cells.at(9) == "2") break;
    }
    return out;
}

TEST(RoundClearPlay, TheTallyAndTheCardLeadToTheNextRound) {
    const RoundClearRun run;
    struct Case {
        unsigned frames;
        std::string starts, ends;
    };
    // Round clear is still showing at 150 ticks and the round card at 1100. At 2000 ticks play is
    // in round 2 at part 0.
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

TEST(RoundClearPlay, TheTallysBonusesReachTheNextRoundsScore) {
    const RoundClearRun run;
    const std::string trace = (run.dir / "trace.csv").string();
    const auto r = run.play(1500, {"--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    // The bonuses are recomputed from a game placed at 1, 1, 1. The run must earn the perfect
    // bonus.
    const game::Game cleared = support::round_screens::game_on(support::round_screens::short_image(), {1, 1, 1});
    const auto bonuses = round_screens::bonuses(cleared);
    ASSERT_TRUE(bonuses.perfect);
    std::uint32_t total = 0;
    for (const std::uint32_t b : bonuses.values) total += b;
    // The count adds at most 1000 a tick to the held game's score.
    const auto scores = round_one_scores(support::read_file(trace));
    ASSERT_GT(scores.size(), 2u);
    // The difference is unsigned, so a falling score would wrap to a huge value and fail this
    // check too.
    for (std::size_t t = 1; t < scores.size(); ++t) EXPECT_LE(scores[t] - scores[t - 1], 1000u) << t;
    // Round 2's first score must be round 1's first score plus exactly the bonus total, so nothing
    // else scored in between.
    EXPECT_EQ(scores.back(), scores.front() + total);
}

}  // namespace
