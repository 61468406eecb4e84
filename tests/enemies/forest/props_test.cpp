#include "enemies/forest/props.hpp"

#include <gtest/gtest.h>

#include "support/cartridge.hpp"
#include "support/grid_terrain.hpp"

namespace {

using enemies::forest::props::Props;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("enemy-data"); }

Image patched(std::uint32_t at, std::uint16_t word) {
    Image copy = image();
    support::put_word(copy, at, word);
    support::force_release_crc(copy);
    return copy;
}

Image pointing(std::uint32_t at, std::uint32_t target) {
    Image copy = image();
    support::put_long(copy, at, target);
    support::force_release_crc(copy);
    return copy;
}

TEST(ForestProps, LoadFromTheImage) {
    const auto p = Props::load(image());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->boulders, (std::vector<enemies::forest::props::Boulder>{
                               {0x100, 0x40, 0x100}, {0x140, 0x30, 0}, {0x180, 0x20, -0x200}}));
    EXPECT_EQ(p->gates, (std::vector<enemies::forest::props::Gate>{{0x20, 0x60}, {0x1A0, 0x60}}));
    EXPECT_EQ(p->shove, 3);
    EXPECT_EQ(p->boulder_x_base, 0x300);
    EXPECT_EQ(p->boulder_mapping, 650);
    EXPECT_EQ(p->fall_vy, 0x10000);
    EXPECT_EQ(p->fall_gravity, 0x2000);
    EXPECT_EQ(p->boulder_wait, 30);
    EXPECT_EQ(p->fall_time, 60);
    EXPECT_EQ(p->pieces, 4u);
    EXPECT_EQ(p->piece_mapping_a, 651);
    EXPECT_EQ(p->piece_mapping_unused, 652);
    EXPECT_EQ(p->piece_mapping_b, 653);
    EXPECT_EQ(p->piece_gravity, 0x3000);
    EXPECT_EQ(p->piece_life, 20);
    EXPECT_EQ(p->gate_x_base, 0x280);
    EXPECT_EQ(p->gate_mapping, 654);
    EXPECT_EQ(p->gate_wait, 40);
    EXPECT_EQ(p->slide_time, 32);
    EXPECT_EQ(p->tile_word, 0x4400);
}

TEST(ForestProps, ShoveIsTheQuickCount) {
    for (const auto& [word, shove] : {std::pair{0x5040, 8}, std::pair{0x0600, 3}, std::pair{0x5E40, 7}}) {
        const auto p = Props::load(patched(0x1C51E, static_cast<std::uint16_t>(word)));
        ASSERT_TRUE(p) << p.error();
        EXPECT_EQ(p->shove, shove) << word;
    }
}

TEST(ForestProps, CountBytesHoldTheCountLessOne) {
    Image copy = image();
    copy[0x1C2D1] = 0xFF;
    copy[0x1C475] = 0;
    support::force_release_crc(copy);
    const auto p = Props::load(copy);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->boulders.size(), 256u);
    EXPECT_EQ(p->gates.size(), 1u);
}

TEST(ForestProps, Failures) {
    struct Case {
        const char* what;
        Image image;
        const char* message;
    };
    const Case cases[] = {
        {"the boulder list's pointer", Image(image().begin(), image().begin() + 0x1C2D5), "truncated ROM word at $01c2d4"},
        {"boulders past the end", pointing(0x1C2D4, 0x100000), "truncated ROM word at $100000"},
        {"the last boulder's drift past the end", pointing(0x1C2D4, 0xFFFEC), "truncated ROM word at $100000"},
        {"gates past the end", pointing(0x1C478, 0xFFFFE), "truncated ROM word at $100000"},
        {"a mapping past the end", pointing(0x1C2FE, 0xFFFFF), "truncated ROM word at $0fffff"},
    };
    for (const Case& c : cases) {
        const auto p = Props::load(c.image);
        ASSERT_FALSE(p) << c.what;
        EXPECT_EQ(p.error(), c.message) << c.what;
    }
}

TEST(ForestProps, GatesAndBouldersWaitForTheLeader) {
    const auto p = Props::load(image());
    ASSERT_TRUE(p);
    combat::objects::Effect gate = combat::objects::Effect::pushed(32), boulder = combat::objects::Effect::pushed(30);
    gate.count = boulder.count = 5;
    const auto before_gate = gate, before_boulder = boulder;
    std::vector<combat::hits::Signal> signals;
    std::vector<combat::objects::Effect> pieces;
    std::uint16_t random = 9;
    p->gate(gate, combat::mapping::Mappings{}, 0, 0, signals);
    EXPECT_TRUE(p->boulder(boulder, support::GridTerrain(64, 64), random, pieces));
    EXPECT_EQ(gate, before_gate);
    EXPECT_EQ(boulder, before_boulder);
    EXPECT_TRUE(signals.empty());
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(random, 9);
}

}  // namespace
