/*
 * Checks bosses::contact::strike, which always appends one enemy-shot projectile at the player
 * carrying the given contact damage. With as_shot set, the projectile lands one pixel to the
 * player's side toward from_x and 10 pixels above the player. Without it, the projectile sits at
 * the player's x, 40 pixels below, with contact set. Its priority comes from the snapshot entry of
 * the current object.
 */
#include "bosses/contact.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"

namespace {

TEST(Contact, StrikesLandAtThePlayer) {
    struct Case {
        bool as_shot;
        std::int32_t from_x;
        std::int32_t x, y;
        std::uint8_t contact;
    };
    // The player stands at (100, 200).
    const Case cases[] = {
        {true, 100, 101, 190, 0},
        {true, 400, 101, 190, 0},
        {true, 99, 99, 190, 0},
        {true, -5000, 99, 190, 0},
        {false, 100, 100, 240, 1},
        {false, -5000, 100, 240, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.as_shot << " from " << c.from_x);
        support::enemies::CtxHarness harness;
        harness.snapshot.resize(3);
        // Priority is taken from the snapshot entry at ctx.current, here index 2.
        harness.snapshot[2].priority = 1;
        // Far more shots than any cap: the strike is never refused.
        harness.projectiles.resize(40, play::objects::Projectile::enemy_shot());
        enemies::ctx::Ctx ctx = harness.ctx();
        ctx.player_x = 100;
        ctx.player_y = 200;
        ctx.current = 2;
        // Damage 7 becomes the projectile's contact_damage; with as_shot set, a from_x of 100 or
        // more puts the shot at 101, and anything less puts it at 99.
        bosses::contact::strike(ctx, 7, c.as_shot, c.from_x);
        ASSERT_EQ(harness.projectiles.size(), 41u);
        play::objects::Projectile expected = play::objects::Projectile::enemy_shot();
        expected.x = c.x;
        expected.y = c.y;
        expected.contact = c.contact;
        expected.mapping = 1;
        expected.lifetime = 1;
        expected.contact_damage = 7;
        expected.priority = 1;
        EXPECT_EQ(harness.projectiles.back(), expected);
        EXPECT_EQ(harness.projectiles.back().owner, std::nullopt);
    }
}

TEST(Contact, WithoutASpawnThePriorityIsZero) {
    support::enemies::CtxHarness harness;
    enemies::ctx::Ctx ctx = harness.ctx();
    // Index 5 lies past the empty snapshot, yet the strike is still made, with priority 0.
    ctx.current = 5;
    bosses::contact::strike(ctx, 1, false, 0);
    ASSERT_EQ(harness.projectiles.size(), 1u);
    EXPECT_EQ(harness.projectiles[0].priority, 0);
}

}  // namespace
