#include "enemies/round2/wall_gun.hpp"

#include <gtest/gtest.h>

#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using enemies::round2::wall_gun::WallGun;

// The preset's wall gun: waits 16 ticks, aims 6, player in range when
// y - player y + 64 < 128; shots of mapping 815.
const WallGun& wall_gun() { return support::enemies::round2::preset_kind<WallGun>(); }

struct WallGunRun {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{64, 64};
    play::spawns::Spawn spawn;
    Enemy o;
    std::int32_t camera_x = 0;
    const WallGun* kind = &wall_gun();

    WallGunRun() {
        o.x = 100;
        o.y = 100;
        o.state = play::objects::ACTIVE;
    }

    void tick() {
        auto ctx = h.ctx();
        ctx.camera_x = camera_x;
        ctx.player_y = 100;
        kind->update(ctx, o, spawn, terrain);
    }
};

TEST(Round2WallGun, FiresOnlyNearTheView) {
    for (const auto& [camera_x, fires] :
         {std::pair{132, true}, std::pair{133, false}, std::pair{-251, true}, std::pair{-252, false}}) {
        WallGunRun r;
        r.camera_x = camera_x;
        for (int t = 0; t < 23; ++t) r.tick();
        EXPECT_EQ(r.o.routine, WallGun::FIRING) << camera_x;
        EXPECT_EQ(r.h.projectiles.size(), fires ? 1u : 0u) << camera_x;
        if (!fires) continue;
        EXPECT_EQ(r.h.projectiles[0].mapping, 815);
        ASSERT_EQ(r.h.effects.size(), 2u);
        EXPECT_EQ(r.h.effects[0].kind, 17);  // the muzzle flash
        EXPECT_EQ(r.h.effects[1].kind, 12);  // the casing
    }
}

TEST(Round2WallGun, AWaitOfZeroNeverEnds) {
    WallGun never = wall_gun();
    never.wait_time = 0;
    WallGunRun r;
    r.kind = &never;
    for (int t = 0; t < 300; ++t) r.tick();
    EXPECT_EQ(r.o.routine, WallGun::WAIT);
    EXPECT_TRUE(r.h.projectiles.empty());
}

TEST(Round2WallGun, HurtItHoldsStillThenResumes) {
    WallGunRun r;
    r.tick();
    r.tick();
    const std::int32_t timer = r.o.work[1];
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, WallGun::HURT_ROUTINE);
    for (int t = 0; t < 29; ++t) r.tick();
    EXPECT_EQ(r.o.routine, WallGun::HURT_ROUTINE);
    r.tick();
    EXPECT_EQ(r.o.routine, WallGun::WAIT);
    EXPECT_EQ(r.o.work[1], timer);
}

TEST(Round2WallGun, KilledItBursts) {
    WallGunRun r;
    r.tick();
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.routine, WallGun::KILLED);
    const std::size_t spark = r.h.effects.size();
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_GT(r.h.effects.size(), spark);
}

}  // namespace
