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
        {"scene_1_1", {1, 1, 0}, View::Scene, {0xe424a0bbf5c6b2b0, 0x599dd41581aa3d99, 0xd696e397ed7002c9}},
        {"scene_3_1", {3, 1, 0}, View::Scene, {0xd3e708798485730f, 0x31cd64f2a1a924a3, 0xa6e3008b11ae1aef}},
        {"foreground", {2, 1, 0}, View::Foreground, {0x0b07f05ed83faa13, 0x7cd0be34ccf48923, 0x7b8a8d639cd34353}},
        {"background", {2, 1, 0}, View::Background, {0xa5cc3c028cbe94f1, 0x41d97c5004280a71, 0x1ae02c5b7bcc2831}},
        {"objects", {2, 1, 0}, View::Objects, {0x2d50018d9e160e13, 0xf22f3d885b05776f, 0x672a776dd0607dd3}},
        {"metatiles", {2, 1, 0}, View::Metatiles, {0x3f3aa9713d004279, 0x57f382093162b3b5, 0x66e1b5cb7a29c939}},
        {"palettes", {2, 1, 0}, View::Palettes, {0xd566a23f56b0d0d7, 0xe2404b51b6d4528f, 0x3d479b1aae26c917}},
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
    expect_widths(ripple, true, {0x031bc67133733c65, 0x37e14d486c79a26b, 0x7fe1676cdbd96dc7}, "ripple_smooth");
    Viewer wave = game_viewer({1, 2, 1}, View::Scene);
    wave.line_wave = viewer::LineWave{3000, 100};
    expect_widths(wave, true, {0x675ea366156e5b93, 0x13683a37c86e669b, 0x930835b63608624d}, "line_wave_smooth");
}

TEST(ViewerGolden, MechBodyColourLines) {
    Viewer v = game_viewer({5, 3, 0}, View::Scene);
    ASSERT_TRUE(v.boss_raster && v.boss_raster->plane_b);
    support::pattern_cells(v.state.tiles, v.boss_raster->plane_b->cells, 41);
    expect_widths(v, false, {0x6bd80bda59019467, 0x6f1947141482d68f, 0x47b7e87a6dd8e1a7}, "mech_body");
    v.backdrop = 0x21;
    v.reload_boss_planes();
    support::pattern_cells(v.state.tiles, v.boss_raster->plane_b->cells, 41);
    expect_widths(v, false, {0x83246c6f2a8e193d, 0x29cad55184c6dd85, 0xbfee0c7ec0fa817d}, "mech_body_reloaded");
}

}  // namespace
