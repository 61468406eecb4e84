#include "base/quote.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quote, EscapesLikeADebugString) {
    struct Case {
        std::string text;
        const char* quoted;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"Foo", R"("Foo")"},
        {"a \"b\" \\c", R"("a \"b\" \\c")"},
        {"\n\r\t", R"("\n\r\t")"},
        {std::string("\0\x01\x1f\x7f", 4), R"("\u{0}\u{1}\u{1f}\u{7f}")"},
        {"\xc2\x85 \xc2\xa0", "\"\\u{85} \xc2\xa0\""},
        {"caf\xc3\xa9 \xe2\x80\x94", "\"caf\xc3\xa9 \xe2\x80\x94\""},
        {"\xff\xc3", R"("\x{ff}\x{c3}")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quote::debug(c.text), c.quoted) << c.quoted;
}

}  // namespace
