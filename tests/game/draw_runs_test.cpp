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
#include "support/common/alloc_count.hpp"
#include "support/game/game_fixture.hpp"
#include "support/video/golden.hpp"
#include "support/video/viewer_fixture.hpp"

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
        {{1, 1, 0}, 150, false, {0x6d3686a99a3910c8, 0xd079cc345523a84e, 0x64a747b797bfeb20}},
        {{1, 1, 1}, 90, false, {0x01746232a8b23164, 0x51c2d33873bdfafe, 0xf4ec637cb5f78f18}},
        {{1, 2, 0}, 150, false, {0xd255c196d2ccd2de, 0x779f0bd7ce4532ff, 0x81d32ddcbbd2f44d}},
        {{1, 2, 1}, 150, false, {0x9a38dfa1bb6064a9, 0x34d2a530f0f58997, 0x5e35d2dfd895787b}},
        {{2, 1, 0}, 150, false, {0x7fd64e330cea2303, 0x9306dd65ff33bb37, 0x64529b3462c7f845}},
        {{2, 2, 0}, 150, false, {0xb0fbe8689a58369e, 0x380489c017ecaab2, 0x2a8845dd381d3e6f}},
        {{3, 1, 0}, 150, false, {0x06cd96fb45397581, 0x9d8f8332324ce944, 0x50fc319c8d18bc3e}},
        {{4, 1, 0}, 150, false, {0x2fa467cfd50c7cfc, 0xb44a3d2d64c7da40, 0x5a4ba4a66f567dfe}},
        {{5, 2, 0}, 150, false, {0xe1a4c98eab995816, 0xafdc4e7f96dea3ef, 0xa95353c6c3d2d5d9}},
        {{6, 1, 0}, 150, false, {0x94e3ab1551c98b16, 0xee51cdb6c2685509, 0x57b47b764fe39e01}},
        {{6, 2, 0}, 150, false, {0x77f084b7a45a41b5, 0x6ed5b2344a43f3c7, 0x3f90a1f01eea876c}},
        {{7, 1, 0}, 150, false, {0x7ff5e97baeab53a6, 0x54e9f0c54c893c76, 0x657694b9e1d89852}},
    };
    for (const Walk& run : runs) check(run);
}

// Once the frame's lists have grown, drawing and resolving a game frame
// takes nothing from the heap, at every width.
TEST(GamePictureRuns, AFrameOnceGrownDrawsWithoutAllocating) {
    game::Game g = support::fresh_game({1, 1, 0});
    for (std::uint64_t t = 0; t < 150; ++t) {
        g.tick(g.scripted_input(t));
        g.cues.clear();
    }
    for (const std::size_t width : {std::size_t{320}, std::size_t{398}, std::size_t{4096}}) {
        render::Frame frame(width);
        g.draw(frame);
        (void)frame.rgb();
        const support::AllocationCount count;
        g.draw(frame);
        (void)frame.rgb();
        EXPECT_EQ(count.count(), 0u) << width;
    }
}

TEST(GamePictureRuns, BossParts) {
    const Walk runs[] = {
        {{1, 3, 0}, 200, false, {0x7b3fd33789f0d7ed, 0x57fe5d313138e046, 0xec920429766f795e}},
        {{2, 3, 1}, 200, false, {0x6db5b2eeee0848f5, 0x42ff08732b1724c8, 0x8b10f93579ecad3d}},
        {{3, 3, 0}, 200, false, {0x518d1ffb0ed44dca, 0x59aed6e0a3a5996f, 0xed6bb66c5ea1629f}},
        {{4, 3, 0}, 200, false, {0xe2f55ad000448aa6, 0xd0b140b58602eab6, 0x98131e5612689fe6}},
        {{5, 3, 0}, 200, false, {0xf6f39c5db9761d98, 0x91cce7d43b32a731, 0x36162fe1ed69a4c3}},
        {{6, 3, 0}, 200, false, {0x40541757a12aa5bb, 0x18bfb6a490935c87, 0x3004e4920046dba9}},
        {{7, 3, 0}, 200, false, {0x644a63f8f6a81bb1, 0xe2c7a6e2ae35acbd, 0x8ed7e6d395ddcf92}},
    };
    for (const Walk& run : runs) check(run);
}

TEST(GamePictureRuns, SmoothWaves) {
    const Walk runs[] = {
        {{2, 3, 0}, 120, true, {0x418c642d5d560f8b, 0xa2d00278b0f54938, 0x356a6b551cbe5e5c}},
        {{2, 3, 1}, 200, true, {0x9daac241e3e1e80a, 0x5d01f441167096d4, 0x18b854a2e5c48ad0}},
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
         {0x2a6a8afb8ec02ca8, 0x02d156317f01bf6a, 0x12f78e77e8b17fa6},
         Sums{0x74f367264fc9239b, 0xc74fd2f73b117762, 0xcda7cd0cb8693790}},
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
        {"corridor", {3, 3, 0}, [](game::Game& g) { boss_planes(g, false); }, {0xf551016c7e899a8a, 0xa0d31efdd8a91628, 0x968e79aef444ba0b}, std::nullopt},
        {"corridor_raster", {3, 3, 0}, [](game::Game& g) { boss_planes(g, true); }, {0xfeefd3705960a3f5, 0xb6516ceedee4ee40, 0x2b813b7049e60911}, Sums{0x8e17a5da60dd72dc, 0x3e498c1c4c57b89d, 0xbf969b3cac6af54d}},
        {"corridor_arena",
         {3, 3, 0},
         [](game::Game& g) {
             boss_planes(g, true);
             g.viewer.boss_scroll = viewer::BossScroll{7, 0, 0};
             g.viewer.final_boss_frame = 300;
         },
         {0xfeefd3705960a3f5, 0xb6516ceedee4ee40, 0x2b813b7049e60911},
         Sums{0x696a7094dc806275, 0x21e5099b655ee0a1, 0x48718e04ca9a728b}},
        {"hull_raster", {4, 3, 0}, [](game::Game& g) { boss_planes(g, true); }, {0x69c861fbc435f46a, 0x9690a7345e64d889, 0xbcc10b0ee9d22f32}, Sums{0x66117c05d9ff69ad, 0x5bfbb35b1f04fe89, 0x91d512caf4cbea28}},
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
         {0xb4bb85efbc4891ce, 0x818e0b9403ed68d8, 0x3882a01473dd714b},
         std::nullopt},
    };
    for (const Effect& c : cases) check(c);
}

}  // namespace
