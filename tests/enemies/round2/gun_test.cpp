/*
 * Tests the shared Gun using the rifle of the round-2 preset soldier. fire adds a hostile shot at
 * the muzzle offset, mirrored in x for facing 1 and lowered by the pose's dy. It also throws a
 * casing effect backwards and plays the report, looked up in the shared sound table. It refuses to
 * fire when eight shots are already in play, and fires without a sound outside earshot of the
 * camera.
 */
#include "enemies/gun.hpp"

#include <gtest/gtest.h>

#include "enemies/round2/soldier.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

// The soldier's rifle from the preset: muzzle (14, -20) / (-14, -20), pose
// dy 0 / 10, casing (-2, -18) / (2, -18), casing dy 0 / 8, 4 px a tick,
// mapping 808, damage 9, sound 18.
const enemies::Gun& rifle() {
    // The gun member of the preset soldier kind.
    return support::enemies::round2::preset_kind<enemies::round2::soldier::Soldier>().gun;
}

Enemy at(std::int32_t x, std::int32_t y, std::uint8_t facing) {
    Enemy o;
    o.x = x;
    o.y = y;
    o.facing = facing;
    return o;
}

// Worked numbers from (100, 200): facing 0, pose 0 puts the shot at muzzle (14, -20), giving (114,
// 180), and the casing at (-2, -18), giving (98, 182). Facing 1 mirrors x to 86 and 102 and
// negates the step. Pose 1 adds 10 to the shot's y and 8 to the casing's, both giving 190.
TEST(Round2Gun, FiresAShotACasingAndTheReport) {
    struct Case {
        std::uint8_t facing;
        std::size_t pose;
        std::int32_t shot_x, shot_y, step, casing_x, casing_y;
    };
    const Case cases[] = {
        {0, 0, 114, 180, 4, 98, 182},
        {1, 0, 86, 180, -4, 102, 182},
        {0, 1, 114, 190, 4, 98, 190},
        {1, 1, 86, 190, -4, 102, 190},
    };
    const auto& casing = support::enemies::preset_shared().casings[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << int{c.facing} << " pose " << c.pose);
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        ctx.current = 3;
        ASSERT_TRUE(rifle().fire(ctx, at(100, 200, c.facing), c.pose));
        ASSERT_EQ(h.projectiles.size(), 1u);
        const Projectile& shot = h.projectiles[0];
        EXPECT_TRUE(shot.hostile);
        EXPECT_EQ(shot.x, c.shot_x);
        EXPECT_EQ(shot.y, c.shot_y);
        EXPECT_EQ(shot.step_x, c.step);
        EXPECT_EQ(shot.vx, 0);
        EXPECT_EQ(shot.mapping, 808);
        EXPECT_EQ(shot.contact_damage, 9);
        ASSERT_EQ(h.effects.size(), 1u);
        const auto& e = h.effects[0];
        EXPECT_EQ(e.kind, 12);
        EXPECT_EQ(e.x, c.casing_x);
        EXPECT_EQ(e.y, c.casing_y);
        // Thrown backwards.
        EXPECT_EQ(e.vx, c.facing == 0 ? -casing.vx : casing.vx);
        EXPECT_EQ(e.mapping, casing.mapping);
        // The sound played is entry 18 of the shared sound table, not the raw value 18.
        EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{h.shared.sound_table[18]}));
    }
}

// Eight enemy shots already in play fill the cap: fire returns false and adds no shot, casing or
// sound.
TEST(Round2Gun, EightShotsOutRefuseIt) {
    support::enemies::CtxHarness h;
    h.projectiles.assign(8, Projectile::enemy_shot());
    auto ctx = h.ctx();
    EXPECT_FALSE(rifle().fire(ctx, at(100, 200, 0), 0));
    EXPECT_EQ(h.projectiles.size(), 8u);
    EXPECT_TRUE(h.effects.empty());
    EXPECT_TRUE(h.sounds.empty());
}

TEST(Round2Gun, OutsideTheEarshotItFiresSilently) {
    // Left of or above the camera, or 352 pixels right of or below it.
    for (const auto& [x, y] : {std::pair{99, 200}, std::pair{150, 99}, std::pair{452, 200}, std::pair{150, 452}}) {
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        ctx.camera_x = 100;
        ctx.camera_y = 100;
        EXPECT_TRUE(rifle().fire(ctx, at(x, y, 1), 0)) << x << "," << y;
        EXPECT_EQ(h.projectiles.size(), 1u);
        EXPECT_EQ(h.effects.size(), 1u);
        EXPECT_TRUE(h.sounds.empty()) << x << "," << y;
    }
}

}  // namespace
