/*
 * Checks the boss4 ROM readers and the part lookup against small byte images. Each reader is
 * called at an address, and its value or error text is compared; the last test picks parts out of
 * an effect list. Hex in errors is lowercase, and truncation addresses are padded to six digits.
 */
#include "bosses/boss4/parts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bosses/boss4/load.hpp"

namespace {

using bosses::boss4::parts::Pair;
using bosses::boss4::parts::Spec;
using play::objects::Effect;

// A small image of big-endian words from address 0.
std::vector<std::uint8_t> image_of(const std::vector<std::uint16_t>& words) {
    // High byte first, so 0x7AFF becomes the bytes 0x7A, 0xFF.
    std::vector<std::uint8_t> out;
    for (const std::uint16_t w : words) {
        out.push_back(static_cast<std::uint8_t>(w >> 8));
        out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return out;
}

// The image with `words` placed at `addr`.
std::vector<std::uint8_t> image_at(std::size_t addr, const std::vector<std::uint16_t>& words) {
    // Zero bytes fill every address below addr, so the first word starts at byte offset addr, such
    // as 0x2DF92.
    std::vector<std::uint8_t> out(addr, 0);
    const auto tail = image_of(words);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST(Boss4Readers, MoveqTakesTheSignExtendedImmediateOfAnyDataRegister) {
    struct Case {
        std::uint16_t word;
        std::int32_t value;
    };
    // Bits 9 to 11 pick the register, so 0x7A names register 5 and 0x7E register 7. The low byte
    // is sign-extended: 0xFF gives -1, 0x80 gives -128 and 0x7F gives 127.
    for (const Case c : {Case{0x7AFF, -1}, Case{0x7080, -128}, Case{0x700C, 12}, Case{0x7E7F, 127}}) {
        const auto img = image_of({c.word});
        const auto v = bosses::boss4::read::moveq(img, 0);
        ASSERT_TRUE(v.has_value()) << std::hex << c.word << ": " << v.error();
        EXPECT_EQ(*v, c.value) << std::hex << c.word;
    }
}

TEST(Boss4Readers, MoveqRejectsOtherWordsNamingWordAndAddress) {
    // 0x7100 sets bit 8, which must be rejected even though the rest looks like moveq.
    const auto img = image_at(0x2DF92, {0x7100});
    const auto v = bosses::boss4::read::moveq(img, 0x2DF92);
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error(), "$7100 at $2df92 is not moveq");
    const auto other = image_at(0x2DF92, {0x337C});
    EXPECT_EQ(bosses::boss4::read::moveq(other, 0x2DF92).error(), "$337c at $2df92 is not moveq");
}

TEST(Boss4Readers, QuickReadsTheDataFieldWithZeroMeaningEight) {
    struct Case {
        std::uint16_t word;
        std::uint32_t value;
    };
    // The field is bits 9 to 11: 0x5448 holds 2, 0x5E48 holds 7, and a field of 0 in 0x5048 or
    // 0xE148 reads as 8.
    for (const Case c : {Case{0x5048, 8}, Case{0x5448, 2}, Case{0x5E48, 7}, Case{0xE148, 8}, Case{0xE548, 2}}) {
        const auto img = image_of({c.word});
        const auto v = bosses::boss4::read::quick(img, 0);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.value) << std::hex << c.word;
    }
}

TEST(Boss4Readers, CountedReadsOnePairMoreThanItsCount) {
    const auto one = image_of({0x0000, 0xFFF0, 0x0010});
    // The first word is a count n, and n + 1 signed pairs follow, so a count of 0 still reads
    // (-16, 16).
    EXPECT_EQ(bosses::boss4::read::counted(one, 0).value(), (std::vector<Pair>{{-16, 16}}));
    const auto two = image_of({0x0001, 0x0001, 0x0002, 0x8000, 0x7FFF});
    EXPECT_EQ(bosses::boss4::read::counted(two, 0).value(), (std::vector<Pair>{{1, 2}, {-32768, 32767}}));
}

TEST(Boss4Readers, ChainSplitsTheTileWordAndWrapsTheMapping) {
    // A count of 1 gives two pieces of four words each. The third and fourth words become the
    // first two Spec fields. The tile word 0xF7FF splits into 0xF000 and 0x07FF + 0x0400 = 0x0BFF.
    // Only the low byte 0x14 = 20 of the second word is kept.
    const auto img = image_of({0x0001,                               // two pieces
                               0xF7FF, 0xAB14, 0xFFF8, 0x0020,      // high role byte ignored
                               0x07FF, 0x0003, 0x0004, 0xFFFF});
    const auto base_400 = bosses::boss4::read::chain(img, 0, 0x0400);
    ASSERT_TRUE(base_400.has_value()) << base_400.error();
    ASSERT_EQ(base_400->size(), 2u);
    EXPECT_EQ((*base_400)[0], (Spec{-8, 32, 0xF000, 0x0BFF, 20}));
    EXPECT_EQ((*base_400)[1], (Spec{4, -1, 0x0000, 0x0BFF, 3}));
    // The second piece's 0x07FF + 0xF801 = 0x10000 must wrap to 0x0000.
    const auto wrapped = bosses::boss4::read::chain(img, 0, 0xF801);
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_EQ((*wrapped)[1].mapping, 0x0000);
}

// Every reader names the first word it could not read.
TEST(Boss4Readers, TruncatedImagesNameTheFirstMissingWord) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> words;
        std::string message;
    };
    // Counted with count 1 needs pairs through offset 8, while a count of 0xFFFF stops on the
    // first pair's second word at 4. Chain pieces of four words after the count put the gap at 8,
    // or at 0x0a for two pieces.
    const std::vector<Case> cases = {
        {"moveq", {}, "truncated ROM word at $000000"},
        {"quick", {}, "truncated ROM word at $000000"},
        {"opcode", {}, "truncated ROM word at $000000"},
        {"counted", {}, "truncated ROM word at $000000"},
        {"counted", {0x0001, 0x0001, 0x0002, 0x0003}, "truncated ROM word at $000008"},
        {"counted", {0xFFFF, 0x0001}, "truncated ROM word at $000004"},
        {"chain", {0x0000, 0x0001, 0x0002, 0x0003}, "truncated ROM word at $000008"},
        {"chain", {0x0001, 0x0001, 0x0002, 0x0003, 0x0004}, "truncated ROM word at $00000a"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> img = image_of(c.words);
        // With only the high byte present, the word must still count as missing.
        img.push_back(0x70);  // a lone byte is no word
        const std::string what = c.name;
        std::string got;
        if (what == "moveq") got = bosses::boss4::read::moveq(img, 0).error();
        if (what == "quick") got = bosses::boss4::read::quick(img, 0).error();
        if (what == "opcode") got = bosses::boss4::read::opcode(img, 0, 0x7000, "x").error();
        if (what == "counted") got = bosses::boss4::read::counted(img, 0).error();
        if (what == "chain") got = bosses::boss4::read::chain(img, 0, 0).error();
        EXPECT_EQ(got, c.message) << c.name << " with " << c.words.size() << " words";
    }
}

TEST(Boss4Readers, CountedReadsTheFullLoopCount) {
    // A count of 0xFFFF is unsigned, so 65536 pairs are read, exactly filling the image after the
    // count.
    std::vector<std::uint16_t> words(1 + 2 * 65536, 0x0001);
    words[0] = 0xFFFF;
    const auto img = image_of(words);
    const auto v = bosses::boss4::read::counted(img, 0);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->size(), 65536u);
}

TEST(Boss4Readers, OpcodeComparesTheWholeWordAndNamesTheGivenAddress) {
    const auto img = image_at(0x2DFB2, {0x337C, 0x000C});
    EXPECT_TRUE(bosses::boss4::read::opcode(img, 0x2DFB2, 0x337C, "Func_02DF86's steam").has_value());
    const auto bad = bosses::boss4::read::opcode(img, 0x2DFB2, 0x337D, "Func_02DF86's steam");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), "Func_02DF86's steam differs at $2dfb2");
}

Effect effect(std::uint8_t kind, std::uint8_t role, std::uint8_t alive, std::int32_t x) {
    Effect e = Effect::pushed(kind);
    e.role = role;
    e.alive = alive;
    e.x = x;
    return e;
}

TEST(Boss4Parts, PartsAreLiveKind37EffectsOtherThanRole20InListOrder) {
    // Parts are kind-37 effects with role other than 20 and bit 0 of alive set. Part 0 is
    // effects[2], part 1 is effects[4], and there is no part 2.
    std::vector<Effect> effects = {
        effect(12, 0, 1, 0),  // another kind
        effect(37, 20, 1, 1), // drawn, no part
        effect(37, 1, 1, 2),
        effect(37, 2, 0, 3),  // not live
        effect(37, 3, 3, 4),  // live bit set among others
    };
    ASSERT_NE(bosses::boss4::parts::part(effects, 0), nullptr);
    EXPECT_EQ(bosses::boss4::parts::part(effects, 0), &effects[2]);
    EXPECT_EQ(bosses::boss4::parts::part_ref(effects, 1), &effects[4]);
    EXPECT_EQ(bosses::boss4::parts::part_ref(effects, 2), nullptr);
    // part returns a mutable pointer into the list, so this write lands on effects[4].
    bosses::boss4::parts::part(effects, 1)->x = 40;
    EXPECT_EQ(effects[4].x, 40);

    // Other effects coming and going do not change which part is part i.
    effects.erase(effects.begin());
    effects.push_back(effect(9, 0, 1, 9));
    EXPECT_EQ(bosses::boss4::parts::part_ref(effects, 1)->x, 40);

    const std::vector<Effect> none = {effect(36, 1, 1, 0)};
    EXPECT_EQ(bosses::boss4::parts::part_ref(none, 0), nullptr);
}

}  // namespace
