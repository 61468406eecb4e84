/*
 * Tests the ambient drip rules and their step. Rules::load reads frame tables and drip constants
 * from the combat preset's built image and reports a truncated or out-of-table image by message.
 * drip_step then uses those rules, a DripState per caller and a shared 16-bit random word to push
 * drip effects. Each rule set runs on its own schedule, under a cap on drips present, and must not
 * allocate while the vector has room.
 */
#include "play/ambient.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/cart/presets/combat.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using play::ambient::DripState;
using play::ambient::Rules;
using play::objects::Effect;
namespace sc = support::combat;

// Writes w big-endian, high byte first: 0x5048 becomes 0x50 then 0x48.
void patch_word(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint16_t w) {
    image[at] = static_cast<std::uint8_t>(w >> 8);
    image[at + 1] = static_cast<std::uint8_t>(w);
}

// The expected values are those the combat preset built into the image. frame_table entry e = 3 *
// row + c has mapping 310 + e and art 0x2000 + 0x10 * e, so row 1, column 2 gives 315 and 0x2050.
TEST(DripRules, LoadFromTheImage) {
    const auto& image = sc::default_build().image;
    const auto rules = Rules::load(image);
    ASSERT_TRUE(rules) << rules.error();
    const sc::Drips& d = sc::default_combat().drips;

    // Particles 300..307: the even ones are all high priority.
    for (std::uint16_t i = 0; i < 8; ++i)
        EXPECT_EQ(rules->particle_frames[i], (play::ambient::Frame{static_cast<std::uint16_t>(300 + i), i % 2 == 0}));
    // Selector 8: frame entries 2..5, mappings 310 + e; entry 3 is high.
    for (std::uint16_t j = 0; j < 4; ++j) {
        // Splash slot j uses entry j + 2: slot 0 gets mapping 312 and art 0x2020, and only slot 1
        // (entry 3) is high priority.
        const auto e = static_cast<std::uint16_t>(j + 2);
        EXPECT_EQ(rules->splash_frames[j],
                  (play::ambient::SplashFrame{static_cast<std::uint16_t>(310 + e),
                                                static_cast<std::uint16_t>(0x2000 + 0x10 * e), e == 3}));
    }
    for (std::uint16_t row = 0; row < 4; ++row)
        for (std::uint16_t c = 0; c < 3; ++c) {
            const auto e = static_cast<std::uint16_t>(3 * row + c);
            EXPECT_EQ(rules->frame_table[row][c],
                      (play::ambient::Art{static_cast<std::uint16_t>(310 + e), static_cast<std::uint16_t>(0x2000 + 0x10 * e)}));
        }
    EXPECT_EQ(rules->drip1_x, -40);
    EXPECT_EQ(rules->drip1_y, 24);
    EXPECT_EQ(rules->drip2_x_mask, 0xFF);
    EXPECT_EQ(rules->drip2_x, 16);
    EXPECT_EQ(rules->drip2_art, 0xA004);
    EXPECT_EQ(rules->drip2_words, d.drip2_words);
    EXPECT_EQ(rules->drift_a, -3);
    EXPECT_EQ(rules->drift_b, 5);
    EXPECT_EQ(rules->drip_bytes, d.drip_bytes);
    EXPECT_EQ(rules->drip3_x_mask, 0x1FF);
    EXPECT_EQ(rules->drip3_x, -8);
    EXPECT_EQ(rules->drip3_frames[3], (play::ambient::Art{323, 0x6800}));
    EXPECT_EQ(rules->step_word, 0x1234u);
    EXPECT_EQ(rules->step_offset, -12);
    EXPECT_EQ(rules->step_count, 6);
    EXPECT_EQ(rules->step_limit, 160);
    EXPECT_EQ(rules->drip1_speed, -0x18000);
    EXPECT_EQ(rules->drip2_timer_mask, 0x3F);
    EXPECT_EQ(rules->drip2_timer_base, 20);
    EXPECT_EQ(rules->drift_c, -7);
    EXPECT_EQ(rules->drip3_timer_mask, 0x1F);
    EXPECT_EQ(rules->drip3_timer_base, 10);
    EXPECT_EQ(rules->drip3_y, -16);
    EXPECT_EQ(rules->drift_d, 9);
    EXPECT_EQ(rules->sink_long, 0x18000);
    EXPECT_EQ(rules->sink_word, -2);
    EXPECT_EQ(rules->drip1_tick_mask, 3);
    EXPECT_EQ(rules->drip1_y_mask, 0x7F);
    EXPECT_EQ(rules->drip1_fall_mask, 0xFF);
    EXPECT_EQ(rules->drip1_fall, 0x1800);
    EXPECT_EQ(rules->drip_mapping, 324);
    EXPECT_EQ(rules->drip1_art, 0x8010);
    EXPECT_EQ(rules->drip3_fall, 0x0400);

    // A quick count of 0 means 8.
    auto addq8 = image;
    patch_word(addq8, 0x217A0, 0x5048);
    EXPECT_EQ(Rules::load(addq8)->step_count, 8);
}

// Cutting the image at growing lengths moves the failure: before the drip table, then at the word
// $022e76, the particle word patched below, then at mapping 300's offset word, and finally inside
// the mapping data once the 960-word offset table fits.
TEST(DripRules, BadImages) {
    const auto& built = sc::default_build().image;
    const std::span<const std::uint8_t> all(built);
    EXPECT_EQ(Rules::load(all.first(0x9367)).error(), "missing drip table");
    EXPECT_EQ(Rules::load(all.first(0x9368)).error(), "truncated ROM word at $022e76");
    // Mapping 300's offset word lies past the cut.
    EXPECT_EQ(Rules::load(all.first(0x22E80)).error(), fmt::format("truncated ROM word at ${:06x}", 0x43222 + 2 * 300));
    EXPECT_EQ(Rules::load(all.first(0x43222 + 2 * 960)).error(), "truncated sprite mapping");

    struct Case {
        const char* name;
        std::uint32_t at;
        std::uint16_t word;
        const char* message;
    };
    // Both patches point past the table and report $3c0, which is 960: the particle word is set to
    // 960 directly and the splash word to 958.
    const Case cases[] = {
        {"particle outside the table", 0x22E76, 960, "sprite mapping $3c0 outside the table"},
        {"splash outside the table", 0x22DC8, 958, "sprite mapping $3c0 outside the table"},
    };
    for (const Case& c : cases) {
        // Each case patches its own copy of the image.
        auto image = built;
        patch_word(image, c.at, c.word);
        const auto rules = Rules::load(image);
        ASSERT_FALSE(rules) << c.name;
        EXPECT_EQ(rules.error(), c.message) << c.name;
    }
}

// Hand-built rules with the same drip values the loader reads from the preset image, so the step
// tests below do not depend on loading.
Rules drip_rules() {
    Rules r;
    r.drip1_tick_mask = 3;
    r.drip1_x = -40;
    r.drip1_y = 24;
    r.drip1_y_mask = 0x7F;
    r.drip1_speed = -0x18000;
    r.drip1_fall = 0x1800;
    r.drip1_fall_mask = 0xFF;
    r.drip_mapping = 324;
    r.drip1_art = 0x8010;
    r.drip2_timer_mask = 0x3F;
    r.drip2_timer_base = 20;
    r.drip2_x = 16;
    r.drip2_x_mask = 0xFF;
    r.drip2_art = 0xA004;
    r.drip3_timer_mask = 0x1F;
    r.drip3_timer_base = 10;
    r.drip3_x = -8;
    r.drip3_x_mask = 0x1FF;
    r.drip3_y = -16;
    r.drip3_fall = 0x0400;
    r.drip3_frames = {{{320, 0x2000}, {321, 0x2800}, {322, 0x4000}, {323, 0x6800}}};
    return r;
}

// Builds an expected drip effect. art_word is an int16, so 0x8010 keeps its bit pattern as a
// negative word.
Effect drip(std::uint8_t kind, std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint16_t art) {
    Effect e = Effect::pushed(kind);
    e.x = x;
    e.y = y;
    e.mapping = mapping;
    e.art_word = static_cast<std::int16_t>(art);
    return e;
}

// n identical effects of one kind and aside flag, used to fill the list before a step.
std::vector<Effect> of_kind(std::uint8_t kind, std::size_t n, std::uint8_t aside = 0) {
    Effect e = Effect::pushed(kind);
    e.aside = aside;
    return std::vector<Effect>(n, e);
}

// With rule set 1 a drip comes every fourth tick, so 8 ticks give 2 drips and count 2. Both start
// at x 1000 - 40 = 960. The first has its speed and acceleration halved: its ax of 3006 is half
// its ay of 6013.
TEST(DripStep, RuleSetOneEveryFourthTickHalvingEveryOther) {
    const Rules rules = drip_rules();
    DripState state{.rule_set = 1};
    std::uint16_t random = 0x1234;
    std::vector<Effect> effects;
    for (int t = 0; t < 8; ++t) play::ambient::drip_step(rules, state, random, effects, 1000, 200);
    EXPECT_EQ(state.tick, 8);
    EXPECT_EQ(state.count, 2);
    EXPECT_EQ(random, 5910);
    ASSERT_EQ(effects.size(), 2u);
    // The first drip is the odd one: speed and acceleration halved.
    Effect first = drip(18, 960, 229, 324, 0x8010);
    first.vx = -74637;
    first.ay = 6013;
    first.ax = 3006;
    Effect second = drip(18, 960, 240, 324, 0x8010);
    second.vx = -112593;
    second.ay = second.ax = 6122;
    EXPECT_EQ(effects[0], first);
    EXPECT_EQ(effects[1], second);
}

TEST(DripStep, RuleSetTwoWaitsItsTimer) {
    const Rules rules = drip_rules();
    DripState state{.rule_set = 2};
    std::uint16_t random = 0x1234;
    std::vector<Effect> effects;
    play::ambient::drip_step(rules, state, random, effects, 1000, 203);
    // The first call fires at once and reloads the timer to 25; the next 25 calls make nothing,
    // and the 26th makes the second drip.
    EXPECT_EQ(state.timer, 25);
    EXPECT_EQ(random, 50970);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0], drip(20, 1042, 184, 324, 0xA004));
    for (int t = 0; t < 25; ++t) play::ambient::drip_step(rules, state, random, effects, 1000, 203);
    EXPECT_EQ(effects.size(), 1u);
    play::ambient::drip_step(rules, state, random, effects, 1000, 203);
    EXPECT_EQ(effects.size(), 2u);
}

TEST(DripStep, RuleSetThreeSetsItsDripsAside) {
    const Rules rules = drip_rules();
    DripState state{.rule_set = 3};
    std::uint16_t random = 0x1234;
    std::vector<Effect> effects;
    play::ambient::drip_step(rules, state, random, effects, 1000, 200);
    // Set 3 fires at once, reloads its timer to 15 and pushes kind 21 with drip3_frames[0] (320,
    // 0x2000) and aside set.
    EXPECT_EQ(state.timer, 15);
    EXPECT_EQ(random, 29072);
    ASSERT_EQ(effects.size(), 1u);
    Effect expected = drip(21, 1274, 184, 320, 0x2000);
    expected.vy = -138365;  // whole part -3, fraction 58243
    expected.ay = 0x04FD;
    expected.aside = 1;
    EXPECT_EQ(effects[0], expected);
}

TEST(DripStep, NoRuleSetOnlyCountsTicks) {
    const Rules rules = drip_rules();
    DripState state{.tick = 0xFFFF};
    std::uint16_t random = 7;
    std::vector<Effect> effects;
    play::ambient::drip_step(rules, state, random, effects, 0, 0);
    // Without a rule set only the tick advances, wrapping 0xFFFF to 0; the random word and the
    // list stay as they were.
    EXPECT_EQ(state, (DripState{.tick = 0}));
    EXPECT_EQ(random, 7);
    EXPECT_TRUE(effects.empty());
}

TEST(DripStep, CapsAtTwentyNineCountedDrips) {
    const Rules rules = drip_rules();
    struct Case {
        const char* name;
        std::uint8_t rule_set;
        std::vector<Effect> present;
        bool made;
        std::uint16_t random;  // afterwards, from 0x1234
    };
    const auto mix = [](std::vector<std::vector<Effect>> parts) {
        std::vector<Effect> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Each set is tried with 29 and with 30 counted drips already present, with the kinds and
    // aside flags picked per set. A refused set 1 leaves the random word at 0x1234, while refused
    // sets 2 and 3 still advance it to 23301.
    const Case cases[] = {
        {"set 1, 29", 1, mix({of_kind(18, 20), of_kind(22, 9), of_kind(23, 3, 1), of_kind(21, 5)}), true, 58243},
        {"set 1, 30", 1, mix({of_kind(20, 20), of_kind(27, 9), of_kind(24, 1)}), false, 0x1234},
        {"set 2, 29", 2, mix({of_kind(18, 29), of_kind(0, 4)}), true, 50970},
        {"set 2, 30", 2, of_kind(22, 30), false, 23301},
        {"set 3, 29", 3, mix({of_kind(0, 25), of_kind(21, 4), of_kind(18, 6), of_kind(23, 2)}), true, 29072},
        {"set 3, 30", 3, mix({of_kind(25, 10), of_kind(26, 10), of_kind(28, 9), of_kind(23, 1, 1)}), false, 23301},
    };
    for (const Case& c : cases) {
        // Tick 3 makes this call set 1's fourth tick; sets 2 and 3 fire on their first call, as in
        // the tests above.
        DripState state{.tick = 3, .rule_set = c.rule_set};
        std::uint16_t random = 0x1234;
        std::vector<Effect> effects = c.present;
        play::ambient::drip_step(rules, state, random, effects, 1000, 200);
        EXPECT_EQ(effects.size(), c.present.size() + (c.made ? 1 : 0)) << c.name;
        EXPECT_EQ(random, c.random) << c.name;
        // Refused or not, set 1 counts the try and sets 2 and 3 reload their timers.
        if (c.rule_set == 1) EXPECT_EQ(state.count, 1) << c.name;
        else EXPECT_EQ(state.timer, c.rule_set == 2 ? 25 : 15) << c.name;
    }
}

TEST(DripStep, AllocatesNothingWithinCapacity) {
    const Rules rules = drip_rules();
    for (std::uint8_t set = 1; set <= 3; ++set) {
        DripState state{.rule_set = set};
        std::uint16_t random = 1;
        std::vector<Effect> effects;
        // Capacity 64 is reserved and the list is emptied when it reaches 64, so no push needs to
        // grow it; over 200 steps per set the allocation count must stay 0.
        effects.reserve(64);
        const support::AllocationCount count;
        for (int t = 0; t < 200; ++t) {
            play::ambient::drip_step(rules, state, random, effects, 500, 300);
            if (effects.size() == 64) effects.clear();
        }
        EXPECT_EQ(count.count(), 0u) << int{set};
    }
}

}  // namespace
