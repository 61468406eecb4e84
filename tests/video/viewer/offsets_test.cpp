/*
 * Checks the viewer's per-line scroll offsets and its per-frame effects on stages built by the
 * support fixture. Each test makes a Viewer with stage_viewer, sometimes edits its assets, and
 * sets fields such as effects, forest_event, boss_scroll, line_wave or frame_count. It then
 * compares plane_a_offset_at, plane_b_offset_at, final_boss_sample or plane_a_columns with values
 * worked out by hand. The effect tests call advance_effects frame by frame and watch drift, the
 * forest event, colours and tiles, and check that a copied viewer keeps its own state over the
 * shared assets.
 */
#include "video/viewer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/video/viewer_fixture.hpp"
#include "video/viewer/scene.hpp"

namespace {

using viewer::Viewer;

using support::stage_viewer;

TEST(ViewerOffsets, ForestPlaneBBands) {
    struct Case {
        const char* what;
        bool parallax;
        std::optional<std::uint32_t> event;
        std::uint8_t part;
        std::int32_t line;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"line 0 takes 3/8 of 100", true, std::nullopt, 0, 0, 38},
        {"line 100 takes 1/4", true, std::nullopt, 0, 100, 25},
        {"line 165 takes 3/8", true, std::nullopt, 0, 165, 38},
        {"line 180 takes 1/2", true, std::nullopt, 0, 180, 50},
        {"line 200 takes 5/8", true, std::nullopt, 0, 200, 63},
        {"line 220 takes 3/4", true, std::nullopt, 0, 220, 75},
        {"parallax off: line 0 takes line 72's", false, std::nullopt, 0, 0, 25},
        {"parallax off: line 220 takes line 72's", false, std::nullopt, 0, 220, 25},
        {"event at 1 still bands", true, 1u, 0, 0, 38},
        {"event at 2: every line 3/4", true, 2u, 0, 0, 75},
        {"event at 9: line 100 3/4", true, 9u, 0, 100, 75},
        {"part 1 adds 2048", true, std::nullopt, 1, 100, (2148 + 3) / 4},
    };
    // Each case builds a fresh viewer, so the parallax, event and part settings of one case never
    // carry into the next.
    for (const Case& c : cases) {
        Viewer v = stage_viewer({1, 1, c.part});
        v.effects.parallax = c.parallax;
        v.forest_event = c.event;
        EXPECT_EQ(v.plane_b_offset_at(c.line, 100), c.expected) << c.what;
    }
}

// Halves round upward on both sides of zero: +37.5 gave 38 above, and -37.5 gives -37 here rather
// than -38.
TEST(ViewerOffsets, NegativeForestPositionRoundsUp) {
    Viewer v = stage_viewer({1, 1, 0});
    EXPECT_EQ(v.plane_b_offset_at(0, -100), -37);  // ceil(-37.5)
}

TEST(ViewerOffsets, SineWaveOfAmplitudeZeroStopsBothPlanes) {
    Viewer v = stage_viewer({2, 1, 0});
    // The boss scroll's middle value is zero, so the camera position of 777 has no effect on
    // either plane or on the smooth sample.
    v.boss_scroll = viewer::BossScroll{3, 0, 0x1234};
    for (std::int32_t line : {0, 50, 223}) {
        EXPECT_EQ(v.plane_a_offset_at(line, 777), 0) << line;
        EXPECT_EQ(v.plane_b_offset_at(line, 777), 0) << line;
        EXPECT_EQ(v.final_boss_sample(line, viewer::Plane::B, false), 0.0f) << line;
    }
}

TEST(ViewerOffsets, DriftRoutineMovesAlternateLinesApart) {
    Viewer v = stage_viewer({6, 1, 0}, viewer::View::Scene, [](assets::StageAssets& a) {
        // Plane B's column values are set to zero, so only the drift routine's horizontal offset
        // shows in the results.
        a.data.scroll.plane_b_columns = stage::scroll::Constant{0};
    });
    // This pins the stage to routine 0x2710, so that a change in the fixture's stage fails here
    // instead of quietly testing another routine.
    ASSERT_EQ(v.assets().data.scroll_routine, 0x2710);
    struct Case {
        std::uint64_t frame;
        std::int32_t even, odd;
    };
    // At frame 0 the even and odd lines agree, and they move apart as the frame count grows: 0 and
    // 1 at frame 2, then -1 and 2 at frame 4.
    for (const Case& c : {Case{2, 0, 1}, Case{4, -1, 2}, Case{0, 0, 0}}) {
        v.frame_count = c.frame;
        EXPECT_EQ(v.plane_b_offset_at(10, 55), c.even) << c.frame;
        EXPECT_EQ(v.plane_b_offset_at(11, 55), c.odd) << c.frame;
    }
    // With parallax off every line is line 72, an even line.
    v.effects.parallax = false;
    v.frame_count = 4;
    EXPECT_EQ(v.plane_b_offset_at(11, 55), -1);
}

TEST(ViewerOffsets, LineWaveTouchesOnlyLines12To211) {
    // Filling the sine table with 0x4000 makes every wave sample the same, so each waved line
    // moves by one fixed amount.
    Viewer v = stage_viewer({2, 1, 0}, viewer::View::Scene,
                            [](assets::StageAssets& a) { a.effects.sine.values.fill(0x4000); });
    // These offsets, taken before the wave is switched on, are the baseline that each waved line
    // is compared with.
    std::vector<std::int32_t> plain;
    for (std::int32_t line = 0; line < 224; ++line) plain.push_back(v.plane_a_offset_at(line, 300));
    v.line_wave = viewer::LineWave{0x7FFF, 0};
    for (std::int32_t line = 0; line < 224; ++line) {
        const bool waved = line >= 12 && line <= 211;
        // (0x4000 × 0x7FFF) >> 22 = 127.
        EXPECT_EQ(v.plane_a_offset_at(line, 300), plain[static_cast<std::size_t>(line)] - (waved ? 127 : 0)) << line;
    }
}

TEST(ViewerOffsets, ColumnOverrideGivesWayToTheFinalBossArena) {
    Viewer v = stage_viewer({2, 1, 0});
    viewer::Columns override{};
    override.fill(77);
    v.column_override = override;
    // With no boss arena, the column override is returned as it was set.
    EXPECT_EQ(v.plane_a_columns(), override);
    // A boss scroll whose first value is 7 makes plane A's columns come from final_boss_vsram, and
    // the override is ignored.
    v.boss_scroll = viewer::BossScroll{7, 0, 0};
    EXPECT_EQ(v.plane_a_columns(),
              stage::scroll::ScrollModel::final_boss_vsram(0, v.assets().effects.sine).first);
}

TEST(ViewerOffsets, SmoothFinalBossPlaneAIsZeroAboveLine24) {
    Viewer v = stage_viewer({2, 1, 0});
    v.boss_scroll = viewer::BossScroll{7, 0, 0};
    v.final_boss_frame = 33;
    for (std::int32_t line = 0; line < 24; ++line) {
        EXPECT_EQ(v.final_boss_sample(line, viewer::Plane::A, true), 0.0f) << line;
        EXPECT_EQ(v.plane_a_sample(line, 500, true), 0.0f) << line;
    }
    EXPECT_NE(v.final_boss_sample(24, viewer::Plane::A, true), 0.0f);
}

TEST(ViewerOffsets, SmoothSineInterpolatesTheTable) {
    rom::Sine sine;
    // Entry i holds 8 × i, except that the two ends are set apart (1000 and 2000), so
    // interpolation across the wrap can be seen.
    for (std::size_t i = 0; i < 1024; ++i) sine.values[i] = static_cast<std::int16_t>(i * 8);
    sine.values[1023] = 1000;
    sine.values[0] = 2000;
    // The argument indexes at half rate: 2046.5 / 2 = 1023.25, a quarter of the way from entry
    // 1023 (1000) to entry 0 (2000), which gives 1250. An argument of 2068 wraps to 1034, which is
    // 10 past 1024, so it reads entry 10 again (80).
    EXPECT_FLOAT_EQ(viewer::scene::smooth_sine(sine, 2046.5f), 1250.0f);  // a quarter of the way to entry 0
    EXPECT_FLOAT_EQ(viewer::scene::smooth_sine(sine, 20.0f), 80.0f);      // even U: the plain lookup
    EXPECT_FLOAT_EQ(viewer::scene::smooth_sine(sine, 2048.0f + 20.0f), 80.0f);
}

TEST(ViewerEffects, DriftStopsGrowing) {
    Viewer v = stage_viewer({5, 2, 0});
    ASSERT_EQ(v.assets().data.scroll_routine, 0x261C);
    // Each step adds 0xA00. After 7372 steps the drift is 18,872,320, which is 2048 short of
    // 0x1200000 (18,874,368).
    for (int t = 0; t < 7372; ++t) v.advance_effects();
    EXPECT_EQ(v.drift, 0xA00 * 7372);
    // One more step of 2560 would pass 0x1200000, so the drift stops at that value and stays there
    // on the next frame.
    v.advance_effects();
    EXPECT_EQ(v.drift, 0x1200000);
    v.advance_effects();
    EXPECT_EQ(v.drift, 0x1200000);
}

TEST(ViewerEffects, ForestEventStartsPastX255InPartTwo) {
    struct Case {
        std::uint8_t part;
        std::int32_t camera_x;
        std::optional<std::uint32_t> after_one_frame;
    };
    // The event starts only in part 2 and only once the camera's x is past 255: 255 does not start
    // it, 256 does, and parts 0 and 1 never start it, even at x 4000.
    const Case cases[] = {{2, 255, std::nullopt}, {2, 256, 1u}, {1, 4000, std::nullopt}, {0, 256, std::nullopt}};
    for (const Case& c : cases) {
        // The builder's forest has two parts.
        Viewer v = stage_viewer({1, 1, 1}, viewer::View::Scene, [&](assets::StageAssets& a) { a.data.stage.part = c.part; });
        ASSERT_TRUE(v.assets().effects.forest_event.has_value());
        v.camera.first = c.camera_x;
        v.advance_effects();
        EXPECT_EQ(v.forest_event, c.after_one_frame) << int{c.part} << " " << c.camera_x;
        if (c.after_one_frame) {
            EXPECT_TRUE(v.state.palette_effect.event_flag);
            for (int t = 0; t < 5; ++t) v.advance_effects();
            EXPECT_EQ(v.forest_event, 6u);
            EXPECT_EQ(v.state.cram[2], v.assets().effects.forest_event->lines[2]);
        }
    }
}

TEST(ViewerEffects, SwitchedOffEffectsLeaveColoursAndTilesAlone) {
    Viewer v = stage_viewer({2, 1, 0});
    v.effects.palette = false;
    v.effects.vegetation = false;
    const auto cram = v.state.cram;
    const auto tiles = v.state.tiles;
    // With the palette and vegetation effects off, 200 frames leave colours and tiles unchanged
    // and queue no sound. With them back on, the same 200 frames change both.
    for (int t = 0; t < 200; ++t) v.advance_effects();
    EXPECT_EQ(v.state.cram, cram);
    EXPECT_EQ(v.state.tiles, tiles);
    EXPECT_TRUE(v.sounds.empty());
    v.effects.palette = true;
    v.effects.vegetation = true;
    for (int t = 0; t < 200; ++t) v.advance_effects();
    EXPECT_NE(v.state.cram, cram);
    EXPECT_NE(v.state.tiles, tiles);
}

// A copy of a viewer (a save state) runs on by itself over the same assets.
TEST(ViewerEffects, CopiesRunApartOverSharedAssets) {
    Viewer live = stage_viewer({2, 1, 0});
    const Viewer saved = live;
    for (int t = 0; t < 200; ++t) live.advance_effects();
    // The copy points at the same assets object, compared by address.
    EXPECT_EQ(&saved.assets(), &live.assets());
    EXPECT_NE(live.state.cram, saved.state.cram);
    EXPECT_NE(live.state.tiles, saved.state.tiles);
    // The copy still holds the assets' starting colours and tiles and a frame count of 0, although
    // the original has run 200 frames.
    EXPECT_EQ(saved.state.cram, saved.assets().cram);
    EXPECT_EQ(saved.state.tiles, saved.assets().tiles);
    EXPECT_EQ(saved.frame_count, 0u);
}

}  // namespace
