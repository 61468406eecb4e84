#include "enemies/round2/wall_gun.hpp"

#include <gtest/gtest.h>

#include "game/game.hpp"
#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/game/game_fixture.hpp"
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

// The spawn flags make four guns: bit 0 mirrors one (it faces left, slides
// right and fires at angle 0, straight right), bit 1 makes it slide out of
// the wall, starting 24 px inside it. With the preset's numbers a sliding gun
// slides 12 ticks at 2 px a tick out to where it was placed; any gun then
// aims 6 ticks and fires from x + 10 (mirrored) or x - 10, 4 px up, at
// ((4c + c / 4) << 2, 4s << 2) for the sine s and cosine c of its angle, with
// a flash on the shot and a casing at x -/+ 6. Once the player has left its
// height a sliding gun slides back in; off screen it is removed, a fixed gun
// stays.
TEST(Round2WallGun, SpawnFlagsPlaceSlideMirrorAndRemoveTheGun) {
    struct Case {
        std::uint16_t flags;
        std::int32_t start_x;
        std::uint8_t facing;
        std::int32_t step;  // x per tick sliding out
        std::int32_t shot_x;
        std::uint16_t angle;
        std::int32_t casing_x;
    };
    const Case cases[] = {
        {0, 100, 1, 0, 90, 512, 94},
        {1, 100, 0, 0, 110, 0, 106},
        {2, 124, 1, -2, 90, 512, 94},
        {3, 76, 0, 2, 110, 0, 106},
    };
    const auto& sine = support::enemies::preset_shared().sine.values;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const bool sliding = (c.flags & 2) != 0;
        support::enemies::KindRun r(wall_gun(), 100, 100);
        r.spawn.flags = c.flags;
        r.player_y = 100;  // in range: 100 - 100 + 64 is below 128
        // Off screen on its first tick: it starts all the same.
        r.o.off_screen = 1;
        r.tick();
        EXPECT_EQ(r.o.state, play::objects::ACTIVE);
        EXPECT_EQ(r.o.off_screen, 0);
        EXPECT_EQ(r.o.x, c.start_x);
        EXPECT_EQ(r.o.facing, c.facing);
        ASSERT_EQ(r.o.routine, WallGun::WAIT);

        r.ticks(16);
        if (sliding) {
            ASSERT_EQ(r.o.routine, WallGun::SLIDE_OUT);
            for (int t = 1; t <= 12; ++t) {
                r.tick();
                ASSERT_EQ(r.o.x, c.start_x + t * c.step) << t;
            }
            r.tick();
        }
        ASSERT_EQ(r.o.routine, WallGun::AIM);
        EXPECT_EQ(r.o.x, 100);
        r.ticks(5);
        EXPECT_TRUE(r.h.projectiles.empty());
        r.tick();
        ASSERT_EQ(r.o.routine, WallGun::FIRING);
        ASSERT_EQ(r.h.projectiles.size(), 1u);
        const play::objects::Projectile& shot = r.h.projectiles[0];
        const std::int32_t sin = sine[c.angle & 1023];
        const std::int32_t cos = sine[(c.angle + 256) & 1023];
        EXPECT_EQ(shot.x, c.shot_x);
        EXPECT_EQ(shot.y, 96);
        EXPECT_EQ(shot.vx, (4 * cos + (cos >> 2)) * 4);
        EXPECT_EQ(shot.vy, 4 * sin * 4);
        EXPECT_EQ(shot.hostile, 1);
        EXPECT_EQ(shot.contact_damage, 10);
        EXPECT_EQ(shot.pass_through, 1);
        ASSERT_EQ(r.h.effects.size(), 2u);
        EXPECT_EQ(r.h.effects[0].kind, 17);
        EXPECT_EQ(r.h.effects[0].x, c.shot_x);
        EXPECT_EQ(r.h.effects[0].y, 96);
        EXPECT_EQ(r.h.effects[1].kind, 12);
        EXPECT_EQ(r.h.effects[1].x, c.casing_x);
        EXPECT_EQ(r.h.effects[1].y, 94);

        // The player leaves: the firing frames run out, and when the next
        // wait is over a sliding gun slides back into the wall.
        r.player_y = 400;
        r.until(WallGun::WAIT, 20);
        ASSERT_EQ(r.o.routine, WallGun::WAIT);
        r.ticks(16);
        if (sliding) {
            ASSERT_EQ(r.o.routine, WallGun::SLIDE_BACK);
            for (int t = 1; t <= 12; ++t) {
                r.tick();
                ASSERT_EQ(r.o.x, 100 - t * c.step) << t;
            }
            r.tick();
        }
        EXPECT_EQ(r.o.routine, WallGun::WAIT);
        EXPECT_EQ(r.o.x, c.start_x);
        EXPECT_EQ(r.h.projectiles.size(), 1u);

        r.o.off_screen = 1;
        r.tick();
        EXPECT_EQ(r.o.state, sliding ? play::objects::DYING : play::objects::ACTIVE);
    }
}

// Two mirrored guns met in play on round 2, at the player's height ahead of
// him: the sliding one (flags 3) wakes inside the wall 24 px left of its
// place, slides out to it in 2 px steps and fires right at the speed angle 0
// gives; the fixed one (flags 1) fires from its place. Once the player has
// walked on and left them behind the view, the sliding gun is gone and the
// fixed one is still there.
TEST(Round2WallGun, MetInPlay) {
    constexpr std::uint16_t CODE = 0xB0;
    game::Game g = support::fresh_game({2, 2, 0});
    g.combat.lists.spawns.clear();
    g.combat.lists.enemies.clear();
    for (int t = 0; t < 40; ++t) g.tick(0, 0);  // the player lands
    ASSERT_NE(g.player.grounded, 0);
    const auto [player_x, player_y] = g.player.position();
    const auto add = [&g, y = player_y - 16](std::uint16_t flags, std::int32_t x) {
        play::spawns::Spawn s;
        s.code = CODE;
        s.flags = flags;
        s.x = x;
        s.y = y;
        g.combat.lists.spawns.push_back(s);
        g.combat.lists.enemies.push_back(play::objects::Enemy::from_spawn(g.combat.lists.spawns.size() - 1, s));
        return g.combat.lists.enemies.size() - 1;
    };
    const std::int32_t place = player_x + 120;
    const std::size_t sliding = add(3, place);
    const std::size_t fixed = add(1, place + 40);
    const auto gun = [&g](std::size_t i) -> const play::objects::Enemy& { return g.combat.lists.enemies[i]; };

    int t = 0;
    for (; t < 10 && gun(sliding).routine != WallGun::WAIT; ++t) g.tick(0, 0);
    ASSERT_EQ(gun(sliding).routine, WallGun::WAIT);
    EXPECT_EQ(gun(sliding).x, place - 24);
    EXPECT_EQ(gun(fixed).x, place + 40);

    // Out of the wall, 2 px a tick, then aiming and firing.
    std::vector<std::int32_t> slide;
    for (t = 0; t < 60 && gun(sliding).routine != WallGun::FIRING; ++t) {
        g.tick(0, 0);
        if (gun(sliding).routine == WallGun::SLIDE_OUT || slide.empty() || slide.back() != gun(sliding).x)
            slide.push_back(gun(sliding).x);
    }
    ASSERT_EQ(gun(sliding).routine, WallGun::FIRING);
    EXPECT_EQ(gun(sliding).x, place);
    for (std::size_t i = 1; i < slide.size(); ++i) EXPECT_LE(slide[i] - slide[i - 1], 2) << i;
    EXPECT_EQ(slide.front(), place - 24);
    EXPECT_EQ(slide.back(), place);

    const auto& sine = g.combat.loaded.shared.sine.values;
    const std::int32_t cos = sine[256];
    const std::int32_t sin = sine[0];
    std::size_t fired = 0;
    for (const auto& p : g.combat.lists.projectiles) {
        if (p.hostile == 0 || p.alive == 0) continue;
        ++fired;
        EXPECT_EQ(p.vx, (4 * cos + (cos >> 2)) * 4);
        EXPECT_EQ(p.vy, 4 * sin * 4);
    }
    EXPECT_GE(fired, 1u);

    // The player walks on until both guns lie behind the view.
    for (t = 0; t < 900 && g.player.camera_x < place + 40 + 160; ++t) g.tick(0x02, 0);
    ASSERT_GE(g.player.camera_x, place + 40 + 160) << "the player could not walk on";
    g.tick(0, 0);
    EXPECT_FALSE(gun(sliding).live());
    EXPECT_TRUE(gun(fixed).live());
    EXPECT_EQ(support::live_objects(g, CODE), 1u);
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
