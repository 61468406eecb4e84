// The ending's readers: story pages of both releases, the staff list and
// the mask sprites, with the truncated and corrupted records that end them.

#include "front/ending/pages.hpp"
#include "front/ending/sprites.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/ending.hpp"

namespace {

namespace fx = support::ending;
using Image = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using Raw = std::vector<std::vector<std::uint8_t>>;

const Image& image() { return support::preset_image("ending"); }

// Keeps the first size bytes of the preset, so reads past that point fail. size must not exceed
// the image size.
Image cut(std::size_t size) { return Image(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(size)); }

// A converted Japanese image whose dump holds `text` at $10D4A and the
// three timing words before it.
Image japanese(const std::vector<std::uint8_t>& text) {
    // Five words go in before the text. The timing test below reads page step 0x2000, duration 100
    // and scene wait 500 from the words at even positions.
    support::Cartridge dump;
    dump.words(0x10D3E, {0x2000, 0, 100, 0, 500});
    dump.bytes(0x10D4A, text);
    return fx::converted_japanese(image(), dump.image(support::Release::jp));
}

std::vector<std::uint8_t> repeat(std::initializer_list<std::uint8_t> bytes, std::size_t times) {
    std::vector<std::uint8_t> out;
    // Concatenates times copies of bytes; times 0 gives an empty vector.
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), bytes);
    return out;
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(EndingPages, WesternPagesAreTrimmedLinesWithTheirDurations) {
    // The preset is a western image, so the timing is not Japanese and the scene wait is 300.
    const ending::Timing t = ending::timing(image());
    EXPECT_FALSE(t.japanese);
    EXPECT_EQ(t.page_step, fx::PAGE_STEP_VALUE);
    EXPECT_EQ(t.scene_wait, 300u);
    const auto pages = ending::pages(image(), t);
    ASSERT_EQ(pages.size(), 2u);
    // Leading spaces are kept, and a byte with no character becomes U+FFFD, encoded in UTF-8 as EF
    // BF BD.
    EXPECT_EQ(pages[0].text, (Lines{"THE LAND IS AT PEACE", "  INDENTED LINE", "BROKEN \xEF\xBF\xBD BYTE"}));
    EXPECT_EQ(pages[0].duration, 400u);
    EXPECT_FALSE(pages[0].raw);
    EXPECT_EQ(pages[1].text, (Lines{"THE END"}));
    // A duration of 0 is kept as read; the ending still shows such a page for one tick.
    EXPECT_EQ(pages[1].duration, 0u);
}

TEST(EndingPages, BadRecordsEndTheWesternList) {
    struct Case {
        const char* name;
        Image image;
        std::vector<Lines> expected;
    };
    Image negative = image();
    // 0x8000 in the second record's word is a negative offset. It ends the list after the first
    // page.
    support::put_word(negative, fx::PAGE_RECORDS + 8, 0x8000);
    const std::size_t first_line_end = fx::TEXT + 36;
    std::vector<Case> cases;
    const Lines first{"THE LAND IS AT PEACE", "  INDENTED LINE", "BROKEN \xEF\xBF\xBD BYTE"};
    cases.push_back({"a negative offset ends the list", negative, {first}});
    // Both records stay readable, but only the first line's text lies inside the cut. Page 0 keeps
    // one line and page 1 keeps none.
    cases.push_back({"lines outside the image are left out", cut(first_line_end + 10), {{"THE LAND IS AT PEACE"}, {}}});
    // The cut falls inside the second record, so the list ends after one page. That page's text
    // lies beyond the cut, so it has no lines.
    cases.push_back({"an unreadable record ends the list", cut(fx::PAGE_RECORDS + 12), {{}}});
    cases.push_back({"no text pointer, no pages", cut(fx::TEXT_POINTER + 3), {}});
    for (const auto& c : cases) {
        const auto pages = ending::pages(c.image, ending::timing(c.image));
        std::vector<Lines> got;
        for (const auto& p : pages) got.push_back(p.text);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(EndingPages, PageStepFallsBackWhenUnreadable) {
    // Only one byte of the page step word is present, so the timing falls back to 0x3000.
    const Image short_image = cut(fx::PAGE_STEP + 1);
    const ending::Timing t = ending::timing(short_image);
    EXPECT_FALSE(t.japanese);
    EXPECT_EQ(t.page_step, 0x3000u);
    EXPECT_EQ(t.scene_wait, 300u);
}

TEST(EndingPages, JapanesePagesReadGlyphCodesFromTheDump) {
    // 0 ends a line, 0xFE closes a page, and 0xFF ends the text. Here 0x33 is the byte following
    // 0xFE.
    const Image converted = japanese({1, 2, 3, 0, 4, 5, 0, 0xFE, 0x33, 6, 0, 0xFF});
    const ending::Timing t = ending::timing(converted);
    EXPECT_TRUE(t.japanese);
    EXPECT_EQ(t.page_step, 0x2000u);
    EXPECT_EQ(t.page_duration, 100u);
    EXPECT_EQ(t.scene_wait, 500u);
    const auto pages = ending::pages(converted, t);
    ASSERT_EQ(pages.size(), 2u);
    // Japanese pages leave text empty and carry raw glyph codes instead.
    EXPECT_TRUE(pages[0].text.empty());
    EXPECT_EQ(pages[0].raw, (Raw{{1, 2, 3}, {4, 5}}));
    EXPECT_EQ(pages[0].duration, 100u);
    // The byte after $FE is skipped.
    EXPECT_EQ(pages[1].raw, (Raw{{6}}));
}

TEST(EndingPages, JapaneseLimitsEndTheListKeepingFinishedPages) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> text;
        std::size_t pages;
        std::size_t last_lines;  // lines of the last page kept
    };
    const std::vector<std::uint8_t> line20(20, 7), line21(21, 7);
    // In the second case, page 0 with line {1} is finished before the 21-byte line drops the open
    // page. In the last two, each 0xFE, 0 pair closes a page with no lines, because the 0 is
    // skipped. A line on the 17th page stops with 16 pages, while ending at 0xFF instead keeps all
    // 17.
    const Case cases[] = {
        {"a 20-byte line is kept", join({line20, {0, 0xFF}}), 1, 1},
        {"a 21-byte line drops the open page", join({{1, 0, 0xFE, 0}, line21, {0, 0xFF}}), 1, 1},
        {"16 lines fill a page", join({repeat({9, 0}, 16), {0xFF}}), 1, 16},
        {"a 17th line drops the page", join({repeat({9, 0}, 17), {0xFF}}), 0, 0},
        {"a line after 16 pages stops", join({repeat({0xFE, 0}, 16), {1, 0, 0xFF}}), 16, 0},
        {"pages without lines are not counted against lines", join({repeat({0xFE, 0}, 16), {0xFF}}), 17, 0},
        {"an empty line is a line", {0, 0xFF}, 1, 1},
    };
    for (const auto& c : cases) {
        const Image converted = japanese(c.text);
        const auto pages = ending::pages(converted, ending::timing(converted));
        ASSERT_EQ(pages.size(), c.pages) << c.name;
        if (!pages.empty()) {
            // raw holds a value on every Japanese page, so it is dereferenced directly.
            EXPECT_EQ(pages.back().raw->size(), c.last_lines) << c.name;
        }
    }
}

TEST(EndingPages, JapaneseTextRunningOffTheImageEndsTheList) {
    // The timing is built by hand, so no dump is needed. The image is zeros up to JAPANESE_TEXT,
    // with no text after it.
    const ending::Timing t{true, 0x3000, 464, 720};
    Image image(ending::JAPANESE_TEXT, 0);
    EXPECT_TRUE(ending::pages(image, t).empty()) << "no text at all";
    // 1, 0 is a finished line and 0xFE, 0 closes page 0. Then 2, 2 runs to the image end without a
    // 0, so that open page is dropped.
    image.insert(image.end(), {1, 0, 0xFE, 0, 2, 2});
    const auto pages = ending::pages(image, t);
    ASSERT_EQ(pages.size(), 1u) << "the unterminated line drops the open page";
    EXPECT_EQ(pages[0].raw, (Raw{{1}}));
}

TEST(EndingStaff, CountBytesRepeatLinesUntilTheEndMark) {
    EXPECT_EQ(ending::staff_roll(image()), fx::staff_lines());
    ASSERT_EQ(fx::staff_lines().size(), 4u);
}

TEST(EndingStaff, BadRecordsEndTheList) {
    const std::string director = fx::staff_lines()[0];
    Image high = image();
    // The byte 20 bytes in is the one the case name treats as the next record; 0x80 there stops
    // the list after the director line.
    high[fx::STAFF + 20] = 0x80;
    Image no_end = image();
    no_end[fx::STAFF + 59] = 0;  // THANKS once, then a blank record, then one from $80
    no_end[fx::STAFF + 80] = 0xFF;
    struct Case {
        const char* name;
        Image image;
        std::vector<std::string> expected;
    };
    std::vector<std::string> continued = fx::staff_lines();
    // The count running on past the normal end gives one more record of 19 NUL characters.
    continued.push_back(std::string(19, '\0'));
    const Case cases[] = {
        {"a next record from $80 up ends it", high, {director}},
        {"a count byte outside the image ends it", cut(fx::STAFF + 20 + 19), {director}},
        {"a list outside the image is empty", cut(fx::STAFF + 19), {}},
        {"a count goes on while records start below $80", no_end, continued},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ending::staff_roll(c.image), c.expected) << c.name;
    }
}

TEST(EndingMasks, SixEntriesOrTheFirstFailingRead) {
    const auto masks = ending::sprite_masks(image());
    ASSERT_TRUE(masks.has_value()) << masks.error();
    EXPECT_EQ(*masks, fx::masks());
    // The message gives the address of the first word that could not be read, as six hex digits.
    EXPECT_EQ(ending::sprite_masks(cut(fx::MASKS + 40 + 5)).error(), "truncated ROM word at $0103e6");
}

}  // namespace
