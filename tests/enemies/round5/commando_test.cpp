/*
 * Tests the round-5 commando through CommandoRun, which calls the kind's update directly with a
 * context carrying camera, player and game flags, copies the marker back and moves the object
 * while it is live. colours() gathers the palette operations signalled in the latest tick, because
 * each tick clears the signals first. The tests follow the commando from waiting for the game flag
 * through its entrance, dash, volley, hurt flash and health-band colours to its death, and check
 * that its entrance marker removes live grenadiers.
 */
#include "enemies/round5/commando.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "enemies/round5/grenadier.hpp"
#include "support/enemies/preset_kind.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round5::commando::Commando;
namespace signals = play::hits::signals;

// The preset's commando: enters 280 px right of the camera at y 150; waits
// 10 ticks, dashes at 4 px a tick; hurt and killed routines 52 and 56;
// flashes 6 ticks; health bands of 5.
const Commando& commando() { return support::enemies::preset_kind<Commando>(); }

struct CommandoRun : support::enemies::KindRun {
    // Tests edit changed after construction and expect the run to see the edits.
    Commando changed = commando();
    std::uint16_t game_flags = 0;

    CommandoRun() : KindRun(changed, 500, 500) {
        o.health = 20;
        camera_x = 1000;
    }
    void tick_with_flags() {
        // Clearing first limits colours() to the operations from this tick.
        h.signals.clear();
        auto ctx = h.ctx();
        ctx.camera_x = camera_x;
        ctx.player_x = player_x;
        ctx.game_flags = game_flags;
        // An empty spawn is passed; the commando takes its place from the camera instead.
        kind->update(ctx, o, play::spawns::Spawn{}, terrain);
        marker = ctx.marker;
        if (o.live()) support::enemies::move(o);
    }
    std::vector<play::hits::PaletteOp> colours() const {
        std::vector<play::hits::PaletteOp> out;
        for (const auto& s : h.signals)
            if (auto p = play::hits::read<signals::Palette>(s)) out.push_back(p->op);
        return out;
    }
};

TEST(Round5Commando, WaitsUnhurtableAtTheOriginUntilTheGameFlag) {
    CommandoRun r;
    for (int t = 0; t < 20; ++t) r.tick_with_flags();
    EXPECT_EQ(r.o.routine, Commando::WAIT_FLAG);
    EXPECT_EQ(r.o.x, 0);
    EXPECT_EQ(r.o.y, 0);
    EXPECT_EQ(commando().hit_by(r.o, 0x10, 1), 0);
    r.game_flags = 1;
    r.tick_with_flags();
    EXPECT_EQ(r.o.routine, Commando::ENTER);
    // The entrance x is the camera's 1000 plus 280.
    EXPECT_EQ(r.o.x, 1280);
    EXPECT_EQ(r.o.y, 150);
    // Work word 19 holds the entrance marker while the entrance runs; grenadiers look for it.
    EXPECT_EQ(r.o.work[19], enemies::round5::commando::ENTRANCE_MARKER);
    // Eight steps, one every fourth tick.
    int t = 0;
    while (r.o.work[19] != 0 && t++ < 100) r.tick_with_flags();
    // Eight steps four ticks apart take about 32 ticks; the range allows for where the first step
    // falls.
    EXPECT_GE(t, 29);
    EXPECT_LE(t, 32);
    EXPECT_EQ(r.o.routine, Commando::STAND);
}

TEST(Round5Commando, TheEntranceRemovesEveryGrenadier) {
    // The grenadier reads other objects from the snapshot, and slot 2 carries the marker in work
    // word 19.
    support::enemies::KindRun g(support::enemies::preset_kind<enemies::round5::grenadier::Grenadier>(), 300, 100);
    g.h.snapshot.resize(3);
    g.h.snapshot[2].live = true;
    g.h.snapshot[2].work[19] = enemies::round5::commando::ENTRANCE_MARKER;
    g.tick();
    EXPECT_FALSE(g.o.live());
    // A slot that is not live is ignored even with the marker.
    support::enemies::KindRun calm(support::enemies::preset_kind<enemies::round5::grenadier::Grenadier>(), 300, 100);
    calm.h.snapshot.resize(3);
    calm.h.snapshot[2].work[19] = enemies::round5::commando::ENTRANCE_MARKER;  // not live
    calm.tick();
    EXPECT_TRUE(calm.o.live());
}

TEST(Round5Commando, DashesLeavingAfterimages) {
    CommandoRun r;
    r.o.routine = Commando::STAND;
    r.o.facing = 1;
    r.o.x = 1100;
    // The art word of the afterimage comes from graphics base 0x10.
    r.h.graphics_bases[0x10] = 0x2500;
    for (int t = 0; t < 11; ++t) r.tick_with_flags();
    EXPECT_EQ(r.o.routine, Commando::DASHING);
    EXPECT_EQ(r.o.vx >> 16, 4);
    ASSERT_EQ(r.h.effects.size(), 1u);
    const play::objects::Effect& e = r.h.effects[0];
    EXPECT_EQ(e.kind, 12);
    // At a steady dash speed the afterimage lasts 240 ticks.
    EXPECT_EQ(e.count, 240);  // no slowing down
    EXPECT_EQ(e.art_word, 0x2500);
    EXPECT_EQ(e.delay, 3);
    EXPECT_EQ(e.blinks, 1);
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.sound_table[17]);

    Enemy sliding;
    sliding.vx = 0x30000;
    sliding.ax = -0x1000;
    std::vector<play::objects::Effect> effects;
    // With speed 3 px and slowing by 0x1000 a tick, the afterimage count is 0x30000 / 0x1000 = 48,
    // and with an empty base table its art word is 0x2300.
    Commando::afterimage(0, {}, effects, sliding);
    EXPECT_EQ(effects[0].count, 48);
    EXPECT_EQ(effects[0].art_word, 0x2300);
}

TEST(Round5Commando, AVolleyShotRefusedStillSounds) {
    CommandoRun r;
    // Eight shots fill the cap, so the volley shot is refused.
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(play::objects::Projectile::enemy_shot());
    r.o.routine = Commando::FIRE;
    r.tick_with_flags();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    // The shot's sound plays and the routine moves on even though the shot was refused.
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.sound_table[19]);
    EXPECT_EQ(r.o.routine, Commando::SHOT_HOLD);

    CommandoRun s;
    s.player_x = 0;  // left of it
    s.o.routine = Commando::FIRE;
    s.tick_with_flags();
    ASSERT_EQ(s.h.projectiles.size(), 1u);
    const play::objects::Projectile& p = s.h.projectiles[0];
    // With the player on the left, the shot starts 16 px left and flies left at 3 px a tick,
    // speeding up by 0x800.
    EXPECT_EQ(p.x, 500 - 16);
    EXPECT_EQ(p.vx, -0x30000);
    EXPECT_EQ(p.ax, -0x800);
    EXPECT_EQ(p.mapping, 925);
    EXPECT_EQ(p.owner, 0u);
    EXPECT_EQ(p.box_mode, 1u);
}

TEST(Round5Commando, HurtItFlashesThenTakesItsHealthBand) {
    struct Case {
        std::uint16_t health;
        std::uint8_t band;  // the preset's bands: (health - 1) / 5, the 32nd entry for more
    };
    // The expected bands are 3 for health 20, 0 for health 1 and 0, and 6 for health 40.
    for (const Case& c : {Case{20, 3}, Case{1, 0}, Case{0, 0}, Case{40, 6}}) {
        CommandoRun r;
        r.o.routine = Commando::RECOVER;
        r.o.work[0] = 100;
        r.o.hit_routine = 52;
        r.o.health = c.health;
        r.o.hit_result = play::objects::HIT_HURT;
        // The hurt routine runs in the same tick and hands back the routine.
        for (int t = 0; t < 6; ++t) {
            r.tick_with_flags();
            EXPECT_EQ(r.o.routine, Commando::RECOVER);
            const auto ops = r.colours();
            ASSERT_EQ(ops.size(), 7u);
            EXPECT_EQ(ops[0], play::hits::PaletteOp::set_colour(0x0EEE, 1, 2));
            EXPECT_EQ(ops[6].index, 8);
        }
        // The seventh tick sends six operations with the band's colour, 0x100 times the band; the
        // tick after sends none.
        r.tick_with_flags();
        const auto ops = r.colours();
        ASSERT_EQ(ops.size(), 6u) << c.health;
        EXPECT_EQ(ops[0], play::hits::PaletteOp::set_colour(static_cast<std::uint16_t>(0x100 * c.band), 1, 2)) << c.health;
        EXPECT_EQ(ops[5].index, 7);
        r.tick_with_flags();
        EXPECT_TRUE(r.colours().empty());
    }
}

TEST(Round5Commando, APaletteByteAboveSixRecoloursNothing) {
    CommandoRun r;
    r.changed.health_palette[19] = 7;
    r.o.routine = Commando::RECOVER;
    r.o.work[0] = 100;
    r.o.work[1] = 0;
    r.tick_with_flags();
    EXPECT_TRUE(r.colours().empty());
    // With the byte above six, work word 1 becomes -1 and no colour changes are sent.
    EXPECT_EQ(r.o.work[1], -1);
}

TEST(Round5Commando, KilledItSmokesExplodesPlaysTheJingleAndEndsThePart) {
    CommandoRun r;
    r.o.routine = Commando::RECOVER;
    r.o.kill_routine = 56;
    r.o.vx = 0x40000;
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick_with_flags();
    EXPECT_EQ(r.o.routine, Commando::PUFFING);
    // The kill slows the horizontal speed from 4 px to 1 px a tick.
    EXPECT_EQ(r.o.vx, 0x10000);
    int t = 0;
    bool ended = false;
    while (r.o.live() && t++ < 200) {
        r.tick_with_flags();
        // The marker stays 6 on every tick until the object is gone.
        EXPECT_EQ(r.marker, 6);
        for (const auto& s : r.h.signals) ended |= play::hits::read<signals::NextSubstage>(s).has_value();
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(r.o.live());
    // Puffs, the explosion, the jingle: music row 7.
    EXPECT_NE(std::ranges::find(r.h.sounds, r.h.shared.sound_table[21]), r.h.sounds.end());
    EXPECT_NE(std::ranges::find(r.h.sounds, r.h.shared.sound_table[23]), r.h.sounds.end());
    // The last sound is 0x81 plus the music row, 7.
    EXPECT_EQ(r.h.sounds.back(), 0x81 + 7);
}

}  // namespace
