/*
 * Tests the round-4 mine table loaded from the preset image. The tests cover its stored values,
 * throwing mines into the projectile list under a cap of eight, settling falling mines at the
 * water line with a splash, and the burst byte layout. Each test builds a CtxHarness, passes its
 * context to a Mines method and then inspects the harness's projectile and effect lists.
 */
#include "enemies/round4/mines.hpp"

#include <gtest/gtest.h>

#include "combat/shots.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Effect;
using play::objects::Projectile;
using enemies::round4::MineMotion;
using enemies::round4::Mines;

// The preset's mines: mapping 940, water line 180, splash 12 ticks at
// (-4, -8) from the mine, damage the enemy data's.
const Mines& mines() {
    // The table loads once; the dereference assumes the preset image holds a complete table.
    static const Mines m = *Mines::load(support::preset_image("enemy-data"));
    return m;
}

TEST(Round4Mines, ValuesAsStored) {
    const Mines& m = mines();
    EXPECT_EQ(m.mapping, 940);
    EXPECT_EQ(m.line, 180);
    EXPECT_EQ(m.splash_life, 12u);
    EXPECT_EQ(m.offset_x, -4);
    EXPECT_EQ(m.offset_y, -8);
    // The damage is not a mine value of its own but the enemy data's mine damage.
    EXPECT_EQ(m.damage, support::enemies::default_enemy_data().mine_damage);
}

TEST(Round4Mines, AThrownMineFallsUnderTheCapOfEight) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    // The context's current object becomes each thrown mine's owner.
    ctx.current = 3;
    // The last word is split into fx from its high half (0x1234) and fy from its low half
    // (0x5678).
    const MineMotion motion{0x10000, -0x20000, 0x100, 0x2000, 0x12345678};
    ASSERT_TRUE(mines().throw_mine(ctx, 50, 60, motion));
    const Projectile& p = h.projectiles.at(0);
    EXPECT_EQ(p.owner, 3u);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(p.mapping, 940);
    EXPECT_EQ(p.contact_damage, mines().damage);
    EXPECT_EQ(p.vx, 0x10000);
    EXPECT_EQ(p.vy, -0x20000);
    EXPECT_EQ(p.ax, 0x100);
    EXPECT_EQ(p.ay, 0x2000);
    EXPECT_EQ(p.fx, 0x1234);
    EXPECT_EQ(p.fy, 0x5678);
    EXPECT_EQ(p.pass_through, 1);
    EXPECT_EQ(p.left_cull, 1);
    EXPECT_EQ(p.lifetime, 0xFFFF);
    ASSERT_TRUE(p.burst);
    EXPECT_EQ(combat::shots::burst_spec(*p.burst), h.shared.explosion_c);
    // Seven more throws fill the cap of eight. The ninth returns false and adds nothing.
    for (int k = 1; k < 8; ++k) EXPECT_TRUE(mines().throw_mine(ctx, 0, 0, motion));
    EXPECT_FALSE(mines().throw_mine(ctx, 0, 0, motion));
    EXPECT_EQ(h.projectiles.size(), 8u);
}

TEST(Round4Mines, SettleAtTheWaterLineOnceWithASplash) {
    support::enemies::CtxHarness h;
    const auto shot = [](std::uint16_t mapping, std::int32_t y, std::uint8_t alive) {
        Projectile p = Projectile::enemy_shot();
        p.mapping = mapping;
        p.x = 100;
        p.y = y;
        p.vx = p.vy = p.ax = p.ay = 7;
        p.fx = p.fy = 9;
        p.alive = alive;
        return p;
    };
    // The six cases are: one pixel above the line, exactly at it, an already settled mine (941), a
    // dead mine, a different mapping, and one below the line.
    h.projectiles = {shot(940, 179, 1), shot(940, 180, 1), shot(941, 200, 1), shot(940, 250, 0), shot(12, 300, 1),
                     shot(940, 190, 1)};
    auto ctx = h.ctx();
    mines().settle(ctx);
    // Only live, unsettled mines at or below the line settle.
    const std::array<bool, 6> settled{false, true, false, false, false, true};
    for (std::size_t k = 0; k < settled.size(); ++k) {
        const Projectile& p = h.projectiles[k];
        EXPECT_EQ(p.mapping == 941 && p.step_x == -8 && p.vx == 0 && p.fy == 0, settled[k]) << k;
    }
    ASSERT_EQ(h.effects.size(), 2u);
    Effect e = Effect::pushed(23);
    // The splash sits 4 px left and 8 px above the mine's own y, not the line's: 100 - 4 = 96, 180
    // - 8 = 172, and later 190 - 8 = 182.
    e.x = 96;
    e.y = 172;
    e.vx = -(0x40000 + h.shared.ambient.sink_long);
    e.count = 12;
    e.aside = 1;
    EXPECT_EQ(h.effects[0], e);
    e.y = 182;
    EXPECT_EQ(h.effects[1], e);
    // A settled mine is never settled again.
    mines().settle(ctx);
    // The settled mines now carry mapping 941, so the second pass adds no splash.
    EXPECT_EQ(h.effects.size(), 2u);
}

TEST(Round4Mines, BurstBytesAreTheExplosionSpecsLayout) {
    // Distinct bytes in every field show that the bytes round-trip through burst_spec into the
    // same spec.
    const enemies::shared::ExplosionSpec spec{0x01020304, 0xA0B0C0D0, 0x9E};
    EXPECT_EQ(combat::shots::burst_spec(enemies::round4::burst_bytes(spec)), spec);
}

}  // namespace
