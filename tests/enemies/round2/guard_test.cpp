/*
 * Tests for the round-2 guard and his spears, driven through a context harness that records the
 * signals, sounds, children and effects each update produces. GuardRun holds the harness, a 64x64
 * grid terrain, a spawn and one enemy. Its tick builds a fresh context with current slot 2, the
 * chosen live count and player x 500, then updates the object as the guard or, when given one, as
 * a spear. Each test puts the object in a phase by setting its routine and work slots directly,
 * then checks routine, position, mapping and what the harness caught.
 */
#include "enemies/round2/guard.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "play/hits.hpp"
#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using enemies::round2::guard::Guard;
using enemies::round2::guard::Spear;

// Returns the round-2 preset kind by reference; guard() and spear() below are shorthands for the
// two kinds these tests update.
template <class K>
const K& loaded() {
    return support::enemies::round2::preset_kind<K>();
}

const Guard& guard() { return loaded<Guard>(); }
const Spear& spear() { return loaded<Spear>(); }

// Counts the signals carrying the given tag; the death test uses it to count NextSubstage signals
// summed over a run of ticks.
std::size_t tagged(const std::vector<play::hits::Signal>& signals, std::uint8_t tag) {
    return static_cast<std::size_t>(
        std::count_if(signals.begin(), signals.end(), [&](const auto& s) { return s.tag() == tag; }));
}

struct GuardRun {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{64, 64};
    play::spawns::Spawn spawn;
    Enemy o;
    // Passed as the context's live_count; the default of 1 leaves room for a child, while 12 puts
    // it over the object limit.
    std::size_t live = 1;
    std::uint8_t marker = 0;

    // Only signals are cleared here, so sounds, children and effects pile up across ticks; tests
    // that need one tick's sounds clear them themselves.
    void tick(const Spear* as_spear = nullptr) {
        h.signals.clear();
        auto ctx = h.ctx();
        ctx.current = 2;
        ctx.live_count = live;
        ctx.player_x = 500;
        if (as_spear != nullptr)
            as_spear->update(ctx, o, spawn, terrain);
        else
            guard().update(ctx, o, spawn, terrain);
        // The context is local to this call, so its marker is copied out for the death test to
        // read.
        marker = ctx.marker;
    }
};

// The first tick from routine 0 goes to CALL_KITE and emits the palette and music; the second
// switches to RIDE and spawns the kite as a child with code 0x1C.
TEST(Round2Guard, EntersWithHisColoursAndMusicAndCallsHisKite) {
    GuardRun r;
    r.o.x = 200;
    r.o.y = 100;
    r.tick();
    EXPECT_EQ(r.o.routine, Guard::CALL_KITE);
    // The riding mode stops; seven colours go into line 1 from index 9.
    ASSERT_EQ(r.h.signals.size(), 8u);
    EXPECT_EQ(r.h.signals[0].bytes, play::hits::build(play::hits::signals::RidingStop{}).bytes);
    for (std::size_t i = 0; i < 7; ++i) {
        const auto op = play::hits::PaletteOp::set_colour(guard().colours[i], 1, static_cast<std::uint8_t>(9 + i));
        EXPECT_EQ(r.h.signals[1 + i].bytes, play::hits::build(play::hits::signals::Palette{op}).bytes) << i;
    }
    EXPECT_EQ(guard().colours[6], support::stage::default_stages().palette_halves[5][7]);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{guard().entrance_music}));
    r.tick();
    EXPECT_EQ(r.o.routine, Guard::RIDE);
    // Set to 1 on the tick the kite child is spawned.
    EXPECT_EQ(r.o.work[4], 1);
    ASSERT_EQ(r.h.children.size(), 1u);
    const Enemy& kite = r.h.children[0].enemy;
    EXPECT_EQ(r.h.children[0].code, 0x1C);
    EXPECT_EQ(kite.work[19], 1);
    EXPECT_EQ(kite.work[16], 2);
    EXPECT_EQ(kite.work[3], enemies::round2::riders::Carrier::ENTERING);
    EXPECT_EQ(kite.work[4], 20);
    EXPECT_EQ(kite.mapping, 700);
    // Never hurt on his kite.
    Enemy k = kite;
    k.work[5] = 1;
    k.routine = Guard::RUN;
    EXPECT_EQ(guard().hit_by(k, 0x1C, 1), 0);
}

// With no kite ever spawned, 200 ticks leave him in RIDE.
TEST(Round2Guard, WithoutAKiteHeWaitsForEver) {
    GuardRun r;
    r.live = 12;  // over the object limit: no child
    for (int t = 0; t < 200; ++t) r.tick();
    EXPECT_TRUE(r.h.children.empty());
    EXPECT_EQ(r.o.routine, Guard::RIDE);
}

TEST(Round2Guard, JumpsOffOnceTheKiteWaits) {
    GuardRun r;
    r.o.routine = Guard::RIDE;
    // A snapshot entry shaped like the spawned kite (work[19] = 1, work[16] = 2), placed in slot
    // 3; he stays on while it is GLIDING and jumps only once it is WAITING.
    enemies::ctx::SnapshotEntry kite;
    kite.live = true;
    kite.work[19] = 1;
    kite.work[16] = 2;
    kite.work[3] = enemies::round2::riders::Carrier::GLIDING;
    kite.x = 240;
    kite.y = 70;
    r.h.snapshot.assign(4, enemies::ctx::SnapshotEntry{});
    r.h.snapshot[3] = kite;
    r.tick();
    EXPECT_EQ(r.o.routine, Guard::RIDE);
    r.h.snapshot[3].work[3] = enemies::round2::riders::Carrier::WAITING;
    r.tick();
    EXPECT_EQ(r.o.routine, Guard::JUMP_OFF);
    // SUBQ #6: six pixels left of the kite.
    EXPECT_EQ(r.o.x, 234);
    EXPECT_EQ(r.o.y, 70);
    // vy is 16.16 fixed point, so shifting by 16 gives whole pixels a tick: 4 upward.
    EXPECT_EQ(r.o.vy >> 16, -4);
    EXPECT_EQ(r.o.mapping, 730);
    EXPECT_EQ(r.o.facing, 1);
}

// Each case gives routine, the vulnerable flag work[5], the kite flag work[19] and the expected
// hit_by answer: 4 only in PAUSE or a hopping routine while vulnerable; 0 in RUN without the flag
// or with the kite flag; 0 in OFF_SCREEN, HURT_ROUTINE and KILLED even while vulnerable.
TEST(Round2Guard, HurtOnlyWhenVulnerableInTheFight) {
    struct Case {
        std::uint16_t routine;
        std::int32_t vulnerable, kite;
        std::uint8_t answer;
    };
    const Case cases[] = {
        {Guard::PAUSE, 1, 0, 4}, {Guard::HOPPING + 3, 1, 0, 4}, {Guard::RUN, 0, 0, 0},  {Guard::RUN, 1, 1, 0},
        {Guard::OFF_SCREEN, 1, 0, 0}, {Guard::HURT_ROUTINE, 1, 0, 0}, {Guard::KILLED, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Enemy o;
        o.routine = c.routine;
        o.work[5] = c.vulnerable;
        o.work[19] = c.kite;
        EXPECT_EQ(guard().hit_by(o, 0x1C, 1), c.answer) << c.routine << " " << c.vulnerable << " " << c.kite;
    }
}

TEST(Round2Guard, VulnerableAsOfTheEndOfHisUpdate) {
    // From routine 24 ($1574E), and only within 300 px ($15758) of the camera.
    GuardRun r;
    // With the harness's camera, TURN at x 300 sets work[5] to 1 and one pixel further clears it;
    // OFF_SCREEN clears it even at x 100.
    r.o.routine = Guard::TURN;
    r.o.work[1] = 5;
    r.o.x = 300;
    r.tick();
    EXPECT_EQ(r.o.work[5], 1);
    r.o.x = 301;
    r.tick();
    EXPECT_EQ(r.o.work[5], 0);
    r.o.x = 100;
    r.o.routine = Guard::OFF_SCREEN;
    r.o.work[0] = 5;
    r.tick();
    EXPECT_EQ(r.o.work[5], 0);
}

// The context is built by hand here because tick has no way to set player_hit.
TEST(Round2Guard, HopsWhenHisBoxHurtsThePlayer) {
    GuardRun r;
    r.o.routine = Guard::RUN;
    r.o.work[1] = 10;
    r.h.signals.clear();
    auto ctx = r.h.ctx();
    ctx.current = 2;
    ctx.player_hit = 2;
    guard().update(ctx, r.o, r.spawn, r.terrain);
    EXPECT_EQ(r.o.routine, Guard::HOPPING);
    EXPECT_EQ(r.o.mapping, 737);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{guard().hop_sound}));
}

// RUN with work[1] at 0 starts the leap on the next tick; ticks then continue while he stays in
// LEAP, at most 100, and children accumulate across them.
TEST(Round2Guard, LeapsThrowingSpears) {
    GuardRun r;
    r.o.routine = Guard::RUN;
    r.o.work[1] = 0;
    r.o.y = 150;
    r.tick();
    ASSERT_EQ(r.o.routine, Guard::LEAP);
    for (int t = 0; t < 100 && r.o.routine == Guard::LEAP; ++t) r.tick();
    // $15480 + 1 spears, one every 16 ticks once the first delay is over.
    ASSERT_EQ(r.h.children.size(), 3u);
    for (const auto& c : r.h.children) {
        EXPECT_EQ(c.code, 0x94);
        EXPECT_EQ(c.enemy.mapping, 752);
        EXPECT_EQ(c.enemy.vy, -0x20000);
        // Each spear starts 16 px above the guard's y of 150, falling upward at 2 px a tick
        // (-0x20000 in 16.16).
        EXPECT_EQ(c.enemy.y, 150 - 16);
    }
}

// He starts KILLED and DYING with lingering 1; the loop runs until lingering drops to 0, with 1000
// ticks as a guard against a run that never ends.
TEST(Round2Guard, HisDeathEndsThePart) {
    GuardRun r;
    r.o.routine = Guard::KILLED;
    r.o.x = 200;
    r.o.y = 150;
    r.o.state = play::objects::DYING;
    r.o.lingering = 1;
    std::size_t next_substage = 0, ticks = 0;
    bool jingle = false;
    while (r.o.lingering != 0 && ticks < 1000) {
        r.h.sounds.clear();
        r.tick();
        ++ticks;
        EXPECT_EQ(r.marker, 6) << ticks;
        next_substage += tagged(r.h.signals, play::hits::signals::NextSubstage::TAG);
        jingle = jingle || r.h.sounds == std::vector<std::uint8_t>{guard().jingle};
    }
    EXPECT_EQ(r.o.mapping, 0);
    EXPECT_EQ(next_substage, 1u);
    EXPECT_TRUE(jingle);
    // work[3] = 1 is the flag the spear test below reads in its parent's snapshot entry to break
    // every spear.
    EXPECT_EQ(r.o.work[3], 1);
    // Three puffs 8 ticks apart, 30 ticks after the explosion, 40 after the jingle.
    EXPECT_EQ(ticks, 1u + 16u + 31u + 41u);
}

// A spear starts in FALLING with kill routine 12; HIT_HURT sends it back to routine 0 for one
// tick, then it falls again.
TEST(Round2Spear, FallsBouncesAndBreaks) {
    GuardRun r;
    r.o.y = 100;
    r.tick(&spear());
    EXPECT_EQ(r.o.routine, Spear::FALLING);
    EXPECT_EQ(r.o.kill_routine, 12);
    // Hurt: back to routine 0, still falling.
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick(&spear());
    EXPECT_EQ(r.o.routine, 0);
    r.tick(&spear());
    EXPECT_EQ(r.o.routine, Spear::FALLING);
    // Its foot at the floor: it bounces backwards at 2 px a tick.
    r.o.y = 176;
    r.tick(&spear());
    EXPECT_EQ(r.o.routine, Spear::BOUNCING);
    EXPECT_EQ(r.o.vx, -0x20000);
    EXPECT_EQ(r.o.vy, 0);
    // While bouncing, hit_by returns 6.
    EXPECT_EQ(spear().hit_by(r.o, 0x94, 1), 6);
    r.h.effects.clear();
    r.o.hit_result = play::objects::HIT_KILLED;
    // HIT_KILLED moves it to its kill routine 12 with a spark effect; on the next tick it dies,
    // adding two pieces (mappings 754 and 753) and a kind-5 smoke, and scores nothing.
    r.tick(&spear());
    EXPECT_EQ(r.o.routine, 12);
    const std::size_t spark = r.h.effects.size();
    EXPECT_GT(spark, 0u);
    r.tick(&spear());
    EXPECT_EQ(r.o.state, play::objects::DYING);
    // Two pieces and the smoke.
    ASSERT_EQ(r.h.effects.size(), spark + 3);
    EXPECT_EQ(r.h.effects[spark].mapping, 754);
    EXPECT_EQ(r.h.effects[spark + 1].mapping, 753);
    EXPECT_EQ(r.h.effects[spark + 2].kind, 5);
    EXPECT_EQ(r.h.stage_score, 0u);
    EXPECT_FALSE(spear().scores());
}

// parent = 1 indexes the snapshot: with entry 1's work[3] at 0 the spear keeps bouncing, and once
// it is 1 the spear dies with three effects.
TEST(Round2Spear, TheGuardsDeathBreaksEverySpear) {
    GuardRun r;
    r.o.routine = Spear::BOUNCING;
    r.o.parent = 1;
    r.h.snapshot.assign(2, enemies::ctx::SnapshotEntry{});
    r.tick(&spear());
    EXPECT_EQ(r.o.routine, Spear::BOUNCING);
    r.h.snapshot[1].work[3] = 1;
    r.tick(&spear());
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_EQ(r.h.effects.size(), 3u);
    EXPECT_EQ(spear().hit_by(Enemy{}, 0x94, 1), 0);
}

}  // namespace
