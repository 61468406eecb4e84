// The camera model: the part's limits, the automatic scroll, the camera-lock
// arenas, the player kept in the picture, and the hand-over to the scene.

#include "game/camera.hpp"

#include <algorithm>

#include "base/wrap.hpp"
#include "game/game.hpp"

namespace game {

namespace camera {

namespace {

// One axis: the 16.16 sum of the fraction and the speed moves the position by
// its whole part, rounded toward minus infinity.
void advance(std::int32_t& position, std::uint16_t& fraction, std::int32_t speed) {
    // The shift is arithmetic. Example: fraction 0 and speed -0x1000 sum to -4096, which moves the
    // position by -1 and leaves fraction 0xF000.
    const std::int64_t sum = std::int64_t{fraction} + speed;
    position = wrap::add32(position, static_cast<std::int32_t>(sum >> 16));
    fraction = static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace

CameraAutoScroll::CameraAutoScroll(std::uint16_t word, std::int32_t camera_x, std::int32_t camera_y)
    : y(camera_y), x(camera_x) {
    // With neither axis bit set, the speeds stay 0 and the scroll is inactive.
    if ((word & 0x000C) == 0) return;
    // Speed byte 16 gives 65536, one pixel per tick; byte 4 gives a quarter pixel.
    const std::int32_t speed = static_cast<std::int32_t>((word >> 8) & 0xFF) * 4096;
    if (word & 0x0008) speed_y = (word & 0x0020) ? -speed : speed;
    if (word & 0x0004) speed_x = (word & 0x0010) ? -speed : speed;
    vertical = (word & 0x0008) != 0;
    horizontal = (word & 0x0004) != 0;
    // running and delay start together, so the first tick only clears delay and motion begins on
    // the second.
    running = delay = (word & 0x0002) != 0;
}

void CameraAutoScroll::rearm(std::uint16_t word, std::int32_t camera_x, std::int32_t camera_y) {
    x = camera_x;
    y = camera_y;
    // The speeds and fractions are left alone. With bits 0 and 1 both set, the scroll runs and
    // skips one tick; with bit 0 alone it neither runs nor delays.
    step_y = 0;
    vertical = (word & 0x0008) != 0;
    horizontal = (word & 0x0004) != 0;
    const bool waits = (word & 0x0001) != 0;
    running = !waits || (word & 0x0002) != 0;
    delay = waits && (word & 0x0002) != 0;
}

void CameraAutoScroll::tick() {
    // step_y is cleared on every call, so it is non-zero only on a tick that moved vertically;
    // sync_stage_camera reads it.
    step_y = 0;
    if (!vertical && !horizontal) return;
    if (delay) {
        delay = false;
        return;
    }
    // A scroll that is not running stays put here; apply_camera_model pulls its position to the
    // camera instead.
    if (!running) return;
    if (vertical) {
        step_y = speed_y;
        advance(y, fraction_y, speed_y);
    }
    if (horizontal) advance(x, fraction_x, speed_x);
}

}  // namespace camera

namespace {

// Below `lo` gives lo, else the smaller of v and the larger of lo and hi.
std::int32_t clamp_camera(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    // If hi < lo the result is always lo. Example: v 500, lo 0, hi -10 gives 0.
    if (v < lo) return lo;
    return std::min(v, std::max(lo, hi));
}

}  // namespace

// The part's horizontal limits, with the forest's event keeping the camera
// off its first 256 pixels.
static std::pair<std::int32_t, std::int32_t> part_limits_x(const Game& g) {
    auto [minx, maxx] = g.camera_bounds[g.stage.part].x;
    // The forest event only raises the left limit, and only once its value exceeds 1.
    if (g.viewer.forest_event && *g.viewer.forest_event > 1) minx = std::max(minx, 256);
    return {minx, maxx};
}

void Game::apply_camera_model() {
    const auto [minx, maxx] = part_limits_x(*this);
    const auto [miny, maxy] = camera_bounds[stage.part].y;
    const auto& model = scroll_model();
    // A fixed camera axis from the scroll model overrides the clamp.
    player.camera_x = model.fixed_camera_x ? *model.fixed_camera_x : clamp_camera(player.camera_x, minx, maxx);
    player.camera_y = model.fixed_camera_y ? *model.fixed_camera_y : clamp_camera(player.camera_y, miny, maxy);
    // A running scroll drives its axis of the camera; a waiting one follows it.
    const auto follow = [&](bool axis, std::int32_t& camera, std::int32_t& scrolled, std::uint16_t& fraction,
                            std::int32_t lo, std::int32_t hi) {
        if (!axis) return;
        // A running scroll sets the camera from its own position, clamped. A waiting one copies
        // the camera and zeroes its fraction, so it starts on a whole pixel.
        if (auto_scroll.running) {
            camera = clamp_camera(scrolled, lo, hi);
        } else {
            scrolled = camera;
            fraction = 0;
        }
    };
    follow(auto_scroll.vertical, player.camera_y, auto_scroll.y, auto_scroll.fraction_y, miny, maxy);
    follow(auto_scroll.horizontal, player.camera_x, auto_scroll.x, auto_scroll.fraction_x, minx, maxx);
}

std::pair<std::int32_t, std::int32_t> Game::view_camera_limits() const {
    // In an arena both limits are the arena x. In a boss part that holds or locks the camera, both
    // are the current camera x. Either way the view cannot move horizontally.
    if (arena) return {arena->x, arena->x};
    const bool boss_part = (section().mode & BOSS_PART) != 0;
    if (boss_part && (scroll_model().arena_hold || combat.input.camera_locked != 0)) {
        return {player.camera_x, player.camera_x};
    }
    return part_limits_x(*this);
}

void Game::sync_stage_camera() {
    viewer.bounds_override = view_camera_limits();
    const std::int32_t c = player.camera_y;
    std::int64_t step;
    // While a vertical scroll runs, the 16.16 scroll only grows on ticks where the camera sits at
    // the scroll's y. Otherwise it follows the camera's pixel change: a 3-pixel move adds 3 *
    // 65536.
    if (auto_scroll.vertical && auto_scroll.running) {
        step = c == auto_scroll.y ? 2 * std::int64_t{auto_scroll.step_y} : 0;
    } else {
        step = (std::int64_t{c} - last_camera_y) * 65536;
    }
    scroll_y += step;
    last_camera_y = c;
    viewer.camera = {player.camera_x, c};
    viewer.camera_y_fixed = scroll_y;
}

void Game::clamp_player_to_screen() {
    const std::int32_t px = movement::player::pixel(player.x);
    const std::int32_t fraction_x = player.x & 0xFF;
    // The player's pixel x is held between camera + 32 and camera + 288, and the low byte of x is
    // kept. A pixel x of exactly camera + 32 is also rewritten to that value.
    if (px <= player.camera_x + 32) {
        player.x = movement::player::fixed(player.camera_x + 32) | fraction_x;
    } else if (px > player.camera_x + 288) {
        player.x = movement::player::fixed(player.camera_x + 288) | fraction_x;
    }
    const std::int32_t top = player.camera_y + 16;
    // The top limit applies only when camera_y + 16 is not negative.
    if (top >= 0 && movement::player::pixel(player.y) <= top) {
        player.y = movement::player::fixed(top) | (player.y & 0xFF);
    }
}

void Game::advance_arena(std::uint8_t code) {
    if (!arena) return;
    const std::int32_t end_x = section().decoded(5);
    const std::int32_t end_y = section().word12;
    // x moves 4 per tick while it is at most end_x, so it can pass the end by up to 4. Example: x
    // 100 and end_x 102 reach 104, and only then can phase become 1.
    if (arena->x <= end_x) arena->x += 4;
    if (arena->y < end_y) ++arena->y;
    else if (arena->y > end_y) --arena->y;
    arena->phase = (arena->x > end_x && arena->y == end_y) ? 1 : 0;
    player.camera_x = arena->x;
    player.camera_y = arena->y;
    // The player is clamped to the arena except in a code-3 arena that has arrived.
    if (!(code == 3 && arena->phase == 1)) {
        const std::int32_t lo = movement::player::fixed(arena->x + 32);
        const std::int32_t hi = movement::player::fixed(arena->x + 288);
        player.x = std::clamp(player.x, lo, hi);
    }
    bool all_gone = true;
    for (auto& enemy : combat.lists.enemies) {
        // Enemies more than 32 pixels left of the arena x are put into their dying state, unless
        // their spawn code is 16.
        if (combat.lists.spawns[enemy.spawn].code != 16 && enemy.x < arena->x - 32) enemy.state = play::objects::DYING;
        // A dying enemy counts as gone only while bit 0 of its lingering value is clear.
        const bool gone = enemy.state == play::objects::WAITING ||
                          (enemy.state == play::objects::DYING && (enemy.lingering & 1) == 0);
        all_gone = all_gone && gone;
    }
    // With no enemies at all, all_gone stays true, so arrival alone clears the stage.
    if (arena->phase == 1 && all_gone) flags |= STAGE_CLEAR;
}

bool Game::set_view_width(std::size_t width) {
    // A requested width below render::WIDTH is raised to it.
    const std::size_t w = std::max(width, render::WIDTH);
    // The locked camera x while the camera is held, else the part's limits.
    const auto [l0, r0] = view_camera_limits();
    // The window runs from the left limit (not below 0) to the right limit plus one picture width
    // (not past the part's width).
    const std::pair window{std::max(0, l0), std::min(part_width(), r0 + static_cast<std::int32_t>(render::WIDTH))};
    // Returns true only when the width or the window differs from the stored one.
    const bool changed = w != view_width || window != world_window;
    view_width = w;
    world_window = window;
    return changed;
}

}  // namespace game
