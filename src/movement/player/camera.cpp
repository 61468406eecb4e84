#include "movement/animation.hpp"
#include "movement/player.hpp"

#include <algorithm>

namespace movement::player {

namespace {

// The hold counter restarts when the new direction has a bit the previous one
// lacked (compared as 16-bit words, as the cartridge does) and counts, capped at
// 255, while a direction is held.
void count_hold(std::uint8_t& counter, std::int32_t& previous, std::int32_t d) {
    const std::uint32_t fresh = static_cast<std::uint32_t>(d) & ~static_cast<std::uint32_t>(previous);
    if ((fresh & 0xFFFFu) != 0) counter = 0;
    previous = d;
    if (d != 0 && counter < 255) ++counter;
}

std::int32_t direction(std::uint16_t held, std::uint16_t minus, std::uint16_t plus) {
    return ((held & plus) != 0 ? 1 : 0) - ((held & minus) != 0 ? 1 : 0);
}

// Moves the anchor toward the band lo..hi by at most `limit` pixels.
std::int32_t toward(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t limit) {
    if (v < lo) return std::max(v - lo, -limit);
    if (v > hi) return std::min(v - hi, limit);
    return 0;
}

}  // namespace

void Player::follow_camera(std::uint16_t held, std::int32_t gravity) {
    const std::int32_t dir = direction(held, LEFT, RIGHT);
    const std::int32_t vdir = direction(held, UP, DOWN);
    count_hold(camera_h_hold, camera_prev_h, dir);
    count_hold(camera_v_hold, camera_prev_v, vdir);
    // The view stands still while a ninjutsu is cast.
    if (animator.pose >= animation::POSE_NINJUTSU) return;

    const std::int32_t h = pixel(x) - camera_x;
    if (h < 108) {
        camera_x += std::max(h - 108, -8);
    } else if (h > 180) {
        camera_x += std::min(h - 180, 8);
    } else {
        std::int32_t lo = 112;
        std::int32_t hi = 176;
        const auto lead = [&](bool right) {
            lo = hi = right ? 112 : 176;
        };
        if ((camera_flags & 0x8000u) != 0) {
            lo = hi = 144;
        } else if (animator.pose == animation::POSE_DIVE_KICK || animator.pose == animation::POSE_ROLL_ATTACK) {
            lead_right = facing == 0;
            lead(lead_right != 0);
        } else if (dir == 0) {
            // Free band.
        } else if (camera_h_hold > 16) {
            lead_right = dir > 0;
            lead(lead_right != 0);
        } else if ((dir < 0) == (lead_right != 0)) {
            lead(lead_right != 0);
        }
        camera_x += toward(h, lo, hi, 4);
    }

    const std::int32_t e = on_mud() ? y : wrap_add(y, -gravity);
    const std::int32_t v = pixel(e) - camera_y;
    if (v < 88) {
        camera_y += v - 88;
        return;
    }
    if (v > 216) {
        camera_y += v - 216;
        return;
    }
    std::int32_t lo = 96;
    std::int32_t hi = 208;
    if (grounded != 0 || hanging != 0) {
        std::int32_t t = 96 + static_cast<std::int32_t>((camera_flags >> 12) & 7u) * 16;
        const bool up = (held & UP) != 0;
        const bool down = (held & DOWN) != 0;
        if (up != down) {
            if ((held & (LEFT | RIGHT | JUMP | ATTACK | START | NINJUTSU)) != 0) {
                camera_v_hold = 0;
            } else if (camera_v_hold >= 48) {
                t = up ? 208 : 96;
            }
        }
        lo = hi = t;
    }
    camera_y += toward(v, lo, hi, 2);
}

}  // namespace movement::player
