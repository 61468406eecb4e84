#include "enemies/round7/beam_cannon.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

#include "sounds.hpp"

namespace {

using round7_sounds::heard;
using round7_sounds::until_sound;

using play::objects::Effect;
using play::objects::Projectile;
using enemies::round7::beam_cannon::BeamCannon;

// The preset's cannon: mapping 1310, charge frames 1311 + i for 4 steps then
// 1316; rests 40 + (flags & 0xF0), fires 30, charges 24, holds 10; beam
// 24 px below, opening 1300-1302, holding 1303/1304, closing 1305-1306,
// art 0x2400, damage 5; sounds 42 charge, 41 fire, 43 burn, 44 burst.
const BeamCannon& cannon() { return support::enemies::preset_kind<BeamCannon>(); }

struct CannonRun : support::enemies::KindRun {
    explicit CannonRun(std::uint16_t flags = 0) : KindRun(cannon(), 200, 100) { spawn.flags = flags; }
    // The one segment this tick, if any.
    std::optional<Projectile> segment() const {
        std::optional<Projectile> found;
        for (const Projectile& p : h.projectiles)
            if (p.lifetime == 2) {
                EXPECT_FALSE(found) << "two segments";
                found = p;
            }
        return found;
    }
    // After its first tick, firing with its beam in `phase` and `left`
    // ticks of firing to go.
    void firing(std::int32_t phase, std::int32_t left = 100) {
        tick();
        o.work[5] = phase;
        o.routine = 16;
        o.work[0] = left;
    }
    std::uint16_t segment_mapping() const {
        const auto s = segment();
        return s ? s->mapping : 0;
    }
};

TEST(Round7BeamCannon, SpawnFlagsBitsFourToSevenShiftTheRest) {
    struct Case {
        std::uint16_t flags;
        int charge_tick;
    };
    // The first tick sets the rest; it counts down to -1 from there.
    for (const Case& c : {Case{0x0000, 42}, Case{0x0010, 58}, Case{0x0F2F, 74}}) {
        CannonRun r(c.flags);
        EXPECT_EQ(until_sound(r, 42), c.charge_tick) << c.flags;
        EXPECT_EQ(r.o.routine, 8);
        EXPECT_EQ(r.o.art_word, std::optional<std::uint16_t>{0x2400});
        EXPECT_EQ(r.o.hit_routine, 20);
        EXPECT_EQ(r.o.kill_routine, 28);
    }
}

TEST(Round7BeamCannon, ChargesHoldsAndLaysABeamThatOpensHoldsAndCloses) {
    CannonRun r;
    until_sound(r, 42);
    // Charge frames on even tick counts, the resting frame on odd ones.
    std::vector<std::uint16_t> frames;
    std::size_t sparkles = 0;
    for (int t = 0; t < 12; ++t) {
        r.h.effects.clear();
        r.tick();
        frames.push_back(r.o.mapping);
        sparkles += r.h.effects.empty() ? 0u : 1u;
    }
    EXPECT_EQ(frames, (std::vector<std::uint16_t>{1311, 1310, 1312, 1310, 1313, 1310, 1314, 1310, 1316, 1310, 1316, 1310}));
    EXPECT_EQ(sparkles, 1u);  // tick counts divisible by 8
    EXPECT_EQ(until_sound(r, 41), 23);
    EXPECT_EQ(r.o.routine, 16);
    EXPECT_EQ(r.o.work[5], 1);
    std::vector<std::uint16_t> beam{r.segment_mapping()};
    for (int t = 0; t < 40; ++t) {
        r.tick();
        beam.push_back(r.segment_mapping());
    }
    // Opening on the tick the sound is heard, holding by the parity of the
    // beam's tick count until the firing time is out (31 ticks), then closing.
    std::vector<std::uint16_t> expected{1300, 1301, 1302};
    for (int k = 3; k < 31; ++k) expected.push_back(k % 2 == 1 ? 1303 : 1304);
    expected.insert(expected.end(), {1305, 1306, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(beam, expected);
    EXPECT_EQ(r.o.work[5], 0);
    EXPECT_EQ(r.o.routine, 4);
}

TEST(Round7BeamCannon, ASegmentHasItsBoxAndLivesTwoTicks) {
    CannonRun r;
    r.o.priority = 1;
    r.firing(2);
    r.tick();
    const auto s = r.segment();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->owner, 0u);
    EXPECT_EQ(s->x, 200);
    EXPECT_EQ(s->y, 124);
    EXPECT_EQ(s->vx, 0);
    EXPECT_EQ(s->vy, 0);
    EXPECT_EQ(s->fx, 1);
    EXPECT_EQ(s->art_word, 0x2400);
    EXPECT_EQ(s->contact_damage, 5);
    EXPECT_EQ(s->box_mode, 2u);
    EXPECT_EQ(s->box, (combat::mapping::Box{0, 127, 32, 127}));
    EXPECT_EQ(s->pass_through, 1);
    EXPECT_EQ(s->hostile, 1);
    EXPECT_EQ(s->alive, 1);
    EXPECT_FALSE(s->frames);
    EXPECT_FALSE(s->points);
    // Another owner's segment is left alone.
    Projectile other = *s;
    other.owner = 5;
    r.h.projectiles.push_back(other);
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 2u);
}

TEST(Round7BeamCannon, ASegmentRefusedAtTheCapLeavesTheTickWithoutBeam) {
    CannonRun r;
    r.firing(2);
    r.tick();
    for (int k = 0; k < 7; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
    r.tick();  // the old segment goes, the new one is the eighth
    EXPECT_TRUE(r.segment());
    r.h.projectiles.push_back(Projectile::enemy_shot());  // 8 shots and the segment
    r.tick();
    EXPECT_FALSE(r.segment());
    EXPECT_EQ(r.h.projectiles.size(), 8u);
}

TEST(Round7BeamCannon, AHurtPausesFourteenTicksAndResumesTheCountdown) {
    CannonRun r;
    r.tick();
    r.ticks(10);
    EXPECT_EQ(r.o.work[0], 30);
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, 24);
    EXPECT_EQ(r.o.cooldown, 14);
    r.ticks(13);
    EXPECT_EQ(r.o.routine, 24);
    r.tick();
    EXPECT_EQ(r.o.routine, 4);
    EXPECT_EQ(r.o.work[0], 30);
    r.tick();
    EXPECT_EQ(r.o.work[0], 29);
}

TEST(Round7BeamCannon, KilledWhileHoldingTheBeamClosesItThenSmouldersAndBursts) {
    CannonRun r;
    r.firing(2);
    r.tick();
    EXPECT_EQ(r.segment_mapping(), 1303 + (r.o.work[7] & 1));
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.routine, 32);
    EXPECT_EQ(r.segment_mapping(), 1305);
    r.tick();
    EXPECT_EQ(r.segment_mapping(), 1306);
    r.tick();
    EXPECT_FALSE(r.segment());
    int burn = 0, bursts = 0, ticks = 0;
    while (r.o.live() && ticks < 200) {
        r.h.sounds.clear();
        r.tick();
        ++ticks;
        burn += heard(r.h, 43) ? 1 : 0;
        bursts += heard(r.h, 44) ? 1 : 0;
    }
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(bursts, 4);  // burst_count 3 counts down to -1
    EXPECT_GT(burn, 0);
}

TEST(Round7BeamCannon, OffScreenItKeepsNoTimeButRenewsItsBeam) {
    CannonRun r;
    r.firing(2, 5);
    r.o.off_screen = 1;
    const std::uint16_t t = r.o.flash_timer;
    r.ticks(10);
    EXPECT_EQ(r.o.work[0], 5);
    EXPECT_EQ(r.o.flash_timer, t);
    EXPECT_TRUE(r.segment());
}

TEST(Round7BeamCannon, ASparkleStraightBelowRisesThreePixelsATick) {
    support::enemies::CtxHarness h;
    // (25 * 26 + 6) & 31 = 16: the start point is straight below.
    h.random = 26;
    auto ctx = h.ctx();
    cannon().charge(ctx, 200, 100);
    EXPECT_EQ(h.random, 656);
    // It starts 48 + ((5 * 26 + 1) & 63) = 51 below, is past the line 8 below
    // after 15 steps: 12 ticks of frames (1320, 8), (1321, 4), (1322, 4).
    ASSERT_EQ(h.effects.size(), 2u);
    const Effect& a = h.effects[0];
    const Effect& b = h.effects[1];
    EXPECT_EQ(a.kind, 12);
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(a.y, 100 + 51 - 9);
    EXPECT_EQ(a.vx, 0);
    EXPECT_EQ(a.vy, -0x30000);
    EXPECT_EQ(a.mapping, 1320);
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.delay, 4);
    EXPECT_EQ(a.art_word, static_cast<std::int16_t>(0x8500));
    EXPECT_EQ(a.blinks, 0);
    EXPECT_EQ(b.mapping, 1321);
    EXPECT_EQ(b.count, 4);
    EXPECT_EQ(b.delay, 12);
    EXPECT_EQ(b.y, 100 + 51 - 33);
}

TEST(Round7BeamCannon, BeamListsEndAtBitFifteenOrSixteenWords) {
    struct Case {
        std::vector<std::uint16_t> words;
        std::size_t length;
    };
    for (const Case& c : {Case{{0x8000}, 0}, Case{{1, 2, 3, 0xFFFF}, 3}}) {
        auto image = support::preset_image("enemy-data");
        for (std::size_t k = 0; k < c.words.size(); ++k)
            support::put_word(image, static_cast<std::uint32_t>(0x1B148 + 2 * k), c.words[k]);
        const auto loaded = BeamCannon::load(image);
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(loaded->beam_end.size(), c.length);
    }
    // Sixteen words without an end: the list stops at sixteen.
    auto image = support::preset_image("enemy-data");
    for (std::uint32_t k = 0; k < 20; ++k) support::put_word(image, 0x1B148 + 2 * k, static_cast<std::uint16_t>(k));
    const auto loaded = BeamCannon::load(image);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->beam_end.size(), 16u);
}

TEST(Round7BeamCannon, AnEmptyOpeningGoesStraightToHolding) {
    BeamCannon empty = cannon();
    empty.beam_start.clear();
    CannonRun r;
    r.kind = &empty;
    r.firing(1);
    r.tick();
    EXPECT_EQ(r.o.work[5], 2);
    EXPECT_EQ(r.segment_mapping(), 1304);  // tick count 1 is odd
}

}  // namespace
