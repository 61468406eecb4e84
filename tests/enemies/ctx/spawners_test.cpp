/*
 * Checks the spawners that append effects for explosions, blasts, bursts, poofs, puffs, leaves,
 * casings, sparkles and sparks. Each is tested both as a free function in enemies::ctx, taking the
 * shared data, random state, effect list and sound list, and as a Ctx method using the harness's
 * state. The random states seen fit one 16-bit step r = 5r + 1. 125r + 31 is three such steps, and
 * the sequence from 0 runs 0, 1, 6, 31, 156. Speeds are sine table values, 16384 at the peak,
 * times fixed factors, and the context calls take priority from the snapshot entry of the current
 * object.
 */
#include "enemies/ctx.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Effect;
using enemies::shared::Shared;

// The preset's shared data with the changes a case needs; angle 0 has sine 0
// and cosine 16384, angle 256 sine 16384 and cosine 0.
struct Spawners : ::testing::Test {
    // Each test may change this copy before building a harness from it.
    Shared data = support::enemies::preset_shared();

    // The kinds of the effects, in list order.
    std::vector<std::uint8_t> kinds(const std::vector<Effect>& effects) {
        std::vector<std::uint8_t> out;
        for (const Effect& e : effects) out.push_back(e.kind);
        return out;
    }
};

TEST_F(Spawners, ExplosionPiecesStartOneTickApart) {
    support::enemies::CtxHarness h(data);
    enemies::ctx::explode(data, h.random, h.effects, h.sounds, 500, 300, data.explosion, false);
    ASSERT_EQ(h.effects.size(), data.explosion_count);
    // From random state 0, then 31.
    EXPECT_EQ(h.effects[0].x, 500 - 15);
    EXPECT_EQ(h.effects[0].y, 300 - 6);
    // Delays count up from 1, so the pieces start one tick apart.
    EXPECT_EQ(h.effects[0].delay, 1);
    EXPECT_EQ(h.effects[1].x, 500 + 12);
    EXPECT_EQ(h.effects[1].y, 300 - 13);
    EXPECT_EQ(h.effects[1].delay, 2);
    EXPECT_EQ(h.effects[3].delay, 4);
    std::uint16_t r = 0;
    // One 125r + 31 step per piece, that is, three 5r + 1 steps each.
    for (std::uint16_t i = 0; i < data.explosion_count; ++i) r = static_cast<std::uint16_t>(125 * r + 31);
    EXPECT_EQ(h.random, r);
    for (const Effect& e : h.effects) {
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(e.ay, static_cast<std::int32_t>(data.explosion_gravity));
        // With the last argument false, art_word and priority are both 0.
        EXPECT_EQ(e.art_word, 0);
        EXPECT_EQ(e.priority, 0);
        EXPECT_EQ(e.layer, 1);
        EXPECT_EQ(e.alive, 1);
    }
    // The sound comes after the pieces, once.
    EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{data.explosion.sound}));
}

TEST_F(Spawners, ExplosionSpeedsFollowTheSpecsShifts) {
    data.explosion_mask = 0;
    // At angle 0 the cosine 16384 gives vx = (4c + c/4) << 2. At angle 256 the sine 16384 gives vy
    // = 4s << 1.
    for (const auto& [base, vx, vy] : {std::tuple{0, (4 * 16384 + 4096) << 2, 0}, std::tuple{256, 0, (4 * 16384) << 1}}) {
        data.explosion_base = static_cast<std::uint16_t>(base);
        support::enemies::CtxHarness h(data);
        enemies::ctx::explode(data, h.random, h.effects, h.sounds, 0, 0, enemies::shared::ExplosionSpec{1, 2, 0}, true);
        EXPECT_EQ(h.effects[0].vx, vx) << base;
        EXPECT_EQ(h.effects[0].vy, vy) << base;
        // The last argument true sets bit 15 of art_word and priority 1.
        EXPECT_EQ(h.effects[0].art_word, static_cast<std::int16_t>(0x8000));
        EXPECT_EQ(h.effects[0].priority, 1);
    }
}

TEST_F(Spawners, AnExplosionOfNoPiecesStillSounds) {
    // With no pieces, random stays 0 and the sound is still queued.
    data.explosion_count = 0;
    support::enemies::CtxHarness h(data);
    auto c = h.ctx();
    c.explode(10, 10, data.explosion_b);
    EXPECT_TRUE(h.effects.empty());
    EXPECT_EQ(h.random, 0);
    EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{data.explosion_b.sound}));
}

TEST_F(Spawners, TheContextsExplosionHasTheObjectsPlane) {
    support::enemies::CtxHarness h(data);
    // The context reads priority from snapshot[current], and one entry with priority 1 covers
    // current 0.
    h.snapshot.assign(1, enemies::ctx::SnapshotEntry{});
    h.snapshot[0].priority = 1;
    auto c = h.ctx();
    c.explode(10, 10, data.explosion);
    for (const Effect& e : h.effects) EXPECT_EQ(e.priority, 1);
    // With current past the one-entry snapshot, priority falls back to 0.
    c.current = 4;  // outside the snapshot
    h.effects.clear();
    c.explode(10, 10, data.explosion);
    for (const Effect& e : h.effects) EXPECT_EQ(e.priority, 0);
}

TEST_F(Spawners, SmallBlast) {
    // With mask 0 every piece gets the same velocity, checked below.
    data.small_blast.mask = 0;
    support::enemies::CtxHarness h(data);
    h.effects.push_back(Effect::pushed(29));
    h.snapshot.assign(1, enemies::ctx::SnapshotEntry{});
    h.snapshot[0].priority = 1;
    auto c = h.ctx();
    c.camera_x = 1000;
    c.camera_y = 200;
    // 351 pixels right of the camera still sounds.
    c.small_blast(1000 + 351, 200);
    ASSERT_EQ(h.effects.size(), 1u + data.small_blast.count);
    // The sound byte is looked up in sound_table at small_blast.sound.
    EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{data.sound_table[data.small_blast.sound]}));
    EXPECT_EQ(h.effects[0].art_word, 0);  // the effect already there is left alone
    for (std::size_t i = 1; i < h.effects.size(); ++i) {
        const Effect& e = h.effects[i];
        EXPECT_EQ(e.kind, 2);
        EXPECT_EQ(e.x, 1351);
        // 8 * 16384 + 2 * 4096 = 139264 at angle 0.
        EXPECT_EQ(e.vx, 8 * 16384 + 2 * 4096);
        EXPECT_EQ(e.vy, 0);
        EXPECT_EQ(e.mapping, data.small_blast.mapping);
        EXPECT_EQ(e.art_word, static_cast<std::int16_t>(0x8000));
        EXPECT_EQ(e.priority, 1);
    }
    EXPECT_EQ(h.random, 31);  // three steps of 5 r + 1 from 0
    // Out of earshot, or with a sound past the table, the pieces fly silently.
    h.sounds.clear();
    // These give no sound: 400 right or 352 below the camera, one pixel left of it in the free
    // call, or sound index 66 past the table. Yet all five calls still add their pieces.
    c.small_blast(1000 + 400, 200);
    c.small_blast(1000, 200 + 352);
    enemies::ctx::small_blast(data, h.random, h.effects, h.sounds, 1000, 200, 999, 200);
    data.small_blast.sound = 66;
    enemies::ctx::small_blast(data, h.random, h.effects, h.sounds, 1000, 200, 1000, 200);
    EXPECT_TRUE(h.sounds.empty());
    EXPECT_EQ(h.effects.size(), 1u + 5u * data.small_blast.count);
}

TEST_F(Spawners, Burst) {
    support::enemies::CtxHarness h(data);
    auto c = h.ctx();
    c.burst(40, 50);
    // Four blast pieces of kind 2, then three fragments of kind 3, with a single sound.
    EXPECT_EQ(kinds(h.effects), (std::vector<std::uint8_t>{2, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{data.burst_sound}));
    // The preset's first angles: 0, 256, 512, 768.
    EXPECT_EQ(h.effects[0].vx, 8 * 16384 + 2 * 4096);
    EXPECT_EQ(h.effects[0].vy, 0);
    EXPECT_EQ(h.effects[1].vx, 0);
    EXPECT_EQ(h.effects[1].vy, 16 * 16384);
    // 768 is opposite 256, so vy turns negative.
    EXPECT_EQ(h.effects[3].vy, -16 * 16384);
    for (std::size_t i = 0; i < 7; ++i) {
        const Effect& e = h.effects[i];
        EXPECT_EQ(e.x, 40);
        EXPECT_EQ(e.y, 50);
        EXPECT_EQ(e.mapping, i < 4 ? data.blast_frames[0] : data.fragment_frames[0]);
        EXPECT_EQ(e.ay, static_cast<std::int32_t>(i < 4 ? data.burst_gravity_a : data.burst_gravity_b));
    }
    // The angles come from the preset, not the random state.
    EXPECT_EQ(h.random, 0);
}

TEST_F(Spawners, PoofLeavesTheRandomStateAlone) {
    support::enemies::CtxHarness h(data);
    h.random = 77;
    auto c = h.ctx();
    c.poof(5, 6);
    ASSERT_EQ(h.effects.size(), 8u);
    EXPECT_EQ(h.random, 77);
    // Angles 0 and 128 apart from 0: d = 4 c + c / 4, vx = d / 2 + d / 4.
    EXPECT_EQ(h.effects[0].vx, 34816 + 17408);
    EXPECT_EQ(h.effects[0].vy, 0);
    EXPECT_EQ(h.effects[2].vx, 0);
    // At angle 256 the sine 16384 gives 4s/2 + 4s/4 = 49152.
    EXPECT_EQ(h.effects[2].vy, 3 * 16384);
    for (const Effect& e : h.effects) {
        EXPECT_EQ(e.kind, 10);
        EXPECT_EQ(e.mapping, data.poof_frames[0]);
    }
}

TEST_F(Spawners, FirePuffs) {
    support::enemies::CtxHarness h(data);
    auto c = h.ctx();
    c.fire_puffs(100, 100);
    ASSERT_EQ(h.effects.size(), 4u);
    // From r = 0 the steps give 1 and 6. The first sets the offset above 100, the second the
    // offset right of x - 32.
    EXPECT_EQ(h.effects[0].x, 100 - 32 + 6);
    EXPECT_EQ(h.effects[0].y, 100 - 1);
    // From r = 31 the steps give 156 and 781, and 781 & 63 = 13 while 156 & 63 = 28.
    EXPECT_EQ(h.effects[1].x, 100 - 32 + ((25 * 31 + 6) & 63));
    EXPECT_EQ(h.effects[1].y, 100 - ((5 * 31 + 1) & 63));
    std::uint16_t r = 0;
    for (int i = 0; i < 4; ++i) r = static_cast<std::uint16_t>(125 * r + 31);
    EXPECT_EQ(h.random, r);
    for (const Effect& e : h.effects) {
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(e.mapping, 0);
    }
}

TEST_F(Spawners, LeavesTakeTwoSteps) {
    support::enemies::CtxHarness h(data);
    auto c = h.ctx();
    // Each leaf takes two 5r + 1 steps. From 0 they give 1 and 6, offsets 1 - 31 and 6 - 31. From
    // 6 they give 31 and 156, and 156 & 63 = 28.
    c.leaf(100, 100);
    c.leaf(100, 100);
    ASSERT_EQ(h.effects.size(), 2u);
    EXPECT_EQ(h.effects[0].x, 100 + 1 - 31);
    EXPECT_EQ(h.effects[0].y, 100 + 6 - 31);
    EXPECT_EQ(h.effects[1].x, 100 + 31 - 31);
    EXPECT_EQ(h.effects[1].y, 100 + 28 - 31);
    EXPECT_EQ(h.random, 25 * 6 + 6);
    EXPECT_EQ(h.effects[0].kind, 9);
    EXPECT_EQ(h.effects[0].mapping, data.leaf_mapping);
    EXPECT_EQ(static_cast<std::uint16_t>(h.effects[0].art_word), data.leaf_art);
    EXPECT_EQ(h.effects[0].vx, 0);
}

TEST_F(Spawners, Casings) {
    support::enemies::CtxHarness h(data);
    auto c = h.ctx();
    // true keeps record 0's vx and false negates it. Index 2 has no record and spawns nothing.
    c.casing(10, 20, true, 0);
    c.casing(10, 20, false, 0);
    c.casing(10, 20, true, 1);
    c.casing(10, 20, true, 2);  // no such record
    ASSERT_EQ(h.effects.size(), 3u);
    EXPECT_EQ(h.effects[0].vx, data.casings[0].vx);
    EXPECT_EQ(h.effects[1].vx, -data.casings[0].vx);
    EXPECT_EQ(h.effects[2].mapping, data.casings[1].mapping);
    const Effect& e = h.effects[0];
    EXPECT_EQ(e.kind, 12);
    EXPECT_EQ(e.vy, data.casings[0].vy);
    EXPECT_EQ(e.ay, data.casings[0].ay);
    EXPECT_EQ(e.count, static_cast<std::int32_t>(data.casings[0].life));
    EXPECT_EQ(e.stage, 0);
}

TEST_F(Spawners, ChargeSparkles) {
    // Pair 0 has angle 0 and pair 1 angle 256, which the positions below depend on.
    data.charge_pairs[0] = {0, 0};
    data.charge_pairs[1] = {0, 256};
    support::enemies::CtxHarness h(data);
    auto c = h.ctx();
    // Index 5 spawns nothing and leaves random unchanged.
    c.charge_sparkle(100, 100, 5);
    EXPECT_TRUE(h.effects.empty());
    EXPECT_EQ(h.random, 0);
    c.charge_sparkle(100, 100, 0);
    c.charge_sparkle(100, 100, 1);
    ASSERT_EQ(h.effects.size(), 2u);
    // One step per sparkle: 0, 1, 6.
    EXPECT_EQ(h.random, 6);
    // Cosine 16384: o = 69632, 16 ticks of -o away.
    const Effect& a = h.effects[0];
    // 16 * 69632 >> 16 = 17 pixels out, moving back toward (100, 100).
    EXPECT_EQ(a.x, 117);
    EXPECT_EQ(a.x_fraction, 0);
    EXPECT_EQ(a.vx, -69632);
    EXPECT_EQ(a.y, 100);
    EXPECT_EQ(a.vy, 0);
    const Effect& b = h.effects[1];
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, 116);
    // On y the speed is 4s alone, 65536, so it starts 16 pixels below.
    EXPECT_EQ(b.vy, -65536);
    EXPECT_EQ(a.kind, 11);
    EXPECT_EQ(a.mapping, data.sparkle_frames[0].mapping);
    EXPECT_EQ(static_cast<std::uint16_t>(a.art_word), data.sparkle_art);
    EXPECT_EQ(a.priority, data.sparkle_art >> 15);

    // Without sparkle frames the state still advances.
    data.sparkle_frames.clear();
    support::enemies::CtxHarness empty(data);
    auto e = empty.ctx();
    e.charge_sparkle(0, 0, 2);
    EXPECT_TRUE(empty.effects.empty());
    EXPECT_EQ(empty.random, 1);
}

TEST_F(Spawners, SparksSitOnTheObjectsBox) {
    support::enemies::CtxHarness h(data);
    combat::mapping::Mapping m;
    m.box_x = 3;
    m.box_y = -20;
    h.mappings[700] = m;
    auto c = h.ctx();
    play::objects::Enemy e;
    e.x = 50;
    e.y = 80;
    c.spark(e, false);  // no mapping: 16 above
    e.mapping = 700;
    // Mapping 700's box puts the spark at x + 3, y - 20, and true picks kind 6.
    c.spark(e, true);
    e.facing = 1;
    e.stored_box = combat::mapping::Box{-6, 2, 4, 4};
    // With facing 1 and a stored box, the spark lands at 56, 82 rather than by the mapping's box.
    c.spark(e, false);
    e.spark_hidden = 1;
    // spark_hidden stops the spawn.
    c.spark(e, true);
    ASSERT_EQ(h.effects.size(), 3u);
    EXPECT_EQ(std::pair(h.effects[0].x, h.effects[0].y), std::pair(50, 64));
    EXPECT_EQ(std::pair(h.effects[1].x, h.effects[1].y), std::pair(53, 60));
    EXPECT_EQ(std::pair(h.effects[2].x, h.effects[2].y), std::pair(56, 82));
    EXPECT_EQ(kinds(h.effects), (std::vector<std::uint8_t>{5, 6, 5}));
    EXPECT_EQ(h.effects[0].mapping, data.spark_frames[0]);
    EXPECT_EQ(h.effects[1].mapping, data.big_spark_frames[0]);
}

TEST_F(Spawners, AnEmptyFrameListGivesMappingZero) {
    data.blast_frames.clear();
    data.spark_frames.clear();
    support::enemies::CtxHarness h(data);
    auto c = h.ctx();
    // Cleared frame lists give mapping 0 for the first frame.
    c.burst(0, 0);
    c.spark(play::objects::Enemy{}, false);
    EXPECT_EQ(h.effects[0].mapping, 0);
    EXPECT_EQ(h.effects.back().mapping, 0);
}

}  // namespace
