/*
 * Tests the round-4 jet in both variants by driving one enemy tick by tick through the KindRun
 * harness and checking its routine, work words, speeds, projectiles, effects and sounds. jet()
 * loads each variant once from the preset image, both against one shared Mines table. JetRun
 * starts the object at (50, 120) with the player at (200, 160), and attacking() puts it straight
 * into the attack routine with a chosen burst state. Tests read the harness's effect, projectile
 * and sound lists after each tick, so they clear or count those lists between ticks to tell one
 * tick's output from the next.
 */
#include "enemies/round4/jets.hpp"

#include <gtest/gtest.h>

#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
using enemies::round4::Mines;
using enemies::round4::jets::Jet;

// The preset's jets: water at 176, flames 1020 (leaving a wake) and 1021,
// shadow 1023, edge camera + 340, start sound 28; variant 1 enters at 4 px a
// tick braking $800, attacks at 3 px, bursts of 3 shots (1036, 2 px across,
// 3 px down, from (4, 10), damage 4, sound 30, sparks 1037), turns past
// camera + 300 back at -4 px to camera + 40; variant 0 drops mines from
// (0, 8) first after 11 ticks then every 17 (sound 32), hovers 31 ticks when
// the player is within 40 px, leaves past camera + 360. Wreck 1024, body
// 1025, pieces 1030.., all from the preset's tables.
const Jet& jet(std::uint8_t variant) {
    // The mines load first because both variants are built against this one table; function-local
    // statics mean each load runs once per test binary.
    static const Mines mines = *Mines::load(support::preset_image("enemy-data"));
    static const Jet one = *Jet::load(support::preset_image("enemy-data"), 1, mines);
    static const Jet zero = *Jet::load(support::preset_image("enemy-data"), 0, mines);
    // Any variant other than 1 gets the variant-0 jet.
    return variant == 1 ? one : zero;
}

struct JetRun : support::enemies::KindRun {
    // The two numbers are the starting position: the first wake in the entering test sits at x 50.
    explicit JetRun(std::uint8_t variant) : KindRun(jet(variant), 50, 120) {
        player_x = 200;
        player_y = 160;
    }
    // An attacking jet at (x, y).
    void attacking(std::int32_t x, std::int32_t y) {
        o.routine = Jet::ATTACK;
        o.x = x;
        o.y = y;
        o.vx = 0;
        // The burst counter: one shot takes it from 2 to 1, as the firing test checks.
        o.work[3] = 2;
        o.work[0] = -1;
        // A pass count. Variant 1 drops it to 0 after its turn-back, and variant 0, started at 0,
        // reaches -1 by the time it hides.
        o.work[2] = 1;
        // These are the routines the hit-answer test shows each variant answering 0 in. The
        // pointer comparison works because jet() always returns the same static objects.
        o.hit_routine = kind == &jet(1) ? 24 : 28;
        o.kill_routine = jet(kind == &jet(1) ? 1 : 0).kill_routine();
    }
    // The result points into h.effects, so any later tick that grows that vector can leave these
    // pointers dangling; callers read them before ticking again.
    std::vector<const Effect*> effects(std::uint8_t kind_number) const {
        std::vector<const Effect*> out;
        for (const Effect& e : h.effects)
            if (e.kind == kind_number) out.push_back(&e);
        return out;
    }
};

TEST(Round4Jets, EnteringItLightsItsFlameShadowAndWake) {
    JetRun r(1);
    r.tick();
    EXPECT_EQ(r.o.routine, Jet::ENTER);
    EXPECT_EQ(r.o.work[4], 1);
    EXPECT_EQ(r.o.work[6], 136);
    EXPECT_EQ(r.o.work[10], 0x2300);
    EXPECT_EQ(r.o.work[5], 1020);
    EXPECT_EQ(r.o.ax, -0x800);
    // Index 28 of the shared table is the start sound.
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[28]}));
    const auto wakes = r.effects(23);
    ASSERT_EQ(wakes.size(), 1u);
    EXPECT_EQ(wakes[0]->x, 50);
    EXPECT_EQ(wakes[0]->y, 126);
    EXPECT_EQ(wakes[0]->count, 14);
    const auto pieces = r.effects(12);
    ASSERT_EQ(pieces.size(), 1u);  // the shadow; the flame shows on odd ticks
    EXPECT_EQ(pieces[0]->mapping, 1023);
    EXPECT_EQ(pieces[0]->y, 136);
    EXPECT_EQ(pieces[0]->art_word, 0x2300);
    EXPECT_EQ(pieces[0]->count, 1);
    EXPECT_EQ(pieces[0]->aside, 1);
    // Clearing here lets the next count hold only the second tick's pieces.
    r.h.effects.clear();
    r.tick();
    EXPECT_EQ(r.effects(12).size(), 2u);  // shadow and flame
    // Braking until its speed turns, then cruising without the flame.
    r.until(Jet::AWAY, 200);
    // 0x20000 is 2 px a tick in the same 16.16 form as the shots' 0x30000 for 3 px.
    EXPECT_EQ(r.o.vx, 0x20000);
    EXPECT_EQ(r.o.work[5], 0);
}

TEST(Round4Jets, FiresFallingShotsThatLiveUntilTheWater) {
    // The shot falls until the water at 176. From y 100 it starts near 110, and 66 px at 3 px a
    // tick is 22 ticks. From y 200 it is already below the water, so it lives a single tick.
    for (const auto& [y, lifetime] : {std::pair{100, 22}, std::pair{200, 1}}) {
        JetRun r(1);
        r.attacking(150, y);
        r.o.flash_timer = 7;
        // A fixed random value makes the spark velocities below reproducible.
        r.h.random = 9;
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u) << y;
        const Projectile& p = r.h.projectiles[0];
        EXPECT_FALSE(p.owner);
        // 150 plus the muzzle's 4 px across.
        EXPECT_EQ(p.x, 154);
        EXPECT_EQ(p.y, r.updated_y + 10);
        EXPECT_EQ(p.step_x, 2);
        EXPECT_EQ(p.vy, 0x30000);
        EXPECT_EQ(p.mapping, 1036);
        EXPECT_EQ(p.contact_damage, 4);
        EXPECT_EQ(p.pass_through, 1);
        EXPECT_EQ(p.lifetime, lifetime) << y;
        EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[30]}));
        const auto sparks = r.effects(12);
        ASSERT_GE(sparks.size(), 1u);
        const Effect& s = *sparks[0];
        EXPECT_EQ(s.mapping, 1037);
        // Each spark speed is a base speed plus a random value masked to 15 bits.
        EXPECT_EQ(s.vx, 0x10000 + (46 & 0x7FFF));
        EXPECT_EQ(s.vy, -0x30000 + (231 & 0x7FFF));
        EXPECT_EQ(s.ay, 0x1800);
        EXPECT_EQ(s.count, 40);
        EXPECT_EQ(s.blinks, 1);
        EXPECT_EQ(r.o.work[3], 1);
    }
}

TEST(Round4Jets, ABurstOfThreeThenAPauseAndNoShotsOnceThePlayerIsBehind) {
    JetRun r(1);
    r.attacking(150, 100);
    r.player_x = 1000;
    std::vector<int> shots;
    for (int t = 0; t < 80; ++t) {
        const std::size_t before = r.h.projectiles.size();
        r.tick();
        // Pinning x each tick keeps the jet short of its turning margin, so it stays in the attack
        // routine for all 80 ticks.
        r.o.x = 150;
        if (r.h.projectiles.size() > before) shots.push_back(t);
    }
    // Every eighth tick while the burst lasts; 19 ticks of pause after it.
    ASSERT_GE(shots.size(), 4u);
    EXPECT_EQ(shots[1] - shots[0], 8);
    EXPECT_EQ(shots[2] - shots[1], 8);
    // The fourth shot comes only after the pause that follows a three-shot burst.
    EXPECT_GT(shots[3] - shots[2], 8);
    JetRun behind(1);
    behind.attacking(150, 100);
    // A player at 100 is behind a jet at 150, so it fires nothing in 40 ticks.
    behind.player_x = 100;
    behind.ticks(40);
    EXPECT_TRUE(behind.h.projectiles.empty());
}

TEST(Round4Jets, AHitStopsTheTicksWaveAndShot) {
    JetRun r(1);
    r.attacking(150, 100);
    r.o.flash_timer = 7;
    r.o.hit_result = play::objects::HIT_HURT;
    r.o.sparks = 0;
    r.tick();
    EXPECT_TRUE(r.h.projectiles.empty());
    // 24 is the hit routine that attacking() set for variant 1; the next tick returns from it to
    // the attack.
    EXPECT_EQ(r.o.routine, 24);
    EXPECT_EQ(r.o.y_fraction, 0);
    EXPECT_EQ(r.o.work[1], 0);
    r.tick();
    EXPECT_EQ(r.o.routine, Jet::ATTACK);
}

TEST(Round4Jets, VariantOneTurnsAtTheMarginAndLeavesAfterItsPasses) {
    JetRun r(1);
    // x 301 is past the camera + 300 margin, with the camera at 0 in this harness.
    r.attacking(301, 100);
    r.player_x = 0;
    r.tick();
    EXPECT_EQ(r.o.routine, Jet::BACK);
    EXPECT_EQ(r.o.vx, -0x40000);
    // The turn puts it at the 340 edge and moves it once at -4 px, giving 336.
    EXPECT_EQ(r.o.x, 340 - 4);
    r.until(Jet::ATTACK, 200);
    EXPECT_EQ(r.o.work[2], 0);
    EXPECT_EQ(r.o.vx, 0x30000);
    // Forcing it past the margin again with no passes left sends it to DONE_1 instead of turning
    // back.
    r.o.x = 301;
    r.tick();
    r.until(Jet::DONE_1, 200);
    r.tick();
    // The flag that entering set to 1 is cleared before the jet goes.
    EXPECT_EQ(r.o.work[4], 0);
    r.tick();
    EXPECT_FALSE(r.o.live());
}

TEST(Round4Jets, VariantZeroDropsMinesHoversAndLeaves) {
    JetRun r(0);
    r.attacking(300, 100);
    // A drop counter of 10 makes the first mine fall at tick 10, and the 17-tick interval gives
    // the second at 27.
    r.o.work[3] = 10;
    r.o.work[2] = 0;
    r.o.vx = -0x20000;
    r.player_x = 100;
    std::vector<int> mines;
    for (int t = 0; t < 40; ++t) {
        const std::size_t before = r.h.projectiles.size();
        r.tick();
        if (r.h.projectiles.size() > before) mines.push_back(t);
    }
    EXPECT_EQ(mines, (std::vector<int>{10, 27}));
    const Projectile& m = r.h.projectiles[0];
    // Owner 0 is the harness's current object.
    EXPECT_EQ(m.owner, 0u);
    EXPECT_EQ(m.mapping, 940);
    EXPECT_EQ(m.vx, 0x10000);
    EXPECT_EQ(m.ay, 0x2000);
    EXPECT_TRUE(m.left_cull);
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.sound_table[32]);
    // The player within 40 px: it hovers, then leaves with the second flame.
    r.player_x = r.o.x - 40;
    r.tick();
    EXPECT_EQ(r.o.routine, Jet::HOVER);
    EXPECT_EQ(r.o.vx, 0);
    r.until(Jet::LEAVE, 100);
    EXPECT_EQ(r.o.work[5], 1021);
    EXPECT_EQ(r.o.ax, 0x800);
    r.until(Jet::HIDDEN, 400);
    EXPECT_EQ(r.o.work[2], -1);
    // The return pass ends off-screen instead of hovering.
    r.until(Jet::ATTACK, 200);
    // With the player under it, only the off-screen flag stops the return pass from hovering, and
    // it ends in DONE_0 instead.
    r.player_x = r.o.x;
    r.o.off_screen = 1;
    r.tick();
    EXPECT_EQ(r.o.routine, Jet::DONE_0);
}

TEST(Round4Jets, AWreckSmokesFallsAndBurstsIntoFourPieces) {
    for (const std::uint8_t variant : {std::uint8_t{1}, std::uint8_t{0}}) {
        JetRun r(variant);
        r.attacking(150, 100);
        // A high bit is set here so the checks below can show which bits the wreck keeps and which
        // it sets.
        r.o.art_word = std::uint16_t{0x8345};
        r.o.hit_result = play::objects::HIT_KILLED;
        r.o.sparks = 0;
        r.tick();
        r.h.effects.clear();
        // The first tick takes the kill and the second builds the wreck; the clear above leaves
        // the body effect first in the list.
        r.tick();
        const auto body = r.effects(12);
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(body[0]->mapping, 1025);
        EXPECT_EQ(body[0]->vx, -0x10000);
        EXPECT_EQ(body[0]->count, 240);
        // The body keeps the 0x0345 part of the art word with 0x2000 set. Variant 1 also ORs
        // 0x6000 into the jet's own word, and variant 0 leaves it unchanged.
        EXPECT_EQ(body[0]->art_word, 0x2345);
        EXPECT_EQ(r.o.art_word, variant == 1 ? std::uint16_t{0xE345} : std::uint16_t{0x8345});
        EXPECT_EQ(r.o.mapping, 1024);
        r.until(0xFFFF, 300);
        EXPECT_FALSE(r.o.live());
        // The wreck has fallen at least to the water line at 176.
        EXPECT_GE(r.updated_y, 176);
        std::size_t pieces = 0, smoke = 0;
        for (const Effect& e : r.h.effects) {
            // Four debris mappings, 1030 to 1033, are counted; every kind-1 effect counts as
            // smoke.
            pieces += e.kind == 12 && e.mapping >= 1030 && e.mapping <= 1033;
            smoke += e.kind == 1;
        }
        EXPECT_EQ(pieces, 4u);
        EXPECT_GT(smoke, 0u);
    }
}

TEST(Round4Jets, ABodyReachingTheWaterFloats) {
    JetRun r(1);
    Effect body = Effect::pushed(12);
    body.mapping = 1025;
    // A body exactly at the water line floats, while the copy one pixel above at 175 keeps
    // falling.
    body.y = 176;
    body.ay = 0x1800;
    body.vy = 0x20000;
    body.x_fraction = 5;
    Effect high = body;
    high.y = 175;
    r.h.effects = {body, high};
    r.tick();
    EXPECT_EQ(r.h.effects[0].vx, -0x10000);
    EXPECT_EQ(r.h.effects[0].vy, 0);
    EXPECT_EQ(r.h.effects[0].ay, 0);
    // Floating zeroes the vertical motion and the x fraction, and sets a steady drift of -1 px.
    EXPECT_EQ(r.h.effects[0].x_fraction, 0);
    EXPECT_EQ(r.h.effects[1].ay, 0x1800);
}

TEST(Round4Jets, HitAnswersByVariant) {
    // A jet already in its own hit routine (24 for variant 1, 28 for variant 0) answers 0, and
    // other routines answer 3, except routine 12 for variant 1.
    for (const auto& [variant, routine, answer] : {std::tuple{1, 16, 3}, std::tuple{1, 20, 3}, std::tuple{1, 24, 0},
                                                   std::tuple{1, 12, 0}, std::tuple{0, 24, 3}, std::tuple{0, 28, 0}}) {
        Enemy o;
        o.routine = static_cast<std::uint16_t>(routine);
        EXPECT_EQ(jet(static_cast<std::uint8_t>(variant)).hit_by(o, 0x60, 1), answer) << variant << " " << routine;
    }
}

}  // namespace
