// Damaged builder images as a user runs them: tavrel-native --headless
// --play. A stage a hand-over cannot load ends the run with the loader's
// message (never as the game's end, never with an abort), and what the boss
// fight reads later, or a layout with no line of terrain, is refused when the
// stage loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"
#include "support/cart/cartridge.hpp"
#include "support/game/game_fixture.hpp"
// After the fixture, which names the game's stage ids that the stage
// builder's own namespace would hide.
#include "support/cart/presets/stage.hpp"
#include "support/common/process.hpp"

namespace {

using Image = std::vector<std::uint8_t>;

// The image with substage (r, s)'s record holding no sections.
void drop_sections(Image& image, unsigned r, unsigned s) {
    const auto sections = stage::sections::sections(image, r - 1, s - 1);
    if (!sections) throw std::logic_error(sections.error());
    support::put_word(image, sections->front().address - 2, 0);
}

// The trace's last row.
std::string last_row(const std::string& trace) {
    std::istringstream in(trace);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
}

TEST(DamagedImage, AHandOverThatCannotLoadEndsTheRunWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        std::vector<std::string> args;
        // The parts walked to the hand-over, without their enemies.
        std::vector<::stage::id::StageId> walked;
    };
    const Case cases[] = {
        {"next substage", [](Image& im) { drop_sections(im, 1, 2); }, {}, {{1, 1, 0}, {1, 1, 1}}},
        // Round 1 with two substages: its second's last part clears the
        // round, and round 2 follows the tally and the card.
        {"next round",
         [](Image& im) {
             support::put_word(im, *rom::pointer(im, stage::id::ROUND_TABLE), 2);
             drop_sections(im, 2, 1);
         },
         {"--round", "1", "--substage", "2", "--part", "2", "--frames", "2000"},
         {{1, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir dir;
        Image image = support::without_enemies(support::game_image(), c.walked);
        c.damage(image);
        support::force_release_crc(image);
        const std::string rom = (dir / "game.bin").string();
        const std::string tape = (dir / "right.tape").string();
        const std::string trace = (dir / "trace.csv").string();
        support::write_file(rom, std::string(image.begin(), image.end()));
        support::write_file(tape, "0x02 * 600\n");
        std::vector<std::string> args{"--headless", "--play", "--rom", rom, "--input-script", tape, "--trace", trace};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = support::run_native(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.ends_with("\nerror: invalid section count\n")) << r.err;
        // The run stopped at the title, not at the ending.
        const std::string row = last_row(support::read_file(trace));
        EXPECT_TRUE(row.ends_with(",,,,,,,,false,,,,,")) << row;
    }
}

TEST(DamagedImage, ALayoutOfNoLinesIsRefusedAtLoad) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stream;  // written over the start of 1-1 part 0's layout
        int status;
        std::string expected;  // the end of stderr, or the start of stdout
    };
    const Case cases[] = {
        {"no lines", {0xFF, 0xFF}, 1, "error: 1-1 part 0: empty layout\n"},
        // The narrowest part loads: 16 pixels across, the player held 8 pixels
        // in from both edges as it steps sideways.
        {"one line", {0x1F, 0x00, 0xFF, 0xFF}, 0, "Game: round=1-1 part=0 ticks=1 frame="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir dir;
        Image image = support::game_image();
        const auto sections = stage::sections::sections(image, 0, 0);
        ASSERT_TRUE(sections.has_value()) << sections.error();
        std::copy(c.stream.begin(), c.stream.end(), image.begin() + sections->front().part_table);
        support::force_release_crc(image);
        const std::string rom = (dir / "game.bin").string();
        support::write_file(rom, std::string(image.begin(), image.end()));
        const auto r = support::run_native({"--headless", "--play", "--rom", rom, "--frames", "1"});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_TRUE(r.out.starts_with(c.expected)) << r.out;
            EXPECT_NE(r.out.find(" position=(8, "), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(r.err.ends_with(c.expected)) << r.err;
        }
    }
}

TEST(DamagedImage, ASwordsmansPartWhoseArenaIsDamagedIsRefusedAtLoad) {
    const auto stages = support::stage::default_stages();
    const auto boss_part = std::to_string(stages.rounds[6].substages[2].parts.size() - 1);
    support::TempDir dir;
    const std::string tape = (dir / "empty.tape").string();
    support::write_file(tape, "");
    struct Case {
        const char* what;
        bool damaged;
        std::string part;
        int status;
        std::string err_end;
    };
    const Case cases[] = {
        {"whole", false, boss_part, 0, ""},
        {"arena one row short", true, boss_part, 1, "error: short plane map at $0406fa\n"},
        {"another part of the substage", true, "0", 1, "error: short plane map at $0406fa\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = support::game_image();
        if (c.damaged) image[0x406FA + 3] = 0xFF;
        support::force_release_crc(image);
        const std::string rom = (dir / "game.bin").string();
        support::write_file(rom, std::string(image.begin(), image.end()));
        const auto r = support::run_native({"--headless", "--play", "--rom", rom, "--input-script", tape, "--round", "7",
                                            "--substage", "3", "--part", c.part});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_TRUE(r.out.starts_with("Game: round=7-3 part=" + c.part + " ")) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(r.err.ends_with(c.err_end)) << r.err;
        }
    }
}

}  // namespace
