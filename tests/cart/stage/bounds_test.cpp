/*
 * Checks camera bounds and scroll routines read from the default preset cartridge.
 * CameraBounds::for_section combines a camera row, chosen by section word 4, with overrides from
 * words 8, 11 and 12 and the boss bit of word 7. On a truncated image it reports the first ROM
 * word it could not read. scroll_model looks up a stage's scroll routine and rejects both stage
 * ids outside the table and routine values it does not know.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cart/stage/scroll.hpp"
#include "cart/stage/sections.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"

namespace {

namespace cs = support::stage;
using stage::scroll::CameraBounds;

// Returns part p of the section list for round r, substage s, so cases can edit its words before
// computing bounds.
stage::sections::Section section(const std::vector<std::uint8_t>& image, unsigned r, unsigned s, unsigned p) {
    auto list = stage::sections::sections(image, r, s);
    EXPECT_TRUE(list.has_value()) << list.error();
    return list->at(p);
}

TEST(CameraBounds, FromTheRowAndTheSection) {
    const auto& image = cs::default_build().image;
    auto s = section(image, 0, 1, 0);  // vertical: row 1
    struct Case {
        std::uint16_t w4, w7, w8, w11, w12;
        CameraBounds expected;
    };
    // As the cases show, word 8 is the y maximum read as signed, so 0xFFF0 gives −16. A non-zero
    // word 11 replaces the row's x maximum. Word 12 sets both y limits, but only when word 7 has
    // bit 12 ($1000) set.
    const Case cases[] = {
        {0, 0, 288, 0, 0, {{0, 0x300}, {0, 288}, 32}},
        {1, 0, 0x300, 0, 0, {{0, 0xC0}, {0, 0x300}, 32}},
        {2, 0, 100, 0, 0, {{16, 0x200}, {8, 100}, 32}},
        {0x0FF3, 0, 0xFFF0, 0, 0, {{0, 0x100}, {0, -16}, 32}},      // only bits 0..1 pick the row
        {0, 0, 288, 0x8000, 0, {{0, -32768}, {0, 288}, 32}},        // word 11 replaces the row's x max
        {0, 0x1000, 288, 0, 0xFF00, {{0, 0x300}, {-256, -256}, 32}},  // a boss part's arena y
        {0, 0x0FFF, 288, 0, 0xFF00, {{0, 0x300}, {0, 288}, 32}},    // word 12 without the boss bit
        {0, 0x1000, 288, 0, 0, {{0, 0x300}, {0, 288}, 32}},         // the boss bit without word 12
    };
    for (const Case& c : cases) {
        s.words[4] = c.w4;
        s.words[7] = c.w7;
        s.words[8] = c.w8;
        s.words[11] = c.w11;
        s.words[12] = c.w12;
        auto b = CameraBounds::for_section(image, s);
        ASSERT_TRUE(b.has_value()) << b.error();
        EXPECT_EQ(*b, c.expected) << fmt::format("{}", *b);
    }
    EXPECT_EQ(fmt::format("{}", CameraBounds{{-1, 2}, {3, -4}, 32}), "CameraBounds { x: (-1, 2), y: (3, -4), stride: 32 }");
}

TEST(CameraBounds, OddStridesAreReadAsStored) {
    auto image = cs::default_build().image;
    // Row 0's stride sits 12 bytes into the row at $1A0C. for_section returns 31 unchanged, while
    // StageData::load rejects the same value.
    support::put_word(image, 0x1A0C + 12, 31);  // camera row 0's stride
    auto b = CameraBounds::for_section(image, section(image, 0, 0, 0));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->stride, 31);
}

TEST(CameraBounds, TruncatedRows) {
    const auto& image = cs::default_build().image;
    auto s = section(image, 0, 0, 0);  // row 0 at $1A0C
    struct Case {
        std::size_t length;
        std::uint16_t w11;
        const char* message;
    };
    // Row words are read in order from $1A0C. Cutting at $1A0F loses the x maximum at $1A0E. When
    // word 11 supplies x that word is skipped, so the read fails at $1A10 instead. A cut at $1A19
    // loses the stride word at $1A18.
    const Case cases[] = {
        {0x1A0D, 0, "truncated ROM word at $001a0c"},
        {0x1A0F, 0, "truncated ROM word at $001a0e"},
        {0x1A0F, 5, "truncated ROM word at $001a10"},  // x max from word 11: the row's is not read
        {0x1A19, 0, "truncated ROM word at $001a18"},
    };
    for (const Case& c : cases) {
        s.words[11] = c.w11;
        const std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(c.length));
        auto b = CameraBounds::for_section(cut, s);
        ASSERT_FALSE(b.has_value());
        EXPECT_EQ(b.error(), c.message);
    }
}

TEST(ScrollModelOfAStage, FromTheStageTable) {
    const auto& image = cs::default_build().image;
    struct Case {
        stage::id::StageId id;
        std::string result;  // the routine as 4 hex digits, or the message
    };
    const Case cases[] = {
        {{1, 1, 0}, "1e18"},
        {{3, 1, 0}, "1f68"},
        {{3, 1, 1}, "1f52"},
        {{7, 3, 0}, "295e"},
        {{8, 1, 0}, "8-1 part 0: no such substage"},
        {{0, 1, 0}, "0-1 part 0: no such substage"},
        {{1, 4, 0}, "1-4 part 0: no such substage"},
        {{1, 0, 0}, "1-0 part 0: no such substage"},
    };
    for (const Case& c : cases) {
        auto m = stage::scroll::scroll_model(image, c.id);
        EXPECT_EQ(m ? fmt::format("{:04x}", m->routine) : m.error(), c.result);
    }
    auto bad = image;
    // $1D5A holds the high byte of 1-1's routine word, so $1E18 becomes $1218.
    bad[0x1D5A] = 0x12;  // 1-1's routine becomes $1218
    EXPECT_EQ(stage::scroll::scroll_model(bad, {1, 1, 0}).error(), "unknown scroll routine $1218");
}

}  // namespace
