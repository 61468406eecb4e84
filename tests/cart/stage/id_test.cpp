/*
 * Tests stage identification and section reading against the preset stage build. This covers round
 * and substage counts, the per-stage routine pointers, music rows, a part's mode flags and each
 * substage's section records. Most cases patch a copy of cs::default_build's image with put_word
 * or put_long at the table addresses the readers use. They then compare the results, or the exact
 * error strings, including the address named when a record is cut short.
 */
#include "cart/stage/id.hpp"

#include <gtest/gtest.h>

#include "play/spawns.hpp"
#include "cart/stage/sections.hpp"
#include "support/cart/presets/stage.hpp"

namespace {

namespace cs = support::stage;
using stage::id::StageId;

using cs::long_at;
using support::put_long;
using support::put_word;

TEST(StageIdentity, CountsRoundsAndSubstages) {
    const auto& image = cs::default_build().image;
    EXPECT_EQ(stage::id::substage_count(image, 1), 3);
    EXPECT_EQ(stage::id::substage_count(image, 7), 3);
    EXPECT_EQ(stage::id::substage_count(image, 0).error(), "round 0 does not exist");
    EXPECT_EQ(stage::id::substage_count(image, 8).error(), "round 8 does not exist");

    auto all = stage::id::all_substages(image);
    ASSERT_TRUE(all.has_value()) << all.error();
    // Seven rounds of three substages give 21 ids, listed round by round, so index 5 is 2-3.
    ASSERT_EQ(all->size(), 21u);
    EXPECT_EQ(all->front(), (StageId{1, 1, 0}));
    EXPECT_EQ((*all)[5], (StageId{2, 3, 0}));
    EXPECT_EQ(all->back(), (StageId{7, 3, 0}));
}

TEST(StageIdentity, SubstageCountsFollowEachRound) {
    auto image = cs::default_build().image;
    // $688A holds the round count, and $688C holds longword pointers to the round records. Word 0
    // of a round record is its substage count, so the result is 1-1 to 1-3 plus 2-1.
    put_word(image, 0x688A, 2);                       // two rounds
    put_word(image, long_at(image, 0x688C + 4), 1);  // round 2's record: one substage
    auto all = stage::id::all_substages(image);
    ASSERT_TRUE(all.has_value()) << all.error();
    EXPECT_EQ(*all, (std::vector<StageId>{{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {2, 1, 0}}));
}

TEST(StageIdentity, RoutinesOfEachStage) {
    auto image = cs::default_build().image;
    put_long(image, 0x39602 + 8 * 2 + 4 * 1, 0x123456);  // 3-2's animation table
    put_long(image, 0x39CD0 + 16 * 2 + 4 * 1, 0x0ABCDE);  // and its scenery table
    // stage_routines takes 0-based indices, so (2, 1) is stage 3-2 and reads the two pointers
    // patched above.
    auto routines = stage::id::stage_routines(image, 2, 1);
    ASSERT_TRUE(routines.has_value()) << routines.error();
    EXPECT_EQ(*routines, (stage::id::StageRoutines{0x1F68, 0x32E6, 0x1000 + 0x30 + 2, 0x123456, 0x0ABCDE}));
    auto first = stage::id::stage_routines(image, 0, 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->scroll, 0x1E18);
    EXPECT_EQ(first->plane_b, 0x303C);
}

TEST(StageIdentity, Music) {
    auto image = cs::default_build().image;
    // Row 5 maps to sound-test command $81 + 5 = $86, the value expected for 2-2 part 1.
    image[0x60D6 + 16 + 8 + 1] = 5;  // 2-2 part 1's music row
    // Sound-test music rows k = 0..15: command $81 + k.
    for (std::uint32_t k = 0; k < 16; ++k) image[0x5986 + 16 * k] = static_cast<std::uint8_t>(0x81 + k);
    EXPECT_EQ(stage::id::stage_music(image, {2, 2, 1}), 0x86);
    // Substage 3 reads substage 1's rows.
    EXPECT_EQ(stage::id::stage_music(image, {2, 3, 0}), stage::id::stage_music(image, {2, 1, 0}));
    // A boss part takes its round's row at $6155 + round.
    EXPECT_EQ(stage::id::stage_music(image, {1, 3, 0}), 0x81 + 8);
    EXPECT_EQ(stage::id::stage_music(image, {7, 3, 0}), 0x81 + 14);
    // 1-1 has two parts, so part index 2 is refused.
    EXPECT_EQ(stage::id::stage_music(image, {1, 1, 2}).error(), "1-1 part 2: substage has 2 parts");
    EXPECT_EQ(stage::id::camera_lock_music(image), 0x85);  // $59C6 is row 4
}

TEST(StageIdentity, ModeFlagsOfAPart) {
    const auto& image = cs::default_build().image;
    EXPECT_EQ(play::spawns::mode_flags(image, {1, 3, 0}), cs::MODE_BOSS);
    EXPECT_EQ(play::spawns::mode_flags(image, {1, 2, 1}), cs::MODE_DOOR);
    // 1-2 has three sections, so part 3 lies outside them.
    EXPECT_EQ(play::spawns::mode_flags(image, {1, 2, 3}).error(), "1-2 part 3: combat part outside recovered sections");
}

TEST(Sections, ReadsEveryPart) {
    const cs::Stages stages = cs::default_stages();
    const auto& [image, written] = cs::default_build();
    auto list = stage::sections::sections(image, 0, 1);
    ASSERT_TRUE(list.has_value()) << list.error();
    ASSERT_EQ(list->size(), 3u);
    const std::uint32_t record = written.substage_records.at({1, 2});
    for (unsigned p = 0; p < 3; ++p) {
        const auto& sec = (*list)[p];
        const auto& words = stages.rounds[0].substages[1].parts[p].words;
        EXPECT_EQ(sec.words, words);
        // A substage record is a count word followed by 32-byte sections, so part p starts at
        // record + 2 + 32p. Flags and mode are its words 4 and 7.
        EXPECT_EQ(sec.address, record + 2 + 32 * p);
        EXPECT_EQ(sec.part_table, written.layouts.at({1, 2, p}));
        EXPECT_EQ(sec.object_records, written.object_lists.at({1, 2, p}));
        EXPECT_EQ(sec.flags, words[4]);
        EXPECT_EQ(sec.mode, words[7]);
    }
    const auto& vertical = (*list)[0];
    EXPECT_EQ(vertical.values, (std::array<std::int32_t, 4>{0, 0x300, 64, 0x3E0}));
    EXPECT_EQ(vertical.exit, std::make_pair(200, 16));
    // Negative words are sign-extended.
    auto image2 = image;
    // Words 5, 9 and 12 of 1-1's part 1 are read as signed: $FFF0 gives -16, $8000 gives -32768
    // and $FFFF gives -1.
    put_word(image2, cs::section_word(written, 1, 1, 1, 5), 0xFFF0);
    put_word(image2, cs::section_word(written, 1, 1, 1, 9), 0x8000);
    put_word(image2, cs::section_word(written, 1, 1, 1, 12), 0xFFFF);
    auto list2 = stage::sections::sections(image2, 0, 0);
    ASSERT_TRUE(list2.has_value());
    EXPECT_EQ((*list2)[1].exit.first, -16);
    EXPECT_EQ((*list2)[1].handoff_origin.first, -32768);
    EXPECT_EQ((*list2)[1].word12, -1);
}

TEST(Sections, EightPartsAreAcceptedNineAreNot) {
    cs::Stages stages = cs::default_stages();
    auto& parts = stages.rounds[0].substages[0].parts;
    while (parts.size() < 8) parts.push_back(parts.back());
    // The last part is repeated up to eight, the most the reader accepts.
    support::Cartridge cart;
    const cs::Written written = cs::write_stages(cart, stages);
    auto image = cart.image();
    auto list = stage::sections::sections(image, 0, 0);
    ASSERT_TRUE(list.has_value()) << list.error();
    EXPECT_EQ(list->size(), 8u);
    // Rewriting 1-1's count word to 9, then to 0, fails with the same message.
    put_word(image, written.substage_records.at({1, 1}), 9);
    EXPECT_EQ(stage::sections::sections(image, 0, 0).error(), "invalid section count");
    put_word(image, written.substage_records.at({1, 1}), 0);
    EXPECT_EQ(stage::sections::sections(image, 0, 0).error(), "invalid section count");
}

TEST(Sections, RefusesRoundsAndSubstagesOutsideTheTables) {
    const auto& image = cs::default_build().image;
    struct Case {
        unsigned r, s;
        std::uint16_t round_count, substage_count;
        const char* message;
    };
    // Counts of 9 rounds or 5 substages are refused even for index 0.
    const Case cases[] = {
        {7, 0, 7, 3, "round index 7 outside 7 rounds"},
        {0, 0, 9, 3, "round index 0 outside 9 rounds"},
        {0, 3, 7, 3, "substage index 3 outside 3 substages"},
        {0, 0, 7, 5, "substage index 0 outside 5 substages"},
    };
    for (const Case& c : cases) {
        auto copy = image;
        put_word(copy, 0x688A, c.round_count);
        put_word(copy, long_at(copy, 0x688C), c.substage_count);  // round 1's record: word 0
        EXPECT_EQ(stage::sections::sections(copy, c.r, c.s).error(), c.message);
    }
}

TEST(Sections, TruncatedImagesNameTheAddress) {
    const auto& image = cs::default_build().image;
    // Substage 1-2's record (three sections) moved to the end of the image, then cut.
    const std::uint32_t round_record = long_at(image, 0x688C);
    struct Case {
        std::size_t keep;  // bytes of the record left
        std::size_t at;    // the word named
    };
    // Keeping 41 bytes cuts the word at offset 40 in half, so offset 40 is named, and keeping 97
    // names offset 96. Keeping 0 or 1 byte names the count word.
    const Case cases[] = {{0, 0}, {1, 0}, {2 + 32 + 7, 2 + 32 + 6}, {2 + 3 * 32 - 1, 2 + 3 * 32 - 2}};
    for (const Case& c : cases) {
        auto copy = image;
        // The pointer at round_record + 6 follows the count word and the first pointer, so it is
        // 1-2's. The moved block is 98 bytes: the count plus three 32-byte sections.
        const std::uint32_t moved = cs::move_to_end(copy, round_record + 2 + 4, 2 + 3 * 32);
        copy.resize(moved + c.keep);
        auto r = stage::sections::sections(copy, 0, 1);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), fmt::format("truncated ROM word at ${:06x}", moved + c.at));
    }
    // Cutting the image at $688B leaves only half of the round count word at $688A.
    std::vector<std::uint8_t> cut(image.begin(), image.begin() + 0x688B);
    EXPECT_EQ(stage::sections::sections(cut, 0, 0).error(), "truncated ROM word at $00688a");
}

}  // namespace
