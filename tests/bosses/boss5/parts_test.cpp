#include "bosses/boss5/parts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cart_bosses.hpp"
#include "support/cartridge.hpp"
#include "support/enemy_harness.hpp"

namespace {

using bosses::boss5::parts::FrameList;
using bosses::boss5::parts::MechPart;
namespace sb = support::bosses;
using Image = std::vector<std::uint8_t>;

const Image& stage_image() { return support::preset_image("stage"); }

FrameList frames_of(const std::vector<sb::FramePair>& pairs) {
    FrameList out;
    for (const sb::FramePair& p : pairs) out.push_back({p.key, p.mapping});
    return out;
}

void put_word(Image& image, std::size_t at, std::uint16_t w) {
    image.at(at) = static_cast<std::uint8_t>(w >> 8);
    image.at(at + 1) = static_cast<std::uint8_t>(w);
}

TEST(Timed, ReadsPairsUpToTheTerminatorAndAtMostFifteen) {
    struct Case {
        const char* name;
        std::size_t pairs;  // written before the terminator
        bool terminated;
        std::string message;  // empty: loads
    };
    const Case cases[] = {
        {"terminator first", 0, true, ""},
        {"one pair", 1, true, ""},
        {"fifteen pairs", 15, true, ""},
        {"sixteen pairs", 16, true, "unterminated animation list"},
        {"no terminator", 40, false, "unterminated animation list"},
    };
    constexpr std::size_t AT = 0xD0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = stage_image();
        FrameList expected;
        for (std::size_t k = 0; k < c.pairs; ++k) {
            const auto key = static_cast<std::uint16_t>(10 * k), mapping = static_cast<std::uint16_t>(0x300 + k);
            put_word(image, AT + 4 * k, key);
            put_word(image, AT + 4 * k + 2, mapping);
            expected.push_back({key, mapping});
        }
        if (c.terminated) put_word(image, AT + 4 * c.pairs, 0xFFFF);
        const auto list = bosses::boss5::parts::timed(image, AT);
        if (c.message.empty()) {
            ASSERT_TRUE(list) << list.error();
            EXPECT_EQ(*list, expected);
        } else {
            ASSERT_FALSE(list);
            EXPECT_EQ(list.error(), c.message);
        }
    }
    // The terminator's own mapping word is never read.
    Image cut = stage_image();
    put_word(cut, 0xFFFF0, 1);
    put_word(cut, 0xFFFF4, 0xFFFF);
    cut.resize(0xFFFF6);
    const auto list = bosses::boss5::parts::timed(cut, 0xFFFF0);
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(list->size(), 1u);
    cut.resize(0xFFFF3);
    EXPECT_EQ(bosses::boss5::parts::timed(cut, 0xFFFF0).error(), "truncated ROM word at $0ffff2");
}

TEST(MechPart, LoadsEveryValue) {
    const sb::PartData d = sb::default_part_data();
    const auto part = MechPart::load(stage_image());
    ASSERT_TRUE(part) << part.error();
    EXPECT_EQ(part->charge_frames, frames_of(d.charge_frames));
    EXPECT_EQ(part->phase_frames, frames_of(d.phase_frames));
    EXPECT_EQ(part->beam_frames, frames_of(d.beam_frames));
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(part->sweep_frames[k], (bosses::boss5::parts::Frame{d.sweep_frames[k].key, d.sweep_frames[k].mapping}));
    EXPECT_EQ(part->idle_mapping, d.idle_mapping);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(part->launch_points[k], (bosses::boss5::parts::LaunchPoint{d.launch_points[k].dx, d.launch_points[k].delay,
                                                                             d.launch_points[k].dy}));
    EXPECT_EQ(part->turn_words, d.turn_words);
    EXPECT_EQ(part->beam_flags, d.beam_flags);
    EXPECT_EQ(part->shot_flags, d.shot_flags);
    EXPECT_EQ(part->slopes, d.slopes);
    ASSERT_EQ(part->half_turn.size(), 64u);
    EXPECT_EQ(part->half_turn[5], (bosses::Pair{d.half_turn[5].first, d.half_turn[5].second}));
    // The sound bytes are read in place.
    const Image& image = stage_image();
    EXPECT_EQ(part->sweep_sound, image[0x5E36]);
    EXPECT_EQ(part->phase_sound, image[0x5E86]);
    EXPECT_EQ(part->launch_sound, image[0x5E56]);
    // Fixed values.
    EXPECT_EQ(part->shot_offsets, (std::array<std::int32_t, 2>{72, -56}));
    EXPECT_EQ(part->shot_mappings, (std::array<std::uint16_t, 2>{0x2AC, 0x2AD}));
    EXPECT_EQ(part->beam_damage, 3);
    EXPECT_EQ(part->shot_damage, 1);
}

TEST(MechPart, TheFirstFailingReadWins) {
    struct Case {
        const char* name;
        std::size_t size;
        std::string message;
    };
    const Case cases[] = {
        {"in the sweep frames", 0x31160, "truncated ROM word at $031160"},
    };
    for (const Case& c : cases) {
        Image cut = stage_image();
        cut.resize(c.size);
        EXPECT_EQ(MechPart::load(cut).error(), c.message) << c.name;
    }
    // The charge list is read before the phase list.
    Image both = stage_image();
    for (std::size_t k = 0; k < 16; ++k) {
        put_word(both, 0x3058C + 4 * k, 1);
        put_word(both, 0x3054E + 4 * k, 1);
    }
    EXPECT_EQ(MechPart::load(both).error(), "unterminated animation list");
}

TEST(MechPart, AnswersTheContract) {
    const auto part = MechPart::load(stage_image());
    ASSERT_TRUE(part) << part.error();
    EXPECT_EQ(part->label(0x7C), "Enemy7C $30FAC (Boss5 parts)");
    EXPECT_EQ(part->initial_mapping(0x7C), 0);
    EXPECT_FALSE(part->integrates());
    EXPECT_FALSE(part->stand_in());
    EXPECT_TRUE(part->scores());
    EXPECT_FALSE(part->shocks());
    EXPECT_TRUE(part->touches_player());
    combat::objects::Enemy object;
    for (const std::uint8_t damage : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{9}}) EXPECT_EQ(part->hit_by(object, 0x7C, damage), 0);
    EXPECT_EQ(part->hit(object), 0);
    support::enemies::CtxHarness harness;
    enemies::ctx::Ctx ctx = harness.ctx();
    part->activate(ctx, object, combat::spawns::Spawn{});
    EXPECT_EQ(object.state, combat::objects::ACTIVE);
}

}  // namespace
