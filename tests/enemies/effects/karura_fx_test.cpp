/*
 * Tests for the karura effect rules. Rules::load reads their tables from the enemy-data image.
 * Rules::update then advances sparks (kind 14), feathers (15) and puffs (16) against terrain,
 * returning whether to keep the effect and which mapping to show. plain_rules fills each table
 * with values that reveal their index, so expected mappings follow from the tick, heading or row.
 * at_tick builds an effect about to run a given tick, with nonzero motion so that a stop is
 * visible.
 */
#include "enemies/effects/karura_fx.hpp"

#include <gtest/gtest.h>

#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using enemies::karura_fx::Rules;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("enemy-data"); }

TEST(KaruraRules, LoadFromTheImage) {
    // Each field parsed from the image must equal the preset data the image was built from.
    const auto r = Rules::load(image());
    ASSERT_TRUE(r) << r.error();
    const auto k = support::enemies::default_enemy_data().karura;
    EXPECT_EQ(r->spray_angles, k.spray_angles);
    EXPECT_EQ(r->shed_angles, k.shed_angles);
    EXPECT_EQ(r->spray_frames, k.spray_frames);
    EXPECT_EQ(r->heading_frames, k.heading_frames);
    EXPECT_EQ(r->heading_tiles, k.heading_tiles);
    EXPECT_EQ(r->slopes, k.slopes);
    EXPECT_EQ(r->feather_frames, k.feather_frames);
    EXPECT_EQ(r->spray_gravity, k.spray_gravity);
    EXPECT_EQ(r->shed_gravity, k.shed_gravity);
}

TEST(KaruraRules, ShortImagesNameTheFirstMissingByte) {
    struct Case {
        std::size_t length;
        const char* message;
    };
    // Each length cuts the image just before a read, and the message names the first byte that
    // falls outside. At length 0x38000 every earlier read still fits, so the first read outside is
    // the one at $03881c.
    const Case cases[] = {
        {0x379F7, "truncated ROM byte at $0379f7"},
        {0x38000, "truncated ROM byte at $03881c"},
        {0x3882E, "truncated ROM byte at $03882e"},
        {0x38BA5, "truncated ROM byte at $038ba5"},
    };
    for (const Case& c : cases) {
        const auto r = Rules::load(Image(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(c.length)));
        ASSERT_FALSE(r) << c.length;
        EXPECT_EQ(r.error(), c.message) << c.length;
    }
    // Everything lies below $38BE0.
    EXPECT_TRUE(Rules::load(Image(image().begin(), image().begin() + 0x38BE0)));
}

// Frames that name their index: a heading h shows mapping 631 + h / 4 with
// selector h / 32; slope index q gives q / 2.
Rules plain_rules() {
    Rules r;
    // Every fifth spray byte is 0, so ticks 0, 5, 10 and so on hit a stopping byte.
    for (std::size_t i = 0; i < r.spray_frames.size(); ++i)
        r.spray_frames[i] = static_cast<std::uint8_t>(i % 5 == 0 ? 0 : i);
    for (std::size_t i = 0; i < r.heading_frames.size(); ++i)
        r.heading_frames[i] = static_cast<std::uint8_t>(i);
    r.heading_tiles = {0, 1, 2, 3};
    for (std::size_t i = 0; i < r.slopes.size(); ++i)
        r.slopes[i] = static_cast<std::uint8_t>(i / 2);
    // Feather frames read 700 + i, so a puff at row r and tick t shows 700 + 12 * r + t.
    for (std::size_t i = 0; i < r.feather_frames.size(); ++i)
        r.feather_frames[i] = static_cast<std::uint16_t>(700 + i);
    return r;
}

play::objects::Effect at_tick(std::uint8_t kind, std::uint16_t t) {
    auto e = play::objects::Effect::pushed(kind);
    // ticks is kept one ahead of t, so at_tick(14, 10) lands on spray byte 10.
    e.ticks = static_cast<std::uint16_t>(t + 1);
    // All four motion words start nonzero, so a zero byte's stop shows as each of them cleared.
    e.vx = 0x10000;
    e.vy = 0x20000;
    e.ax = 1;
    e.ay = 2;
    return e;
}

TEST(KaruraRules, SparksFollowTheirFramesAndStopOnAZeroByte) {
    const Rules r = plain_rules();
    const support::GridTerrain terrain(64, 64);
    std::uint16_t random = 0;
    auto e = at_tick(14, 3);
    // Spray byte 3 shows mapping 843: the byte is added to 840, and motion is left as it was.
    EXPECT_EQ(r.update(e, terrain, random), (Rules::Step{true, 843}));
    EXPECT_EQ(e.vx, 0x10000);
    // Byte 10 is 0: kept, unseen and stopped.
    e = at_tick(14, 10);
    EXPECT_EQ(r.update(e, terrain, random), (Rules::Step{true, 0}));
    EXPECT_EQ(e.vx, 0);
    EXPECT_EQ(e.vy, 0);
    EXPECT_EQ(e.ax, 0);
    EXPECT_EQ(e.ay, 0);
    // A spark lasts 64 ticks: tick 63 is kept and tick 64 drops it.
    e = at_tick(14, 63);
    EXPECT_TRUE(r.update(e, terrain, random).keep);
    e = at_tick(14, 64);
    EXPECT_FALSE(r.update(e, terrain, random).keep);
}

TEST(KaruraRules, PuffsShowElevenFramesOfTheirRow) {
    const Rules r = plain_rules();
    const support::GridTerrain terrain(64, 64);
    std::uint16_t random = 0;
    // The stage picks a 12-entry stride of feather frames, but only ticks 0 to 10 show; tick 11
    // drops the puff.
    for (std::uint8_t row = 0; row < 2; ++row) {
        for (std::uint16_t t = 0; t <= 10; ++t) {
            auto e = at_tick(16, t);
            e.stage = row;
            EXPECT_EQ(r.update(e, terrain, random), (Rules::Step{true, static_cast<std::uint16_t>(700 + 12 * row + t)}));
        }
        auto e = at_tick(16, 11);
        e.stage = row;
        EXPECT_FALSE(r.update(e, terrain, random).keep);
    }
}

TEST(KaruraRules, FeatherHeadings) {
    const Rules r = plain_rules();
    const support::GridTerrain terrain(64, 64);
    struct Case {
        std::int32_t vx, vy;
        std::uint32_t heading;
    };
    // Headings run out of 128 with 0 right, 32 up, 64 left and 96 down, and positive vy points
    // down. The slope index is |vy| * 16 / |vx|: 0x2300 over 0x800 gives 70, and 0x4B00 over 0x400
    // gives 300. Velocity signs reflect one angle into the other quadrants: 27 up-right, 37
    // up-left, 91 down-left.
    const Case cases[] = {
        {0, 0x10000, 96},       // straight down
        {0, -0x80000, 32},      // straight up
        {0x20000, 0x80, 0},     // rightward, a vertical speed below one step
        {-0x20000, -0x80, 64},  // leftward
        {0x400, 0x4B00, 128 - 31},  // slope index 300
        {0x800, -0x2300, 27},       // slope index 70
        {-0x800, -0x2300, 64 - 27},
        {-0x800, 0x2300, 64 + 27},
        {0x100, -0x800, 29},        // slope index 128: 27 + 2
    };
    for (const Case& c : cases) {
        auto e = play::objects::Effect::pushed(15);
        e.vx = c.vx;
        e.vy = c.vy;
        std::uint16_t random = 0;
        const auto step = r.update(e, terrain, random);
        const std::uint32_t h = c.heading;
        EXPECT_EQ(step, (Rules::Step{true, static_cast<std::uint16_t>(631 + h / 4)})) << c.vx << " " << c.vy;
        // One art word per 32-step quadrant, chosen through heading_tiles, which plain_rules sets
        // to 0 to 3.
        const std::int16_t words[] = {0x2000, 0x3000, 0x2800, 0x3800};
        EXPECT_EQ(e.art_word, words[h / 32]) << c.vx << " " << c.vy;
        EXPECT_EQ(e.stage, 0);
    }
}

TEST(KaruraRules, AFastFallingFeatherCatchesTheAir) {
    const Rules r = plain_rules();
    const support::GridTerrain terrain(64, 64);
    // A feather falling this fast draws one random step, random = 5 * random + 1 in 16 bits, and
    // enters stage 1. It loses 0x20000 of vy, takes an ax against its vx and drops its gravity.
    // Its count becomes (next % 3) | 4, always between 4 and 6.
    for (const std::uint16_t seed : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{7}}) {
        auto e = play::objects::Effect::pushed(15);
        e.vx = 0x8000;
        e.vy = 0x41234;
        e.ay = 0x3000;
        std::uint16_t random = seed;
        r.update(e, terrain, random);
        const auto next = static_cast<std::uint16_t>(5u * seed + 1u);
        EXPECT_EQ(random, next);
        EXPECT_EQ(e.stage, 1);
        EXPECT_EQ(e.vy, 0x21234);
        EXPECT_EQ(e.ax, -0x4000);
        EXPECT_EQ(e.ay, 0);
        EXPECT_EQ(e.count, static_cast<std::int32_t>((next % 3u) | 4u));
    }
    // Rising, even through a wall, it keeps stage 0 and its gravity.
    support::GridTerrain solid(64, 64);
    // Terrain filled solid throughout checks that a rising feather skips both landing and the
    // random draw.
    solid.fill(0, 0, 64, 64, 1);
    auto e = play::objects::Effect::pushed(15);
    e.x = e.y = 20;
    e.vy = -0x80000;
    e.ay = 0x3000;
    std::uint16_t random = 9;
    r.update(e, solid, random);
    EXPECT_EQ(e.stage, 0);
    EXPECT_EQ(e.ay, 0x3000);
    EXPECT_EQ(random, 9);
}

TEST(KaruraRules, AFeatherSwaysBackAtItsCountSpeed) {
    const Rules r = plain_rules();
    const support::GridTerrain terrain(64, 64);
    std::uint16_t random = 0;
    auto e = play::objects::Effect::pushed(15);
    e.stage = 1;
    e.count = 5;
    e.vx = 0x4FFFF;
    e.vy = 0x10000;
    e.ax = 0x4000;
    // At 0x4FFFF it is still below count 5 in pixels per tick, so ax stays. Its slow fall brings
    // gravity back.
    r.update(e, terrain, random);
    EXPECT_EQ(e.ax, 0x4000);
    EXPECT_EQ(e.ay, 0x1000);  // slower than 2 px a tick: gravity again
    e.vx = 0x50000;
    // Reaching 5 pixels while ax opposes it would not be the turn; here ax is still positive along
    // vx, so it flips ax and sends vy up by one pixel.
    r.update(e, terrain, random);
    EXPECT_EQ(e.vy, -0x10000);
    EXPECT_EQ(e.ax, -0x4000);
    // Against its acceleration it does not turn.
    e.vx = 0x60000;
    e.vy = 0x20000;
    e.ay = 0;
    r.update(e, terrain, random);
    EXPECT_EQ(e.ax, -0x4000);
    EXPECT_EQ(e.ay, 0);
}

TEST(KaruraRules, ALandedFeatherBlinksThenGoes) {
    const Rules r = plain_rules();
    support::GridTerrain terrain(64, 64);
    // Ground starts at y 32 across the whole width.
    terrain.fill(0, 32, 64, 32, 1);
    std::uint16_t random = 0;
    auto e = play::objects::Effect::pushed(15);
    e.x = 20;
    e.y = 30;
    e.stage = 1;
    e.count = 5;
    e.vx = 0x8000;
    e.vy = 0x20000;
    e.ax = -0x4000;
    // It would reach y 32 next: it lands showing the downward frame.
    EXPECT_EQ(r.update(e, terrain, random), (Rules::Step{true, 631 + 96 / 4}));
    EXPECT_EQ(e.stage, 2);
    EXPECT_EQ(e.count, 50);
    EXPECT_EQ(e.vx, 0);
    EXPECT_EQ(e.ax, 0);
    // Landed, it blinks for 49 ticks, showing 650 on even ticks and nothing on odd ones, and the
    // 50th update drops it.
    for (int tick = 1; tick <= 49; ++tick) {
        const auto step = r.update(e, terrain, random);
        EXPECT_EQ(step, (Rules::Step{true, static_cast<std::uint16_t>(tick % 2 == 0 ? 650 : 0)})) << tick;
    }
    EXPECT_FALSE(r.update(e, terrain, random).keep);
}

}  // namespace
