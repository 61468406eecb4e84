/*
 * Tests the UTF-8 helpers at the edges of the encoding. It covers validity and lossy repair,
 * trimming Unicode white space from both ends or only from the end, and reading the length and
 * code point of one sequence.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Utf8, SequencesAtTheirBoundaries) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        std::string lossy;
    };
    // The three-byte encoding of the replacement character that lossy writes.
    const std::string bad = "\xEF\xBF\xBD";
    // lossy writes one replacement per rejected byte, not one per broken sequence. For example,
    // "a\xE2\x82" cut short becomes "a" followed by two replacements, and a four-byte value past
    // U+10FFFF becomes four.
    const Case cases[] = {
        {"empty", "", true, ""},
        {"ASCII", "abc", true, "abc"},
        {"two bytes", "\xC3\xA9", true, "\xC3\xA9"},
        {"highest scalar", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
        {"overlong two bytes", "\xC1\xBF", false, bad + bad},
        {"overlong three bytes", "\xE0\x9F\xBF", false, bad + bad + bad},
        {"surrogate", "\xED\xA0\x80", false, bad + bad + bad},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, bad + bad + bad + bad},
        {"cut short", "a\xE2\x82", false, "a" + bad + bad},
        {"stray continuation", "\x80z", false, bad + "z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::valid(c.text), c.valid) << c.name;
        EXPECT_EQ(utf8::lossy(c.text), c.lossy) << c.name;
    }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceAtBothEndsOrAtTheEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::string trimmed;
        std::string end_trimmed;
    };
    // No-break, ideographic and en-quad-to-hair spaces count as white space, while a zero-width
    // space, an invalid byte and inner spaces stay. trim_end_white_space leaves the leading side
    // untouched.
    const Case cases[] = {
        {"nothing to trim", "new pack", "new pack", "new pack"},
        {"ASCII spaces and tabs", " \t new pack \r\n", "new pack", " \t new pack"},
        {"only white space", " \t\n", "", ""},
        {"empty", "", "", ""},
        {"no-break and ideographic spaces", "\xC2\xA0pack\xE3\x80\x80", "pack", "\xC2\xA0pack"},
        {"en quad to hair space", "\xE2\x80\x80\xE2\x80\x8A" "pack", "pack", "\xE2\x80\x80\xE2\x80\x8A" "pack"},
        {"zero-width space is text", "\xE2\x80\x8B" "pack", "\xE2\x80\x8B" "pack", "\xE2\x80\x8B" "pack"},
        {"inner space kept", "a\xC2\xA0" "b", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"broken byte is text", " \xFF ", "\xFF", " \xFF"},
        {"accented letters kept", " \xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9", " \xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::trim_white_space(c.text), c.trimmed) << c.name;
        EXPECT_EQ(utf8::trim_end_white_space(c.text), c.end_trimmed) << c.name;
    }
}

TEST(Utf8, CodePointsOfEachLength) {
    // Each text is exactly one sequence of one to four bytes, so the length read from its first
    // byte must equal the text's whole size.
    const std::pair<std::string, char32_t> cases[] = {
        {"A", U'A'},
        {"\xC3\xA9", U'\u00E9'},
        {"\xE2\x82\xAC", U'\u20AC'},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
    };
    for (const auto& [text, code] : cases) {
        ASSERT_EQ(utf8::sequence_length(text), text.size()) << text;
        EXPECT_EQ(utf8::code_point(text, text.size()), code) << text;
    }
}

}  // namespace
