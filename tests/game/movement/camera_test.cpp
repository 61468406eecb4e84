/*
 * Tests the camera that follows the player: placing the player at a chosen screen offset from a
 * camera at (500, 600), calling follow_camera once or over many ticks, and checking how far
 * camera_x and camera_y move. The rows cover the horizontal bands and leads chosen by pose, facing
 * and held direction, the vertical anchors for grounded and airborne play, the hold counters that
 * follow_camera keeps between calls, and the way gravity and the floor material shift the vertical
 * anchor. Each test builds a fresh Player, so no state carries between tests.
 */
#include "movement/player.hpp"

#include <gtest/gtest.h>

#include <vector>

using movement::player::Player;
namespace mp = movement::player;

namespace {

// One call's setup and the camera moves it should cause; any field left out describes a standing,
// grounded player facing right (facing 0) with no hold and no camera flags.
struct CameraRow {
    const char* what;
    std::int32_t h;  // player x on screen
    std::int32_t v;  // player y on screen
    std::uint16_t held;
    std::uint32_t pose = 1;
    std::uint8_t facing = 0;
    std::uint8_t lead_right = 0;
    // Paired with prev_h, the direction held on the previous call, so a row can say whether the
    // held direction is fresh or continuing.
    std::uint8_t h_hold = 0;  // horizontal hold count before the call
    std::int32_t prev_h = 0;
    std::uint8_t grounded = 1;
    std::uint16_t flags = 0;
    std::int32_t dx = 0;  // expected camera moves
    std::int32_t dy = 0;
    std::int32_t gravity = 0;
};

// Puts the camera at (500, 600) and the player at screen offset (h, v) in 8.8 fixed point, so h =
// 50 gives x = 550 * 256; every expected move is then measured from 500 and 600.
Player placed(const CameraRow& r) {
    Player p(1000, 1000);
    p.camera_x = 500;
    p.camera_y = 600;
    p.x = (500 + r.h) * 256;
    p.y = (600 + r.v) * 256;
    p.animator.pose = r.pose;
    p.facing = r.facing;
    p.lead_right = r.lead_right;
    p.camera_h_hold = r.h_hold;
    p.camera_prev_h = r.prev_h;
    p.grounded = r.grounded;
    p.camera_flags = r.flags;
    return p;
}

}  // namespace

TEST(FollowCamera, OneStepByBandAndLimit) {
    const std::vector<CameraRow> rows = {
        {.what = "far left snaps by 8", .h = 50, .v = 96, .held = 0, .dx = -8},
        {.what = "just left of 108", .h = 105, .v = 96, .held = 0, .dx = -3},
        {.what = "far right snaps by 8", .h = 250, .v = 96, .held = 0, .dx = 8},
        {.what = "just right of 180", .h = 183, .v = 96, .held = 0, .dx = 3},
        {.what = "free band holds still", .h = 140, .v = 96, .held = 0},
        {.what = "free band edge 112 drifts by 4 only when outside", .h = 110, .v = 96, .held = 0, .dx = -2},
        {.what = "fixed anchor 144", .h = 170, .v = 96, .held = 0, .flags = 0x8000, .dx = 4},
        {.what = "fixed anchor close", .h = 146, .v = 96, .held = 0, .flags = 0x8000, .dx = 2},
        {.what = "dive kick leads to the facing side (right)", .h = 120, .v = 96, .held = 0, .pose = 20, .dx = 4},
        {.what = "roll attack facing left leads to 176", .h = 120, .v = 96, .held = 0, .pose = 29, .facing = 1,
         .dx = -4},
        {.what = "long hold right leads to 112", .h = 150, .v = 96, .held = mp::RIGHT, .h_hold = 20, .prev_h = 1,
         .dx = 4},
        {.what = "long hold left leads to 176", .h = 150, .v = 96, .held = mp::LEFT, .lead_right = 1, .h_hold = 20,
         .prev_h = -1, .dx = -4},
        {.what = "short hold against a right lead keeps 112", .h = 150, .v = 96, .held = mp::LEFT, .lead_right = 1,
         .h_hold = 3, .prev_h = -1, .dx = 4},
        {.what = "short hold with the lead keeps the free band", .h = 150, .v = 96, .held = mp::RIGHT,
         .lead_right = 1, .h_hold = 3, .prev_h = 1},
        {.what = "grounded anchor 96", .h = 140, .v = 100, .held = 0, .dy = 2},
        {.what = "grounded anchor 144 from the camera flags' bits 12..14 = 3", .h = 140, .v = 140, .held = 0, .flags = 0x3000, .dy = -2},
        {.what = "airborne band 96..208", .h = 140, .v = 150, .held = 0, .grounded = 0},
        {.what = "airborne below 208", .h = 140, .v = 210, .held = 0, .grounded = 0, .dy = 2},
        {.what = "above line 88 catches up at once", .h = 140, .v = 40, .held = 0, .dy = -48},
        {.what = "below line 216 catches up at once", .h = 140, .v = 300, .held = 0, .grounded = 0, .dy = 84},
        {.what = "gravity lifts the anchor point", .h = 140, .v = 101, .held = 0, .dy = 0, .gravity = 256 * 5},
        {.what = "ninjutsu pose freezes the view", .h = 10, .v = 10, .held = 0, .pose = 64},
    };
    // Each row starts from a fresh player, so one row's hold counts cannot leak into the next.
    for (const CameraRow& r : rows) {
        SCOPED_TRACE(r.what);
        Player p = placed(r);
        p.follow_camera(r.held, r.gravity);
        EXPECT_EQ(p.camera_x, 500 + r.dx);
        EXPECT_EQ(p.camera_y, 600 + r.dy);
    }
}

// Pose 65 is the casting case named in the test; the counters still update while it holds the view
// still.
TEST(FollowCamera, HoldCountersRestartOnAFreshDirectionEvenWhileCasting) {
    Player p(1000, 1000);
    p.animator.pose = 65;
    // 300 ticks run past 255, so both counters stop at 255 rather than wrapping.
    for (int i = 0; i < 300; ++i) p.follow_camera(mp::RIGHT | mp::DOWN, 0);
    EXPECT_EQ(p.camera_h_hold, 255);
    EXPECT_EQ(p.camera_v_hold, 255);
    p.follow_camera(mp::LEFT | mp::DOWN, 0);
    EXPECT_EQ(p.camera_h_hold, 1);
    EXPECT_EQ(p.camera_v_hold, 255);
    // From left (-1, all bits set) to right (+1): no new bit, the count goes on.
    p.follow_camera(mp::RIGHT, 0);
    EXPECT_EQ(p.camera_h_hold, 2);
    // Letting go brings no new bit either: the count stays.
    EXPECT_EQ(p.camera_v_hold, 255);
    // Releasing every direction neither restarts nor advances the count.
    p.follow_camera(0, 0);
    EXPECT_EQ(p.camera_h_hold, 2);
    // Right after nothing held is a fresh direction again, so the count restarts at 1.
    p.follow_camera(mp::RIGHT, 0);
    EXPECT_EQ(p.camera_h_hold, 1);
    p.follow_camera(mp::UP, 0);
    EXPECT_EQ(p.camera_v_hold, 1);
}

TEST(FollowCamera, LookingUpSettlesAtLine208TwoPixelsPerTick) {
    Player p(1000, 1000);
    p.grounded = 1;
    // Starts with the player on screen at (144, 96), which matches the grounded anchors, so
    // nothing else moves the view.
    p.camera_x = 1000 - 144;
    p.camera_y = 1000 - 96;
    std::vector<std::int32_t> ys;
    for (int tick = 1; tick <= 120; ++tick) {
        p.follow_camera(mp::UP, 0);
        ys.push_back(p.camera_y);
        // Nothing moves before the count reaches 48.
        if (tick < 48) {
            EXPECT_EQ(p.camera_y, 1000 - 96) << tick;
        }
    }
    // ys[47] is tick 48, the first tick to move, and ys[48] is the second, 2 pixels further.
    EXPECT_EQ(ys[47], 1000 - 96 - 2);
    EXPECT_EQ(ys[48], 1000 - 96 - 4);
    EXPECT_EQ(p.camera_y, 1000 - 208);
    // Pressing another button restarts the count; the view goes back down.
    p.follow_camera(mp::UP | mp::ATTACK, 0);
    // An extra button resets the vertical count to 0, so the 208 look is dropped and the view
    // heads back toward 96 at 2 pixels per tick.
    EXPECT_EQ(p.camera_v_hold, 0);
    EXPECT_EQ(p.camera_y, 1000 - 208 + 2);
    // Looking down after 48 ticks settles at line 96 again.
    for (int tick = 0; tick < 200; ++tick) p.follow_camera(mp::DOWN, 0);
    EXPECT_EQ(p.camera_y, 1000 - 96);
}

// Gravity 520 is 2 whole pixels (520 / 256), so on normal ground the anchor point rises from 96 to
// 94 and the camera steps up by 2.
TEST(FollowCamera, MudKeepsTheGravityOutOfTheAnchor) {
    Player p(1000, 1000);
    p.grounded = 1;
    p.floor_material = 12;
    p.camera_x = 1000 - 144;
    p.camera_y = 1000 - 96;
    p.follow_camera(0, 52 * 10);
    EXPECT_EQ(p.camera_y, 1000 - 96);
    p.floor_material = 1;
    p.follow_camera(0, 52 * 10);
    EXPECT_EQ(p.camera_y, 1000 - 96 - 2);
}
