/*
 * Checks the text helpers the profile screen uses. compact_count shortens large counters to one
 * cut decimal with a unit letter, and compact_duration turns tick counts into hours, then days and
 * hours, then days, then millions of days. wrap upper-cases text, collapses whitespace, turns
 * non-ASCII input into question marks and breaks the result into lines no wider than the width
 * given.
 */
#include "front/profile/presentation.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace presentation = profile::presentation;
using Lines = std::vector<std::string>;

// Values below a million print in full. Above that the digit after the point is cut, not rounded:
// 1999999 gives 1.9M, and the uint64 maximum of 18446744073709551615 gives 18446.7Q.
TEST(CompactCount, CutsToOneDecimalFromAMillion) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999999, "999999"},
        {1000000, "1.0M"},
        {1234567, "1.2M"},
        {1999999, "1.9M"},
        {999999999, "999.9M"},
        {1000000000, "1.0B"},
        {1000000000000, "1.0T"},
        {1000000000000000, "1.0Q"},
        {std::numeric_limits<std::uint64_t>::max(), "18446.7Q"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(presentation::compact_count(count), text) << count;
}

// The cases imply 60 ticks per second: 3600 ticks is one minute and 216000 is one hour. So
// 21599999 is the last H:MM:SS value, and 21600000 (100 hours, which is 4 days 4 hours) switches
// to days and hours.
TEST(CompactDuration, ChangesFormAt100HoursAnd1000Days) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0:00:00"},
        {59, "0:00:00"},
        {3599, "0:00:59"},
        {3600, "0:01:00"},
        {216000, "1:00:00"},
        {21599999, "99:59:59"},
        {21600000, "4D 04H"},
        {5183999999, "999D 23H"},
        {5184000000, "1000D"},
        {5184000000000, "1.0MD"},  // a million days,
    };
    for (const auto& [ticks, text] : cases) EXPECT_EQ(presentation::compact_duration(ticks), text) << ticks;
}

// Every case wraps at width 36. A 40-letter word leaves 36 letters on one line and 4 to start the
// next. Two words share a line only when their lengths plus one space come to at most 36, so
// 17+1+18 fits and 18+1+18 does not.
TEST(Wrap, BreaksCapitalisedTextIntoLines) {
    const std::string forty(40, 'a');
    const std::string thirty_six(36, 'b');
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"one short sentence", "clear round 1.", {"CLEAR ROUND 1."}},
        {"empty", "", {}},
        {"only whitespace", " \t\n\v\f\r ", {}},
        {"repeated whitespace collapses", "  a   b\t\nc  ", {"A B C"}},
        {"a word of exactly the width", thirty_six, {std::string(36, 'B')}},
        {"a long word is cut and its rest joins the next word",
         forty + " xy",
         {std::string(36, 'A'), "AAAA XY"}},
        {"a long word ends the current line first", "hi " + forty, {"HI", std::string(36, 'A'), "AAAA"}},
        {"18 + 1 + 18 is too wide", std::string(18, 'c') + " " + std::string(18, 'd'),
         {std::string(18, 'C'), std::string(18, 'D')}},
        {"17 + 1 + 18 fits", std::string(17, 'c') + " " + std::string(18, 'd'),
         {std::string(17, 'C') + " " + std::string(18, 'D')}},
        {"each non-ASCII character is one question mark", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80!",
         {"CAF? ? ?!"}},
        {"stray bytes are one each", "a\xff\x80z", {"A??Z"}},
        {"a cut sequence", "a\xe2\x82", {"A??"}},
    };
    for (const Case& c : cases) EXPECT_EQ(presentation::wrap(c.text, 36), c.lines) << c.name;
}

// Even widths smaller than a word must keep every line within the width. At width 1 each letter
// gets a line of its own.
TEST(Wrap, KeepsEveryLineWithinTheWidth) {
    for (std::size_t width : {1u, 2u, 5u}) {
        const Lines lines = presentation::wrap("a bb ccc dddddd e", width);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) EXPECT_LE(line.size(), width) << line;
    }
    EXPECT_EQ(presentation::wrap("abc de", 1), (Lines{"A", "B", "C", "D", "E"}));
}

}  // namespace
