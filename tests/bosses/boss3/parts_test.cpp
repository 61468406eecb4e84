#include "bosses/boss3/parts.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/cart_bosses.hpp"
#include "support/cartridge.hpp"
#include "support/enemy_harness.hpp"

namespace {

using bosses::boss3::Record;
using bosses::boss3::parts::Puppet;
namespace sb = support::bosses;

const std::vector<std::uint8_t>& stage_image() { return support::preset_image("stage"); }

Record record_of(const sb::PieceDef& d) {
    return Record{.dx = d.dx, .dy = d.dy, .art = d.art, .mapping = d.mapping, .damage = d.damage, .extra = d.extra};
}

combat::mapping::Box box_of(const sb::BoxHeader& h) {
    return {static_cast<std::int8_t>(h[0]), static_cast<std::int8_t>(h[1]), h[2], h[3]};
}

TEST(Boss3Record, ReadsTheWordsItNamesAndNamesTheFirstItCannot) {
    const auto record = Record::load(stage_image(), 0x2C522);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(*record, record_of(sb::default_part_data().segments[0]));

    // The word at +8 is read first, the signed word at +12 last.
    for (const auto& [size, message] : {std::pair{0x2C52Bu, "truncated ROM word at $02c52a"},
                                       std::pair{0x2C52Fu, "truncated ROM word at $02c52e"}}) {
        std::vector<std::uint8_t> cut = stage_image();
        cut.resize(size);
        EXPECT_EQ(Record::load(cut, 0x2C522).error(), message);
    }
}

TEST(Puppet, LoadsItsRecordsAndBoxes) {
    const sb::PartData d = sb::default_part_data();
    const auto puppet = Puppet::load(stage_image());
    ASSERT_TRUE(puppet) << puppet.error();
    EXPECT_EQ(puppet->segments[0], record_of(d.segments[0]));
    EXPECT_EQ(puppet->segments[1], record_of(d.segments[1]));
    EXPECT_EQ(puppet->mouth, record_of(d.mouth));
    EXPECT_EQ(puppet->head, record_of(d.head));
    EXPECT_EQ(puppet->puppet, record_of(d.puppet));
    EXPECT_EQ(puppet->head_mapping, d.head_mapping);
    EXPECT_EQ(puppet->segment_boxes[0], box_of(d.segment_boxes[0]));
    EXPECT_EQ(puppet->segment_boxes[1], box_of(d.segment_boxes[1]));
    EXPECT_EQ(puppet->head_box, box_of(d.head_box));
    // The head box's offsets are signed bytes.
    EXPECT_LT(puppet->head_box.x, 0);
}

TEST(Puppet, AnswersTheContractByKind) {
    const auto puppet = Puppet::load(stage_image());
    ASSERT_TRUE(puppet) << puppet.error();
    EXPECT_EQ(puppet->label(0x78), "Boss3_Hydra $2BFF2 part");
    EXPECT_EQ(puppet->initial_mapping(0x78), 0);
    EXPECT_FALSE(puppet->integrates());
    EXPECT_FALSE(puppet->stand_in());
    EXPECT_TRUE(puppet->scores());
    EXPECT_FALSE(puppet->shocks());
    EXPECT_FALSE(puppet->touches_player());

    struct Case {
        std::int32_t kind;
        bool stored_box;
        std::uint8_t reaction;
    };
    const Case cases[] = {{1, false, 2}, {2, true, 2}, {3, false, 0}, {3, true, 0}, {4, true, 1},
                          {4, false, 0}, {5, false, 8}, {0, false, 0}, {6, true, 0}};
    for (const Case& c : cases) {
        combat::objects::Enemy part;
        part.work[0] = c.kind;
        if (c.stored_box) part.stored_box = combat::mapping::Box{0, 0, 8, 8};
        for (const std::uint8_t damage : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{4}}) EXPECT_EQ(puppet->hit_by(part, 0x78, damage), c.reaction) << c.kind;
        EXPECT_EQ(puppet->hit(part), c.reaction) << c.kind;
    }

    support::enemies::CtxHarness harness;
    enemies::ctx::Ctx ctx = harness.ctx();
    combat::objects::Enemy waiting;
    puppet->activate(ctx, waiting, combat::spawns::Spawn{});
    EXPECT_EQ(waiting.state, combat::objects::ACTIVE);
}

}  // namespace
