/*
 * Tests for the round-2 kusarigama fighter. FighterRun places it active at (200, 150) on a 512x256
 * terrain. Each tick builds a context with slot 2 and the run's player x, camera x and spawn
 * flags, then calls update. until ticks until a given routine is reached, at most n ticks. The
 * tests cover shurikens knocked away in front, the chain thrown at range and caught, a refused
 * throw, the close slash, death with the chain out, inertness off screen, and a first script too
 * short to hold the guard pose.
 */
#include "enemies/round2/kusarigama.hpp"

#include <gtest/gtest.h>

#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
using enemies::round2::kusarigama::Kusarigama;

// The preset's fighter: idle 760, script 0 = 762, 763, 764 (throws), 765,
// 766 (the guard pose); script 3 = 771, 772 (slashes), 773; near 120, close
// 40, 10 ticks between scripts, gives up 200 px from the view centre,
// catches the chain within 24 px.
const Kusarigama& fighter() { return support::enemies::round2::preset_kind<Kusarigama>(); }

struct FighterRun {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{512, 256};
    play::spawns::Spawn spawn;
    Enemy o;
    // 80 px left of the fighter: inside near 120 but outside close 40, so by default it throws its
    // chain.
    std::int32_t player_x = 120;
    std::int32_t camera_x = 0;
    // Passed as spawn_flags; every test here leaves it 0, so bit 0 stays clear.
    std::uint16_t flags = 0;
    const Kusarigama* kind = &fighter();

    FighterRun() {
        o.x = 200;
        o.y = 150;
        o.state = play::objects::ACTIVE;
    }

    void tick() {
        auto ctx = h.ctx();
        ctx.current = 2;
        ctx.player_x = player_x;
        ctx.camera_x = camera_x;
        ctx.spawn_flags = flags;
        kind->update(ctx, o, spawn, terrain);
    }

    // Until the routine is r, at most n ticks.
    void until(std::uint16_t r, int n = 200) {
        // Stops on reaching r or after n ticks, whichever comes first, so a test must check the
        // routine itself.
        for (int t = 0; t < n && o.routine != r; ++t) tick();
    }
};

// A default projectile made alive, which the fighter knocks away, unlike Projectile::enemy_shot()
// below, which passes.
Projectile shuriken(std::int32_t x, std::int32_t y) {
    Projectile p;
    p.x = x;
    p.y = y;
    p.alive = 1;
    return p;
}

// Worked bounds with d = x - 184: x 183 (d = -1) and 166 (d = -18) are caught, 190 (d = 6) is
// behind and 165 (d = -19) too far. In height, 149 and 94 are caught, while 150 and 93 are not.
// Only mappings 760 and 766 catch. A catch kills the shuriken and adds a kind-5 spark at its x.
TEST(Round2Kusarigama, KnocksShurikensOutInFront) {
    struct Case {
        const char* what;
        std::uint16_t mapping;
        std::int32_t x, y;
        bool caught;
    };
    // Facing 0, the player on the left: the front is d = x - 200 + 16 < 0.
    const Case cases[] = {
        {"in front", 760, 170, 120, true},
        {"the guard pose", 766, 170, 120, true},
        {"the nearest", 760, 183, 149, true},
        {"the farthest", 760, 166, 94, true},
        {"behind", 760, 190, 120, false},
        {"too far", 760, 165, 120, false},
        {"at its feet", 760, 170, 150, false},
        {"too high", 760, 170, 93, false},
        {"another mapping", 762, 170, 120, false},
    };
    for (const Case& c : cases) {
        FighterRun r;
        r.o.routine = Kusarigama::IDLE;
        r.o.mapping = c.mapping;
        r.h.projectiles = {shuriken(c.x, c.y)};
        r.tick();
        EXPECT_EQ(r.h.projectiles[0].alive, c.caught ? 0 : 1) << c.what;
        const bool spark = !r.h.effects.empty() && r.h.effects[0].kind == 5;
        EXPECT_EQ(spark, c.caught) << c.what;
        if (c.caught) {
            EXPECT_EQ(r.h.effects[0].x, c.x) << c.what;
        }
    }
    // The enemies' own shots pass.
    FighterRun r;
    r.o.routine = Kusarigama::IDLE;
    r.o.mapping = 760;
    Projectile hostile = Projectile::enemy_shot();
    hostile.x = 170;
    hostile.y = 120;
    hostile.alive = 1;
    r.h.projectiles = {hostile};
    r.tick();
    EXPECT_EQ(r.h.projectiles[0].alive, 1);
}

TEST(Round2Kusarigama, ThrowsItsChainAtRangeAndCatchesIt) {
    FighterRun r;
    r.until(Kusarigama::CHAIN_OUT);
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    EXPECT_EQ(r.o.work[4], 1);
    EXPECT_EQ(r.o.mapping, 764);
    const Projectile& chain = r.h.projectiles[0];
    // The chain's owner is the context's current slot, 2.
    EXPECT_EQ(chain.owner, 2u);
    // Facing 0: thrown left, 16 px out, 20 px up (flag bit 0 clear).
    EXPECT_EQ(chain.x, 184);
    EXPECT_EQ(chain.y, 130);
    EXPECT_EQ(chain.target_x, 184);
    // Thrown at 6 px a tick to the left, while ax of +0x4000 slows it and brings it back.
    EXPECT_EQ(chain.vx, -0x60000);
    EXPECT_EQ(chain.ax, 0x4000);
    EXPECT_EQ(chain.mapping, 778);
    ASSERT_TRUE(chain.frame_cycle);
    EXPECT_EQ((*chain.frame_cycle)[1].mapping, 779);
    EXPECT_EQ(chain.contact_damage, 6);
    EXPECT_EQ(chain.pass_through, 1);
    EXPECT_EQ(chain.lifetime, 0xFFFF);
    // Flying out, then back but out of reach: it waits.
    r.tick();
    EXPECT_EQ(r.o.routine, Kusarigama::CHAIN_OUT);
    // Moving back at x 170 it is 30 px from the fighter and out of reach; at 177 it is 23 px away,
    // within 24, so it is caught and the fighter retracts.
    r.h.projectiles[0].vx = 0x10000;
    r.h.projectiles[0].x = 170;
    r.tick();
    EXPECT_EQ(r.o.routine, Kusarigama::CHAIN_OUT);
    r.h.projectiles[0].x = 177;
    r.tick();
    EXPECT_EQ(r.o.routine, Kusarigama::RETRACT);
}

TEST(Round2Kusarigama, ARefusedThrowWaitsUntilFarFromTheViewCentre) {
    FighterRun r;
    // Eight enemy shots fill the cap, so the throw is refused: no chain, work[4] stays 0 and the
    // fighter waits in CHAIN_OUT.
    r.h.projectiles.assign(8, Projectile::enemy_shot());
    r.until(Kusarigama::CHAIN_OUT);
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_EQ(r.o.work[4], 0);
    for (int t = 0; t < 50; ++t) r.tick();
    EXPECT_EQ(r.o.routine, Kusarigama::CHAIN_OUT);
    // 200 px from the view centre (camera x + 160).
    r.camera_x = 200 + 200 - 160;
    r.tick();
    EXPECT_EQ(r.o.routine, Kusarigama::IDLE);
}

// At 39 px the player is inside close 40, so the fighter runs the slashing script; the cut appears
// on the second CLOSE_HOLD.
TEST(Round2Kusarigama, SlashesClose) {
    FighterRun r;
    r.player_x = 161;
    r.until(Kusarigama::CLOSE_HOLD);
    r.until(Kusarigama::CLOSE);
    r.until(Kusarigama::CLOSE_HOLD);
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& cut = r.h.projectiles[0];
    // The cut starts at the fighter's x and 32 px above its y of 150, moving 8 px a tick to the
    // left for 11 ticks, with no owner.
    EXPECT_EQ(cut.x, 200);
    EXPECT_EQ(cut.y, 118);
    EXPECT_EQ(cut.step_x, -8);
    EXPECT_EQ(cut.mapping, 782);
    EXPECT_EQ(cut.contact_damage, 7);
    EXPECT_EQ(cut.lifetime, 11);
    EXPECT_EQ(cut.pass_through, 1);
    EXPECT_FALSE(cut.owner);
}

TEST(Round2Kusarigama, KilledWithItsChainOut) {
    FighterRun r;
    r.until(Kusarigama::CHAIN_OUT);
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    // The chain is moved to x 150 so that the explosion's position can be told apart from the
    // fighter's.
    r.h.projectiles[0].x = 150;
    r.h.effects.clear();
    r.o.hit_result = play::objects::HIT_KILLED;
    r.o.sparks = 0;
    r.tick();
    EXPECT_EQ(r.o.routine, Kusarigama::FALLING);
    EXPECT_EQ(r.h.projectiles[0].alive, 0);
    ASSERT_GE(r.h.effects.size(), 2u);
    // The explosion at the chain, then the dropped weapon.
    EXPECT_GE(r.h.effects.front().x, 150 - 16);
    EXPECT_LE(r.h.effects.front().x, 150 + 15);
    const auto& weapon = r.h.effects.back();
    EXPECT_EQ(weapon.kind, 12);
    EXPECT_EQ(weapon.count, 600u);
    EXPECT_EQ(weapon.mapping, 783);
    EXPECT_EQ(weapon.x, 204);
    EXPECT_EQ(weapon.y, 138);
    // Away from the player on the left.
    EXPECT_EQ(r.o.vx, 0x18000);
    EXPECT_EQ(weapon.vx, 0xC000);
    EXPECT_EQ(r.o.mapping, 761);
    // It falls until it meets solid ground.
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::ACTIVE);
    // A solid block under (200, 150) is what ends the fall and turns the fighter DYING.
    r.terrain.fill(192, 144, 16, 16, 1);
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
}

TEST(Round2Kusarigama, OffScreenItIsInert) {
    FighterRun r;
    r.tick();
    r.o.off_screen = 1;
    r.o.mapping = 760;
    r.o.hit_result = play::objects::HIT_HURT;
    r.h.projectiles = {shuriken(170, 120)};
    // With off_screen set, twenty ticks leave the object unchanged, even with HIT_HURT pending and
    // a shuriken in front, and hit_by returns 0; on screen it returns 3, and 0 again in routine 0.
    const Enemy before = r.o;
    for (int t = 0; t < 20; ++t) r.tick();
    EXPECT_EQ(r.o, before);
    EXPECT_EQ(r.h.projectiles[0].alive, 1);
    EXPECT_EQ(fighter().hit_by(r.o, 0xE0, 1), 0);
    r.o.off_screen = 0;
    EXPECT_EQ(fighter().hit_by(r.o, 0xE0, 1), 3);
    r.o.routine = 0;
    EXPECT_EQ(fighter().hit_by(r.o, 0xE0, 1), 0);
}

TEST(Round2Kusarigama, AShortFirstScriptHasNoGuardPose) {
    Kusarigama short_script = fighter();
    // Cutting script 0 to four entries drops 766, its fifth, so only 760 still catches a shuriken
    // from HOLD.
    short_script.scripts[0].resize(4);
    for (const auto& [mapping, caught] : {std::pair{760, true}, std::pair{766, false}, std::pair{0, false}}) {
        FighterRun r;
        r.kind = &short_script;
        r.o.routine = Kusarigama::HOLD;
        r.o.work[1] = 5;
        r.o.mapping = static_cast<std::uint16_t>(mapping);
        r.h.projectiles = {shuriken(170, 120)};
        r.tick();
        EXPECT_EQ(r.h.projectiles[0].alive, caught ? 0 : 1) << mapping;
    }
}

}  // namespace
