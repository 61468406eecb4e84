/*
 * Exercises the forest samurai and the leader, which share SamuraiRun, through ForestRun ticks and
 * direct dying() calls. The samurai raises palette and push-box signals, charges with sparkles,
 * fires on a set attack frame and recovers. The leader waits off screen, enters, paces in and
 * fires a slowing shot. On death it holds the part until the player passes a line. Palette and
 * signal checks read h.signals, which a test clears when it only wants later ones.
 */
#include <gtest/gtest.h>

#include "play/hits.hpp"
#include "enemies/forest/forest.hpp"

#include "forest_run.hpp"

namespace {

using play::hits::PaletteOp;
using play::objects::Effect;
using play::objects::Projectile;
using forest_test::ForestRun;
namespace fr = enemies::forest;
namespace sig = play::hits::signals;

// The preset's samurai: waits 30 ticks (sparkles below 12), attack frames of
// durations 2, 4, 6, 8 firing on the third, 10 ticks' recovery; its table
// maps index bytes to 830 + index / 2. The leader enters 300 px right of the
// camera, waits while the player is at most 150 px left of it, paces 1 px a
// tick until it is less than 122 px from the camera.
struct SamuraiRun : ForestRun {
    // Home is (300, 200) with the camera at 100. The graphics base becomes the art word of the
    // samurai's shot. Mapping 831's box sits 8 px left and 24 px up of centre with half sizes 12
    // by 20, which the push-box tests read.
    explicit SamuraiRun(std::uint16_t code = fr::SAMURAI) : ForestRun(code, 300, 200) {
        camera_x = 100;
        player_y = 200;
        h.graphics_bases[fr::SAMURAI] = 0x4567;
        h.mappings[831] = combat::mapping::Mapping{{}, -8, -24, 12, 20};
    }

    // Palette ops in signal order, skipping every other signal kind.
    std::vector<PaletteOp> palette_ops() const {
        std::vector<PaletteOp> out;
        for (const auto& s : h.signals)
            if (auto p = play::hits::read<sig::Palette>(s)) out.push_back(p->op);
        return out;
    }
    // The number of signals with the given tag; tag 13 is the one the leader's death raises when
    // the part ends.
    std::size_t count(std::uint8_t tag) const {
        std::size_t n = 0;
        for (const auto& s : h.signals) n += s.tag() == tag;
        return n;
    }
};

// The expected op that shows one entry of the shared health palettes.
PaletteOp health(const ForestRun& r, std::size_t entry) {
    return PaletteOp::set_eight(r.h.shared.health_palettes[entry], 1, 0);
}

// Health picks the entry: 9 and 6 use 5, 3 uses 2, and 1 and 0 use 0. Activation stands it in
// state 2 with a 30-tick wait and shows its colours, then its health. It raises one push box at x
// 300 - 8 = 292, y 200 - 24 = 176.
TEST(ForestSamurai, ActivationShowsItsColoursAndHealthAndRaisesThePushBox) {
    for (const auto& [hp, entry] : {std::pair{9, 5u}, std::pair{6, 5u}, std::pair{3, 2u}, std::pair{1, 0u}, std::pair{0, 0u}}) {
        SamuraiRun r;
        r.player_x = 400;
        r.o.health = static_cast<std::uint16_t>(hp);
        r.activate();
        EXPECT_EQ(r.o.state, 2);
        EXPECT_EQ(r.o.mapping, 831);
        EXPECT_EQ(r.o.flash_timer, 30);
        EXPECT_EQ(r.palette_ops(), (std::vector<PaletteOp>{PaletteOp::set_eight(r.h.shared.palette_a, 1, 1), health(r, entry)}))
            << hp;
        ASSERT_EQ(r.count(sig::PushBox::TAG), 1u);
        // Facing 0 before its first update: the offsets as stored.
        EXPECT_EQ(play::hits::read<sig::PushBox>(r.h.signals.back()), (sig::PushBox{292, 176, 12, 20}));
    }
}

// Facing 1 mirrors the x offset to 300 + 8 = 308, and art word 0x1000 flips the y offset to 200 +
// 24 = 224. flash_timer 100 keeps it in state 4 while the box is raised first among its signals.
TEST(ForestSamurai, ThePushBoxMirrorsWithFacingAndTheVerticalFlip) {
    SamuraiRun r;
    r.o.state = 4;
    r.o.flash_timer = 100;
    r.o.mapping = 831;
    r.o.facing = 1;
    r.o.art_word = 0x1000;
    r.player_x = 400;
    r.tick();
    EXPECT_EQ(play::hits::read<sig::PushBox>(r.h.signals.front()), (sig::PushBox{308, 224, 12, 20}));
    // A mapping without a box pushes the zero box.
    r.o.mapping = 5;
    r.h.signals.clear();
    r.tick();
    EXPECT_EQ(play::hits::read<sig::PushBox>(r.h.signals.front()), (sig::PushBox{}));
}

// The wait counts down from 30 and sparkles (kind 11) start once it is below 12. So 19 ticks give
// none, the 20th gives the first, and 11 come before the attack. The shot leaves on the attack's
// seventh tick, 20 px toward the player at y 199, and spare_a is set to mark it fired.
TEST(ForestSamurai, ChargesWithSparklesThenFiresOnTheThirdAttackFrame) {
    for (const auto& [player_x, step, x] : {std::tuple{400, 4, 320}, std::tuple{200, -4, 280}}) {
        SamuraiRun r;
        r.player_x = player_x;
        r.activate();
        r.h.signals.clear();
        r.ticks(19);  // wait 30 down to 11
        EXPECT_TRUE(r.h.effects.empty());
        r.tick();
        ASSERT_EQ(r.h.effects.size(), 1u);
        EXPECT_EQ(r.h.effects[0].kind, 11);
        r.until_state(3);
        const std::size_t sparkles = r.h.effects.size();
        EXPECT_EQ(sparkles, 11u);  // waits 11 down to 1
        // Frames of durations 2 and 4 take timer_b 0..2 and 3..4 with a
        // sparkle each; the shot on timer_b 6, the last tick of the third.
        r.ticks(6);
        EXPECT_EQ(r.h.effects.size(), sparkles + 5);
        EXPECT_TRUE(r.h.projectiles.empty());
        EXPECT_EQ(r.o.spare_a, 0);
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u);
        EXPECT_EQ(r.o.spare_a, 1);
        EXPECT_EQ(r.o.mapping, 836);
        const Projectile& p = r.h.projectiles[0];
        EXPECT_EQ(p.step_x, step);
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, 199);
        EXPECT_EQ(p.mapping, 833);
        EXPECT_EQ(p.art_word, 0x4567);
        EXPECT_EQ(p.contact_damage, 6);
        EXPECT_EQ(p.facing, 1);
        EXPECT_EQ(p.lifetime, 0xFFFF);
        EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.cues[21]}));
        // While attacking, hit_by gives 3; the hurt test below gets 2, and the waiting leader gets
        // 5.
        EXPECT_EQ(forest_test::preset_forest().hit_by(r.o, fr::SAMURAI, 1), 3);
        r.until_state(4);
        // Recovery lasts 10 ticks. It then stands again with spare_a cleared, frame 831 and its
        // health palette shown.
        EXPECT_EQ(r.o.flash_timer, 10);
        r.until_state(2);
        EXPECT_EQ(r.o.spare_a, 0);
        EXPECT_EQ(r.o.mapping, 831);
        EXPECT_EQ(r.palette_ops().back(), health(r, 3));
    }
}

// A hurt in the attack state cancels it into state 6 with frame 832, an 8-tick flash and a 16-tick
// cooldown, showing the flash colour. After 8 ticks it stands and shows the health palette again.
// Six more ticks bring the cooldown to 2, and the tick that takes it to 1 shows the palette a
// second time.
TEST(ForestSamurai, HurtItFlashesAndCoolsDown) {
    SamuraiRun r;
    r.player_x = 400;
    r.o.state = 3;
    r.o.spare_a = 1;
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.state, 6);
    EXPECT_EQ(r.o.mapping, 832);
    EXPECT_EQ(r.o.flash_timer, 8);
    EXPECT_EQ(r.o.cooldown, 16);
    EXPECT_EQ(r.palette_ops(), (std::vector<PaletteOp>{PaletteOp::fill_first(r.h.shared.flash_colour, 1, 8)}));
    EXPECT_EQ(forest_test::preset_forest().hit_by(r.o, fr::SAMURAI, 1), 2);
    // The health palette comes back when it stands again after 8 ticks, and
    // when the cooldown reaches 1.
    r.h.signals.clear();
    r.ticks(8);
    EXPECT_EQ(r.o.state, 2);
    EXPECT_EQ(r.palette_ops(), (std::vector<PaletteOp>{health(r, 3)}));
    r.ticks(6);
    EXPECT_EQ(r.palette_ops().size(), 1u);
    r.tick();
    EXPECT_EQ(r.o.cooldown, 1);
    EXPECT_EQ(r.palette_ops(), (std::vector<PaletteOp>{health(r, 3), health(r, 3)}));
}

// A deflected hit plays the shared hit sound and shows a kind-5 spark without changing state;
// flash_timer 100 keeps it waiting.
TEST(ForestSamurai, DeflectedStrikesRingAndSpark) {
    SamuraiRun r;
    r.o.flash_timer = 100;
    r.o.hit_result = play::objects::HIT_DEFLECTED;
    r.tick();
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.hit_sound}));
    ASSERT_EQ(r.h.effects.size(), 1u);
    EXPECT_EQ(r.h.effects[0].kind, 5);
    EXPECT_EQ(r.o.state, 2);
}

// Killed facing right with the player at 400, it drifts back at half a pixel a tick and flashes.
// It shows a big spark 40 px ahead and 8 px up, at (340, 192). After ten ticks it is 5 px back at
// 295. The next tick hides it (mapping 0), plays the explosion and sets a 20-tick wait, after
// which it is gone without a tag-13 signal.
TEST(ForestSamurai, ItsDeathPlaysOutWithoutEndingThePart) {
    SamuraiRun r;
    r.player_x = 400;
    r.o.facing = 1;
    r.kill();
    r.tick();
    EXPECT_EQ(r.o.cooldown, 32);
    EXPECT_EQ(r.o.vx, -0x8000);
    EXPECT_EQ(r.palette_ops(), (std::vector<PaletteOp>{PaletteOp::fill_first(r.h.shared.flash_colour, 1, 8)}));
    ASSERT_EQ(r.h.effects.size(), 1u);
    const Effect& spark = r.h.effects[0];
    EXPECT_EQ(spark.kind, 6);
    EXPECT_EQ(spark.x, 340);
    EXPECT_EQ(spark.y, 192);
    EXPECT_EQ(spark.mapping, r.h.shared.big_spark_frames.front());
    // Death frames of durations 4 and 9: ten ticks, then the explosion.
    r.ticks(10);
    EXPECT_EQ(r.o.mapping, 841);
    EXPECT_EQ(r.o.x, 295);
    r.tick();
    EXPECT_EQ(r.o.sub_state, 1);
    EXPECT_EQ(r.o.mapping, 0);
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.explosion.sound);
    EXPECT_EQ(r.o.flash_timer, 20);
    r.ticks(19);
    EXPECT_TRUE(r.o.live());
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.count(13), 0u);
}

// Calls dying() directly with a second harness whose shared data has no big-spark frames. Its
// effects stay empty, while the cooldown of 32 is still set.
TEST(ForestSamurai, WithoutBigSparkFramesItsDeathShowsNoSpark) {
    enemies::shared::Shared shared = support::enemies::preset_shared();
    shared.big_spark_frames.clear();
    SamuraiRun r;
    support::enemies::CtxHarness h(shared);
    auto c = h.ctx();
    r.kill();
    r.forest->dying(c, r.o, r.spawn, r.terrain);
    EXPECT_TRUE(h.effects.empty());
    EXPECT_EQ(r.o.cooldown, 32);
}

// The leader starts 300 px right of the camera, at x 400, and waits while the player is at x 250
// or less, raising marker 3. It places the two gates and then the three boulders as effects, so
// effects[4] is boulder 2.
TEST(ForestLeader, WaitsOffScreenEntersWhenThePlayerComesAndPacesIn) {
    SamuraiRun r(fr::LEADER);
    r.player_x = 250;  // at most 400 - 150
    r.activate();
    EXPECT_EQ(r.o.x, 400);
    EXPECT_EQ(r.o.routine, fr::LEADER_WAITING);
    EXPECT_EQ(r.marker, 3);
    EXPECT_TRUE(r.h.sounds.empty());
    // The gates, then the boulders.
    const auto& props = r.h.shared.props;
    ASSERT_EQ(r.h.effects.size(), props.gates.size() + props.boulders.size());
    EXPECT_EQ(r.h.effects[0].kind, 32);
    EXPECT_EQ(r.h.effects[0].x, props.gate_x_base + props.gates[0].x);
    EXPECT_EQ(r.h.effects[0].count, props.gate_wait);
    EXPECT_EQ(r.h.effects[2].kind, 30);
    EXPECT_EQ(r.h.effects[4].param, 2);
    EXPECT_EQ(r.h.effects[4].x, props.boulder_x_base + props.boulders[2].x);
    EXPECT_EQ(r.h.effects[4].mapping, props.boulder_mapping);
    EXPECT_EQ(r.h.effects[4].art_word, static_cast<std::int16_t>(props.tile_word));
    EXPECT_EQ(forest_test::preset_forest().hit_by(r.o, fr::LEADER, 1), 5);

    // One pixel more, 251, starts the entry: the marker drops to 0, the routine changes and cue 22
    // plays.
    r.tick();
    EXPECT_EQ(r.marker, 3);
    r.player_x = 251;
    r.tick();
    EXPECT_EQ(r.marker, 0);
    EXPECT_EQ(r.o.routine, fr::LEADER_ENTERING);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.cues[22]}));
    // d = x - camera_x + 128 starts at 428 and must fall below 250.
    const int ticks = r.until_state(3, 400);
    EXPECT_EQ(r.o.routine, 0);
    EXPECT_LT(r.o.x - 100 + 128, 250);
    // Pacing at 1 px a tick, d must fall by more than 178, so the pace takes more than 178 ticks.
    EXPECT_GT(ticks, 178);
}

// With the player already near at activation, it enters at once with cue 22 and shows only its
// health palette.
TEST(ForestLeader, EntersAtOnceWithThePlayerAlreadyNear) {
    SamuraiRun r(fr::LEADER);
    r.player_x = 251;
    r.activate();
    EXPECT_EQ(r.o.routine, fr::LEADER_ENTERING);
    EXPECT_EQ(r.marker, 0);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.cues[22]}));
    EXPECT_EQ(r.palette_ops(), (std::vector<PaletteOp>{health(r, 3)}));
}

// The leader fires on the same timer_b 6 as the samurai, but its shot moves by velocity: 24 px
// left of x 300, at -2 px a tick with acceleration 0x800 and a 60-update lifetime, with step_x 0.
TEST(ForestLeader, ItsShotSlowsAndLivesItsLifetime) {
    SamuraiRun r(fr::LEADER);
    r.player_x = 200;
    r.o.state = 3;
    r.o.timer_b = 6;
    r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& p = r.h.projectiles[0];
    EXPECT_EQ(p.x, 276);
    EXPECT_EQ(p.step_x, 0);
    EXPECT_EQ(p.vx, static_cast<std::int32_t>(0xFFFE0000u));
    EXPECT_EQ(p.ax, 0x800);
    EXPECT_EQ(p.lifetime, 60);
}

// With the camera at 900 the line is the right-most boulder, 0x180 + 0x300 = 1152. With the camera
// at 700 it is 1052, which is 352 px past the camera, and without boulders it is 1220. One pixel
// short returns marker 3 with no signal; reaching the line clears lingering and raises one tag-13
// signal.
TEST(ForestLeader, ItsDeathEndsThePartOnceThePlayerHasMovedOn) {
    struct Case {
        bool boulders;
        std::int32_t camera_x;
        std::int32_t needed;
    };
    // The preset's right-most boulder is at 0x180 + 0x300.
    for (const Case& c : {Case{true, 900, 0x480}, Case{true, 700, 1052}, Case{false, 900, 1220}}) {
        enemies::shared::Shared shared = support::enemies::preset_shared();
        if (!c.boulders) shared.props.boulders.clear();
        SamuraiRun r(fr::LEADER);
        support::enemies::CtxHarness h(shared);
        r.camera_x = c.camera_x;
        r.o.x = c.camera_x + 150;
        r.o.state = play::objects::DYING;
        r.o.lingering = 1;
        r.o.sub_state = 1;
        r.o.flash_timer = 1;
        // Each step builds a fresh context from harness h with the run's player and camera x, runs
        // dying() once and returns the marker it left.
        const auto step = [&] {
            auto ctx = h.ctx();
            ctx.player_x = r.player_x;
            ctx.camera_x = r.camera_x;
            r.forest->dying(ctx, r.o, r.spawn, r.terrain);
            return ctx.marker;
        };
        // The first step ends the wait: sub_state moves from 1 to 2 and the part is not held yet.
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(r.o.sub_state, 2);
        r.player_x = c.needed - 1;
        EXPECT_EQ(step(), 3);
        EXPECT_TRUE(h.signals.empty());
        r.player_x = c.needed;
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(r.o.lingering, 0);
        ASSERT_EQ(h.signals.size(), 1u);
        EXPECT_EQ(h.signals[0].tag(), 13);
    }
}

// A dying leader with timer_b 10 explodes on this tick. It sets sub_state 1 and a 25-tick wait,
// and plays the second explosion's sound with cue 23 as the last sound.
TEST(ForestLeader, ItsExplosionAndDefeatSound) {
    SamuraiRun r(fr::LEADER);
    r.o.state = play::objects::DYING;
    r.o.lingering = 1;
    r.o.timer_b = 10;
    r.tick();
    EXPECT_EQ(r.o.sub_state, 1);
    EXPECT_EQ(r.o.flash_timer, 25);
    ASSERT_GE(r.h.sounds.size(), 2u);
    EXPECT_EQ(r.h.sounds[r.h.sounds.size() - 2], r.h.shared.explosion_b.sound);
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.cues[23]);
}

}  // namespace
