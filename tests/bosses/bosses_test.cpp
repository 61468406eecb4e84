#include "bosses/bosses.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/cart_combat.hpp"
#include "support/cart_stage.hpp"

namespace {

TEST(Bosses, NoPartsNoRecordsNoFightsYet) {
    const auto& image = support::combat::default_build().image;
    enemies::Roster roster;
    ASSERT_TRUE(bosses::register_parts(image, roster));
    EXPECT_EQ(roster.find(0x78), nullptr);
    EXPECT_EQ(roster.find(0x7C), nullptr);

    // Even a boss part (mode bit 12) has no record yet.
    std::vector<std::uint8_t> boss_part = image;
    const std::uint32_t mode = support::stage::section_word(support::combat::default_build().stage, 1, 1, 0, 7);
    boss_part[mode] |= 0x10;
    support::force_release_crc(boss_part);
    for (const std::vector<std::uint8_t>* data : {&image, &std::as_const(boss_part)}) {
        const auto record = bosses::record(*data, stage::id::StageId{1, 1, 0});
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(*record, std::nullopt);
    }

    for (std::uint32_t index : {0u, 6u, 7u, 8u, 255u}) {
        const auto fight = bosses::fight(image, index);
        ASSERT_FALSE(fight);
        EXPECT_EQ(fight.error(), fmt::format("no boss handler for round index {}", index));
    }
}

TEST(Bosses, ARecordNeedsThePartsModeWord) {
    const auto record = bosses::record(support::combat::default_build().image, stage::id::StageId{2, 1, 7});
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), "2-1 part 7: combat part outside recovered sections");
}

}  // namespace
