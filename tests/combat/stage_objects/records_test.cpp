/*
 * Tests stage_records, which follows the (round, substage) pointer table to a part's list of
 * 16-byte object records and decodes them, on the default combat build and on copies patched or
 * cut here. put_long repoints table entries, entry gives an entry's address, and with_records
 * plants a synthetic list at the image's end for 1-1 part 0. The cases cover decoding, empty and
 * shared lists, boss parts that skip the table, the 32-record cap and which word a truncated read
 * names.
 */
#include "combat/stage_objects/records.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/cart/presets/combat.hpp"

namespace {

using stage::id::StageId;
using stage_objects::records::Record;
namespace sc = support::combat;

std::uint32_t long_at(const std::vector<std::uint8_t>& image, std::uint32_t at) {
    return support::stage::long_at(image, at);
}

// Writes v big-endian: 0x00FFFFFE becomes bytes 00 FF FF FE at at..at+3, which must lie inside the
// image.
void put_long(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint32_t v) {
    for (unsigned i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The table entry of (round, substage) at $27178.
std::uint32_t entry(unsigned round, unsigned substage) { return 0x27178 + 4 * (8 * (substage - 1) + (round - 1)); }

TEST(StageRecords, ReadThePartsList) {
    const sc::Built& built = sc::default_build();
    const auto records = stage_objects::records::stage_records(built.image, StageId{1, 1, 0});
    ASSERT_TRUE(records) << records.error();
    // Expected records list address, x0, x1, y0, y1, x, y, kind, param, and start 16 bytes apart
    // from this list address.
    const std::uint64_t at = built.combat.object_lists.at({1, 1, 0});
    // Window edges and positions are signed words.
    const std::vector<Record> expected{
        {at, 110, 430, -64, 240, 150, 180, 2, 0},
        {at + 16, -64, 400, -32, 300, 200, 160, 8, 0x0102},
        {at + 32, 0x100, 0x500, 0, 224, 0x180, 0x90, 1, 0x8000},
    };
    EXPECT_EQ(*records, expected);
    EXPECT_EQ(stage_objects::records::stage_records(built.image, StageId{1, 1, 1})->size(), 1u);
}

TEST(StageRecords, EmptyAndSharedLists) {
    const sc::Built& built = sc::default_build();
    // 1-2's first long is zero: no part has objects.
    for (std::uint8_t part = 0; part < 3; ++part)
        EXPECT_EQ(stage_objects::records::stage_records(built.image, StageId{1, 2, part})->size(), 0u);
    // Every part of 2-2 takes part 0's list.
    const auto part0 = stage_objects::records::stage_records(built.image, StageId{2, 2, 0});
    const auto part1 = stage_objects::records::stage_records(built.image, StageId{2, 2, 1});
    ASSERT_TRUE(part0 && part1);
    EXPECT_EQ(*part1, *part0);
    // Equal addresses show part 1 reads part 0's own list, not an equal copy stored elsewhere.
    EXPECT_EQ(part1->front().address, built.combat.object_lists.at({2, 2, 0}));
    // Elsewhere each part has its own.
    EXPECT_EQ(stage_objects::records::stage_records(built.image, StageId{6, 2, 2})->front().address,
              built.combat.object_lists.at({6, 2, 2}));

    // A boss part never reads the table: a pointer out of the image changes nothing there.
    auto image = built.image;
    // entry(1, 3) = 0x27178 + 4 * 16 = 0x271B8; an empty result despite this unreadable pointer
    // shows substage 3 never follows it.
    put_long(image, entry(1, 3), 0xFFFFFFF0);
    EXPECT_EQ(stage_objects::records::stage_records(image, StageId{1, 3, 0})->size(), 0u);
    // The read through this pointer runs off the image, and the error names the address that
    // failed.
    put_long(image, entry(1, 1), 0x00FFFFFE);
    EXPECT_EQ(stage_objects::records::stage_records(image, StageId{1, 1, 0}).error(), "truncated ROM word at $fffffe");
    EXPECT_EQ(stage_objects::records::stage_records(image, StageId{1, 1, 7}).error(),
              "1-1 part 7: combat part outside recovered sections");
}

// Gives 1-1 part 0 `count` records (then an end word) at the image's end.
std::uint32_t with_records(std::vector<std::uint8_t>& image, std::size_t count, bool ended) {
    // Leaves room for count records plus one end slot: count 2 puts the list 48 bytes before the
    // image end.
    const auto at = static_cast<std::uint32_t>(image.size() - 16 * (count + 1));
    for (std::size_t i = 0; i < count; ++i) {
        const auto r = static_cast<std::uint32_t>(at + 16 * i);
        std::fill(image.begin() + r, image.begin() + r + 16, std::uint8_t{0});
        // Byte 1 is the low byte of the kind word; i % 18 varies kinds while the top bit, the end
        // marker, stays clear.
        image[r + 1] = static_cast<std::uint8_t>(i % 18);
    }
    const auto last = static_cast<std::uint32_t>(at + 16 * count);
    std::fill(image.begin() + last, image.end(), std::uint8_t{0});
    // Without 0x80 the zeroed slot reads as one more record and reading goes on to the image end.
    if (ended) image[last] = 0x80;
    // Follows 1-1's table entry to its first long, part 0's list pointer, and points it at the
    // planted records.
    put_long(image, long_at(image, entry(1, 1)), at);
    return at;
}

TEST(StageRecords, AtMostThirtyTwo) {
    auto image = sc::default_build().image;
    with_records(image, 32, true);
    EXPECT_EQ(stage_objects::records::stage_records(image, StageId{1, 1, 0})->size(), 32u);
    // With 33 records the reader fails at the 33rd, at + 16 * 32, before reaching the end word.
    const std::uint32_t at = with_records(image, 33, true);
    EXPECT_EQ(stage_objects::records::stage_records(image, StageId{1, 1, 0}).error(),
              fmt::format("1-1 part 0: more than 32 stage objects at ${:05X}", at + 16 * 32));
}

TEST(StageRecords, TruncatedRecordsNameTheField) {
    auto image = sc::default_build().image;
    const std::uint32_t at = with_records(image, 2, false);
    const std::span<const std::uint8_t> all(image);
    struct Case {
        std::uint32_t cut;
        std::uint32_t named;
    };
    // Read in the order kind, x0, x1, y0, y1, x, y, param.
    for (const Case c : {Case{at, at}, Case{at + 3, at + 2}, Case{at + 9, at + 8}, Case{at + 15, at + 14},
                         Case{at + 16, at + 16}, Case{at + 33, at + 32}}) {
        // With no end word, reads run to wherever the image is cut; the error names the word the
        // cut leaves incomplete: cut at + 9 splits y1 at at + 8, and at + 33 splits the zeroed
        // third slot's kind at at + 32.
        const auto records = stage_objects::records::stage_records(all.first(c.cut), StageId{1, 1, 0});
        ASSERT_FALSE(records) << c.cut;
        EXPECT_EQ(records.error(), fmt::format("truncated ROM word at ${:06x}", c.named));
    }
}

}  // namespace
