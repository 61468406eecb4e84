#include "game/movement/player/update.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace movement::player::update {

using event::PlayerEvent;

std::uint32_t decision_pose(std::uint32_t pose) {
    switch (pose) {
    case 6: return 5;
    case 13: return 12;
    case 15: return 11;
    case 19: return 18;
    case 26: return 2;
    case 27: return 4;
    case 35: return 34;
    case 38: return 37;
    case 55: return 52;
    case 63: return 61;
    default: return pose;
    }
}

// The cartridge's table leaves out the standing poses 0, 1 and 3, which the
// attack kinds, the animator and the forced attack (pose 1 with Attack) all
// start from; they are allowed here.
bool attack_allowed(std::uint32_t pose, bool grounded0, bool finished) {
    if (pose >= animation::POSE_NINJUTSU) return false;
    if (pose <= 4 || any_of(pose, {6, 13, 19, 23, 35, 38, 48, 51, 55, 56, 59}) || in_range(pose, 8, 11) ||
        in_range(pose, 15, 17) || in_range(pose, 26, 28) || in_range(pose, 31, 33)) {
        return true;
    }
    if (pose == 22) return !grounded0;
    if (pose == 25) return !grounded0 || finished;
    if (any_of(pose, {40, 44, 45, 47, 50, 58})) return finished;
    return false;
}

std::int32_t thrown_speed(std::uint16_t counter) {
    const std::uint32_t i = counter / 64u;
    static constexpr std::array<std::uint8_t, 13> HEAD = {0, 0, 0, 0, 8, 7, 6, 5, 4, 4, 4, 4, 8};
    if (i < HEAD.size()) return HEAD[i];
    if (i <= 26) return 4;
    if (i == 27) return 3;
    if (i <= 41) return 2;
    if (i <= 43) return 1;
    return 0;
}

std::optional<Override> override_for(PlayerEvent action) {
    switch (action) {
    case PlayerEvent::WalkRight: return Override{2, RIGHT, 0, 6};
    case PlayerEvent::WalkLeft: return Override{2, LEFT, 0, 6};
    case PlayerEvent::Stand: return Override{1, 0, 0, 2};
    case PlayerEvent::Ninjutsu: return Override{1, 0, NINJUTSU, 2};
    case PlayerEvent::Attack: return Override{1, 0, ATTACK, 2};
    case PlayerEvent::Jump: return Override{1, JUMP, JUMP, 2};
    default: return std::nullopt;
    }
}

std::int32_t snap8(std::int32_t y) {
    const std::int64_t unit = 8 * 256;
    const std::int64_t v = std::int64_t{y} + unit / 2;
    const std::int64_t q = v >= 0 ? v / unit : -((-v + unit - 1) / unit);
    return static_cast<std::int32_t>(q * unit);
}

bool refuses_ninjutsu(std::uint32_t pose) {
    return any_of(pose, {5, 6, 7, 12, 13, 14, 18, 19, 20, 22, 24, 29, 30, 54, 62}) || in_range(pose, 34, 47) ||
           pose >= animation::POSE_NINJUTSU;
}

bool allows_jump(std::uint32_t pose, std::uint16_t frame_index) {
    return pose <= 15 || any_of(pose, {21, 23, 24, 26, 27, 28, 31}) ||
           (pose == animation::POSE_AIR && frame_index == 4);
}

std::optional<std::uint8_t> attack_kind(std::uint32_t pose, bool grounded0, bool down) {
    const bool low = !grounded0 && down;
    if (pose <= 4 || pose == 26 || pose == 27) return 0;
    if (in_range(pose, 8, 11) || pose == 15) return 1;
    switch (pose) {
    case animation::POSE_AIR: return low ? 4 : 2;
    case animation::POSE_FLIP: return 6;
    case 22: return grounded0 ? std::nullopt : std::optional<std::uint8_t>{2};
    case animation::POSE_WALL_JUMP: return low ? 4 : 3;
    case animation::POSE_ROLL: return 5;
    case animation::POSE_HANG: return 7;
    default: return std::nullopt;
    }
}

}  // namespace movement::player::update
