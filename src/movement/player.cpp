/*
 * Builds the player from a pixel spawn in 24.8 units with the camera centred on it, clears the
 * motion a death stops, and yields the pixel anchors read after a tick.
 */
#include "movement/player.hpp"

#include <algorithm>

namespace movement::player {

// The camera is centred but clamped: px 100 gives camera_x 0; py 600 gives min(440, 320) = 320.
Player::Player(std::int32_t px, std::int32_t py)
    : x(fixed(px)),
      y(fixed(py)),
      spawn_x(px),
      spawn_y(py),
      camera_x(std::max(px, 160) - 160),
      camera_y(std::min(std::max(py, 160) - 160, 320)) {
    // A tick makes at most three splashes; keep the game's per-tick take free
    // of allocations.
    splashes.reserve(4);
}

std::pair<std::int32_t, std::int32_t> Player::position() const { return {pixel(x), pixel(y)}; }

void Player::start_death(std::uint32_t pose) {
    animator.set(pose, 0);
    running = 0;
    dash_pending = 0;
    vx = 0;
    if (pose == 41) vy = 0;
    jump_phase.reset();
    jump_press = 0;
    wall_jump_launch = 0;
    push_x = 0;
}

std::array<std::int32_t, 4> Player::anchors() const {
    const std::int32_t g = on_mud() ? 0 : gravity_used;
    // Subtracts through unsigned so an overflow wraps like the 32-bit registers.
    const auto sub = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    };
    return {pixel(sub(x, vx)), pixel(sub(y, vy)), pixel(x), pixel(sub(y, g))};
}

}  // namespace movement::player
