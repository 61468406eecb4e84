/*
 * Tests for the round-1 forest behaviour. One Behavior is registered from the enemy-data image
 * under five codes, with labels and initial mappings per code. The tests also cover its per-code
 * hit answers and the rule values it reads from the image. Loading must fail with the reader's
 * message on truncated images or unterminated frame lists. The preset Forest comes from
 * forest_test::preset_forest, and failing images are built with image_with, so Rules::load and
 * register_kinds can be checked for the same error.
 */
#include "enemies/forest/forest.hpp"

#include <gtest/gtest.h>

#include <span>

#include "enemies/forest/register.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/forest.hpp"

#include "forest_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::Roster;
using enemies::forest::Forest;
namespace fr = enemies::forest;

const std::vector<std::uint8_t>& image() { return support::preset_image("enemy-data"); }

TEST(ForestRegister, OneBehaviourUnderTheFiveCodesWithTheirLabelsAndMappings) {
    Roster roster;
    const auto done = fr::register_kinds(image(), roster);
    ASSERT_TRUE(done) << done.error();
    const enemies::Behavior* forest = roster.find(0x14);
    ASSERT_NE(forest, nullptr);
    struct Kind {
        std::uint16_t code;
        const char* label;
        std::uint16_t initial;
    };
    for (const Kind& k : {Kind{0x14, "Enemy14_Ninja $1490C", 808}, Kind{0x24, "Enemy24_Komuso $15CEE", 810},
                          Kind{0x44, "Enemy44 $1699C", 820}, Kind{0xB4, "EnemyB4_Samurai $1BB1C", 831},
                          Kind{0xB8, "EnemyB8_SamuraiLeader $1C5F0", 831}}) {
        EXPECT_EQ(roster.find(k.code), forest) << k.label;
        EXPECT_EQ(forest->label(k.code), k.label);
        EXPECT_EQ(forest->initial_mapping(k.code), k.initial) << k.label;
    }
    // Rows of the label table the routine leaves blank, and codes past it.
    for (const std::uint16_t code : {std::uint16_t{0x34}, std::uint16_t{0x54}, std::uint16_t{0xC4}, std::uint16_t{0x10}})
        EXPECT_EQ(forest->label(code), "EnemyB8_SamuraiLeader $1C5F0") << code;
    // Roster slots are indexed by code / 4, and only the five forest codes may be filled.
    for (std::size_t slot = 0; slot < Roster::SLOTS; ++slot) {
        const auto code = static_cast<std::uint16_t>(4 * slot);
        const bool ours = code == 0x14 || code == 0x24 || code == 0x44 || code == 0xB4 || code == 0xB8;
        EXPECT_EQ(roster.slots[slot] != nullptr, ours) << code;
    }
    EXPECT_FALSE(forest->integrates());
    EXPECT_TRUE(forest->scores());
    EXPECT_TRUE(forest->touches_player());
    EXPECT_FALSE(forest->shocks());
    // ninjutsu_damage hands back the damage it is given, 9 for 9.
    EXPECT_EQ(forest->ninjutsu_damage(0x14, 9), 9);
    EXPECT_TRUE(forest->approaching_drops(Enemy{}, play::spawns::Spawn{}, 0, 0).empty());
}

TEST(ForestRegister, HitAnswers) {
    struct Case {
        std::uint16_t code;
        std::uint8_t state;
        std::uint16_t routine, cooldown;
        std::uint8_t spare_a;
        std::uint8_t expected;
    };
    // The small kinds answer 0 in state 6 and 3 otherwise. The samurai answers 3 only with spare_a
    // set and no cooldown, else 2, and always 3 in state 6. The leader answers 5 for routines 0x20
    // and 0x24 whatever spare_a holds, then follows the samurai rule.
    const Case cases[] = {
        // The three small kinds: knocked back they let strikes pass.
        {0x14, 6, 0, 0, 0, 0}, {0x14, 2, 0, 0, 0, 3}, {0x24, 6, 0, 0, 0, 0}, {0x24, 3, 0, 0, 0, 3},
        {0x44, 6, 0, 0, 0, 0}, {0x44, 5, 0, 0, 0, 3},
        // The samurai only right after firing with no cooldown; otherwise it deflects.
        {0xB4, 2, 0, 0, 1, 3}, {0xB4, 2, 0, 0, 0, 2}, {0xB4, 3, 0, 3, 1, 2}, {0xB4, 6, 0, 0, 1, 3},
        // The leader out of reach while it waits or paces in.
        {0xB8, 2, 0x20, 0, 1, 5}, {0xB8, 2, 0x24, 0, 0, 5}, {0xB8, 3, 0, 0, 1, 3}, {0xB8, 3, 0, 1, 1, 2},
    };
    const Forest& f = forest_test::preset_forest();
    for (const Case& c : cases) {
        Enemy o;
        o.state = c.state;
        o.routine = c.routine;
        o.cooldown = c.cooldown;
        o.spare_a = c.spare_a;
        EXPECT_EQ(f.hit_by(o, c.code, 4), c.expected) << c.code << " state " << int{c.state};
    }
}

TEST(ForestRules, ValuesAsTheRoutinesUseThem) {
    const auto& r = forest_test::preset_forest().rules;
    EXPECT_EQ(r.ninja.throw_speed, 0x30000);
    // The unsigned literal converts to a negative 32-bit value, -0x60000.
    EXPECT_EQ(r.ninja.random_jump, static_cast<std::int32_t>(0xFFFA0000u));
    EXPECT_EQ(r.ninja.origin.values, (std::array<std::int32_t, 6>{8, -20, -8, -20, -4, 6}));
    EXPECT_EQ(r.ninja.launch, (play::objects::Launch{0x18000, static_cast<std::int32_t>(0xFFFD0000u), 0x2000}));
    EXPECT_EQ(r.komuso.step, 0x10000);
    EXPECT_EQ(r.komuso.shot_origin, (std::array<std::int32_t, 4>{-16, -10, 16, -6}));
    // Shot damage entries 39 and 50 of the table, counted in decimal.
    EXPECT_EQ(r.komuso.shot_damage, 5);
    EXPECT_EQ(r.samurai.shot_damage, 6);
    EXPECT_EQ(r.leaper.drop_vy, 0x10000);
    EXPECT_EQ(r.leaper.probe, 4);
    EXPECT_EQ(r.samurai.stand_mapping, 831);
    EXPECT_EQ(r.samurai.hurt_mapping, 832);
    EXPECT_EQ(r.samurai.shot_mapping, 833);
    EXPECT_EQ(r.samurai.attack, (std::vector<enemies::shared::FrameEntry>{{2, 834}, {4, 835}, {6, 836}, {8, 837}}));
    EXPECT_EQ(r.samurai.walk, (std::vector<enemies::shared::FrameEntry>{{3, 838}, {7, 839}}));
    EXPECT_EQ(r.samurai.death, (std::vector<enemies::shared::FrameEntry>{{4, 840}, {9, 841}}));
    EXPECT_EQ(r.samurai.fire_index, 2);
    EXPECT_EQ(r.samurai.hit_cooldown, 16);
    EXPECT_EQ(r.samurai.death_cooldown, 32);
    EXPECT_EQ(r.samurai.leader_ax, 0x800);
    EXPECT_EQ(r.samurai.shot_dx_mirrored, -20);
    // No round-6 ninja in the preset's stages.
    EXPECT_TRUE(forest_test::preset_forest().round6_sources.empty());
}

// Images cut where a read is the first to fall outside, and the three frame
// lists with sixteen pairs and no end.
TEST(ForestRules, LoadFailuresEndInTheReadersMessage) {
    struct Case {
        const char* what;
        std::size_t cut;
        const char* expected;
    };
    // Each cut ends exactly at the byte the named read needs. The attack list is read first, so
    // the lowest cut fails there.
    const Case cases[] = {
        {"the attack list, read first", 0x1BDA2, "truncated ROM byte at $01bda2"},
        {"the ninja's origin", 0x1D1D2, "truncated ROM byte at $01d1d2"},
        {"the dart's damage, code 39", 0x1FC1D, "truncated ROM byte at $01fc1d"},
        {"the samurai's shot damage, code 50", 0x1FC28, "truncated ROM byte at $01fc28"},
    };
    for (const Case& c : cases) {
        const auto rules = fr::rules::Rules::load(std::span(image()).first(c.cut));
        ASSERT_FALSE(rules) << c.what;
        EXPECT_EQ(rules.error(), c.expected) << c.what;
    }
    for (const int list : {0, 1, 2}) {
        support::enemies::forest::Forest d = support::enemies::forest::default_forest();
        // Sixteen pairs with no end mark fill a whole list, which the loader rejects.
        support::enemies::forest::FramePairs sixteen(16, {1, 0});
        (list == 0 ? d.samurai.attack : list == 1 ? d.samurai.walk : d.samurai.death) = sixteen;
        const auto img = support::enemies::forest::image_with(d);
        EXPECT_EQ(fr::rules::Rules::load(img).error(), "unterminated frame list") << list;
        Roster roster;
        EXPECT_EQ(fr::register_kinds(img, roster).error(), "unterminated frame list") << list;
        // A failed registration leaves every roster slot empty, so no code is left half
        // registered.
        for (const auto& slot : roster.slots) EXPECT_EQ(slot, nullptr);
    }
}

}  // namespace
