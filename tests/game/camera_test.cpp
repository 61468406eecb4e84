#include "game/camera.hpp"

#include <gtest/gtest.h>

#include "game/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using game::camera::CameraAutoScroll;

TEST(CameraAutoScroll, WordDecodesSpeedDirectionAndStart) {
    struct Case {
        std::uint16_t word;
        std::int32_t speed_x, speed_y;
        bool horizontal, vertical, running;
    };
    const Case cases[] = {
        {0x1001, 0, 0, false, false, false},                 // neither axis: nothing
        {0x1006, 0x10000, 0, true, false, true},             // right, running
        {0x1016, -0x10000, 0, true, false, true},            // left
        {0x0808, 0, 0x8000, false, true, false},             // down, waits for a start
        {0x082A, 0, -0x8000, false, true, true},             // up
        {0x020E, 0x2000, 0x2000, true, true, true},          // both axes
    };
    for (const auto& c : cases) {
        const CameraAutoScroll s(c.word, 100, 200);
        EXPECT_EQ(s.speed_x, c.speed_x) << std::hex << c.word;
        EXPECT_EQ(s.speed_y, c.speed_y) << std::hex << c.word;
        EXPECT_EQ(s.horizontal, c.horizontal) << std::hex << c.word;
        EXPECT_EQ(s.vertical, c.vertical) << std::hex << c.word;
        EXPECT_EQ(s.running, c.running) << std::hex << c.word;
        EXPECT_EQ(s.delay, c.running) << std::hex << c.word;
        EXPECT_EQ(std::pair(s.x, s.y), std::pair(100, 200));
    }
}

TEST(CameraAutoScroll, FirstTickWaitsThenWholePixelsWithAFraction) {
    // Up at 1/16 pixel a tick: nothing on the delayed first tick, then y − 1
    // with fraction $F000 on the next, and a pixel every 16 ticks after.
    CameraAutoScroll s(0x012A, 0, 100);
    s.tick();
    EXPECT_EQ(s.y, 100);
    EXPECT_EQ(s.step_y, 0);
    s.tick();
    EXPECT_EQ(s.y, 99);
    EXPECT_EQ(s.fraction_y, 0xF000);
    EXPECT_EQ(s.step_y, -4096);
    for (int i = 0; i < 15; ++i) s.tick();
    EXPECT_EQ(s.y, 99);
    s.tick();
    EXPECT_EQ(s.y, 98);
    // A scroll that is not running never moves by itself.
    CameraAutoScroll idle(0x0104, 50, 0);
    for (int i = 0; i < 40; ++i) idle.tick();
    EXPECT_EQ(idle.x, 50);
}

TEST(GameCamera, ModelClampsIntoThePartsLimitsAndFollowsTheScroll) {
    game::Game g = support::fresh_game();
    const auto [min_x, max_x] = g.camera_bounds[0].x;
    const auto [min_y, max_y] = g.camera_bounds[0].y;
    struct Case {
        std::int32_t x, y, want_x, want_y;
    };
    const Case cases[] = {
        {min_x - 50, min_y - 1, min_x, min_y},
        {max_x + 70, max_y + 9, std::max(min_x, max_x), std::max(min_y, max_y)},
        {min_x + 1, min_y + 1, min_x + 1, std::min(min_y + 1, std::max(min_y, max_y))},
    };
    // Forest 1-1 holds its camera at a fixed height.
    const auto fixed_y = g.scroll_model().fixed_camera_y;
    ASSERT_FALSE(g.scroll_model().fixed_camera_x);
    for (const auto& c : cases) {
        g.player.camera_x = c.x;
        g.player.camera_y = c.y;
        g.apply_camera_model();
        EXPECT_EQ(g.player.camera_x, c.want_x);
        EXPECT_EQ(g.player.camera_y, fixed_y.value_or(c.want_y));
    }
    // A running horizontal scroll drives the camera; a waiting one follows it.
    g.auto_scroll = CameraAutoScroll(0x1006, min_x + 3, 0);
    g.apply_camera_model();
    EXPECT_EQ(g.player.camera_x, min_x + 3);
    g.auto_scroll = CameraAutoScroll(0x1004, 999, 0);
    g.auto_scroll.fraction_x = 0x1234;
    g.player.camera_x = min_x + 2;
    g.apply_camera_model();
    EXPECT_EQ(g.auto_scroll.x, min_x + 2);
    EXPECT_EQ(g.auto_scroll.fraction_x, 0);
}

TEST(GameCamera, HandOverAccumulatesTheVerticalScroll) {
    game::Game g = support::fresh_game();
    const std::int64_t start = g.scroll_y;
    g.player.camera_y += 3;
    g.sync_stage_camera();
    EXPECT_EQ(g.scroll_y, start + 3 * 65536);
    EXPECT_EQ(g.viewer.camera_y_fixed, g.scroll_y);
    EXPECT_EQ(g.viewer.camera.second, g.player.camera_y);
    // With a running vertical scroll, twice its step when the camera is on it.
    g.auto_scroll = CameraAutoScroll(0x010A, g.player.camera_x, g.player.camera_y);
    g.auto_scroll.step_y = 4096;
    const std::int64_t before = g.scroll_y;
    g.sync_stage_camera();
    EXPECT_EQ(g.scroll_y, before + 8192);
    g.auto_scroll.y += 1;
    g.sync_stage_camera();
    EXPECT_EQ(g.scroll_y, before + 8192);
}

TEST(GameCamera, PlayerIsKeptInsideThePicture) {
    game::Game g = support::fresh_game();
    g.player.camera_x = 100;
    g.player.camera_y = 50;
    struct Case {
        std::int32_t x, y, want_x, want_y;
    };
    const Case cases[] = {
        {(132 << 8) | 0x40, (300 << 8) | 0x11, (132 << 8) | 0x40, (300 << 8) | 0x11},  // at +32: rewritten the same
        {(20 << 8) | 0x80, 300 << 8, (132 << 8) | 0x80, 300 << 8},
        {(389 << 8) | 0x05, 300 << 8, (388 << 8) | 0x05, 300 << 8},                    // +289 goes back to +288
        {200 << 8, (60 << 8) | 0x22, 200 << 8, (66 << 8) | 0x22},
    };
    for (const auto& c : cases) {
        g.player.x = c.x;
        g.player.y = c.y;
        g.clamp_player_to_screen();
        EXPECT_EQ(g.player.x, c.want_x);
        EXPECT_EQ(g.player.y, c.want_y);
    }
    // Above the stage's top the vertical rule does not apply.
    g.player.camera_y = -20;
    g.player.y = -100 << 8;
    g.clamp_player_to_screen();
    EXPECT_EQ(g.player.y, -100 << 8);
}

TEST(GameCamera, ArenaAdvancesToItsEndAndClearsTheStage) {
    game::Game g = support::fresh_game();
    const std::int32_t end_x = g.section().decoded(5);
    const std::int32_t end_y = g.section().word12;
    g.arena = game::Arena{end_x - 6, end_y + 2, 0};
    g.combat.lists.enemies.clear();
    g.advance_arena(0);
    EXPECT_EQ((std::tuple{g.arena->x, g.arena->y, g.arena->phase}), (std::tuple{end_x - 2, end_y + 1, 0}));
    g.advance_arena(0);
    EXPECT_EQ((std::tuple{g.arena->x, g.arena->y, g.arena->phase}), (std::tuple{end_x + 2, end_y, 1}));
    EXPECT_EQ(std::pair(g.player.camera_x, g.player.camera_y), std::pair(end_x + 2, end_y));
    EXPECT_NE(g.flags & game::STAGE_CLEAR, 0);
    // Past its end by at most 4 pixels; the camera limits follow the arena.
    g.advance_arena(0);
    EXPECT_EQ(g.arena->x, end_x + 2);
    EXPECT_EQ(g.view_camera_limits(), std::pair(end_x + 2, end_x + 2));
}

}  // namespace
