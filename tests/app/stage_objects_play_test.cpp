// Stage objects in headless play, as a user runs it: a lift placed under the
// hero's landing spot starts when stood on and carries the hero up; a laser
// room around the idle hero locks on, sets off its alarm and hurts.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

std::uint32_t long_at(const std::vector<std::uint8_t>& image, std::size_t at) {
    return std::uint32_t{image.at(at)} << 24 | std::uint32_t{image.at(at + 1)} << 16 |
           std::uint32_t{image.at(at + 2)} << 8 | image.at(at + 3);
}

void put_word(std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t w) {
    image.at(at) = static_cast<std::uint8_t>(w >> 8);
    image.at(at + 1) = static_cast<std::uint8_t>(w);
}

// The combat-ready image with 1-1 part 0's first record turned into a lift
// at (48, 440) on the floor where the hero lands, rising to y 400.
std::vector<std::uint8_t> lift_image() {
    std::vector<std::uint8_t> image = support::preset_image("combat-ready");
    const std::uint32_t record = long_at(image, long_at(image, 0x27178));
    const std::uint16_t words[] = {1, 0, 200, 400, 460, 48, 440, 0x0001};
    for (std::size_t i = 0; i < std::size(words); ++i) put_word(image, record + 2 * i, words[i]);
    support::force_release_crc(image);
    return image;
}

// The same image with that record a laser room whose window holds the part.
std::vector<std::uint8_t> laser_image() {
    std::vector<std::uint8_t> image = support::preset_image("combat-ready");
    const std::uint32_t record = long_at(image, long_at(image, 0x27178));
    const std::uint16_t words[] = {15, 0xF800, 0x1000, 0xF800, 0x1000, 0, 0, 0};
    for (std::size_t i = 0; i < std::size(words); ++i) put_word(image, record + 2 * i, words[i]);
    support::force_release_crc(image);
    return image;
}

struct Row {
    std::int64_t tick = 0;
    std::int64_t y = 0;
    bool grounded = false;
    std::int64_t health = 0;
};

std::vector<Row> trace_rows(const std::string& csv) {
    std::vector<Row> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        if (cells.size() < 12) continue;
        rows.push_back({std::stoll(cells[0]), std::stoll(cells[3]), cells[7] == "true", std::stoll(cells[11])});
    }
    return rows;
}

TEST(StageObjectsPlay, ALiftCarriesTheHeroUp) {
    const support::TempDir dir;
    const std::string rom = (dir / "lift.bin").string();
    const std::string tape = (dir / "idle.tape").string();
    const std::string trace = (dir / "trace.csv").string();
    const std::string report = (dir / "report.txt").string();
    const auto image = lift_image();
    support::write_file(rom, std::string(image.begin(), image.end()));
    support::write_file(tape, "0 * 200\n");
    const auto result = support::run_native(
        {"--headless", "--play", "--rom", rom, "--input-script", tape, "--trace", trace, "--asset-report", report});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("Game: round=1-1 part=0 ticks=200 ")) << result.out;
    EXPECT_NE(support::read_file(report).find("type  1 window x 0..200 y 400..460 at (48,440) param $0001\n"),
              std::string::npos);

    const auto rows = trace_rows(support::read_file(trace));
    ASSERT_EQ(rows.size(), 200u);
    // The hero lands on the deck, which starts the lift.
    std::size_t landed = 0;
    while (landed < rows.size() && !rows[landed].grounded) ++landed;
    ASSERT_LT(landed + 1, rows.size());
    // From the next tick the lift carries the hero's feet at its exact
    // position, half a pixel higher each tick: 439.5, 439, ... It stops once
    // its whole-pixel y reaches 400, at 400.5.
    EXPECT_EQ(rows[landed + 1].y, 440 * 256 - 128);
    std::size_t steps = 0;
    for (std::size_t i = landed + 2; i < rows.size() && rows[i].y == rows[i - 1].y - 128; ++i) ++steps;
    EXPECT_EQ(steps, 78u);
    EXPECT_EQ(rows.back().y, 400 * 256 + 128);
    EXPECT_EQ(rows[landed + 2 + steps].y, rows.back().y) << "arrived, the lift holds";
    EXPECT_TRUE(rows.back().grounded);
}

// The headless summary line of 900 idle ticks on `image`, and the trace.
struct Idle {
    std::string out;
    std::vector<Row> rows;
    std::string report;
};

Idle idle_run(const std::vector<std::uint8_t>& image) {
    const support::TempDir dir;
    const std::string rom = (dir / "image.bin").string();
    const std::string tape = (dir / "idle.tape").string();
    const std::string trace = (dir / "trace.csv").string();
    const std::string report = (dir / "report.txt").string();
    support::write_file(rom, std::string(image.begin(), image.end()));
    support::write_file(tape, "0 * 900\n");
    const auto result = support::run_native(
        {"--headless", "--play", "--rom", rom, "--input-script", tape, "--trace", trace, "--asset-report", report});
    EXPECT_EQ(result.status, 0) << result.err;
    return {result.out, trace_rows(support::read_file(trace)), support::read_file(report)};
}

TEST(StageObjectsPlay, ALaserRoomLocksOnAndHurtsTheIdleHero) {
    const Idle laser = idle_run(laser_image());
    EXPECT_TRUE(laser.out.starts_with("Game: round=1-1 part=0 ticks=900 ")) << laser.out;
    EXPECT_NE(laser.report.find("type 15 window x -2048..4096 y -2048..4096 at (0,0) param $0000\n"), std::string::npos);
    ASSERT_EQ(laser.rows.size(), 900u);
    // The head appears, tracks and charges for well over 128 ticks before
    // the alarm's damage reaches the hero: its health falls, or, when it has
    // none to lose, the run ends in a game over that the same idle run
    // without the room does not reach.
    if (laser.rows.front().health > 0) {
        std::size_t hurt = 0;
        while (hurt < laser.rows.size() && laser.rows[hurt].health >= laser.rows.front().health) ++hurt;
        ASSERT_LT(hurt, laser.rows.size()) << "the alarm never hurt the hero";
        EXPECT_GT(hurt, 16u + 128u);
    } else {
        EXPECT_NE(laser.out.find(" mode=GameOver"), std::string::npos) << laser.out;
        const Idle plain = idle_run(support::preset_image("combat-ready"));
        EXPECT_NE(plain.out.find(" mode=Game\n"), std::string::npos) << plain.out;
    }
}

}  // namespace
