// The default headless run as a user starts it, tavrel-native --headless with
// nothing else: the scripted input plays 1-1 for 600 ticks.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

TEST(ScriptedPlay, TheDefaultRunFightsItsWayAlongTheFirstPart) {
    support::TempDir dir;
    const std::string rom = (dir / "game.bin").string();
    const std::string trace = (dir / "trace.csv").string();
    const auto& image = support::preset_image("game");
    support::write_file(rom, std::string(image.begin(), image.end()));
    const auto r = support::run_native({"--headless", "--rom", rom, "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Game: round=1-1 part=0 ticks=600 ")) << r.out;

    std::istringstream in(support::read_file(trace));
    std::string line;
    std::getline(in, line);  // header
    std::int32_t furthest = 0;
    std::string score;
    std::size_t rows = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        furthest = std::max(furthest, std::stoi(cells.at(2)) / 256);
        score = cells.at(12);
        ++rows;
    }
    EXPECT_EQ(rows, 600u);
    // The komuso at 384 is beaten ($0190) and left behind.
    EXPECT_EQ(score, "190");
    EXPECT_GT(furthest, 384 + 200);
}

}  // namespace
