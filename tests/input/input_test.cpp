/*
 * Tests the input layer: button masks and names in bit order, the latch that turns held button
 * states into per-tick held and pressed sets, and the tape parser. A tape line holds a mask in
 * decimal or 0x hex, an optional '* count' repeat and an optional '#' comment. Each line is a run
 * whose first tick presses only the bits not held on the tick before. A parse error names the
 * first failing line, counting blank and comment lines, and a tape's length saturates at the
 * largest uint64.
 */
#include "input/input.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using input::Input;

// Reads ticks 0 to count - 1 through Tape::at, for comparison with an expected list.
std::vector<Input> ticks_of(const input::Tape& tape, std::uint64_t count) {
    std::vector<Input> out;
    for (std::uint64_t t = 0; t < count; ++t) out.push_back(tape.at(t));
    return out;
}

// Twelve buttons: BUTTONS[bit] has mask 1 << bit, so Jump is 0x10 and Start 0x40, and all the
// masks together make ALL_BUTTONS.
TEST(Buttons, MasksAndNamesFollowBitOrder) {
    const char* names[] = {"Left", "Right", "Up", "Down", "Jump", "Attack",
                           "Start", "Ninjutsu", "X", "Y", "Z", "Mode"};
    std::uint16_t all = 0;
    for (std::size_t bit = 0; bit < input::BUTTONS.size(); ++bit) {
        auto button = input::BUTTONS[bit];
        EXPECT_EQ(input::mask(button), 1u << bit);
        EXPECT_EQ(input::name(button), names[bit]);
        all |= input::mask(button);
    }
    EXPECT_EQ(all, input::ALL_BUTTONS);
}

// Input is {held, pressed}. A tap inside one tick still reports its press with nothing held.
// Pressed holds only bits newly down since the last take: 0x003 to 0x007 gives 0x004. A take with
// no change presses nothing, and clear() drops a pending state.
TEST(InputLatch, KeepsTapsBetweenTicksAndClearsPressedOnTake) {
    input::InputLatch latch;
    latch.set_held(0x010);  // Jump down...
    latch.set_held(0x000);  // ...and up again before the tick
    EXPECT_EQ(latch.take_tick(), (Input{0x000, 0x010}));
    latch.set_held(0x003);
    EXPECT_EQ(latch.take_tick(), (Input{0x003, 0x003}));
    latch.set_held(0x007);  // only Up is new
    EXPECT_EQ(latch.take_tick(), (Input{0x007, 0x004}));
    EXPECT_EQ(latch.take_tick(), (Input{0x007, 0x000}));
    latch.set_held(0x020);
    latch.clear();
    EXPECT_EQ(latch.take_tick(), (Input{0, 0}));
}

struct GoodTape {
    const char* name;
    std::string text;
    std::vector<Input> ticks;
};

class TapeParses : public ::testing::TestWithParam<GoodTape> {};

// Beyond the last tick, even at the largest index, at() gives an empty Input instead of failing.
TEST_P(TapeParses, GivesEveryTick) {
    const auto& c = GetParam();
    auto tape = input::parse_tape(c.text);
    ASSERT_TRUE(tape.has_value()) << tape.error();
    EXPECT_EQ(tape->size(), c.ticks.size());
    EXPECT_EQ(ticks_of(*tape, c.ticks.size()), c.ticks);
    // Past the end there are no buttons.
    EXPECT_EQ(tape->at(c.ticks.size()), Input{});
    EXPECT_EQ(tape->at(std::numeric_limits<std::uint64_t>::max()), Input{});
}

// A run presses only on its first tick, and the next line presses just its new bits: 0x22 to 0x23
// presses 0x01. A sign may follow the 0x prefix, and hex digits take either case.
INSTANTIATE_TEST_SUITE_P(
    Input, TapeParses,
    ::testing::Values(
        GoodTape{"Empty", "", {}},
        GoodTape{"OnlyCommentsAndBlanks", "# header\n\n   \n\t# more\n", {}},
        GoodTape{"Decimal", "2", {{2, 2}}},
        GoodTape{"HexRepeated", "0x22 * 3\n0x23\n", {{0x22, 0x22}, {0x22, 0}, {0x22, 0}, {0x23, 0x01}}},
        GoodTape{"HeldAcrossLinesIsNotPressedAgain", "32\n32\n", {{32, 32}, {32, 0}}},
        GoodTape{"ReleaseBetweenPressesAgain", "32\n0\n32\n", {{32, 32}, {0, 0}, {32, 32}}},
        GoodTape{"CommentAfterCount", "16*1   # jump", {{16, 16}}},
        GoodTape{"PlusOnCountAndHexDigits", "0x010 * +5",
                 {{16, 16}, {16, 0}, {16, 0}, {16, 0}, {16, 0}}},
        GoodTape{"PlusOnDecimalMask", "+16", {{16, 16}}},
        GoodTape{"PlusAfterHexPrefix", "0x+1F", {{0x1F, 0x1F}}},
        GoodTape{"UpperCaseHexDigits", "0xAbC", {{0xABC, 0xABC}}},
        GoodTape{"HashCutsTheCount", "1 * 4#5", {{1, 1}, {1, 0}, {1, 0}, {1, 0}}},
        GoodTape{"CrLfAndSurroundingSpace", "  1  \r\n\t2 * 2\r\n", {{1, 1}, {2, 2}, {2, 0}}},
        GoodTape{"NoFinalNewline", "0\n4095", {{0, 0}, {4095, 4095}}},
        GoodTape{"ZeroMaskThenPress", "0 * 2\n1", {{0, 0}, {0, 0}, {1, 1}}}),
    [](const auto& test_info) { return test_info.param.name; });

struct BadTape {
    const char* name;
    std::string text;
    std::string message;
};

class TapeFails : public ::testing::TestWithParam<BadTape> {};

TEST_P(TapeFails, WithTheLineNamed) {
    const auto& c = GetParam();
    auto tape = input::parse_tape(c.text);
    ASSERT_FALSE(tape.has_value());
    EXPECT_EQ(tape.error(), c.message);
}

// Bits above the twelve buttons (4096 and up, within 16 bits) give "unknown button bits"; anything
// larger or malformed gives "invalid button mask". Counts must be plain decimal from 1 to the
// largest uint64, and a bad count is reported before a bad mask on the same line.
INSTANTIATE_TEST_SUITE_P(
    Input, TapeFails,
    ::testing::Values(
        BadTape{"UnknownBits", "4096", "unknown button bits at line 1"},
        BadTape{"UnknownBitsHex", "1\n0xF000", "unknown button bits at line 2"},
        BadTape{"DecimalTooBig", "65536", "invalid button mask at line 1"},
        BadTape{"HexTooBig", "0x10000", "invalid button mask at line 1"},
        BadTape{"UpperCaseX", "0X20", "invalid button mask at line 1"},
        BadTape{"SignBeforePrefix", "+0x10", "invalid button mask at line 1"},
        BadTape{"BarePrefix", "0x", "invalid button mask at line 1"},
        BadTape{"Negative", "-1", "invalid button mask at line 1"},
        BadTape{"LoneSign", "+", "invalid button mask at line 1"},
        BadTape{"DoubleSign", "++1", "invalid button mask at line 1"},
        BadTape{"Letters", "jump", "invalid button mask at line 1"},
        BadTape{"InnerSpace", "1 2", "invalid button mask at line 1"},
        BadTape{"EmptyMaskBeforeCount", "* 3", "invalid button mask at line 1"},
        BadTape{"NulByte", std::string("1\0", 2), "invalid button mask at line 1"},
        BadTape{"ZeroCount", "1 * 0", "invalid repeat count at line 1"},
        BadTape{"MissingCount", "1 *", "invalid repeat count at line 1"},
        BadTape{"NegativeCount", "1 * -2", "invalid repeat count at line 1"},
        BadTape{"LoneSignCount", "1 * +", "invalid repeat count at line 1"},
        BadTape{"SecondStar", "1 * 2 * 3", "invalid repeat count at line 1"},
        BadTape{"CountOverflow", "1 * 18446744073709551616", "invalid repeat count at line 1"},
        BadTape{"HexCount", "1 * 0x10", "invalid repeat count at line 1"},
        BadTape{"CountCheckedBeforeMask", "zz * 0", "invalid repeat count at line 1"},
        BadTape{"LinesCountBlanksAndComments", "# c\n\n1\n  \n# d\n5000", "unknown button bits at line 6"},
        BadTape{"CrLfLinesCounted", "1\r\n2\r\nx\r\n", "invalid button mask at line 3"},
        BadTape{"FirstErrorWins", "1\nx\n4096", "invalid button mask at line 2"}),
    [](const auto& test_info) { return test_info.param.name; });

TEST(Tape, HugeRepeatsAreRunsNotTicks) {
    // Two lines of the largest count: the tape's length saturates, its memory
    // does not grow with the count, and ticks far in are still answered.
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // The count is the largest uint64, so the first run alone fills the tape. Tick max - 1 still
    // holds 0x21 without pressing it, and tick max is past the end.
    auto tape = input::parse_tape("0x21 * 18446744073709551615\n3 * 18446744073709551615\n");
    ASSERT_TRUE(tape.has_value()) << tape.error();
    EXPECT_EQ(tape->size(), max);
    EXPECT_EQ(tape->at(0), (Input{0x21, 0x21}));
    EXPECT_EQ(tape->at(max - 1), (Input{0x21, 0}));
    EXPECT_EQ(tape->at(max), Input{});
}

TEST(Tape, RunBoundariesAcrossManyLines) {
    // Alternating lines of growing counts: every run's first tick carries the
    // press, its other ticks only hold.
    std::string text;
    std::vector<Input> expected;
    for (std::uint16_t line = 1; line <= 40; ++line) {
        // Odd lines hold mask 1 and even lines mask 2, so each line changes the mask and must
        // press again; the counts 1 to 40 make 820 ticks.
        std::uint16_t m = line % 2 ? 0x001 : 0x002;
        text += std::to_string(m) + " * " + std::to_string(line) + "\n";
        expected.push_back({m, m});
        for (int k = 1; k < line; ++k) expected.push_back({m, 0});
    }
    auto tape = input::parse_tape(text);
    ASSERT_TRUE(tape.has_value()) << tape.error();
    ASSERT_EQ(tape->size(), expected.size());
    EXPECT_EQ(ticks_of(*tape, expected.size()), expected);
}

}  // namespace
