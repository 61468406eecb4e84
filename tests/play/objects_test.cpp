/*
 * Tests the combat objects: how an Enemy is set up from a spawn record, when it counts as live,
 * saturating velocity addition, the defaults and deep copying of Projectile, and how Launch reads
 * its three values from a ROM image in a fixed order, reporting the first word it cannot read.
 */
#include "play/objects.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

TEST(CombatObjects, EnemyFromSpawnWaitsAtItsHome) {
    const play::spawns::Spawn spawn{.x = 0x180, .y = -12, .flags = 0x4000, .code = 0x24, .health_minus_one = 255};
    // from_spawn keeps the spawn index and copies the spawn position into both the current
    // position and the home position. It sets state 0, hit_result 255, effect_request 2 and sparks
    // 1, leaves every optional field empty and zeroes all 20 work slots.
    const Enemy e = Enemy::from_spawn(7, spawn);
    EXPECT_EQ(e.spawn, 7u);
    EXPECT_EQ(e.state, 0);
    EXPECT_EQ(e.hit_result, 255);
    EXPECT_EQ(e.effect_request, 2);
    EXPECT_EQ(e.sparks, 1);
    EXPECT_FALSE(e.pending_strike);
    EXPECT_FALSE(e.art_word);
    EXPECT_FALSE(e.stored_box);
    EXPECT_FALSE(e.parent);
    EXPECT_EQ(e.x, 0x180);
    EXPECT_EQ(e.y, -12);
    EXPECT_EQ(e.home_x, 0x180);
    EXPECT_EQ(e.home_y, -12);
    // Health minus one 255 is 256 hit points.
    EXPECT_EQ(e.health, 256);
    EXPECT_EQ(e.work.size(), 20u);
    EXPECT_EQ(e.work, (std::array<std::int32_t, 20>{}));
    EXPECT_FALSE(e.live());
}

TEST(CombatObjects, LiveMeansPresent) {
    struct Case {
        std::uint8_t state, lingering;
        bool live;
    };
    // State 0 is never live, even while lingering. State 7 is live only while lingering is
    // non-zero, and the other non-zero states shown are live.
    for (const Case c : {Case{0, 1, false}, Case{2, 0, true}, Case{6, 0, true}, Case{7, 1, true}, Case{7, 0, false}}) {
        Enemy e;
        e.state = c.state;
        e.lingering = c.lingering;
        EXPECT_EQ(e.live(), c.live) << int{c.state} << "/" << int{c.lingering};
    }
}

TEST(CombatObjects, VelocitySaturates) {
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    // An ordinary sum passes through unchanged: 0x10000 - 0x8000 = 0x8000.
    EXPECT_EQ(play::objects::accelerate(0x10000, -0x8000), 0x8000);
    EXPECT_EQ(play::objects::accelerate(MAX - 1, 2), MAX);
    EXPECT_EQ(play::objects::accelerate(MIN + 1, -2), MIN);
    // Operands of opposite sign cannot overflow, so MAX + MIN gives the exact -1.
    EXPECT_EQ(play::objects::accelerate(MAX, MIN), -1);
}

TEST(CombatObjects, NewEnemyShotAndDeepCopies) {
    Projectile shot = Projectile::enemy_shot();
    EXPECT_EQ(shot.hostile, 1);
    EXPECT_EQ(shot.alive, 1);
    EXPECT_EQ(shot.lifetime, 0xFFFF);
    EXPECT_EQ(shot.pierce, 0xFFFF);
    EXPECT_EQ(shot.touch_mark, 2);
    EXPECT_EQ(shot.break_effect.tag, play::objects::BreakEffect::NONE);
    EXPECT_FALSE(shot.owner || shot.points || shot.frames || shot.burst || shot.target_x || shot.frame_cycle ||
                 shot.look || shot.hit_look);
    // The player's shots count against no enemy cap.
    EXPECT_EQ(Projectile{}.hostile, 0);

    // points and frames are optional members that own heap vectors, which is what the copy below
    // must duplicate.
    shot.points = play::objects::PointSequence{{100, 101}, 40, 0};
    shot.frames = std::vector<play::objects::TrailPiece>{{200, 2}};
    Projectile copy = shot;
    copy.points->words.push_back(102);
    copy.frames->front().step = 9;
    EXPECT_EQ(shot.points->words.size(), 2u);
    EXPECT_EQ(shot.frames->front().step, 2);
    // Changing the copy must leave the original as it was, so copying Projectile copies the
    // contents of both vectors.
    EXPECT_NE(copy, shot);
}

TEST(CombatObjects, LaunchReadsCThenAThenB) {
    support::Cartridge cart;
    cart.longword(0x12E1A, 0xFFFE8000).word(0x12E22, 0x0123).longword(0x12E28, 0x00030000);
    const auto image = cart.image();
    const auto launch = play::objects::Launch::read(image, 0x12E1A, 0x12E22, 0x12E28);
    ASSERT_TRUE(launch) << launch.error();
    // The fields come out in c, a, b order: 0x30000 from c, 0xFFFE8000 from a (that is -0x18000 as
    // a signed longword), and the word 0x0123 from b.
    EXPECT_EQ(*launch, (play::objects::Launch{0x00030000, -0x18000, 0x0123}));

    // Cut images name the first read that fails: c, then a, then b.
    const std::span<const std::uint8_t> all(image);
    struct Case {
        std::size_t a, b, c;
        std::size_t size;
        const char* message;
    };
    // In each case only the named read falls outside the cut image. In the last case a longword at
    // 0xFE within a 0x101-byte image reads its first word and then fails on the word at 0x100, so
    // a longword is read as two words and the error names the word that failed.
    const Case cases[] = {
        {0x300, 0x400, 0x280, 0x100, "truncated ROM word at $000280"},
        {0x300, 0x280, 0x010, 0x100, "truncated ROM word at $000300"},
        {0x010, 0x280, 0x020, 0x100, "truncated ROM word at $000280"},
        {0x010, 0x020, 0x0FE, 0x101, "truncated ROM word at $000100"},
    };
    for (const Case& c : cases) {
        const auto r = play::objects::Launch::read(all.first(c.size), c.a, c.b, c.c);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.message);
    }
}

}  // namespace
