/*
 * Tests the stage asset viewer through its public state. Each test builds a Viewer with
 * stage_viewer and feeds it input::Input values through tick. It then checks fields such as view,
 * page, palette_line, layer and camera, or draws into a render::Frame and compares pixels or
 * checksums. Control tests cover button handling, page counts and camera clamping. Text tests pin
 * the small glyph font and the header bar, and golden tests pin the checksums of each view and of
 * each effect switch turned off.
 */
#include "video/viewer.hpp"

#include <gtest/gtest.h>

#include "support/video/golden.hpp"
#include "support/video/viewer_fixture.hpp"

namespace {

using input::Button;
using viewer::View;
using viewer::Viewer;

using support::stage_viewer;

// press sets the button in both fields, as held and as newly pressed on this tick; hold reports
// buttons held with nothing newly pressed, which is what the panning cases need.
input::Input press(Button b) { return input::Input{input::mask(b), input::mask(b)}; }
input::Input hold(std::uint16_t held) { return input::Input{held, 0}; }

TEST(AssetViewerControls, JumpStepsThroughTheViewsWithTheirColourLines) {
    // The viewer starts in the Scene view, and each Jump moves to the next view in this list,
    // wrapping from Palettes back to Scene; each view sets its own palette line on entry.
    Viewer v = stage_viewer({2, 1, 0});
    const std::pair<View, std::uint8_t> expected[] = {
        {View::Foreground, 3}, {View::Background, 2}, {View::Objects, 1},
        {View::Metatiles, 1},  {View::Palettes, 1},   {View::Scene, 1},
    };
    for (const auto& [view, line] : expected) {
        // The page is forced to 1 before every press, so the check below proves that Jump resets
        // it rather than leaving it at 0 by chance.
        v.page = 1;
        v.tick(press(Button::Jump));
        EXPECT_EQ(v.view, view);
        EXPECT_EQ(v.palette_line, line) << viewer::name(view);
        EXPECT_EQ(v.page, 0u);
    }
}

TEST(AssetViewerControls, AttackCyclesLayersInTheSceneAndColourLinesElsewhere) {
    Viewer scene = stage_viewer({2, 1, 0});
    Viewer tiles = stage_viewer({2, 1, 0}, View::Objects);
    const std::uint8_t layers[] = {1, 2, 0, 1};
    const std::uint8_t lines[] = {2, 3, 0, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        scene.tick(press(Button::Attack));
        tiles.tick(press(Button::Attack));
        EXPECT_EQ(scene.layer, layers[i]);
        EXPECT_EQ(tiles.palette_line, lines[i]);
    }
}

TEST(AssetViewerControls, PagesStopAtBothEnds) {
    // A page holds 160 tiles, so {0, 161} needs two pages. Left on the first page stays at 0, and
    // the second Right on the last page stays at 1.
    Viewer v = stage_viewer({2, 1, 0}, View::Foreground, [](assets::StageAssets& a) { a.foreground_tiles = {0, 161}; });
    ASSERT_EQ(v.pages(), 2u);
    v.tick(press(Button::Left));
    EXPECT_EQ(v.page, 0u);
    v.tick(press(Button::Right));
    v.tick(press(Button::Right));
    EXPECT_EQ(v.page, 1u);
}

TEST(AssetViewerControls, PageCounts) {
    struct Case {
        View view;
        std::pair<std::size_t, std::size_t> range;
        std::size_t metatiles;
        std::size_t pages;
    };
    // Tile views round up by 160 per page. {5, 166} gives 2 pages, while an empty or inverted pair
    // such as {30, 20} still reports one page. 81 metatiles give 3 pages, and Scene and Palettes
    // stay at one page whatever the data holds.
    const Case cases[] = {
        {View::Objects, {0, 0}, 0, 1},      {View::Objects, {30, 20}, 0, 1},   {View::Objects, {0, 160}, 0, 1},
        {View::Background, {5, 166}, 0, 2}, {View::Metatiles, {0, 0}, 81, 3},  {View::Metatiles, {0, 0}, 0, 1},
        {View::Scene, {0, 900}, 900, 1},    {View::Palettes, {0, 900}, 900, 1},
    };
    for (const Case& c : cases) {
        const Viewer v = stage_viewer({2, 1, 0}, c.view, [&](assets::StageAssets& a) {
            a.object_tiles = c.range;
            a.background_tiles = c.range;
            a.data.metatiles.resize(c.metatiles);
        });
        EXPECT_EQ(v.pages(), c.pages) << viewer::name(c.view);
    }
}

TEST(AssetViewerControls, PanningKeepsToTheStage) {
    struct Case {
        stage::id::StageId stage;
        std::uint16_t held;
        int ticks;
        std::pair<std::int32_t, std::int32_t> camera;
    };
    const std::uint16_t left = input::mask(Button::Left);
    const std::uint16_t right = input::mask(Button::Right);
    const std::uint16_t up = input::mask(Button::Up);
    const std::uint16_t down = input::mask(Button::Down);
    // Right plus Down for 2 ticks reaches (8, 8), so each held direction moves 4 pixels a tick.
    // Long holds clamp at the limits: X 192 on round 3 and Y 320 on round 2. Left from 0 stays at
    // 0, and Up with Down cancel out.
    const Case cases[] = {
        {{2, 1, 0}, left, 3, {0, 0}},
        {{3, 1, 0}, right, 100, {192, 0}},
        {{3, 1, 0}, static_cast<std::uint16_t>(right | down), 2, {8, 8}},
        {{2, 1, 0}, static_cast<std::uint16_t>(down | up), 5, {0, 0}},
        {{2, 1, 0}, down, 200, {0, 320}},
    };
    for (const Case& c : cases) {
        Viewer v = stage_viewer(c.stage);
        v.camera = {0, 0};
        for (int t = 0; t < c.ticks; ++t) v.tick(hold(c.held));
        EXPECT_EQ(v.camera, c.camera) << c.stage.round;
        // The fixed-point Y stays camera Y times 65536 after clamping, so the two never drift
        // apart.
        EXPECT_EQ(v.camera_y_fixed, std::int64_t{c.camera.second} * 65536);
        // Only round 3 is checked; for other rounds the limit is compared with itself.
        EXPECT_EQ(v.camera_limits().first, c.stage.round == 3 ? 192 : v.camera_limits().first);
    }
}

TEST(AssetViewerControls, StartResets) {
    Viewer v = stage_viewer({2, 1, 0}, View::Background);
    v.camera = {50, 60};
    v.page = 2;
    v.layer = 2;
    v.palette_line = 0;
    v.tick(press(Button::Start));
    EXPECT_EQ(v.camera, (std::pair<std::int32_t, std::int32_t>{0, 304}));
    EXPECT_EQ(v.camera_y_fixed, 304 * 65536);
    EXPECT_EQ(v.page, 0u);
    EXPECT_EQ(v.layer, 0u);
    EXPECT_EQ(v.palette_line, 2u);
}

TEST(AssetViewerText, GlyphsAndCells) {
    render::Frame f;
    const render::Color ink{200, 100, 50};
    // Cells are 4 pixels apart from x = 10. The 'a' cell at 10 stays blank, the '1' is drawn at
    // 14, the two-byte 'é' takes the single blank cell at 18, and '/' lands at 22.
    viewer::text(f, 10, 20, "a1é/", ink);
    const auto lit = [&](std::int32_t x, std::int32_t y) {
        const auto rgb = f.rgb();
        // Three bytes per pixel, row-major; for (14, 20) the red byte sits at (20 * width + 14) *
        // 3.
        const std::size_t i = (static_cast<std::size_t>(y) * f.width() + static_cast<std::size_t>(x)) * 3;
        return rgb[i] == 200;
    };
    // "1": .#. ##. .#. .#. ### in the second cell; "a" draws nothing; "é" is one cell.
    const char* one[] = {".#.", "##.", ".#.", ".#.", "###"};
    const char* slash[] = {"..#", "..#", ".#.", "#..", "#.."};
    for (std::int32_t r = 0; r < 5; ++r) {
        for (std::int32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(lit(14 + c, 20 + r), one[r][c] == '#') << r << "," << c;
            EXPECT_EQ(lit(22 + c, 20 + r), slash[r][c] == '#') << r << "," << c;
            EXPECT_FALSE(lit(10 + c, 20 + r));
            EXPECT_FALSE(lit(18 + c, 20 + r));
        }
    }
}

// The header bar as the viewer should draw it with `expected` as its text.
void expect_header(const Viewer& v, const std::string& expected) {
    render::Frame drawn;
    v.draw(drawn);
    render::Frame wanted;
    wanted.rect(0, 0, 320, 16, render::Color{8, 15, 22});
    viewer::text(wanted, 5, 5, expected, render::Color{123, 225, 197});
    const auto a = drawn.rgb();
    const auto b = wanted.rgb();
    // Only the first 16 * 320 * 3 = 15360 bytes are compared, so nothing below the header bar
    // affects the result.
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 16 * 320 * 3, b.begin())) << expected;
}

TEST(AssetViewerText, Headers) {
    Viewer scene = stage_viewer({3, 1, 0});
    scene.camera = {12, 34};
    expect_header(scene, "ROUND 3-1 PART 0 / NORMAL   X:12 Y:34   LAYER:0");
    Viewer forest = stage_viewer({1, 1, 1});
    forest.layer = 2;
    // This part-1 stage's header leaves out the PART field that the 3-1 part-0 header shows.
    expect_header(forest, "ROUND 1-1 / FOREST   X:0 Y:304   LAYER:2");
    const auto tiles = [](assets::TileRange range) {
        return stage_viewer({3, 1, 0}, View::Foreground, [&](assets::StageAssets& a) { a.foreground_tiles = range; });
    };
    Viewer many = tiles({0, 400});
    many.page = 1;
    // 400 tiles make 3 pages. The page is shown one-based, and the first tile of page 2 is 0 + 160
    // = $0A0 in three hex digits.
    expect_header(many, "FOREGROUND / PAGE 2 OF 3 / PAL 3 / FIRST $0A0");
    expect_header(tiles({5, 20}), "FOREGROUND / PAGE 1 OF 1 / PAL 3 / FIRST $005");
    Viewer palettes = stage_viewer({3, 1, 0}, View::Palettes);
    expect_header(palettes, "PALETTES / CURRENT STATE / ORRISK RGB WORDS");
}

// Golden pictures of builder stages.
using support::expect_golden;

TEST(AssetViewerGolden, EveryView) {
    struct Case {
        const char* name;
        stage::id::StageId stage;
        View view;
        std::size_t width;
        std::uint64_t checksum;
    };
    const Case cases[] = {
        {"scene-1-1", {1, 1, 0}, View::Scene, render::WIDTH, 0xc23a4429a6479f3d},
        {"scene-2-1", {2, 1, 0}, View::Scene, render::WIDTH, 0xbaa576f2a3a77303},
        {"scene-3-1-wide", {3, 1, 0}, View::Scene, render::WIDE_WIDTH, 0x31cd64f2a1a924a3},
        {"scene-2-1-wide", {2, 1, 0}, View::Scene, render::WIDE_WIDTH, 0x14ef4220bb860b1f},
        {"foreground", {2, 1, 0}, View::Foreground, render::WIDTH, 0x0b07f05ed83faa13},
        {"background", {2, 1, 0}, View::Background, render::WIDTH, 0xa5cc3c028cbe94f1},
        {"objects", {2, 1, 0}, View::Objects, render::WIDTH, 0x2d50018d9e160e13},
        {"metatiles", {2, 1, 0}, View::Metatiles, render::WIDTH, 0x81be30fda319d4e5},
        {"palettes", {2, 1, 0}, View::Palettes, render::WIDTH, 0x1d1e306127a383e3},
    };
    for (const Case& c : cases) {
        Viewer v = stage_viewer(c.stage, c.view);
        // One idle tick before drawing. The scene-1-1 checksum is the same one the executable
        // prints for its default single-tick run.
        v.tick(input::Input{});
        render::Frame f(c.width);
        v.draw(f);
        expect_golden(f, c.checksum, c.name);
    }
}

// Each switch on a stage and page where it shows: the picture with every
// effect on and the one with the switch off must both match and differ.
TEST(AssetViewerGolden, EachEffectSwitch) {
    struct Case {
        const char* name;
        stage::id::StageId stage;
        View view;
        std::size_t page;
        bool high_plane_b;  // plane B filled with a high-priority cell of tile 5
        viewer::Effects off;
        std::uint64_t all_on;
        std::uint64_t switched;
    };
    // Each case clears exactly one field of Effects. The palette-off picture shares its checksum
    // with the palettes golden above.
    const Case cases[] = {
        {"palette", {2, 1, 0}, View::Palettes, 0, false, {false, true, true, true}, 0xbcdbe3c8050455c7, 0x1d1e306127a383e3},
        {"parallax", {1, 1, 0}, View::Scene, 0, false, {true, false, true, true}, 0x2c128914dbd518b7, 0x0f9a526371e06774},
        {"priority", {3, 1, 0}, View::Scene, 0, true, {true, true, false, true}, 0x85c72bade6b8f6fd, 0x8c90a88b942f287d},
        {"vegetation", {1, 1, 0}, View::Foreground, 1, false, {true, true, true, false}, 0xb556fc7a2e77936b, 0xcd9ce6f186f294f3},
    };
    for (const Case& c : cases) {
        std::array<std::uint64_t, 2> sums{};
        for (std::size_t k = 0; k < 2; ++k) {
            Viewer v = stage_viewer(c.stage, c.view, [&](assets::StageAssets& a) {
                if (c.high_plane_b)
                    for (auto& cell : a.data.plane_b.table.cells) cell = 0x8005;
            });
            if (k == 1) v.effects = c.off;
            v.page = c.page;
            // Forty ticks with Right held move the camera and let time-dependent effects run
            // before the picture is taken.
            for (int t = 0; t < 40; ++t) v.tick(hold(input::mask(Button::Right)));
            render::Frame f;
            v.draw(f);
            sums[k] = f.checksum();
            expect_golden(f, k == 0 ? c.all_on : c.switched, std::string(c.name) + (k == 0 ? "-on" : "-off"));
        }
        // The two pictures must differ, or the switch would have no visible effect on this case
        // and both goldens could pass without testing it.
        EXPECT_NE(sums[0], sums[1]) << c.name;
    }
}

}  // namespace
