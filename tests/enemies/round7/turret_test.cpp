/*
 * Drives the turret kind at (200, 150) through KindRun ticks and checks its aim direction, the
 * range that starts aiming, the aim, fire and recoil cycle with its casing, its behaviour below
 * the depth limit and the killed tumble. Each tick the turret draws its barrel as a separate
 * kind-12 effect, so the tests find it by mapping and count through barrels(). Shot and recoil
 * values are computed in the test from the shared sine table, so they follow the direction chosen
 * on the first tick.
 */
#include "enemies/round7/turret.hpp"

#include <gtest/gtest.h>

#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Effect;
using play::objects::Projectile;
using enemies::round7::turret::Turret;

// The preset's turret: directions[i] = 3 i / 4, angles[d] = 43 d; mappings
// 1210 (aiming), 1212 (watching), 1220 (barrel); idle deeper than 200 below
// the view's top; range 96; aims 20 ticks, fires 6 later, recoils 4; aims
// 16 px above the player; shot mapping 1250, damage 4, sound 40; blown off
// at -4 px a tick with gravity 0x3000, tumble frames 5 to 0.
const Turret& turret() { return support::enemies::preset_kind<Turret>(); }

// The turret sits at (200, 150); the player is placed 16 px lower plus dy, because the turret aims
// at a point 16 px above the player, so dy 0 puts that point level with the turret.
struct TurretRun : support::enemies::KindRun {
    // The player `dx` to the right and `dy` below the aim point's height.
    TurretRun(std::int32_t dx = 0, std::int32_t dy = 0) : KindRun(turret(), 200, 150) {
        player_x = 200 + dx;
        player_y = 150 + 16 + dy;
    }
    // The mask wraps the index into the 1024-entry table; adding 256, a quarter turn, gives the
    // cosine.
    std::int32_t sine(std::uint32_t k) const { return h.shared.sine.values[k & 0x3FF]; }
    // Keeps kind-12 effects with count 1 and mappings 1220 to 1249, the barrel frames, which
    // leaves out the shot's 1250.
    std::vector<const Effect*> barrels() const {
        std::vector<const Effect*> out;
        for (const Effect& e : h.effects)
            if (e.kind == 12 && e.count == 1 && e.mapping >= 1220 && e.mapping < 1250) out.push_back(&e);
        return out;
    }
};

TEST(Round7Turret, FirstTickAimsTheBarrelAndShowsIt) {
    struct Case {
        std::int32_t dx, dy;
        std::int32_t direction;
    };
    // Angles 0, 128, 64 and 192 are sectors 0, 16, 8 and 24.
    for (const Case& c : {Case{300, 0, 0}, Case{-300, 0, 12}, Case{0, 300, 6}, Case{0, -300, 18}}) {
        // Direction is three quarters of the sector, so sector 16 gives 12 and sector 24 gives 18;
        // the barrel is drawn at the turret with mapping 1220 plus that direction and copies
        // o.priority.
        TurretRun r(c.dx, c.dy);
        r.o.priority = 1;
        r.tick();
        EXPECT_EQ(r.o.routine, 4);
        EXPECT_EQ(r.o.hit_routine, 28);
        EXPECT_EQ(r.o.kill_routine, 20);
        EXPECT_EQ(r.o.mapping, 1212);
        EXPECT_EQ(r.o.work[1], c.direction) << c.dx << "," << c.dy;
        ASSERT_EQ(r.h.effects.size(), 1u);
        const Effect& e = r.h.effects[0];
        EXPECT_EQ(e.kind, 12);
        EXPECT_EQ(e.x, 200);
        EXPECT_EQ(e.y, 150);
        EXPECT_EQ(e.count, 1);
        EXPECT_EQ(e.mapping, 1220 + c.direction);
        EXPECT_EQ(e.art_word, static_cast<std::int16_t>(enemies::ctx::DEFAULT_BASE));
        EXPECT_EQ(e.aside, 1);
        EXPECT_EQ(e.priority, 1);
        EXPECT_EQ(e.layer, 1);
        EXPECT_EQ(e.alive, 1);
    }
}

TEST(Round7Turret, AimsOnlyWhenThePlayerIsInsideItsRangeOnBothAxes) {
    struct Case {
        std::int32_t player_dx, player_dy;  // from the turret
        bool aims;
    };
    // Range is measured from the player's own position, not from the aim point: |dx| and |dy| must
    // both be below 96, so 95 aims and 96 on either axis does not.
    for (const Case& c : {Case{96, 0, false}, Case{95, 0, true}, Case{0, -96, false}, Case{-95, 95, true},
                          Case{-95, 96, false}}) {
        TurretRun r;
        r.player_x = 200 + c.player_dx;
        r.player_y = 150 + c.player_dy;
        r.tick();
        EXPECT_EQ(r.o.routine, c.aims ? 8 : 4) << c.player_dx << "," << c.player_dy;
    }
}

TEST(Round7Turret, AimsFiresRecoilsAndDropsACasing) {
    TurretRun r(-60, 0);
    r.tick();
    ASSERT_EQ(r.o.routine, 8);
    EXPECT_EQ(r.o.work[0], 20);
    // Aiming: 21 ticks, then 7 before the shot.
    for (int t = 0; t < 21; ++t) r.tick();
    EXPECT_EQ(r.o.routine, 12);
    EXPECT_EQ(r.o.mapping, 1210);
    for (int t = 0; t < 6; ++t) r.tick();
    EXPECT_TRUE(r.h.projectiles.empty());
    r.h.effects.clear();
    r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& p = r.h.projectiles[0];
    // Direction 12 fires along angle 43 * 12.
    const std::int32_t s = r.sine(516), c = r.sine(516 + 256);
    const std::int32_t q = 4 * c + (c >> 2);
    EXPECT_EQ(p.owner, 0u);
    EXPECT_EQ(p.x, 200 + ((12 * q) >> 16));
    EXPECT_EQ(p.y, 150 + ((48 * s) >> 16));
    EXPECT_EQ(p.vx, 3 * q);
    EXPECT_EQ(p.vy, 12 * s);
    // facing is 1 only when the shot moves left.
    EXPECT_EQ(p.facing, 3 * q < 0 ? 1 : 0);
    EXPECT_EQ(p.mapping, 1250);
    EXPECT_EQ(p.contact_damage, 4);
    EXPECT_EQ(p.hostile, 1);
    EXPECT_EQ(r.o.routine, 16);
    EXPECT_EQ(r.o.work[2], (-2 * q) >> 16);
    EXPECT_EQ(r.o.work[3], (-8 * s) >> 16);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[40]}));
    // The barrel shows the recoil.
    ASSERT_EQ(r.barrels().size(), 1u);
    // The barrel drawn on the firing tick is already shifted by the recoil x offset in work[2].
    EXPECT_EQ(r.barrels()[0]->x, 200 + r.o.work[2]);
    // Four ticks later the casing drops and the barrel is back.
    r.ticks(3);
    EXPECT_EQ(r.o.routine, 16);
    r.h.effects.clear();
    r.tick();
    EXPECT_EQ(r.o.routine, 4);
    EXPECT_EQ(r.o.work[2], 0);
    EXPECT_EQ(r.o.work[3], 0);
    // The two effects are the casing, listed first and drawn aside, and the barrel.
    ASSERT_EQ(r.h.effects.size(), 2u);
    EXPECT_EQ(r.h.effects[0].mapping, r.h.shared.casings[0].mapping);
    EXPECT_EQ(r.h.effects[0].aside, 1);
}

TEST(Round7Turret, TheCasingsSideIsBitOneOfTheDistance) {
    // The casing flies with the shared vx when bit 1 of |distance| is set and mirrored otherwise:
    // 2, 6 and -2 give +vx, while 4, -4 and 8 give -vx.
    for (const std::int32_t distance : {2, 4, 6, -2, -4, 8}) {
        TurretRun r;
        r.player_x = 200 + distance;
        r.tick();
        r.o.routine = 16;
        r.o.work[0] = 0;
        r.h.effects.clear();
        r.tick();
        ASSERT_FALSE(r.h.effects.empty());
        const std::int32_t vx = r.h.shared.casings[0].vx;
        const bool bit1 = ((distance < 0 ? -distance : distance) & 2) != 0;
        EXPECT_EQ(r.h.effects[0].vx, bit1 ? vx : -vx) << distance;
    }
}

TEST(Round7Turret, ARefusedShotStillRecoilsWithoutOffsetOrSound) {
    TurretRun r(-60, 0);
    r.tick();
    r.o.routine = 12;
    r.o.work[0] = 0;
    // With eight enemy shots already listed the new shot is refused; the turret still enters
    // recoil, but with zero offsets and no sound.
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_EQ(r.o.routine, 16);
    EXPECT_EQ(r.o.work[2], 0);
    EXPECT_EQ(r.o.work[3], 0);
    EXPECT_TRUE(r.h.sounds.empty());
}

TEST(Round7Turret, WithoutRecoilTicksTheCasingDropsWithTheShot) {
    // A copy with no recoil ticks: the firing tick also drops the casing and goes straight back to
    // routine 4.
    Turret quick = turret();
    quick.recoil_ticks = 0;
    TurretRun r(-60, 0);
    r.kind = &quick;
    r.tick();
    r.o.routine = 12;
    r.o.work[0] = 0;
    r.h.effects.clear();
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 1u);
    EXPECT_EQ(r.o.routine, 4);
    EXPECT_EQ(r.o.work[2], 0);
    EXPECT_EQ(r.h.effects.size(), 2u);  // the casing and the barrel
}

TEST(Round7Turret, DeeperThanItsLimitItOnlyShowsItsBarrel) {
    TurretRun r(-60, 0);
    r.tick();
    // camera_y -51 puts the turret 201 below the view's top, past the 200 limit: for five ticks
    // the hurt hit is left unhandled, the aim countdown stays at 20 and only the barrel is drawn
    // each tick.
    r.camera_y = 150 - 201;
    r.o.hit_result = play::objects::HIT_HURT;
    r.h.effects.clear();
    r.ticks(5);
    EXPECT_EQ(r.o.routine, 8);
    EXPECT_EQ(r.o.work[0], 20);
    EXPECT_EQ(r.o.hit_result, play::objects::HIT_HURT);
    EXPECT_EQ(r.barrels().size(), 5u);
    // At exactly 200 deep the turret acts again and clears the hit.
    r.camera_y = 150 - 200;
    r.tick();
    EXPECT_EQ(r.o.hit_result, play::objects::HIT_NONE);
    // A hurting hit goes straight back to the routine it interrupted.
    EXPECT_EQ(r.o.routine, 8);
    EXPECT_EQ(r.o.previous_routine, 8);
}

TEST(Round7Turret, KilledItFliesFromTheRecoiledPlaceTumblingAndBlowsUpOnTheGround) {
    TurretRun r(-60, 0);
    r.tick();
    // Recoil offsets of (-3, 2) make the kill start from x 197; vy is -4 px plus one tick of
    // 0x3000 gravity.
    r.o.work[2] = -3;
    r.o.work[3] = 2;
    r.o.routine = 16;
    r.o.work[0] = 10;
    r.o.hit_result = play::objects::HIT_KILLED;
    r.h.effects.clear();
    r.tick();
    EXPECT_EQ(r.o.routine, 32);
    EXPECT_EQ(r.o.aside, 1);
    EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFFC0000u) + 0x3000);
    EXPECT_EQ(r.o.ay, 0x3000);
    // From x 197: (197 - 140) * 256.
    EXPECT_EQ(r.o.vx, 57 * 256);
    // work[4] is the tumble frame and the mapping is 1220 plus it, counting from 5 down to 0 and
    // then wrapping back to 5, while no barrel is drawn.
    EXPECT_EQ(r.o.work[4], 5);
    EXPECT_EQ(r.o.mapping, 1225);
    EXPECT_TRUE(r.barrels().empty());
    std::vector<std::uint16_t> frames{r.o.mapping};
    for (int t = 0; t < 6; ++t) {
        r.tick();
        frames.push_back(r.o.mapping);
    }
    EXPECT_EQ(frames, (std::vector<std::uint16_t>{1225, 1224, 1223, 1222, 1221, 1220, 1225}));
    // Smoke on even tick counts: kind-12 effects of the impact list's frames.
    bool smoke = false;
    // Smoke is recognised by its -0x800 ay and a single blink.
    for (const Effect& e : r.h.effects) smoke = smoke || (e.kind == 12 && e.ay == -0x800 && e.blinks == 1);
    EXPECT_TRUE(smoke);
    // Ground at the turret's y ends it on the next tick.
    r.terrain.fill(0, r.o.y, 512, 8, 1);
    r.tick();
    EXPECT_FALSE(r.o.live());
}

}  // namespace
