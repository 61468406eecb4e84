/*
 * Tests the round-4 vent kind through KindRun, ticking it at (300, 150) with the camera at (100,
 * 50). The tests cover the stored values, the blow and pause lengths taken from the spawn flags,
 * puffs sent as projectiles or effects by the harm pattern, the on-screen window, and the cells
 * and effects a destroyed vent leaves. VentRun writes the flags both to the spawn and to work word
 * 4 with bit 15 set.
 */
#include "enemies/round4/vent.hpp"

#include <gtest/gtest.h>

#include "play/hits.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Effect;
using play::objects::Projectile;
using enemies::round4::vent::Vent;

// The preset's vent: direction 0 blows up from 16 px above it around angle
// $300, looks 1050.. (round 4's own) and 1060.. (others, tile $4000),
// damaging puffs on steps 1 and 5 of 8, animation (1070, 1), (1071, 2) for
// 14 ticks, damage 2; wreck lists A: [(5 at 0, 16)], [(6 at 16, 0), (7 at
// -16, 0)] alternating, B: [(8 at 0, 0)].
const Vent& vent() { return support::enemies::preset_kind<Vent>(); }

struct VentRun : support::enemies::KindRun {
    // The flags go to work word 4 with bit 15 set in addition to the spawn.
    explicit VentRun(const Vent& behaviour = vent(), std::uint16_t flags = 0x0120) : KindRun(behaviour, 300, 150) {
        spawn.flags = flags;
        o.work[4] = flags | 0x8000;
        camera_x = 100;
        camera_y = 50;
    }
};

TEST(Round4Vent, ValuesAsStored) {
    // Steps 1 and 5 of the eight-step pattern are harmful; the others produce harmless effects.
    EXPECT_EQ(vent().harmful, (std::array<bool, 8>{false, true, false, false, false, true, false, false}));
    EXPECT_EQ(vent().puff_life, 14);
    EXPECT_TRUE(vent().own.empty());  // the preset's stages place no vent
    // The frame is 1070 for ticks 0 to 4 and 1071 for ticks 5 to 13; from puff_life on, there is
    // none.
    EXPECT_EQ(vent().frame_at(0), 1070);
    EXPECT_EQ(vent().frame_at(4), 1070);
    EXPECT_EQ(vent().frame_at(5), 1071);
    EXPECT_EQ(vent().frame_at(13), 1071);
    EXPECT_EQ(vent().frame_at(14), std::nullopt);
}

// Flags 0x0120 give 120 blowing and 180 pausing ticks, flags 0 give 60 of each.
TEST(Round4Vent, BlowsAndPausesForWholeSecondsOfItsFlags) {
    for (const auto& [flags, blow, pause] : {std::tuple{std::uint16_t{0x0120}, 120, 180}, std::tuple{std::uint16_t{0x0000}, 60, 60}}) {
        VentRun r(vent(), flags);
        // The first tick sets the look; with own empty, every vent takes the other rounds' mapping
        // and tile word.
        r.tick();
        EXPECT_EQ(r.o.mapping, 1060);
        EXPECT_EQ(r.o.art_word, std::uint16_t{0x4000});
        int blowing = 0;
        // The cap of 1000 keeps a routine that never changes from hanging the test.
        while (r.o.routine == Vent::BLOW && blowing < 1000) {
            r.tick();
            ++blowing;
        }
        int pausing = 0;
        while (r.o.routine == Vent::PAUSE && pausing < 1000) {
            r.tick();
            ++pausing;
        }
        // Each count includes the tick on which the routine changes, hence the + 1.
        EXPECT_EQ(blowing, blow + 1) << flags;
        EXPECT_EQ(pausing, pause + 1) << flags;
    }
}

TEST(Round4Vent, PuffsFollowTheHarmPattern) {
    VentRun r;
    // The random state is set before the first puff so the test can replay both draws.
    r.h.random = 3;
    r.ticks(5);  // the first puff on the fourth tick after the start
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    std::uint16_t random = 3;
    // The lambda replays the generator as 5r + 1 modulo 2^16: from 3 it gives 16, then 81.
    const auto next = [&] { return random = static_cast<std::uint16_t>(5 * random + 1); };
    // The first draw spreads the angle around $300 by -8 to +7: 16 & 0xF is 0, so the angle is
    // 0x2F8.
    const std::uint32_t angle = ((next() & 0xFu) + 0x300u - 8u) & 0x3FFu;
    // The second draw sets the upward pull: (81 & 0x7FF) | 0x1000 gives 0x1051.
    const std::int32_t g = static_cast<std::int32_t>((next() & 0x7FFu) | 0x1000u);
    // The cosine is read a quarter turn, 256 of 1024 steps, ahead of the sine.
    const std::int32_t s = r.h.shared.sine.values[angle], c = r.h.shared.sine.values[(angle + 256) & 0x3FF];
    const Projectile& p = r.h.projectiles[0];
    EXPECT_EQ(p.owner, 0u);
    EXPECT_EQ(p.x, 300);
    // The puff starts 16 px above the vent's y of 150.
    EXPECT_EQ(p.y, 134);
    // The horizontal speed is about 17 times the cosine: 16c plus c with its two low bits cleared.
    EXPECT_EQ(p.vx, 16 * c + (c & ~3));
    EXPECT_EQ(p.vy, 16 * s);
    EXPECT_EQ(p.ax, 0);
    EXPECT_EQ(p.ay, -g);
    EXPECT_EQ(p.lifetime, 14);
    EXPECT_EQ(p.mapping, 1070);
    EXPECT_EQ(p.contact_damage, 2);
    EXPECT_EQ(p.pass_through, 1);
    // The puff at position 2 of the harm pattern (work word 3) is harmless:
    // an effect the vent animates.
    r.ticks(4);
    ASSERT_EQ(r.h.effects.size(), 1u);
    const Effect& e = r.h.effects[0];
    EXPECT_EQ(e.kind, 12);
    EXPECT_EQ(e.param, 0x68);
    EXPECT_EQ(e.count, 14);
    EXPECT_EQ(e.mapping, 1070);
    EXPECT_EQ(e.art_word, 0);
    EXPECT_EQ(e.priority, 0);
    // Both ages move past the five ticks of frame 1070, so the next tick shows 1071 on each.
    r.h.projectiles[0].age = 6;
    r.h.effects[0].ticks = 5;
    r.tick();
    EXPECT_EQ(r.h.projectiles[0].mapping, 1071);
    EXPECT_EQ(r.h.effects[0].mapping, 1071);
}

TEST(Round4Vent, OutsideTheWindowNothingCounts) {
    VentRun r;
    r.tick();
    r.h.projectiles.push_back(Projectile::enemy_shot());
    r.h.projectiles[0].owner = 0;
    r.h.projectiles[0].age = 7;
    const std::int32_t timer = r.o.work[0];
    // The vent is 416 px right of the camera, 96 px left of it, and 144 px above it in turn; each
    // is one pixel past the window checked at the end.
    for (const auto& [cx, cy] : {std::pair{300 - 320 - 96, 50}, std::pair{300 + 96, 50}, std::pair{100, 150 + 144}}) {
        r.camera_x = cx;
        r.camera_y = cy;
        r.tick();
        EXPECT_EQ(r.o.off_screen, 1);
        // Work word 0 is the blow or pause timer; it does not advance off screen.
        EXPECT_EQ(r.o.work[0], timer);
        // The vent's own puff keeps mapping 0 because the vent does not animate it off screen.
        EXPECT_EQ(r.h.projectiles[0].mapping, 0);
        // Off screen the vent takes no hits; on screen a hit with code 0x68 answers 3.
        EXPECT_EQ(vent().hit_by(r.o, 0x68, 1), 0);
    }
    // One pixel inside on both axes brings the vent back on screen.
    r.camera_x = 300 - 320 - 95;
    r.camera_y = 150 + 143;
    r.tick();
    EXPECT_EQ(r.o.off_screen, 0);
    EXPECT_EQ(vent().hit_by(r.o, 0x68, 1), 3);
}

TEST(Round4Vent, DestroyedItChangesItsMetatilesAndBursts) {
    Vent own = vent();
    // Adding the spawn address to own makes that vent use round 4's looks and wreck lists.
    own.own.insert(0x4242);
    for (const bool ours : {true, false}) {
        VentRun r(own, 0x0001);
        r.spawn.address = ours ? 0x4242 : 0x4444;
        r.tick();
        EXPECT_EQ(r.o.mapping, ours ? 1051 : 1061);
        r.o.hit_result = play::objects::HIT_KILLED;
        r.o.sparks = 0;
        r.tick();
        EXPECT_FALSE(r.o.live());
        std::vector<play::hits::signals::CellChange> cells;
        for (const auto& s : r.h.signals)
            if (const auto c = play::hits::read<play::hits::signals::CellChange>(s)) cells.push_back(*c);
        using Cell = play::hits::signals::CellChange;
        // A vent in own with flags 1 gets A's second list, at +16 and -16 px; the -16 arrives as
        // the word 0xFFF0 added to x. Any other vent gets B's single cell at its own position.
        const std::vector<Cell> expected = ours ? std::vector<Cell>{{316, 150, 6}, {300 + 0xFFF0, 150, 7}}
                                                : std::vector<Cell>{{300, 150, 8}};
        EXPECT_EQ(cells, expected);
        EXPECT_FALSE(r.h.effects.empty());
    }
}

}  // namespace
