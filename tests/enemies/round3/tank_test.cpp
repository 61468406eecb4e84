/*
 * Drives the round-3 tank preset through KindRun in three variants: a pod wall whose pods burst as
 * the player passes, an incubator that releases children while the player is near, and a falling
 * capsule that slides on conveyor material and bursts where it lands. Each test builds a TankRun,
 * sets the player, camera or terrain, ticks, and then reads the harness's queued children,
 * effects, sounds and cell-change signals. A table test checks when a capsule's burst may free a
 * mutant, given the kind's limit and a parent's snapshot counters. The last test calls the glass
 * burst directly to check how shard gravity comes from the harness's random sequence.
 */
#include "enemies/round3/tank.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round3::tank::Tank;
namespace signals = play::hits::signals;

// The preset's tank: pods at (-32, -16), (0, -16), (32, -16) bursting within
// 24 x 48 px; three metatile records, 8 px lower; mutant limit 3.
const Tank& tank() { return support::enemies::round3::preset_kind<Tank>(); }

// Puts the tank at (200, 200) with its variant in work[0], the player 16 px higher at y 184 and
// the camera at y 100; tests move the player or camera before ticking.
struct TankRun : support::enemies::KindRun {
    explicit TankRun(std::int32_t variant) : KindRun(tank(), 200, 200) {
        o.work[0] = variant;
        player_y = 184;
        camera_y = 100;
    }
    // Keeps only the CellChange signals, in the order they were raised, so a test can compare the
    // metatile writes a burst made.
    std::vector<signals::CellChange> cells() const {
        std::vector<signals::CellChange> out;
        for (const auto& s : h.signals)
            if (auto c = play::hits::read<signals::CellChange>(s)) out.push_back(*c);
        return out;
    }
};

TEST(Round3Tank, PodsBurstOneByOneAndTheWallGoesWithTheLast) {
    TankRun r(Tank::POD_WALL);
    // The tank takes this graphics base as its art word on its first tick.
    r.h.graphics_bases[0xA4] = 0x2A00;
    r.tick();
    EXPECT_EQ(r.o.routine, Tank::PODS);
    EXPECT_EQ(r.o.art_word, 0x2A00);
    // Pod A sits at 200 - 32 = 168, so x 170 falls inside its burst window; its child appears at
    // (168, 200 - 16 = 184), and its three cells are written 8 px lower, at y 192 and 208.
    r.player_x = 170;  // pod A
    r.tick();
    ASSERT_EQ(r.h.children.size(), 1u);
    EXPECT_EQ(r.h.children[0].code, 0xFC);
    EXPECT_EQ(r.h.children[0].enemy.x, 168);
    EXPECT_EQ(r.h.children[0].enemy.y, 184);
    EXPECT_EQ(r.h.mutant_counts.live, 1);
    EXPECT_EQ(r.h.effects.size(), 8u);
    EXPECT_EQ(r.cells(), (std::vector<signals::CellChange>{{168, 192, 0x21}, {184, 192, 0x22}, {168, 208, 0x23}}));
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[13]}));
    // work[1] records which pods have burst: it is 1 after pod A and 5 once the pod at +32 (x 232)
    // has burst as well.
    EXPECT_EQ(r.o.work[1], 1);
    r.tick();  // burst pods do not burst again
    EXPECT_EQ(r.h.children.size(), 1u);
    r.player_x = 232;
    r.tick();
    EXPECT_EQ(r.o.work[1], 5);
    EXPECT_TRUE(r.o.live());
    // The middle pod is the last one left, so its burst queues the third child and also ends the
    // tank.
    r.player_x = 200;
    r.tick();
    EXPECT_EQ(r.h.children.size(), 3u);
    EXPECT_FALSE(r.o.live());
}

TEST(Round3Tank, TheIncubatorReleasesWhileThePlayerIsNearAndShattersWhenDestroyed) {
    TankRun r(Tank::INCUBATOR);
    r.player_x = 240;
    r.player_y = 210;
    r.ticks(2);
    EXPECT_EQ(r.o.routine, Tank::INCUBATING);
    EXPECT_EQ(r.o.mapping, 882);
    r.ticks(64);
    EXPECT_EQ(r.h.children.size(), 2u);  // ticks 32 and 64
    r.player_x = 264;  // out of range
    r.ticks(64);
    EXPECT_EQ(r.h.children.size(), 2u);

    // A hurt hit leaves the incubator running; only HIT_KILLED ends it.
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, Tank::INCUBATING);
    // The entry output is cleared so the counts below cover only the kill's sounds and effects.
    r.h.sounds.clear();
    r.h.effects.clear();
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.h.sounds.size(), 2u);
    EXPECT_EQ(r.cells().size(), 3u);
    // The first cell is 8 px below the incubator's own position, (200, 208).
    EXPECT_EQ(r.cells()[0], (signals::CellChange{200, 208, 0x21}));
    // Blasts of the hit spark and the eight shards.
    EXPECT_GE(r.h.effects.size(), 8u);
}

// Starts a capsule already falling, with ay 0x3000, at (100, 150), above the conveyor strip the
// test lays down.
struct Capsule : TankRun {
    Capsule() : TankRun(Tank::CAPSULE) {
        o.routine = Tank::FALLING;
        o.ay = 0x3000;
        o.x = 100;
        o.y = 150;
    }
};

TEST(Round3Tank, ACapsuleSlidesOnConveyorsAndFallsOffTheEdge) {
    // Material 3 carries the capsule rightward (+1) and material 0xC carries it leftward (-1);
    // each pair is checked in a fresh Capsule.
    for (const auto& [material, direction] : {std::pair{std::uint8_t{3}, 1}, std::pair{std::uint8_t{0xC}, -1}}) {
        Capsule r;
        // The strip is 64 px wide, starting at x 64 with its top at y 176, and a plain floor of
        // material 1 lies at y 304. The capsule leaves the strip at x 128 going right or x 63
        // going left.
        r.terrain.fill(64, 176, 64, 16, material).fill(0, 304, 512, 16, 1);
        // t counts ticks across all three loops (60, 200, 300), so a capsule that never changes
        // state fails the test instead of hanging it.
        int t = 0;
        while (r.o.routine != Tank::SLIDING && t++ < 60) r.tick();
        ASSERT_EQ(r.o.routine, Tank::SLIDING) << int{material};
        EXPECT_EQ(r.o.y, 176);
        EXPECT_EQ(r.o.work[5], direction);
        EXPECT_EQ(r.o.work[4], -1);
        const std::int32_t x = r.o.x;
        r.tick();
        EXPECT_EQ(r.o.x, x + direction);
        while (r.o.routine == Tank::SLIDING && t++ < 200) r.tick();
        EXPECT_EQ(r.o.routine, Tank::FALLING);
        EXPECT_EQ(r.o.x, direction > 0 ? 128 : 63);
        EXPECT_EQ(r.o.ay, 0x2800);
        // And bursts on the plain floor below, freeing a mutant.
        while (r.o.live() && t++ < 300) r.tick();
        EXPECT_FALSE(r.o.live());
        ASSERT_EQ(r.h.children.size(), 1u);
        EXPECT_EQ(r.h.children[0].enemy.y, 304);
    }
}

TEST(Round3Tank, MutantAllowance) {
    struct Case {
        std::uint8_t limit;
        bool parent;
        std::int32_t required, live;
        std::size_t queued;
        bool mutant;
    };
    // With limit 3 and no parent, a mutant is freed. With a parent reporting 2 live, one more is
    // freed, but one already-queued child brings the total to 3 and nothing is freed. A required
    // value of -1, or a limit of 0, frees nothing.
    const Case cases[] = {
        {3, false, 0, 0, 0, true}, {0, false, 0, 0, 0, false},
        {3, true, 0, 2, 0, true}, {3, true, 0, 2, 1, false}, {3, true, -1, 0, 0, false}, {0, true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Tank t = tank();
        t.mutant_limit = c.limit;
        Capsule r;
        r.kind = &t;
        // Two slots are needed so that parent index 1 names a real snapshot entry, whose work[1]
        // and work[2] the kind reads.
        r.h.snapshot.resize(2);
        if (c.parent) {
            r.o.parent = 1;
            r.h.snapshot[1].work[1] = c.required;
            r.h.snapshot[1].work[2] = c.live;
        }
        // Pre-queued children carry 0xFC, the same code as the children the pods free.
        for (std::size_t k = 0; k < c.queued; ++k) r.h.children.push_back({Enemy{}, 0xFC});
        r.o.hit_result = play::objects::HIT_KILLED;
        r.tick();
        EXPECT_FALSE(r.o.live());
        EXPECT_EQ(r.h.children.size(), c.queued + (c.mutant ? 1 : 0)) << int{c.limit} << " " << c.live;
        EXPECT_EQ(r.h.effects.size() >= 8, true);
    }
}

TEST(Round3Tank, ACapsuleFarOutsideTheViewIsDroppedWithoutBreaking) {
    // At camera x 0, x 415 is kept and x 416 is dropped. Moving the camera to 200 drops x 100, and
    // y 468 is dropped too. A dropped capsule must leave no child, sound or effect.
    for (const auto& [x, camera_x, y, kept] : {std::tuple{100, 0, 150, true}, std::tuple{100, 200, 150, false},
                                               std::tuple{415, 0, 150, true}, std::tuple{416, 0, 150, false},
                                               std::tuple{100, 0, 468, false}}) {
        Capsule r;
        r.o.x = x;
        r.o.y = y;
        r.camera_x = camera_x;
        r.tick();
        EXPECT_EQ(r.o.live(), kept) << x << " " << camera_x << " " << y;
        EXPECT_TRUE(r.h.children.empty());
        EXPECT_TRUE(r.h.sounds.empty());
        EXPECT_TRUE(r.h.effects.empty());
    }
}

TEST(Round3Tank, ShardPairsShareOneRandomGravity) {
    support::enemies::CtxHarness h;
    h.random = 7;
    auto ctx = h.ctx();
    ctx.player_x = 300;
    const enemies::round3::Glass& glass = tank().glass;
    glass.burst(ctx, 100, 50);
    ASSERT_EQ(h.effects.size(), 8u);
    // The harness's random value steps as r = 5r + 1 (mod 2^16), one draw per shard pair. From 7,
    // the first draw is 36, so both shards of pair 0 get ay 0x2000 + 36.
    std::uint16_t r = 7;
    for (std::size_t k = 0; k < 8; k += 2) {
        r = static_cast<std::uint16_t>(5 * r + 1);
        EXPECT_EQ(h.effects[k].ay, 0x2000 + (0x0FFF & r)) << k;
        EXPECT_EQ(h.effects[k + 1].ay, h.effects[k].ay) << k;
        EXPECT_EQ(h.effects[k].mapping, 880);
        EXPECT_EQ(h.effects[k + 1].mapping, 881);
    }
    // Four draws in total, so the harness's random value ends on the fourth one.
    EXPECT_EQ(h.random, r);
    const play::objects::Effect& e = h.effects[2];  // angle 0x100, shift (2 + 1)
    EXPECT_EQ(e.x, 108);
    EXPECT_EQ(e.y, 46);
    const std::int32_t c = h.shared.sine.values[0x200], s = h.shared.sine.values[0x100];
    // The player at x 300 is to the right of the burst point at x 100, so the shard's vx is
    // negative.
    EXPECT_EQ(e.vx, -((4 * c + (c >> 2)) * 8));  // away from the player on the right
    EXPECT_EQ(e.vy, 4 * s * 8);
    EXPECT_EQ(e.kind, 12);
    EXPECT_EQ(e.count, 255);
    EXPECT_EQ(e.blinks, 1);
    EXPECT_EQ(e.art_word, 0x2400);
}

}  // namespace
