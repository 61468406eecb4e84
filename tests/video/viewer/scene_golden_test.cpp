// Golden pictures of the asset viewer at the widest desktop width, with smooth
// waves, and of the 5-3 mech body, whose own colour lines only the viewer
// shows: the viewer puts them in lines 1 and 3, and reloading the boss planes
// puts the part's colour lines back. Pinned from the program's own output:
// they guard the drawing against regressions.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "game/game.hpp"
#include "support/game/game_fixture.hpp"
#include "support/video/golden.hpp"
#include "support/video/viewer_fixture.hpp"
#include "video/viewer.hpp"

namespace {

using viewer::View;
using viewer::Viewer;

constexpr std::array<std::size_t, 3> WIDTHS{render::WIDTH, render::WIDE_WIDTH, 4096};

// A viewer of a part of the game image, where every plane cell has art.
Viewer game_viewer(stage::id::StageId id, View view) {
    return Viewer(support::fresh_game(id).viewer.state.assets, view);
}

void expect_widths(const Viewer& v, bool smooth, const std::array<std::uint64_t, 3>& expected, const std::string& name) {
    for (std::size_t w = 0; w < WIDTHS.size(); ++w) {
        render::Frame frame(WIDTHS[w]);
        frame.smooth_wave_effects = smooth;
        v.draw(frame);
        support::expect_golden(frame, expected[w], fmt::format("viewer_{}_w{}", name, WIDTHS[w]));
    }
}

TEST(ViewerGolden, EveryViewAtEveryWidth) {
    struct Case {
        const char* name;
        stage::id::StageId stage;
        View view;
        std::array<std::uint64_t, 3> expected;
    };
    const Case cases[] = {
        {"scene_1_1", {1, 1, 0}, View::Scene, {0x3f78a321f2d8097c, 0x77000f5568725965, 0x83712ba1d2db96d1}},
        {"scene_3_1", {3, 1, 0}, View::Scene, {0xf79c9379c1d1395b, 0x58ed8c642d3021fb, 0xd02afd30f9baf33b}},
        {"foreground", {2, 1, 0}, View::Foreground, {0xe70db0600889f7f7, 0x9dbc5906216ee1db, 0x455b131e63676e37}},
        {"background", {2, 1, 0}, View::Background, {0x1eeafb8d13af05c9, 0x3adc412986a54fcd, 0x9cc5d983e01a8309}},
        {"objects", {2, 1, 0}, View::Objects, {0x0955c18ece605bf7, 0x7adbdc78b124e84f, 0x7576f3d3b6e31fb7}},
        {"metatiles", {2, 1, 0}, View::Metatiles, {0x3d51256516b97211, 0x7190911a64f06fc9, 0x573bfe349fad8751}},
        {"palettes", {2, 1, 0}, View::Palettes, {0x0d4153a58e378a23, 0xcbc26a5aac8724ef, 0x1e4ef31e9d2602e3}},
    };
    for (const Case& c : cases) {
        Viewer v = game_viewer(c.stage, c.view);
        v.tick(input::Input{});
        expect_widths(v, false, c.expected, c.name);
    }
}

// The scene page on the desktop with smooth waves: the ripple routine's
// filtered lines, and a line wave.
TEST(ViewerGolden, SmoothWaves) {
    Viewer ripple = game_viewer({2, 3, 0}, View::Scene);
    for (int t = 0; t < 24; ++t) ripple.tick(input::Input{});
    expect_widths(ripple, true, {0x028ee6fb45000a05, 0x2917c47dff005643, 0xa9782f2f5363a553}, "ripple_smooth");
    Viewer wave = game_viewer({1, 2, 1}, View::Scene);
    wave.line_wave = viewer::LineWave{3000, 100};
    expect_widths(wave, true, {0xe8fa944b3668b757, 0x451e15d630808653, 0x893517e63250cfcd}, "line_wave_smooth");
}

TEST(ViewerGolden, MechBodyColourLines) {
    Viewer v = game_viewer({5, 3, 0}, View::Scene);
    ASSERT_TRUE(v.boss_raster && v.boss_raster->plane_b);
    support::pattern_cells(v.state.tiles, v.boss_raster->plane_b->cells, 41);
    expect_widths(v, false, {0xf8a478d0098de0f3, 0x7fc54c8dc679490f, 0x46b1c46f02900733}, "mech_body");
    v.backdrop = 0x21;
    v.reload_boss_planes();
    support::pattern_cells(v.state.tiles, v.boss_raster->plane_b->cells, 41);
    expect_widths(v, false, {0xcf2159c04d1af89d, 0xaf65d105001573a9, 0x7fd75a659555a6dd}, "mech_body_reloaded");
}

}  // namespace
