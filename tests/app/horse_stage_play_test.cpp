// The horse stage as a user plays it: tavrel-native --headless --play --round
// 2 with the scripted input, checked by its summary line and trace.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/riding.hpp"
#include "support/common/process.hpp"

namespace {

namespace riding = support::riding;

// The view stops where the guard wakes: camera x + 320 + 64 > his x.
constexpr std::int32_t STOP = riding::GUARD_X - 320 - 64 + 1;

struct HorseRun {
    support::TempDir dir;
    std::string rom = (dir / "game.bin").string();
    std::string trace = (dir / "trace.csv").string();

    explicit HorseRun(const std::vector<std::uint8_t>& image) {
        support::write_file(rom, std::string(image.begin(), image.end()));
    }

    support::RunResult play(unsigned frames) const {
        return support::run_native({"--headless", "--play", "--rom", rom, "--round", "2", "--substage", "1", "--frames",
                                    std::to_string(frames), "--trace", trace});
    }

    // The camera x and substage columns of every row.
    std::vector<std::pair<std::int32_t, std::string>> rows() const {
        std::vector<std::pair<std::int32_t, std::string>> out;
        std::istringstream in(support::read_file(trace));
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::istringstream row(line);
            for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
            out.emplace_back(std::stoi(cells.at(5)), cells.at(10));
        }
        return out;
    }
};

TEST(HorseStagePlay, TheViewStopsAtTheGuardAndHisFallLeadsToTheNextSubstage) {
    const HorseRun run(riding::frail_guard_image());
    const auto r = run.play(1500);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Game: round=2-2 ")) << r.out;
    const auto rows = run.rows();
    ASSERT_EQ(rows.size(), 1500u);
    std::size_t t = 0;
    while (t < rows.size() && rows[t].first < STOP) {
        EXPECT_EQ(rows[t].first, static_cast<std::int32_t>(t)) << "one pixel a tick";
        ++t;
    }
    ASSERT_LT(t, rows.size());
    // Held there until the substage changes.
    for (; t < rows.size() && rows[t].second == "1"; ++t) EXPECT_EQ(rows[t].first, STOP) << t;
    ASSERT_LT(t, rows.size());
    EXPECT_EQ(rows[t].second, "2");
}

TEST(HorseStagePlay, WhileTheGuardFightsTheViewNeverRunsPastHim) {
    const HorseRun run(support::preset_image("game"));
    const auto r = run.play(6000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Game: round=2-1 part=0 ")) << r.out;
    EXPECT_NE(r.out.find(" camera=(" + std::to_string(STOP) + ", 0) "), std::string::npos) << r.out;
}

}  // namespace
