#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, SequencesAtTheirBoundaries) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        std::string lossy;
    };
    const std::string bad = "\xEF\xBF\xBD";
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

}  // namespace
