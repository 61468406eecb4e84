/*
 * Tests round_sources, which collects the addresses of spawn records with a given code across one
 * round of a built image, and pairs, which reads a word-pair list. The source tests edit the
 * default stages in place, build an image, and compare results with addresses computed by record
 * from the layout the builder reports. Error cases cut the image with std::span or overwrite a
 * word, then compare the exact error text. The pairs test lays out raw words with a Cartridge and
 * checks the end word, the 31-pair limit and sign handling.
 */
#include "enemies/round4/sources.hpp"

#include <gtest/gtest.h>

#include <span>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"

namespace {

namespace r4 = enemies::round4;
using support::stage::Stages;

// The address of spawn record `i` of a part.
std::size_t record(const support::stage::Built& b, unsigned round, unsigned substage, unsigned part, std::size_t i) {
    // Records follow 32 bytes after the part's list start and take 8 bytes each, so record 2 of a
    // list starting at A sits at A + 48.
    return b.written.object_lists.at({round, substage, part}) + 32 + 8 * i;
}

// Stages are indexed from zero while round_sources and record take numbers from one, so rounds[5]
// and substage index 0 are round 6, substage 1.
TEST(Round4Sources, EverySpawnOfTheCodeInTheRoundAscendingAndOnce) {
    Stages stages = support::stage::default_stages();
    auto& round6 = stages.rounds[5].substages;
    ASSERT_GE(round6.size(), 3u);
    ASSERT_GE(round6[0].parts.size(), 2u);
    // The code is the fourth word of a spawn, so only the first of these two spawns carries 0x14;
    // the second adds one spawn with code 0x24.
    round6[0].parts[1].spawns = {{0x300, 0x1A0, 0x0001, 0x0014}, {0x180, 0x1A0, 0x0000, 0x0024}};
    // The size is read before the push_back, so it is the index the pushed spawn will have.
    const std::size_t third = round6[2].parts[0].spawns.size();
    round6[2].parts[0].spawns.push_back({0x200, 0x1A0, 0x0010, 0x0014});
    const std::size_t first = round6[0].parts[0].spawns.size();
    round6[0].parts[0].spawns.push_back({0x240, 0x1A0, 0x0000, 0x0014});
    // All round-6 spawns with code 0x24 are counted after the edits, so the later size check
    // covers the preset's spawns and the one added above.
    std::size_t komusos = 0;
    for (const auto& substage : round6)
        for (const auto& part : substage.parts)
            for (const auto& spawn : part.spawns) komusos += spawn[3] == 0x24;
    // Round 1's ninja is not round 6's.
    stages.rounds[0].substages[0].parts[0].spawns.push_back({0x240, 0x1A0, 0x0000, 0x0014});
    const support::stage::Built b = support::stage::build(stages);
    const auto found = r4::round_sources(b.image, 6, 0x14);
    ASSERT_TRUE(found) << found.error();
    // A std::set holds each address once and in ascending order, so equality also checks that
    // nothing is reported twice.
    EXPECT_EQ(*found, (std::set<std::size_t>{record(b, 6, 1, 0, first), record(b, 6, 1, 1, 0), record(b, 6, 3, 0, third)}));
    EXPECT_EQ(r4::round_sources(b.image, 6, 0x24)->size(), komusos);
    EXPECT_TRUE(r4::round_sources(b.image, 6, 0x18)->empty());
    // A round with no matching spawns gives an empty set rather than an error.
    EXPECT_TRUE(r4::round_sources(b.image, 9, 0x14)->empty());
}

TEST(Round4Sources, AnUnreadablePartIsSkippedAndAnUnreadableSubstageFails) {
    Stages stages = support::stage::default_stages();
    auto& round6 = stages.rounds[5].substages;
    // Because the whole part is skipped, the valid 0x14 spawn beside the unknown code is missing
    // from the expected set as well.
    round6[0].parts[0].spawns = {{0x100, 0x1A0, 0, 0x0014}, {0x100, 0x1A0, 0, 0x0101}};  // no such code
    const std::size_t index = round6[1].parts[0].spawns.size();
    round6[1].parts[0].spawns.push_back({0x200, 0x1A0, 0, 0x0014});
    support::stage::Built b = support::stage::build(stages);
    const auto found = r4::round_sources(b.image, 6, 0x14);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, (std::set<std::size_t>{record(b, 6, 2, 0, index)}));

    // A substage with no sections.
    support::put_word(b.image, b.written.substage_records.at({6, 2}), 0);
    support::force_release_crc(b.image);
    EXPECT_EQ(r4::round_sources(b.image, 6, 0x14).error(), "invalid section count");
    // Other rounds do not read it.
    EXPECT_TRUE(r4::round_sources(b.image, 1, 0x14).has_value());
    // An image too short for the round count.
    EXPECT_EQ(r4::round_sources(std::span(b.image).first(0x688A), 6, 0x14).error(), "truncated ROM word at $00688a");
}

// The pairs start at 0x20000 and take four bytes each: pair k holds k and then 0xFFF0 or 0xFFF1 by
// the parity of k.
TEST(Round4Pairs, ListsEndAtAWordWithBit15AndHoldAtMost31) {
    support::Cartridge cart;
    std::vector<std::uint16_t> words;
    for (std::uint16_t k = 0; k < 32; ++k) {
        words.push_back(static_cast<std::uint16_t>(k));
        words.push_back(static_cast<std::uint16_t>(0xFFF0 + (k & 1)));
    }
    cart.words(0x20000, words);
    cart.word(0x30000, 0x8000);
    cart.words(0x30100, {0x7FFF, 0x8000, 0x0001, 0x7FFF, 0xFFFF});
    auto image = cart.image();
    // 31 pairs then an end word; the same with a 32nd pair instead.
    std::vector<std::uint8_t> ended = image;
    // The word at offset 124 is the first word of the 32nd pair; giving it bit 15 ends the list
    // after 31 pairs.
    support::put_word(ended, 0x20000 + 4 * 31, 0x8001);
    const auto thirty_one = r4::pairs(ended, 0x20000);
    ASSERT_TRUE(thirty_one) << thirty_one.error();
    ASSERT_EQ(thirty_one->size(), 31u);
    // The second word is read as signed 16-bit, so pair 1's 0xFFF1 becomes -15.
    EXPECT_EQ(thirty_one->at(1), (std::pair<std::int16_t, std::int32_t>{1, -15}));
    // With 32 pairs and no end word, the reader stops with an error rather than returning 32
    // pairs.
    EXPECT_EQ(r4::pairs(image, 0x20000).error(), "unterminated pair list");
    // An end word in the first position gives an empty list.
    EXPECT_TRUE(r4::pairs(image, 0x30000)->empty());
    // Only a first word with bit 15 ends the list: 0x8000 in the second position is kept as
    // -0x8000, and 0xFFFF in the next first position ends it after two pairs.
    EXPECT_EQ(*r4::pairs(image, 0x30100), (std::vector<std::pair<std::int16_t, std::int32_t>>{{0x7FFF, -0x8000}, {1, 0x7FFF}}));
    // A cut at 0x30103 leaves one byte of the word at 0x30102, so the first pair's second word is
    // the one reported missing.
    EXPECT_EQ(r4::pairs(std::span(image).first(0x30103), 0x30100).error(), "truncated ROM word at $030102");
    // Here the first pair is whole and the second pair's first word, at 0x30104, is missing.
    EXPECT_EQ(r4::pairs(std::span(image).first(0x30105), 0x30100).error(), "truncated ROM word at $030104");
}

}  // namespace
