/*
 * Tests the demo scene. demo::Demo keeps a figure's position and speed in 1/256-pixel units. Each
 * tick takes the held buttons and the newly pressed ones and returns true when a jump or a slash
 * starts. The tick applies the walk, gravity with a fall cap, landings on platforms and the
 * ground, and the world-edge clamps. The camera follows the figure. Scene wraps a Demo with a
 * scripted input pattern. draw paints sky, tree layers, ground and platform tiles, the figure and
 * the status marks into a render::Frame of the console's width or wider, with the console picture
 * centred.
 */
#include "game/demo.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "input/input.hpp"
#include "game/scene.hpp"

namespace {

using input::Button;
using input::mask;

// These masks serve both as held buttons (first tick argument) and as new presses (second).
constexpr std::uint16_t LEFT = mask(Button::Left);
constexpr std::uint16_t RIGHT = mask(Button::Right);
constexpr std::uint16_t JUMP = mask(Button::Jump);
constexpr std::uint16_t ATTACK = mask(Button::Attack);
constexpr std::uint16_t START = mask(Button::Start);

// Holds the same buttons for n ticks and presses none.
void run_ticks(demo::Demo& d, int n, std::uint16_t held) {
    for (int i = 0; i < n; ++i) d.tick(held, 0);
}

TEST(Demo, StandsStillWithoutInput) {
    demo::Demo d;
    run_ticks(d, 1000, 0);
    EXPECT_EQ(d.ticks, 1000u);
    // The start is x 40 px and y 192 px (10240 / 256 and 49152 / 256), standing on the ground.
    EXPECT_EQ(d.x, 10240);
    EXPECT_EQ(d.y, 49152);
    EXPECT_TRUE(d.grounded);
    EXPECT_EQ(d.camera(), 0);
}

// x is in 1/256 px; camera is in whole pixels.
struct Walk {
    const char* name;
    std::uint16_t held;
    int ticks;
    std::int32_t x;
    std::int32_t camera;
    bool facing_left;
};

class DemoWalks : public ::testing::TestWithParam<Walk> {};

TEST_P(DemoWalks, ClampsAtTheWorldEdgesAndScrolls) {
    const auto& c = GetParam();
    demo::Demo d;
    run_ticks(d, c.ticks, c.held);
    EXPECT_EQ(d.x, c.x);
    EXPECT_EQ(d.camera(), c.camera);
    EXPECT_EQ(d.facing_left, c.facing_left);
    EXPECT_EQ(d.y, 49152);
}

// Walking moves 2 px a tick. Right100 goes 40 + 200 = 240 px, so 61440 in 1/256 px, with camera
// 240 − 160 = 80. Sixty ticks reach 160 px, where the camera has not yet moved. The left clamp is
// 8 px (2048). The right clamp is 1272 px (325632), where the camera stops at 960. Holding both
// directions neither moves the figure nor turns it.
INSTANTIATE_TEST_SUITE_P(
    Demo, DemoWalks,
    ::testing::Values(Walk{"Right100", RIGHT, 100, 61440, 80, false},
                      Walk{"CameraStartsAt160px", RIGHT, 60, 40960, 0, false},
                      Walk{"LeftStopsAtEdge", LEFT, 20, 2048, 0, true},
                      Walk{"RightStopsAtEdge", RIGHT, 700, 325632, 960, false},
                      Walk{"BothCancel", LEFT | RIGHT, 50, 10240, 0, false}),
    [](const auto& test_info) { return test_info.param.name; });

TEST(Demo, JumpRisesFallsAndLandsOnTheGround) {
    demo::Demo d;
    EXPECT_TRUE(d.tick(0, JUMP));
    EXPECT_FALSE(d.grounded);
    std::vector<std::int32_t> speeds{d.vy};
    for (int i = 0; i < 2; ++i) {
        d.tick(0, 0);
        speeds.push_back(d.vy);
    }
    // The jump tick gives a speed of −1472, and gravity then adds 64 each tick.
    EXPECT_EQ(speeds, (std::vector<std::int32_t>{-1472, -1408, -1344}));
    EXPECT_EQ(d.y, 49152 - 1472 - 1408 - 1344);
    // Up and down again takes 47 ticks, the jump tick included.
    run_ticks(d, 43, 0);
    EXPECT_FALSE(d.grounded);
    d.tick(0, 0);
    EXPECT_TRUE(d.grounded);
    EXPECT_EQ(d.y, 49152);
    EXPECT_EQ(d.vy, 0);
}

TEST(Demo, NoJumpInTheAir) {
    demo::Demo d;
    d.tick(0, JUMP);
    d.tick(0, 0);
    const std::int32_t vy = d.vy;
    // A jump pressed in the air is ignored, but gravity still applies this tick.
    EXPECT_FALSE(d.tick(0, JUMP));
    EXPECT_EQ(d.vy, vy + 64);
    // A slash needs no ground, so attack in the air still returns true.
    EXPECT_TRUE(d.tick(0, JUMP | ATTACK));
}

TEST(Demo, StartResetsEverythingEvenWithAttack) {
    demo::Demo d;
    run_ticks(d, 30, RIGHT);
    d.tick(RIGHT, JUMP | ATTACK);
    // Start resets the demo on the same tick and starts no slash, so tick returns false.
    EXPECT_FALSE(d.tick(RIGHT, START | ATTACK));
    EXPECT_EQ(d.ticks, 0u);
    EXPECT_EQ(d.x, 10240);
    EXPECT_EQ(d.y, 49152);
    EXPECT_EQ(d.vy, 0);
    EXPECT_EQ(d.slash, 0);
    EXPECT_TRUE(d.grounded);
    EXPECT_FALSE(d.facing_left);
}

// The slash counter starts at 10, drops by one each tick, and stays at 0.
TEST(Demo, SlashLastsTenTicks) {
    demo::Demo d;
    EXPECT_TRUE(d.tick(0, ATTACK));
    EXPECT_EQ(d.slash, 10);
    run_ticks(d, 9, 0);
    EXPECT_EQ(d.slash, 1);
    d.tick(0, 0);
    EXPECT_EQ(d.slash, 0);
    d.tick(0, 0);
    EXPECT_EQ(d.slash, 0);
}

struct Landing {
    const char* name;
    std::int32_t x_px;
    std::uint16_t held;
    // Feet position, measured downward.
    std::int32_t y;   // 1/256 px, before the tick
    std::int32_t vy;  // before the tick
    std::int32_t y_after;
    bool grounded;
};

class DemoPlatforms : public ::testing::TestWithParam<Landing> {};

// Gravity is added to vy before moving: 64 + 64 gives the +128 in the misses. A landing needs the
// feet at or above the top before the move and at or below it after. Then y snaps to the top and
// the figure is grounded. Rising through a platform never lands: −1000 + 64 = −936.
TEST_P(DemoPlatforms, LandOnlyFromAboveInsideTheRange) {
    const auto& c = GetParam();
    demo::Demo d;
    d.x = c.x_px * 256;
    d.y = c.y;
    d.vy = c.vy;
    d.grounded = false;
    d.tick(c.held, 0);
    EXPECT_EQ(d.y, c.y_after);
    EXPECT_EQ(d.grounded, c.grounded);
}

// FallCapped starts at vy 2048. Adding 64 would give 2112, but it is held to 2048. GroundCatches
// passes 192 px and snaps to 49152.
INSTANTIATE_TEST_SUITE_P(
    Demo, DemoPlatforms,
    ::testing::Values(
        // Platform A: top 154 px, landing 139 <= x < 214.
        Landing{"ALeftEnd", 139, 0, 154 * 256 - 10, 64, 154 * 256, true},
        Landing{"ARightEndExclusive", 214, 0, 154 * 256 - 10, 64, 154 * 256 - 10 + 128, false},
        Landing{"BeforeA", 138, 0, 154 * 256 - 10, 64, 154 * 256 - 10 + 128, false},
        Landing{"AFeetExactlyOnTop", 150, 0, 154 * 256, 0, 154 * 256, true},
        Landing{"AAlreadyBelowTop", 150, 0, 154 * 256 + 1, 64, 154 * 256 + 1 + 128, false},
        Landing{"RisingThroughA", 150, 0, 154 * 256 + 500, -1000, 154 * 256 + 500 - 936, false},
        // Landing uses x after the walk step, before the clamp.
        Landing{"WalkIntoA", 138, RIGHT, 154 * 256 - 10, 64, 154 * 256, true},
        Landing{"BTop128", 300, 0, 128 * 256 - 100, 100, 128 * 256, true},
        Landing{"CRightEdge", 541, 0, 154 * 256 - 1, 64, 154 * 256, true},
        Landing{"FallCapped", 600, 0, 100 * 256, 2048, 100 * 256 + 2048, false},
        Landing{"GroundCatches", 600, 0, 191 * 256, 2000, 49152, true}),
    [](const auto& test_info) { return test_info.param.name; });

struct ScriptedTick {
    std::uint64_t t;
    input::Input expected;
};

// scripted_input is a function of the tick number alone, so the cases can come in any order. Right
// for ticks 0–239, left for 240–479, and the pattern repeats at 480.
TEST(DemoScene, ScriptedInputPattern) {
    Scene scene{Scene::Demo{}};
    const ScriptedTick cases[] = {
        {0, {RIGHT, 0}},      {10, {RIGHT, JUMP}},  {50, {RIGHT, ATTACK}}, {100, {RIGHT, JUMP}},
        {140, {RIGHT, ATTACK}}, {190, {RIGHT, JUMP}}, {230, {RIGHT, ATTACK}}, {239, {RIGHT, 0}},
        {240, {LEFT, 0}},     {280, {LEFT, JUMP}},  {479, {LEFT, 0}},      {480, {RIGHT, 0}},
        {90, {RIGHT, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(scene.scripted_input(c.t), c.expected) << "tick " << c.t;
    // The scripted demo never asks to quit.
    EXPECT_FALSE(scene.quit_requested());
}

TEST(DemoScene, TickReportsJumpsAndSlashes) {
    Scene scene{Scene::Demo{}};
    // Walking returns false. A jump or a slash started this tick returns true.
    EXPECT_FALSE(scene.tick({RIGHT, 0}, render::WIDTH));
    EXPECT_TRUE(scene.tick({0, JUMP}, render::WIDTH));
    EXPECT_TRUE(scene.tick({0, ATTACK}, render::WIDTH));
    // Each Scene tick advances the demo once.
    EXPECT_EQ(std::get<Scene::Demo>(scene.value).demo.ticks, 3u);
}

// The frame is rows of packed RGB, three bytes per pixel.
render::Color pixel_at(const render::Frame& frame, std::size_t column, std::size_t row) {
    auto rgb = frame.rgb();
    const std::size_t i = (row * frame.width() + column) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

TEST(DemoDraw, StartPictureSkyGroundAndMarks) {
    render::Frame frame(render::WIDTH);
    demo::Demo{}.draw(frame);
    EXPECT_EQ(pixel_at(frame, 0, 0), (render::Color{0x0F, 0x18, 0x2A}));   // sky
    EXPECT_EQ(pixel_at(frame, 8, 8), (render::Color{0x55, 0x97, 0x78}));   // grounded mark
    EXPECT_EQ(pixel_at(frame, 8, 20), (render::Color{0xB2, 0xCC, 0x95}));  // progress, 2 px at 40 px
    EXPECT_EQ(pixel_at(frame, 10, 20), (render::Color{0x20, 0x3D, 0x44})); // track beyond it
    // Ground tile row 0 is 1,1,1,4,...; row 7 starts with colour 2.
    EXPECT_EQ(pixel_at(frame, 3, 192), (render::Color{0xB2, 0xCC, 0x95}));
    EXPECT_EQ(pixel_at(frame, 2, 192), (render::Color{0x55, 0x97, 0x78}));
    EXPECT_EQ(pixel_at(frame, 0, 223), (render::Color{0x31, 0x56, 0x4E}));
    // Platform A's first tile at x 144, top 154.
    EXPECT_EQ(pixel_at(frame, 147, 154), (render::Color{0xB2, 0xCC, 0x95}));
}

TEST(DemoDraw, FigureAndSwordFollowTheCamera) {
    demo::Demo d;
    run_ticks(d, 100, RIGHT);
    // 100 ticks walking right reach 240 px. This tick adds 2 more, and the slash starts at 10.
    d.tick(RIGHT, ATTACK);  // x 242 px, camera 82: the figure at screen 160
    // One more tick brings the slash to 9, which the bar at column 18 shows.
    d.tick(0, 0);
    render::Frame frame(render::WIDTH);
    d.draw(frame);
    // The figure is drawn at x minus camera, with its feet on row 192.
    const std::size_t sx = 160;
    EXPECT_EQ(pixel_at(frame, sx, 192 - 24), (render::Color{0xE7, 0xDE, 0xBE}));      // head
    EXPECT_EQ(pixel_at(frame, sx, 192 - 20), (render::Color{0xBF, 0x46, 0x55}));      // headband
    EXPECT_EQ(pixel_at(frame, sx + 6, 192 - 15), (render::Color{0xF8, 0xEF, 0xB9}));  // sword to the right
    EXPECT_EQ(pixel_at(frame, sx + 1, 192 - 1), (render::Color{0x9F, 0xB6, 0xB2}));  // right leg
    EXPECT_EQ(pixel_at(frame, 18 + 8, 8), (render::Color{0xF8, 0xEF, 0xB9}));        // slash bar, 9 left
    EXPECT_EQ(pixel_at(frame, 18 + 9, 8), (render::Color{0x0F, 0x18, 0x2A}));
}

TEST(DemoDraw, WidescreenShowsTheTileLeftOfTheScreen) {
    // With the camera on a tile boundary, the ground column 8 px left of the
    // console's screen is drawn; in a 398-pixel frame it is visible.
    demo::Demo d;
    run_ticks(d, 100, RIGHT);  // camera 80
    render::Frame frame(render::WIDE_WIDTH);
    d.draw(frame);
    const std::size_t origin = (render::WIDE_WIDTH - render::WIDTH) / 2;
    EXPECT_EQ(pixel_at(frame, origin - 8 + 3, 192), (render::Color{0xB2, 0xCC, 0x95}));
    EXPECT_EQ(pixel_at(frame, origin - 9, 192), (render::Color{0x0F, 0x18, 0x2A}));
}

// Each layer has trees i = 0..12 at i * 64 - 64 - o, both ends included: in
// a picture wide enough to show them all, the thirteenth stands at 704 with
// sky beyond, the first at -64. Drawn the way the loops draw the scene.
TEST(DemoDraw, AWidePictureShowsThirteenTreesALayer) {
    Scene scene{Scene::Demo{}};
    constexpr std::size_t WIDTH = 1280;
    // Thirty ticks at 2 px take the figure from 40 to 100 px, still short of the 160 px where the
    // camera starts moving.
    for (std::uint64_t t = 0; t < 30; ++t) scene.tick(scene.scripted_input(t), WIDTH);  // the camera stays at 0
    render::Frame frame(WIDTH);
    scene.draw(frame);
    const std::size_t origin = (WIDTH - render::WIDTH) / 2;
    const render::Color sky{0x0F, 0x18, 0x2A}, far{0x18, 0x2A, 0x3A}, near{0x20, 0x3D, 0x44};
    // Turns a console x into a frame column. Negative x lands left of the centred console picture.
    const auto column = [&](std::int32_t x) { return static_cast<std::size_t>(static_cast<std::int32_t>(origin) + x); };
    struct Case {
        std::int32_t x;
        std::size_t y;
        render::Color colour;
    };
    const Case cases[] = {
        {704, 70, far}, {719, 70, far}, {704, 100, near}, {689, 80, far}, {736, 112, near},  // tree 12
        {720, 70, sky}, {737, 80, sky}, {768, 70, sky}, {768, 100, sky},                     // no tree 13
        {-64, 70, far}, {-79, 112, near},                                                    // tree 0
    };
    // The checks look at both layers of the last tree, at the sky beyond it, and at the first tree
    // left of the picture.
    for (const Case& c : cases) EXPECT_EQ(pixel_at(frame, column(c.x), c.y), c.colour) << c.x << "," << c.y;
}

}  // namespace
