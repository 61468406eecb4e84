/*
 * Checks Ctx::update_effects, which advances the effects of a harness one tick per call. It counts
 * down delays, moves positions in 16.16 fixed point, steps frame lists, and sets or clears the
 * off-view bit of hide_mask. It also removes effects whose frames, counts or stages run out, and
 * the survivors keep their order. The fixture's tick takes a fresh context from the harness, pins
 * the camera and runs the update against a grid terrain that tests fill with floors and ceilings.
 * Some kinds are left to their owners and pass through untouched.
 */
#include "enemies/ctx.hpp"

#include <gtest/gtest.h>

#include "support/cart/enemy_presets/enemies.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Effect;
using enemies::shared::Shared;

constexpr std::int32_t CAMERA_X = 1000;
constexpr std::int32_t CAMERA_Y = 200;
// In the middle of the view.
constexpr std::int32_t X = CAMERA_X + 160;
constexpr std::int32_t Y = CAMERA_Y + 112;

class EffectUpdate : public ::testing::Test {
protected:
    // The context is rebuilt from the harness on each call, so the camera is set every time before
    // update_effects runs.
    void tick(support::enemies::CtxHarness& h) {
        auto c = h.ctx();
        c.camera_x = CAMERA_X;
        c.camera_y = CAMERA_Y;
        c.update_effects(terrain);
    }

    // The one effect of a harness through the update: its mapping after each
    // tick it survives.
    std::vector<std::uint16_t> mappings_until_gone(Effect e, int limit = 200) {
        support::enemies::CtxHarness h(data);
        h.effects = {e};
        std::vector<std::uint16_t> out;
        // limit stops an effect that never goes away. The mapping is read only after a tick the
        // effect survives, so the tick that removes it adds nothing.
        for (int i = 0; i < limit; ++i) {
            tick(h);
            if (h.effects.empty()) break;
            out.push_back(h.effects[0].mapping);
        }
        return out;
    }

    static Effect at(std::uint8_t kind, std::int32_t x = X, std::int32_t y = Y) {
        // By default the effect sits at the view centre, well inside the 255-pixel range that
        // MotionSaturatesAndMarksTheView probes.
        Effect e = Effect::pushed(kind);
        e.x = x;
        e.y = y;
        return e;
    }

    Shared data = support::enemies::preset_shared();
    support::GridTerrain terrain{4096, 1024};
};

// Each frame in turn `n` ticks long.
std::vector<std::uint16_t> held(const std::vector<std::uint16_t>& frames, std::size_t n) {
    std::vector<std::uint16_t> out;
    // Repeats each frame n times in order, so held({a, b}, 2) gives a, a, b, b.
    for (std::uint16_t f : frames) out.insert(out.end(), n, f);
    return out;
}

TEST_F(EffectUpdate, FrameLists) {
    struct Case {
        std::uint8_t kind;
        std::uint16_t frame_divisor;
        std::vector<std::uint16_t> frames;
        std::size_t ticks_each;
    };
    // A frame_divisor of 0 keeps the kind's own ticks per frame, and a nonzero one replaces it.
    // Kind 1 holds each explosion frame 2 ticks, or 3 with divisor 3. Kinds 0 and 8 share the
    // impact list.
    const Case cases[] = {
        {0, 0, data.impact_frames, 1},
        {8, 0, data.impact_frames, 1},
        {1, 0, data.explosion_frames, 2},
        {1, 3, data.explosion_frames, 3},
        {2, 0, data.blast_frames, 2},
        {3, 0, data.fragment_frames, 3},
        {5, 0, data.spark_frames, 1},
        {6, 0, data.big_spark_frames, 1},
        {7, 0, data.extra_frames, 1},
        {10, 0, data.poof_frames, 8},
    };
    // Pins the preset's impact list at five frames, so kinds 0 and 8 are expected to last five
    // ticks.
    ASSERT_EQ(data.impact_frames.size(), 5u);
    for (const Case& c : cases) {
        Effect e = at(c.kind);
        e.frame_divisor = c.frame_divisor;
        EXPECT_EQ(mappings_until_gone(e), held(c.frames, c.ticks_each)) << int{c.kind} << "/" << c.frame_divisor;
    }
}

TEST_F(EffectUpdate, LimitedFrames) {
    std::vector<std::uint16_t> sparkles;  // limits 3, 6 and 9
    // Three ticks per sparkle frame fit the limits 3, 6 and 9.
    for (const auto& f : data.sparkle_frames) sparkles.insert(sparkles.end(), 3, f.mapping);
    EXPECT_EQ(mappings_until_gone(at(11)), sparkles);
    // Kind 17 compares t - 1 with limits 2, 4, ... 16.
    std::vector<std::uint16_t> pairs(3, data.pair_frames[0].mapping);
    // t - 1 runs 0, 1, 2 before it passes limit 2, so frame 0 shows three times and frames 1 to 7
    // twice each.
    for (std::size_t k = 1; k < 8; ++k) pairs.insert(pairs.end(), 2, data.pair_frames[k].mapping);
    EXPECT_EQ(mappings_until_gone(at(17)), pairs);
    // Kind 38 from its count on: the sparkle list with a stage, the timed list
    // (limits 3, 6, 9, 12) without.
    Effect sparkle = at(38);
    sparkle.stage = 1;
    sparkle.count = 2;
    // With stage 1 and count 2 the sparkle list starts partway in. Its first mapping, 590, shows
    // only twice, then 591 and 592 three times each.
    EXPECT_EQ(mappings_until_gone(sparkle), (std::vector<std::uint16_t>{590, 590, 591, 591, 591, 592, 592, 592}));
    support::enemies::CtxHarness h(data);
    h.effects = {at(38)};
    std::vector<std::uint16_t> timed;
    for (int i = 0; i < 20 && !h.effects.empty(); ++i) {
        tick(h);
        if (h.effects.empty()) break;
        timed.push_back(h.effects[0].mapping);
        // Each timed frame's attribute appears with bit 15 set, indexed by the mapping's offset
        // from 610.
        EXPECT_EQ(static_cast<std::uint16_t>(h.effects[0].art_word),
                  data.timed_frames[h.effects[0].mapping - 610u].attribute | 0x8000);
    }
    // From t - 1 = 0: four ticks of the first frame.
    EXPECT_EQ(timed, (std::vector<std::uint16_t>{610, 610, 610, 610, 611, 611, 611, 612, 612, 612, 613, 613, 613}));
}

TEST_F(EffectUpdate, FragmentsFlicker) {
    support::enemies::CtxHarness h(data);
    h.effects = {at(3)};
    // The fragment's facing flips on every tick: 1 after the first and 0 after the second.
    tick(h);
    EXPECT_EQ(h.effects[0].facing, 1);
    tick(h);
    EXPECT_EQ(h.effects[0].facing, 0);
}

TEST_F(EffectUpdate, DelayedEffectsWait) {
    support::enemies::CtxHarness h(data);
    Effect e = at(35);
    e.delay = 3;
    e.vx = 0x10000;
    h.effects = {e};
    // The first two ticks only count delay down from 3 to 1, so ticks stays 0 and x does not move.
    tick(h);
    tick(h);
    EXPECT_EQ(h.effects[0].ticks, 0);
    EXPECT_EQ(h.effects[0].x, X);
    EXPECT_EQ(h.effects[0].delay, 1);
    // The tick that brings delay to 0 already runs the effect: ticks becomes 1, and vx 0x10000,
    // one pixel in 16.16, moves x by 1.
    tick(h);
    EXPECT_EQ(h.effects[0].ticks, 1);
    EXPECT_EQ(h.effects[0].x, X + 1);
    EXPECT_EQ(h.effects[0].delay, 0);
}

TEST_F(EffectUpdate, OwnersMoveTheirOwnKinds) {
    support::enemies::CtxHarness h(data);
    // These kinds come through four ticks unchanged, with no delay count, motion, gravity or
    // off-view removal, even 900 pixels right of the camera.
    for (const std::uint8_t kind : std::initializer_list<std::uint8_t>{13, 25, 26, 27, 28, 37}) {
        Effect e = at(kind, CAMERA_X + 900);  // far outside the view too
        e.delay = 3;
        e.vx = 0x10000;
        e.ay = 5;
        h.effects.push_back(e);
    }
    const auto before = h.effects;
    for (int i = 0; i < 4; ++i) tick(h);
    EXPECT_EQ(h.effects, before);
}

TEST_F(EffectUpdate, MotionSaturatesAndMarksTheView) {
    struct Case {
        std::int32_t x, y;
        bool off;
    };
    // Off view means 256 or more pixels from the view centre on either axis. 255 away, even on
    // both axes at once, stays in view.
    const Case cases[] = {{X + 255, Y, false}, {X + 256, Y, true}, {X - 255, Y + 255, false},
                          {X - 256, Y, true},  {X, Y - 256, true}, {X, Y + 256, true}};
    for (const Case& c : cases) {
        support::enemies::CtxHarness h(data);
        Effect e = at(35, c.x, c.y);
        // The in-view case starts at 0x0880 and ends at 0x0800, so only 0x0080 is cleared. The off
        // case starts at 0 and gains 0x0080.
        e.hide_mask = c.off ? 0 : 0x0880;
        h.effects = {e};
        tick(h);
        EXPECT_EQ(h.effects[0].hide_mask, c.off ? 0x0080 : 0x0800) << c.x << "," << c.y;
    }
    support::enemies::CtxHarness h(data);
    Effect e = at(35);
    // vx at its maximum plus ax 1 stays at 0x7FFFFFFF instead of wrapping. x then moves by that
    // whole velocity: 0x7FFF pixels with fraction 0xFFFF.
    e.vx = 0x7FFFFFFF;
    e.ax = 1;
    // Half a pixel upward from fraction 0 borrows a whole pixel, giving Y - 1 with fraction
    // 0x8000.
    e.vy = -0x8000;
    h.effects = {e};
    tick(h);
    EXPECT_EQ(h.effects[0].vx, 0x7FFFFFFF);
    EXPECT_EQ(h.effects[0].x, X + 0x7FFF);
    EXPECT_EQ(h.effects[0].x_fraction, 0xFFFF);
    EXPECT_EQ(h.effects[0].y, Y - 1);
    EXPECT_EQ(h.effects[0].y_fraction, 0x8000);
}

TEST_F(EffectUpdate, RemovalKeepsTheOrder) {
    support::enemies::CtxHarness h(data);
    Effect gone = at(5);
    // Kind 5 with ticks 100 is past its frame list and goes on this tick.
    gone.ticks = 100;  // past its frames
    Effect a = at(35, X, Y), b = at(35, X + 1, Y);
    // Three removals around two survivors show that the list is compacted without reordering.
    h.effects = {gone, a, gone, b, gone};
    tick(h);
    ASSERT_EQ(h.effects.size(), 2u);
    EXPECT_EQ(h.effects[0].x, X);
    EXPECT_EQ(h.effects[1].x, X + 1);
}

TEST_F(EffectUpdate, BouncingPieces) {
    // Solid cells from y Y + 32, 64 rows deep, lie under the piece's path.
    terrain.fill(0, Y + 32, 4096, 64, 1);  // a floor
    struct Run {
        int landings = 0;
        int ticks = 0;
    };
    // Runs a kind 12 piece falling at 4 pixels per tick with gravity 0x8000. Each stage change
    // counts as a landing, and the run ends when the piece is removed or after 1000 ticks.
    const auto bounce = [&](std::uint8_t stage, std::int32_t count) {
        support::enemies::CtxHarness h(data);
        Effect e = at(12);
        e.stage = stage;
        e.count = count;
        e.vy = 0x40000;
        e.ay = 0x8000;
        h.effects = {e};
        Run r;
        std::uint8_t last = stage;
        while (!h.effects.empty() && r.ticks < 1000) {
            const std::int32_t vy = h.effects[0].vy;
            tick(h);
            ++r.ticks;
            if (!h.effects.empty() && h.effects[0].stage != last) {
                ++r.landings;
                last = h.effects[0].stage;
                // Back up at half speed, then this tick's gravity.
                EXPECT_EQ(h.effects[0].vy, -(vy >> 1) + 0x8000);
                // So y minus the rebound's whole pixels is a multiple of 16.
                EXPECT_EQ(h.effects[0].y & 0xF, (-(vy >> 1) + 0x8000) >> 16 & 0xF);
            }
        }
        return r;
    };
    // Stage 3 drops to 2 and then to 1 on two landings, and the third landing removes it, long
    // before count 600 would end it.
    const Run three = bounce(3, 600);
    EXPECT_EQ(three.landings, 2);  // the third landing removes it
    EXPECT_LT(three.ticks, 600);
    // Stage 0 never registers a landing, and the piece is gone on the 31st tick, one tick after
    // count 30.
    const Run none = bounce(0, 30);
    EXPECT_EQ(none.landings, 0);
    EXPECT_EQ(none.ticks, 31);
}

TEST_F(EffectUpdate, TumblingDebris) {
    // The floor's top is at y 96, and the debris starts inside it at y 100.
    terrain.fill(0, 96, 4096, 64, 1);
    support::enemies::CtxHarness h(data);
    Effect e = at(4, X, 100);
    e.art_word = 0x3800;
    e.vy = 0x40000;
    e.count = 1;
    h.effects = {e};
    tick(h);  // lands, bounces back at three quarters
    Effect& d = h.effects[0];
    // The landing turns art_word 0x3800 into 0x2000 and uses up the one bounce in count. vy flips
    // from 4 pixels down to 3 up, and y ends 3 above the floor top.
    EXPECT_EQ(d.art_word, 0x2000);
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(d.vy, -0x30000);
    EXPECT_EQ(d.y, 96 - 3);
    for (int t = 2; t <= 8; ++t) tick(h);
    EXPECT_EQ(h.effects[0].art_word, 0x2800);  // pattern 1 from tick 8
    // Pushed back into the floor with count 0, the next landing no longer bounces: stage becomes 1
    // and y moves on by vy.
    h.effects[0].y = 100;
    h.effects[0].vy = 0x10000;
    tick(h);  // out of bounces: it rests and falls through
    EXPECT_EQ(h.effects[0].stage, 1);
    EXPECT_EQ(h.effects[0].y, 101);
    // A resting piece whose hide_mask already holds 0x80 at the start of a tick is removed, even
    // inside the view.
    h.effects[0].hide_mask = 0x80;
    tick(h);
    EXPECT_TRUE(h.effects.empty());
}

TEST_F(EffectUpdate, FallingLeaf) {
    support::enemies::CtxHarness h(data);
    // Kind 9 first shakes in place for 64 ticks and then swings down.
    h.effects = {at(9)};
    std::vector<std::int32_t> xs;
    std::int32_t x = X;
    for (int t = 1; t <= 64; ++t) {
        tick(h);
        if (t % 8 == 0)
            xs.push_back(h.effects[0].x - X);
        else
            EXPECT_EQ(h.effects[0].x, x) << t;  // it shakes only every eighth tick
        x = h.effects[0].x;
    }
    // Steps 3, 2, 1, 0 of {1, -1, 2, -2}, twice.
    EXPECT_EQ(xs, (std::vector<std::int32_t>{-2, 0, -1, 0, -2, 0, -1, 0}));
    // After the shaking the leaf is at stage 1 with param 3, count leaf_life + 1 and ay taken from
    // leaf_gravity.
    const Effect& swinging = h.effects[0];
    EXPECT_EQ(swinging.stage, 1);
    EXPECT_EQ(swinging.param, 3);
    EXPECT_EQ(swinging.count, data.leaf_life + 1);
    EXPECT_EQ(swinging.ay, static_cast<std::int32_t>(data.leaf_gravity));
    int ticks = 0;
    bool left = false;
    while (!h.effects.empty() && ticks < 500) {
        tick(h);
        ++ticks;
        if (h.effects.empty()) break;
        // While swinging, facing is 1 exactly when vx is negative.
        EXPECT_EQ(h.effects[0].facing, h.effects[0].vx < 0 ? 1 : 0);
        left = left || h.effects[0].vx < 0;
    }
    EXPECT_TRUE(left);
    // The count includes the tick that removes it.
    EXPECT_EQ(ticks, data.leaf_life + 2);
}

TEST_F(EffectUpdate, Sway) {
    support::enemies::CtxHarness h(data);
    // Kind 19 sets x from origin_x, so the starting x of 0 is overwritten. y starts one pixel
    // above camera y + 200.
    Effect e = at(19, 0, CAMERA_Y + 199);
    e.origin_x = 100;
    e.vy = 0x10000;
    e.param = 0x7F;
    h.effects = {e};
    tick(h);
    // Entry (16 * 127 + 256) & 0x3F0 = 0xF0 of the sine table.
    const std::int32_t c = data.sine.values[0xF0];
    // The offset is the sine entry times 4.25, times 40, shifted right 16.
    EXPECT_EQ(h.effects[0].x, 100 + (((4 * c + (c >> 2)) * 40) >> 16));
    // param goes from 0x7F to 0 over this tick.
    EXPECT_EQ(h.effects[0].param, 0);
    EXPECT_EQ(h.effects[0].y, CAMERA_Y + 200);
    tick(h);
    // param 0 reads entry 0x100, whose value is 16384: 69632 * 40 >> 16 = 42, so x is 142.
    EXPECT_EQ(h.effects[0].x, 100 + ((4 * 16384 + 4096) * 40 >> 16));
    tick(h);  // below camera y + 200 at the start of the tick
    EXPECT_TRUE(h.effects.empty());
}

TEST_F(EffectUpdate, CountedKinds) {
    // 29 alternates colour lines; 31 alternates its two piece mappings.
    support::enemies::CtxHarness h(data);
    Effect blink = at(29);
    blink.count = 1;
    blink.art_word = 0x2000;
    Effect piece = at(31);
    piece.count = 3;
    h.effects = {blink, piece};
    tick(h);
    // After one tick the blink's art_word is 0x6000 and the piece shows piece_mapping_b.
    EXPECT_EQ(h.effects[0].art_word, 0x6000);
    EXPECT_EQ(h.effects[1].mapping, data.props.piece_mapping_b);
    tick(h);
    // The blink, started at count 1, is gone on the second tick. The piece, started at count 3,
    // shows piece_mapping_a and goes on the third.
    ASSERT_EQ(h.effects.size(), 1u);
    EXPECT_EQ(h.effects[0].mapping, data.props.piece_mapping_a);
    tick(h);
    EXPECT_TRUE(h.effects.empty());
}

TEST_F(EffectUpdate, Spiral) {
    support::enemies::CtxHarness h(data);
    Effect e = at(33);
    e.origin_x = 100;
    e.origin_y = 50;
    e.stage = 64;
    e.count = 8;
    e.mapping = 50;
    h.effects = {e};
    tick(h);  // radius 64 at angle 0: 17/16 of the cosine across
    // (17 * 16384) >> 4 = 17408, times 64 and shifted right 16, gives 17. Sine 0 keeps y on
    // origin_y.
    EXPECT_EQ(h.effects[0].x, 100 + 17);
    EXPECT_EQ(h.effects[0].y, 50);
    EXPECT_EQ(h.effects[0].mapping, 50);
    tick(h);  // angle 64, radius 60; the count was a multiple of 8
    EXPECT_EQ(h.effects[0].param, 64);
    EXPECT_EQ(h.effects[0].count, 7);
    // Mapping steps down by one only on a tick where count was a multiple of 8.
    EXPECT_EQ(h.effects[0].mapping, 49);
    const std::int64_t s = data.sine.values[64], c = data.sine.values[64 + 256];
    // The 17/16 cosine is cut to 16 bits before the radius multiply, while y uses the plain sine.
    EXPECT_EQ(h.effects[0].x, 100 + ((static_cast<std::int16_t>((17 * c) >> 4) * 60) >> 16));
    EXPECT_EQ(h.effects[0].y, 50 + ((60 * s) >> 16));
    int ticks = 2;
    while (!h.effects.empty() && ticks < 50) {
        tick(h);
        ++ticks;
    }
    // The spiral is gone on its ninth tick.
    EXPECT_EQ(ticks, 9);
}

TEST_F(EffectUpdate, Flicker) {
    support::enemies::CtxHarness h(data);
    Effect e = at(36);
    e.count = 2;
    e.stage = 2;
    e.frame_divisor = 3;
    e.mapping = 10;
    h.effects = {e};
    struct After {
        std::int32_t count;
        std::uint8_t stage, facing;
        std::uint16_t mapping, param;
        std::int16_t art;
    };
    // Each row is the state after one tick. count falls to 0, then reloads from frame_divisor as 3
    // while stage drops from 2 to 1 and mapping steps from 10 to 11. param and art_word change on
    // the fourth tick.
    const After expected[] = {
        {1, 2, 1, 10, 1, 0}, {3, 1, 1, 11, 1, 0}, {2, 1, 1, 11, 1, 0}, {1, 1, 0, 11, 2, 0x1000},
    };
    for (const After& a : expected) {
        tick(h);
        ASSERT_EQ(h.effects.size(), 1u);
        const Effect& f = h.effects[0];
        EXPECT_EQ(f.count, a.count);
        EXPECT_EQ(f.stage, a.stage);
        EXPECT_EQ(f.facing, a.facing);
        EXPECT_EQ(f.mapping, a.mapping);
        EXPECT_EQ(f.param, a.param);
        EXPECT_EQ(f.art_word, a.art);
    }
    tick(h);  // its last stage runs out
    EXPECT_TRUE(h.effects.empty());
}

// The bird's particles take the mapping the rules answer, or go.
TEST_F(EffectUpdate, TheBirdsParticlesFollowTheirRules) {
    support::enemies::CtxHarness h(data);
    // A spark of kind 14, a feather of kind 15 and two of kind 16, each moving down 1 pixel per
    // tick.
    for (const std::uint8_t kind : std::initializer_list<std::uint8_t>{14, 15, 16, 16}) {
        Effect e = at(kind);
        e.vy = 0x10000;
        h.effects.push_back(e);
    }
    h.effects.back().ticks = 11;  // past its last frame
    tick(h);
    // Only the last kind 16, past its frames, is removed.
    ASSERT_EQ(h.effects.size(), 3u);
    const auto k = support::enemies::default_enemy_data().karura;
    // The spark's first frame byte is 0: stopped and unseen.
    EXPECT_EQ(h.effects[0].mapping, 0);
    EXPECT_EQ(h.effects[0].y, Y);
    // A feather falling straight down shows the downward heading.
    EXPECT_EQ(h.effects[1].mapping, 631 + k.heading_frames[96 / 4]);
    EXPECT_EQ(h.effects[1].y, Y + 1);
    EXPECT_EQ(h.effects[2].mapping, k.feather_frames[0]);
    EXPECT_EQ(h.effects[2].y, Y + 1);
    // None of these kinds raises a signal.
    EXPECT_TRUE(h.signals.empty());
}

// A gate counts down and a boulder on the ground shatters: its pieces come
// after the effects that stay, and move from the next tick.
TEST_F(EffectUpdate, TheLeadersPropsRunThroughTheirKinds) {
    support::enemies::CtxHarness h(data);
    // A 16-pixel solid square at the boulder's position puts it on the ground.
    terrain.fill(X - 8, Y, 16, 16, 1);
    Effect gate = at(32, X + 200);
    gate.count = 10;
    Effect boulder = at(30);
    boulder.stage = 1;
    boulder.count = 10;
    // The boulder comes first, showing that its pieces land after the gate and not in its place.
    h.effects = {boulder, gate};
    tick(h);
    // The boulder is replaced by data.props.pieces effects of kind 31, appended behind the gate.
    // The gate is 200 pixels right and still in range, so its count goes from 10 to 9.
    ASSERT_EQ(h.effects.size(), 1u + data.props.pieces);
    EXPECT_EQ(h.effects[0].kind, 32);
    EXPECT_EQ(h.effects[0].count, 9);
    for (std::size_t i = 1; i < h.effects.size(); ++i) EXPECT_EQ(h.effects[i].kind, 31);
}

TEST_F(EffectUpdate, DripsFarOutsideTheViewGoBeforeMoving) {
    for (const std::uint8_t kind : std::initializer_list<std::uint8_t>{18, 21, 22, 23, 24}) {
        support::enemies::CtxHarness h(data);
        // 300 pixels right of the view centre, past the 255-pixel range.
        Effect e = at(kind, X + 300);
        e.vx = 0x10000;
        e.count = 20;
        h.effects = {e};
        tick(h);
        ASSERT_EQ(h.effects.size(), 1u) << int{kind};
        // The first tick marks the drip off view yet still moves it by vx, except kind 22, which
        // stays put. The second tick removes it.
        EXPECT_EQ(h.effects[0].hide_mask, 0x80) << int{kind};
        const std::int32_t x = h.effects[0].x;
        EXPECT_EQ(x, kind == 22 ? X + 300 : X + 301) << int{kind};
        tick(h);
        EXPECT_TRUE(h.effects.empty()) << int{kind};
    }
    // A drip still leaving the ceiling is kept.
    support::enemies::CtxHarness h(data);
    Effect e = at(20);
    // Kind 20 at stage 0 survives a tick that starts with 0x80 set.
    e.hide_mask = 0x80;
    h.effects = {e};
    tick(h);
    EXPECT_EQ(h.effects.size(), 1u);
}

TEST_F(EffectUpdate, FallingDripLifeCycle) {
    auto& rules = data.ambient;
    // Only entry 1 of drip_bytes is kept nonzero, and the drift values are set, fixing the path
    // traced below.
    rules.drip_bytes = {};
    rules.drip_bytes[1] = 1;
    rules.drift_c = 0x10000;
    rules.drift_a = 2;
    rules.drift_b = 1;
    // A ceiling from y 256, a floor from 320.
    terrain.fill(0, 256, 4096, 16, 1).fill(0, 320, 4096, 64, 1);
    support::enemies::CtxHarness h(data);
    Effect e = at(20, X, 256);
    h.effects = {e};
    struct After {
        int tick;
        std::uint8_t stage;
        std::int32_t y;
        std::uint16_t art;
    };
    // The drip leaves the ceiling at stage 0 and falls at stage 1 into the floor. On tick 12 it
    // moves to stage 2 at y 316, 4 above the floor top at 320, and by tick 14 it is at stage 3.
    const After expected[] = {
        {1, 0, 264, 0},  // still inside the ceiling
        {2, 1, 273, rules.drip2_words[0]},
        {11, 1, 327, rules.drip2_words[0]},
        {12, 2, 316, rules.drip2_words[1]},
        {14, 3, 316, rules.drip2_words[2]},
    };
    int t = 0;
    for (const After& a : expected) {
        while (t < a.tick) {
            tick(h);
            ++t;
        }
        ASSERT_EQ(h.effects.size(), 1u) << a.tick;
        EXPECT_EQ(h.effects[0].stage, a.stage) << a.tick;
        EXPECT_EQ(h.effects[0].y, a.y) << a.tick;
        EXPECT_EQ(static_cast<std::uint16_t>(h.effects[0].art_word), a.art) << a.tick;
    }
    // At the last stage its motion has stopped, and the next tick removes it.
    EXPECT_EQ(h.effects[0].vy, 0);
    EXPECT_EQ(h.effects[0].ay, 0);
    tick(h);
    EXPECT_TRUE(h.effects.empty());
}

TEST_F(EffectUpdate, DripFrames) {
    auto& rules = data.ambient;
    // Sets bit 11 in row 1, column 2 to show that bit moving to facing.
    rules.frame_table[1][2].attribute = 0x2800;
    support::enemies::CtxHarness h(data);
    Effect spark = at(18);
    // The spark's art_word 0x1923 loses 0x1800 on the first tick and carries 0x1000 again by tick
    // 8, while facing stays 0.
    spark.art_word = 0x1923;
    Effect sitting = at(22);
    sitting.stage = 1;
    // Count 20 picks column 2 of row 1.
    sitting.count = 20;
    sitting.vx = 0x50000;
    Effect splash = at(23);
    splash.count = 9;
    // Bit 11 of the old word turns into facing, and bit 15 stays in the new word.
    splash.art_word = static_cast<std::int16_t>(0x8800);
    Effect particle = at(24);
    particle.count = 5;
    // mark is compared with the frame's high flag to choose priority.
    particle.mark = 1;
    h.effects = {spark, sitting, splash, particle};
    tick(h);
    EXPECT_EQ(h.effects[0].facing, 0);
    EXPECT_EQ(h.effects[0].art_word, 0x0123);
    // Row 1, column 2 with bit 11 moved to facing; it never moves.
    EXPECT_EQ(h.effects[1].mapping, rules.frame_table[1][2].mapping);
    EXPECT_EQ(h.effects[1].art_word, 0x2000);
    EXPECT_EQ(h.effects[1].facing, 1);
    EXPECT_EQ(h.effects[1].x, X);
    // Splash frame 1; the old word's flip and priority carry over.
    const auto& f = rules.splash_frames[1];
    EXPECT_EQ(h.effects[2].mapping, f.mapping);
    EXPECT_EQ(static_cast<std::uint16_t>(h.effects[2].art_word), 0x8000 | (f.attribute & 0x07FF));
    EXPECT_EQ(h.effects[2].facing, 1);
    EXPECT_EQ(h.effects[2].priority, f.high ^ 1);
    // Particle frame 1, priority when its high flag differs from the mark.
    EXPECT_EQ(h.effects[3].mapping, rules.particle_frames[1].mapping);
    EXPECT_EQ(h.effects[3].priority, rules.particle_frames[1].high != 1 ? 1 : 0);
    for (int t = 2; t <= 8; ++t) tick(h);
    EXPECT_EQ(h.effects[0].facing, 0);  // t = 8
    EXPECT_EQ(h.effects[0].art_word, 0x1123);
}

TEST_F(EffectUpdate, ADripFrameOutsideTheTableRemovesTheDrip) {
    support::enemies::CtxHarness h(data);
    // Stage 4 is a row past the table and count 30 a column past it, so each drip is removed on
    // the first tick.
    Effect row = at(22), column = at(22);
    row.stage = 4;
    row.count = 5;
    column.count = 30;  // column 3
    h.effects = {row, column};
    tick(h);
    EXPECT_TRUE(h.effects.empty());
}

}  // namespace
