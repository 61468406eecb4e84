// The game's picture along scripted runs of builder stages and boss parts, at
// the console's width, the headless widescreen width and the widest desktop
// width, with and without smooth waves; and the paths only the desktop and
// boss code reach: smooth waves without an art pack (filtered lines and
// bilinear pixels) and the viewer's choice between them, boss planes with
// their raster block, the 5-3 mech body's colour lines and their restoring by
// `Viewer::reload_boss_planes` (the mech body's colour lines are pinned with
// the asset viewer, the only picture that shows them). Pinned from the program's own output: they
// guard the drawing against regressions.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/game.hpp"
#include "support/game_fixture.hpp"
#include "support/golden.hpp"
#include "support/viewer_fixture.hpp"

namespace {

constexpr std::array<std::size_t, 3> WIDTHS{render::WIDTH, render::WIDE_WIDTH, 4096};

struct Walk {
    stage::id::StageId stage;
    std::uint64_t ticks;
    bool smooth;  // the desktop's smooth wave effects
    std::array<std::uint64_t, 3> expected;  // at each of WIDTHS
};

void check(const Walk& run) {
    game::Game g = support::fresh_game(run.stage);
    for (std::uint64_t t = 0; t < run.ticks; ++t) {
        g.tick(g.scripted_input(t));
        g.cues.clear();
    }
    for (std::size_t w = 0; w < WIDTHS.size(); ++w) {
        render::Frame frame(WIDTHS[w]);
        frame.smooth_wave_effects = run.smooth;
        g.draw(frame);
        support::expect_golden(frame, run.expected[w],
                               fmt::format("game_run_{}_{}_{}_t{}{}_w{}", run.stage.round, run.stage.substage,
                                           run.stage.part, run.ticks, run.smooth ? "_smooth" : "", WIDTHS[w]));
    }
}

TEST(GamePictureRuns, StagesAlongTheScriptedWalk) {
    const Walk runs[] = {
        {{1, 1, 0}, 150, false, {0x0068fa534c7b3c66, 0x9a0cb572bdfc7fed, 0x4144427fd8924729}},
        {{1, 1, 1}, 90, false, {0x01746232a8b23164, 0x51c2d33873bdfafe, 0xf4ec637cb5f78f18}},
        {{1, 2, 0}, 150, false, {0x7710dc9a4f3966e5, 0x816b0be48399e408, 0xe57ca83e2dd3c682}},
        {{1, 2, 1}, 150, false, {0x48e365393769d92f, 0xdf292fd7b2f42be1, 0xe14c459017b9e644}},
        {{2, 1, 0}, 150, false, {0x8310bb7ef5eb8827, 0x671cca35a2619fc3, 0xecb3d9ba42c80829}},
        {{2, 2, 0}, 150, false, {0x18f533b8196333ff, 0xe82ca2a20d812c7d, 0xfacd624e6f322c1f}},
        {{3, 1, 0}, 150, false, {0x41614dd453a985c3, 0x39769df8e71a0776, 0xe32004b1f1eacd30}},
        {{4, 1, 0}, 150, false, {0x2fa467cfd50c7cfc, 0xb44a3d2d64c7da40, 0x5a4ba4a66f567dfe}},
        {{5, 2, 0}, 150, false, {0xacd6580b122a5dfd, 0xb9d1bb5be136e266, 0x43045766e2ed9472}},
        {{6, 1, 0}, 150, false, {0x905a3f43f8283d40, 0x277910a906a35d5f, 0xe0d330a2f6aa24d1}},
        {{6, 2, 0}, 150, false, {0xc8d77b118991d9a7, 0x130aff52c35edad5, 0x1c30bb64f440c777}},
        {{7, 1, 0}, 150, false, {0x88cb0638aa7d25f8, 0x08b06a58294715d0, 0xf155ad242076e904}},
    };
    for (const Walk& run : runs) check(run);
}

TEST(GamePictureRuns, BossParts) {
    const Walk runs[] = {
        {{1, 3, 0}, 200, false, {0xbb69dc3a366ce1fd, 0x7140a0ac8dcc93ba, 0x313589caf2dd4afe}},
        {{2, 3, 1}, 200, false, {0x0120a4ba1351f089, 0xff5e74567f6e5bfe, 0x993606de05065797}},
        {{3, 3, 0}, 200, false, {0xdcb27a219cf7ec3e, 0x08ad1a3e91571685, 0xda665acae826de33}},
        {{4, 3, 0}, 200, false, {0xe2f55ad000448aa6, 0xd0b140b58602eab6, 0x98131e5612689fe6}},
        {{5, 3, 0}, 200, false, {0xf6f39c5db9761d98, 0x91cce7d43b32a731, 0x36162fe1ed69a4c3}},
        {{6, 3, 0}, 200, false, {0x5ef4468fd213a781, 0x35c965f137d67aa1, 0x378dd52af7ea92df}},
        {{7, 3, 0}, 200, false, {0x644a63f8f6a81bb1, 0xe2c7a6e2ae35acbd, 0x8ed7e6d395ddcf92}},
    };
    for (const Walk& run : runs) check(run);
}

TEST(GamePictureRuns, SmoothWaves) {
    const Walk runs[] = {
        {{2, 3, 0}, 120, true, {0x418c642d5d560f8b, 0xa2d00278b0f54938, 0x356a6b551cbe5e5c}},
        {{2, 3, 1}, 200, true, {0x42872c5e6f768d33, 0xa799bfff89e538c7, 0x3b1e2c5fe8b45146}},
        {{6, 2, 0}, 120, true, {0xa2ea0726f5f9717f, 0x6ff85d85b90393af, 0xdd114261eb2f5bb6}},
        {{7, 3, 0}, 200, true, {0xed2ceffa65393de1, 0x9efd5f50698d56bb, 0x51cbe0bfa39407f9}},
    };
    for (const Walk& run : runs) check(run);
}

// A run's last picture with the viewer's state set by hand first, with smooth
// waves off and, where they change the picture, on.
using Sums = std::array<std::uint64_t, 3>;  // at each of WIDTHS

struct Effect {
    const char* name;
    stage::id::StageId stage;
    std::function<void(game::Game&)> set;
    Sums plain;
    std::optional<Sums> smooth;
};

void check(const Effect& c) {
    game::Game g = support::fresh_game(c.stage);
    for (std::uint64_t t = 0; t < 60; ++t) {
        g.tick(g.scripted_input(t));
        g.cues.clear();
    }
    c.set(g);
    for (const bool smooth : {false, true}) {
        if (smooth && !c.smooth) continue;
        for (std::size_t w = 0; w < WIDTHS.size(); ++w) {
            render::Frame frame(WIDTHS[w]);
            frame.smooth_wave_effects = smooth;
            g.draw(frame);
            support::expect_golden(frame, smooth ? (*c.smooth)[w] : c.plain[w],
                                   fmt::format("game_effect_{}{}_w{}", c.name, smooth ? "_smooth" : "", WIDTHS[w]));
        }
    }
}

// The part's plane tables patterned in a copy of its assets.
void rich_planes(game::Game& g) {
    auto changed = std::make_shared<assets::StageAssets>(g.assets());
    support::pattern_cells(g.viewer.state.tiles, changed->data.plane_b.table, 37);
    if (changed->data.plane_a) support::pattern_cells(g.viewer.state.tiles, *changed->data.plane_a, 53);
    g.viewer.state.assets = std::move(changed);
}

// Every cell of a boss plane written, with every colour line, both flips and
// both priorities among them, and its raster block on with values that vary
// per row and per column.
void fill(const game::Game& g, std::optional<stage::planes::BossPlane>& plane, bool raster) {
    if (!plane) return;
    support::pattern_cells(g.viewer.state.tiles, plane->cells, 41);
    plane->raster_active = raster;
    for (std::size_t i = 0; i < plane->raster_rows.size(); ++i) {
        plane->raster_rows[i] = static_cast<std::int16_t>(static_cast<std::int16_t>(5 * i * i % 97) - 40);
    }
    for (std::size_t j = 0; j < plane->raster_columns.size(); ++j) {
        plane->raster_columns[j] = static_cast<std::int16_t>(static_cast<std::int16_t>(7 * j % 23) - 11);
    }
}

void boss_planes(game::Game& g, bool raster) {
    fill(g, g.viewer.boss_raster->plane_a, raster);
    fill(g, g.viewer.boss_raster->plane_b, raster);
}

TEST(GamePictureEffects, WavesAndTheirSmoothing) {
    const Effect cases[] = {
        // The ripple routine: plane A leaves the fast path only when smooth.
        {"ripple", {2, 3, 0}, [](game::Game&) {}, {0x134f063f8177a02a, 0x01ee9abbed445b2d, 0x9237aa5f29281779}, Sums{0xf009200e081c79e8, 0xf917da751e967bac, 0x3c41643dea343a76}},
        {"line_wave", {1, 2, 1}, [](game::Game& g) { g.viewer.line_wave = viewer::LineWave{3000, 100}; },
         {0xb0f9a560a145e72c, 0x8468b3091e716c79, 0xf9a6c0708b766495}, Sums{0xe51f494189f9586c, 0x40053c78275b4e01, 0x3806349c1aabd500}},
        {"sine_wave",
         {2, 2, 0},
         [](game::Game& g) {
             rich_planes(g);
             g.viewer.boss_scroll = viewer::BossScroll{3, 2000, 40};
         },
         {0xb828c9cf737dfe35, 0x67070ce2e3decb7f, 0xb6ea8c8d3f372732},
         Sums{0x10726cfec13dc14c, 0x888a4ac5f4d831b3, 0x815c8ceda412bb76}},
        // The arena over a plane-A name table: vertical smoothing, bilinear pixels.
        {"arena",
         {2, 1, 0},
         [](game::Game& g) {
             rich_planes(g);
             g.viewer.boss_scroll = viewer::BossScroll{7, 0, 0};
             g.viewer.final_boss_frame = 37;
         },
         {0xbf447a65b3d9389e, 0x941cd2d2a9586866, 0xb6a9e88e3e64aa14},
         Sums{0xe138d5d05982a8ba, 0x3a6d7a54fd6fd6f5, 0xc610dceea90848e9}},
    };
    for (const Effect& c : cases) check(c);
}

// Planes with art in every cell: a plane-A name table, a vertical and a
// horizontal layout, with the priority effect on and off.
TEST(GamePictureEffects, PatternedPlanes) {
    const Effect cases[] = {
        {"patterned_name_table", {4, 1, 0}, rich_planes, {0x1f558df30c0aacb2, 0x0e2333bfd3518e26, 0x67d424497e71a426}, std::nullopt},
        {"patterned_vertical", {3, 1, 0}, rich_planes, {0x5482f7bb4ef83405, 0x47df13f1a7e161d8, 0x79e8a8c57babde6c}, std::nullopt},
        {"patterned_horizontal", {6, 1, 0}, rich_planes, {0xee3e908c369f86ec, 0xe153090d91222f43, 0x121b552efa880e35}, std::nullopt},
        {"patterned_one_pass",
         {4, 1, 0},
         [](game::Game& g) {
             rich_planes(g);
             g.viewer.effects.priority = false;
         },
         {0xcf80194a9b1147b9, 0xa1d887e8ac5862a4, 0x204beb7dc2e3c509}, std::nullopt},
    };
    for (const Effect& c : cases) check(c);
}

TEST(GamePictureEffects, BossPlanes) {
    const Effect cases[] = {
        {"corridor", {3, 3, 0}, [](game::Game& g) { boss_planes(g, false); }, {0x0b4f741cbedbbaa8, 0x975874d98ff8c412, 0x481a000af32a1a9d}, std::nullopt},
        {"corridor_raster", {3, 3, 0}, [](game::Game& g) { boss_planes(g, true); }, {0x0bb21d0e70750c70, 0xb96b46560c2ab471, 0xbe5d5e18436c2852}, Sums{0x726726c8323ec690, 0xd5c73effdda2f9dc, 0x5e9127dc22111287}},
        {"corridor_arena",
         {3, 3, 0},
         [](game::Game& g) {
             boss_planes(g, true);
             g.viewer.boss_scroll = viewer::BossScroll{7, 0, 0};
             g.viewer.final_boss_frame = 300;
         },
         {0x0bb21d0e70750c70, 0xb96b46560c2ab471, 0xbe5d5e18436c2852},
         Sums{0xe9fe4732119c235e, 0x126867cdef5f26b6, 0x71bbf836b8b3118b}},
        {"hull_raster", {4, 3, 0}, [](game::Game& g) { boss_planes(g, true); }, {0x49108c983e73f94d, 0xcd59c1ae03c4615c, 0x648c7ad9e3a041c5}, Sums{0x25c1adb6c591d155, 0xbe1cf96e470cd4bd, 0x7b7dddeb049c2430}},
        {"arena_plane_a", {6, 3, 0}, [](game::Game& g) { boss_planes(g, true); }, {0x2a8d6cdf4ba5fcbc, 0x48b8d7ec376a6587, 0xe46978bc3c9bce48}, Sums{0x45f5ea4d9b4aae7b, 0x421f4bea9780f44d, 0x4bfe3ceb9fc6bae7}},
        // A life lost in the arena rebuilds the boss planes and clears the
        // raster effects.
        {"corridor_reloaded",
         {3, 3, 0},
         [](game::Game& g) {
             boss_planes(g, true);
             g.viewer.plane_b_shift = 40;
             g.viewer.boss_scroll = viewer::BossScroll{3, 2000, 40};
             g.viewer.backdrop = 0x21;
             g.viewer.reload_boss_planes();
             boss_planes(g, false);
         },
         {0x537ec7a00b79cef8, 0x44188d0cd4efccaa, 0xeedc4746c610e7a5},
         std::nullopt},
    };
    for (const Effect& c : cases) check(c);
}

}  // namespace
