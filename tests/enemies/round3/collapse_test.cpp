/*
 * Tests round 3's collapse controller: loading its constants from an image, then running it
 * through dropping capsules, waiting for mutants, shaking, sinking and breaking the floor, and
 * ending the part once the player has fallen past two lines. CollapseRun hands KindRun an editable
 * copy of the preset, so a test can change fields such as kills_required before ticking, and it
 * puts the camera at (1000, 10). The controller reports through the harness: children for
 * capsules, effects for debris, sounds, stage signals and the marker. count<P>() tallies the
 * signals that decode as P.
 */
#include "enemies/round3/collapse.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "base/wrap.hpp"
#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round3::collapse::Collapse;
using enemies::round3::tank::Tank;
namespace signals = play::hits::signals;

const Collapse& collapse() { return support::enemies::round3::preset_kind<Collapse>(); }

struct CollapseRun : support::enemies::KindRun {
    Collapse changed = collapse();

    CollapseRun() : KindRun(changed) {
        camera_x = 1000;
        camera_y = 10;
    }
    template <class P>
    std::size_t count() const {
        std::size_t n = 0;
        // read<P> yields an optional, so only signals of type P are counted.
        for (const auto& s : h.signals) n += play::hits::read<P>(s).has_value();
        return n;
    }
};

TEST(Round3Collapse, LoadsItsConstants) {
    const Collapse& c = collapse();
    EXPECT_EQ(c.sink_step, 2);
    EXPECT_EQ(c.kills_required, 2);
    EXPECT_EQ(c.drop_columns[15], 256);
    EXPECT_EQ(c.drop_height, -16);
    EXPECT_EQ(c.shake_sound, 0x86);  // music rows 5 and 7
    EXPECT_EQ(c.break_sound, 0x88);
    EXPECT_EQ(c.debris.mapping, 440);  // the first of the five frames at $36878
    EXPECT_EQ(c.debris.timer, 5);
    EXPECT_EQ(c.capsule.capsule_mapping_base, 883);

    auto d = support::enemies::round3::default_round3();
    d.collapse.sink_instruction = 0x5140;  // SUBQ.W #8,D0: the count field 0
    // The sink step is read from the instruction's quick-data field, where the 68000 encodes 8 as
    // 0, so this image loads a step of 8.
    const auto eight = Collapse::load(support::enemies::round3::image_with(d));
    ASSERT_TRUE(eight) << eight.error();
    EXPECT_EQ(eight->sink_step, 8);
}

TEST(Round3Collapse, DropsCapsulesUntilAKillPassesTheRequiredCount) {
    CollapseRun r;
    // With no kills required and no start delay, the first tick goes straight to dropping and sets
    // the required count to 0.
    r.changed.kills_required = 0;
    r.changed.start_delay = 0;
    r.h.random = 3;
    r.tick();
    EXPECT_EQ(r.o.routine, Collapse::DROPPING);
    EXPECT_EQ(r.h.mutant_counts.required, 0);
    r.tick();
    ASSERT_EQ(r.h.children.size(), 1u);
    // The generator steps as 5r + 1: the seed 3 becomes 16 when the first capsule drops.
    const std::uint16_t random = static_cast<std::uint16_t>(5 * 3 + 1);
    EXPECT_EQ(r.h.random, random);
    const Enemy& capsule = r.h.children[0].enemy;
    EXPECT_EQ(r.h.children[0].code, 0xA4);
    // The column is ((0x1E & 16) >> 1) % 16 = 8, so the capsule lands at 1000 + 16 + 128 = 1144,
    // at y 10 - 16 = -6 from the drop height.
    EXPECT_EQ(capsule.x, 1000 + 16 + 16 * static_cast<std::int32_t>(((0x1E & random) >> 1) % 16));
    EXPECT_EQ(capsule.y, 10 - 16);
    EXPECT_EQ(capsule.work[0], Tank::CAPSULE);
    EXPECT_EQ(capsule.routine, Tank::FALLING);
    EXPECT_EQ(capsule.hit_routine, Tank::FALLING);
    EXPECT_EQ(capsule.kill_routine, Tank::CAPSULE_DEATH);
    EXPECT_EQ(capsule.ay, 0x3000);
    EXPECT_EQ(capsule.art_word, 0x2480);
    EXPECT_EQ(capsule.mapping, 883);
    // One every 31 ticks while no kill is owed beyond the count.
    r.h.children.clear();
    // Sixty-two ticks bring two more capsules, one every 31 ticks.
    r.ticks(62);
    EXPECT_EQ(r.h.children.size(), 2u);
    EXPECT_EQ(r.o.work[1], 0);
    // A required count of -1 with 2 mutants alive stops the drops; both counts are kept in work[1]
    // and work[2].
    r.h.mutant_counts.required = -1;
    r.h.mutant_counts.live = 2;
    r.tick();
    EXPECT_EQ(r.o.routine, Collapse::WAIT_MUTANTS);
    EXPECT_EQ(r.o.work[1], -1);
    EXPECT_EQ(r.o.work[2], 2);
    r.ticks(40);
    EXPECT_EQ(r.o.routine, Collapse::WAIT_MUTANTS);
    EXPECT_EQ(r.marker, 0);
    // Once no mutants are alive it sets the marker and starts a 19-tick delay; the 20th tick moves
    // it to (0x100, 0x80), sends a flat stage event of all 10s and plays 0x86.
    r.h.mutant_counts.live = 0;
    r.tick();
    EXPECT_EQ(r.o.routine, Collapse::SHAKE_DELAY);
    EXPECT_EQ(r.marker, Collapse::MARKER);
    EXPECT_EQ(r.o.work[0], 19);
    r.ticks(19);
    EXPECT_EQ(r.o.routine, Collapse::SHAKE_DELAY);
    EXPECT_TRUE(r.h.signals.empty());
    r.tick();
    EXPECT_EQ(r.o.routine, Collapse::SHAKING);
    EXPECT_EQ(r.o.x, 0x100);
    EXPECT_EQ(r.o.y, 0x80);
    ASSERT_EQ(r.h.signals.size(), 1u);
    signals::StageEvent flat;
    flat.values.fill(10);
    EXPECT_EQ(play::hits::read<signals::StageEvent>(r.h.signals[0]), flat);
    EXPECT_EQ(r.h.sounds.back(), 0x86);
}

TEST(Round3Collapse, ShakesSinksAndBreaksTheFloor) {
    CollapseRun r;
    r.o.routine = Collapse::SHAKE_DELAY;
    // A delay of 0 makes the first tick start the shaking.
    r.o.work[0] = 0;
    r.tick();
    ASSERT_EQ(r.o.routine, Collapse::SHAKING);
    r.h.signals.clear();
    r.h.random = 11;
    r.tick();  // old tick count 0: no debris
    EXPECT_TRUE(r.h.effects.empty());
    ASSERT_EQ(r.h.signals.size(), 1u);
    const auto wobble = play::hits::read<signals::StageEvent>(r.h.signals[0]);
    const std::int32_t c = r.h.shared.sine.values[272];
    const std::int32_t v1 = 10 + wrap::asr((c & ~3) + 16 * c, 16);
    // Only value 13 moves: 10 plus asr((c & ~3) + 16c, 16), for c the sine at 272.
    for (std::size_t k = 0; k < 20; ++k) EXPECT_EQ(wobble->values[k], k == 13 ? v1 : 10) << k;
    EXPECT_EQ(r.o.work[4], 16);
    r.tick();  // old tick count 1: one piece of debris
    ASSERT_EQ(r.h.effects.size(), 1u);
    // From the seed 11: r1 = 56 and r2 = 5 x 56 + 1 = 281, so the debris sits at x 256 + 56 - 64 =
    // 248 with ay 0x1000 + 281.
    const std::uint16_t r1 = static_cast<std::uint16_t>(5 * 11 + 1), r2 = static_cast<std::uint16_t>(25 * 11 + 6);
    EXPECT_EQ(r.h.random, r2);
    const play::objects::Effect& e = r.h.effects[0];
    EXPECT_EQ(e.x, 0x100 + (0x7F & r1) - 0x40);
    EXPECT_EQ(e.y, 0x80);
    EXPECT_EQ(e.vy, 0x8000);
    EXPECT_EQ(e.ay, 0x1000 + (0x3FF & r2));
    EXPECT_EQ(e.count, 5);
    EXPECT_EQ(e.mapping, 440);
    EXPECT_EQ(e.kind, 12);
    // The base sinks 2 on every fourth tick from the camera's 10 and the
    // floor breaks when it goes below 0: the sixth sink, on tick 24.
    int t = 2;
    while (r.o.routine == Collapse::SHAKING && t < 100) {
        r.tick();
        ++t;
    }
    EXPECT_EQ(t, 24);
    // Six sinks of 2 take the base from 10 to -2, below 0, which breaks the floor.
    EXPECT_EQ(r.o.work[3], -2);
    EXPECT_EQ(r.count<signals::CellChange>(), 8u);
    const std::size_t n = r.h.signals.size();
    // The break ends with eight cell changes, from (0x120, 0x140) to (0x150, 0x150), followed by a
    // mark.
    EXPECT_EQ(play::hits::read<signals::CellChange>(r.h.signals[n - 9]), (signals::CellChange{0x120, 0x140, 0}));
    EXPECT_EQ(play::hits::read<signals::CellChange>(r.h.signals[n - 8]), (signals::CellChange{0x120, 0x150, 0}));
    EXPECT_EQ(play::hits::read<signals::CellChange>(r.h.signals[n - 2]), (signals::CellChange{0x150, 0x150, 0}));
    EXPECT_EQ(play::hits::read<signals::Mark>(r.h.signals[n - 1]), (signals::Mark{0x1234, 0x5678}));
    EXPECT_EQ(r.h.sounds.back(), 0x88);
    EXPECT_EQ(r.o.routine, Collapse::FALL_1);
}

TEST(Round3Collapse, ThePartEndsOnlyWhenThePlayerPassedBothFallLines) {
    CollapseRun r;
    r.o.routine = Collapse::FALL_1;
    r.player_y = 0x200;  // past both, but the first is checked alone first
    r.tick();
    EXPECT_EQ(r.count<signals::NextSubstage>(), 1u);
    EXPECT_FALSE(r.o.live());

    CollapseRun s;
    s.o.routine = Collapse::FALL_1;
    // The first line is at 0x180: 0x17F keeps the first fall waiting, and 0x180 passes it.
    s.player_y = 0x17F;
    s.tick();
    EXPECT_EQ(s.o.routine, Collapse::FALL_1);
    EXPECT_EQ(s.marker, Collapse::MARKER);
    s.player_y = 0x180;
    s.tick();
    EXPECT_EQ(s.o.routine, Collapse::FALL_2);
    // Five ticks with the player at 0x180 leave the part running, since the second line is not yet
    // passed.
    s.ticks(5);
    EXPECT_TRUE(s.o.live());
    EXPECT_EQ(s.count<signals::NextSubstage>(), 0u);
    s.player_y = 0x200;
    s.tick();
    EXPECT_EQ(s.count<signals::NextSubstage>(), 1u);
    EXPECT_EQ(s.o.state, play::objects::DYING);
    EXPECT_EQ(s.o.lingering, 0);
}

TEST(Round3Collapse, NeverHit) {
    CollapseRun r;
    r.o.routine = Collapse::WAIT_MUTANTS;
    r.h.mutant_counts.live = 1;
    // A killed result is left as it was and the routine is unchanged; hit_by answers 0.
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.hit_result, play::objects::HIT_KILLED);
    EXPECT_EQ(r.o.routine, Collapse::WAIT_MUTANTS);
    EXPECT_EQ(collapse().hit_by(r.o, 0xC0, 3), 0);
}

}  // namespace
