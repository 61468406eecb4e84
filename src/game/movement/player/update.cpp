/*
 * Instantiates the tick for the stage-object terrain laid over the stage layout, so the template
 * in tick.hpp is compiled here. It also defines the pose tables the tick's steps consult. Each
 * table is a pure function of a pose number and a few tick flags. decision_pose folds variants
 * into the pose the physics decides by. attack_allowed, attack_kind, refuses_ninjutsu and
 * allows_jump gate button presses. thrown_speed, override_for and snap8 supply numbers for the
 * thrown sequence, forced actions and 8-pixel alignment.
 */
#include "game/movement/player/update.hpp"

#include "cart/assets/stage_terrain.hpp"
#include "combat/stage_objects/terrain.hpp"
#include "movement/animation.hpp"
#include "game/movement/player/tick.hpp"

#include <array>

namespace movement::player {

// The tick compiled for the terrain the game moves the player on: the stage
// objects laid over the running part's layout.
template void Player::tick_with(std::uint16_t, std::uint16_t,
                                const stage_objects::terrain::ObjectTerrain<assets::StageTerrain>&, const HitReport&,
                                game::GameHooks&);

}  // namespace movement::player

namespace movement::player::update {

using event::PlayerEvent;
using enum animation::Pose;

std::uint32_t decision_pose(std::uint32_t pose) {
    switch (pose) {
    case POSE_SLASH_POWERED: return POSE_SLASH;
    case POSE_CROUCH_SLASH_POWERED: return POSE_CROUCH_SLASH;
    case POSE_CROUCH_GUARD_WALK_POWERED: return POSE_CROUCH_GUARD_WALK;
    case POSE_AIR_SLASH_POWERED: return POSE_AIR_SLASH;
    case POSE_WALK_POWERED: return POSE_WALK;
    case POSE_GUARD_WALK_POWERED: return POSE_GUARD_WALK;
    case POSE_HANG_SLASH_POWERED: return POSE_HANG_SLASH;
    case POSE_WALL_SLASH_POWERED: return POSE_WALL_SLASH;
    // Two poses no rule names.
    case 55: return 52;
    case 63: return 61;
    // Any pose not listed is its own class.
    default: return pose;
    }
}

// The cartridge's table leaves out the standing poses 0, 1 and 3, which the
// attack kinds, the animator and the forced attack (pose 1 with Attack) all
// start from; they are allowed here. Poses no rule names go by number.
bool attack_allowed(std::uint32_t pose, bool grounded0, bool finished) {
    // Checked first, so poses from POSE_NINJUTSU up never attack, whatever grounded0 and finished
    // say.
    if (pose >= POSE_NINJUTSU) return false;
    if (pose <= POSE_GUARD_WALK ||
        any_of(pose, {POSE_SLASH_POWERED, POSE_CROUCH_SLASH_POWERED, POSE_AIR_SLASH_POWERED, 23,
                      POSE_HANG_SLASH_POWERED, POSE_WALL_SLASH_POWERED, 48, 51, 55, 56, 59}) ||
        in_range(pose, POSE_CROUCH, POSE_CROUCH_GUARD_WALK) ||
        in_range(pose, POSE_CROUCH_GUARD_WALK_POWERED, POSE_FLIP) || in_range(pose, POSE_WALK_POWERED, POSE_ROLL) ||
        in_range(pose, 31, 33)) {
        return true;
    }
    if (pose == POSE_AIR_THROW) return !grounded0;
    // On the ground a wall jump must first finish; in the air it may attack at once.
    if (pose == POSE_WALL_JUMP) return !grounded0 || finished;
    // Hit reactions and the thrown pose allow an attack only once finished is set.
    if (any_of(pose, {POSE_HURT, POSE_KNOCKDOWN, POSE_THROWN, POSE_SHOCKED, 50, 58})) return finished;
    return false;
}

std::int32_t thrown_speed(std::uint16_t counter) {
    // Each step lasts 64 counter ticks: counter 300 gives i = 4 and 8 pixels, 1700 gives i = 26
    // and 4, and from 2816 (i = 44) on the speed is 0.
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
    // Walking keeps the counter through frame index 6, the standing overrides only through 2; Jump
    // is written as both held and pressed.
    case PlayerEvent::WalkRight: return Override{POSE_WALK, RIGHT, 0, 6};
    case PlayerEvent::WalkLeft: return Override{POSE_WALK, LEFT, 0, 6};
    case PlayerEvent::Stand: return Override{POSE_STAND, 0, 0, 2};
    case PlayerEvent::Ninjutsu: return Override{POSE_STAND, 0, NINJUTSU, 2};
    case PlayerEvent::Attack: return Override{POSE_STAND, 0, ATTACK, 2};
    case PlayerEvent::Jump: return Override{POSE_STAND, JUMP, JUMP, 2};
    // Other events force no pose or buttons.
    default: return std::nullopt;
    }
}

std::int32_t snap8(std::int32_t y) {
    // One 8-pixel cell in 24.8 is 2048; adding half of it before a floor division rounds to the
    // nearest cell, ties upward.
    const std::int64_t unit = 8 * 256;
    const std::int64_t v = std::int64_t{y} + unit / 2;
    // Negative values round toward minus infinity: -5 pixels gives v = -256, q = -1, so -8 pixels,
    // while 4 pixels gives 8. The 64-bit sum keeps y near the int32 limit from overflowing.
    const std::int64_t q = v >= 0 ? v / unit : -((-v + unit - 1) / unit);
    return static_cast<std::int32_t>(q * unit);
}

// The attacks, the hit reactions, the thrown sequence and the locked poses
// (30, 54, 62 among them) refuse ninjutsu.
bool refuses_ninjutsu(std::uint32_t pose) {
    return any_of(pose, {POSE_SLASH, POSE_SLASH_POWERED, POSE_THROW, POSE_CROUCH_SLASH, POSE_CROUCH_SLASH_POWERED,
                         POSE_CROUCH_THROW, POSE_AIR_SLASH, POSE_AIR_SLASH_POWERED, POSE_DIVE_KICK, POSE_AIR_THROW,
                         POSE_FOLLOW_UP_SLASH, POSE_ROLL_ATTACK, 30, 54, 62}) ||
           in_range(pose, POSE_HANG_SLASH, POSE_SHOCKED) || pose >= POSE_NINJUTSU;
}

bool allows_jump(std::uint32_t pose, std::uint16_t frame_index) {
    // The air pose allows a jump only at frame index 4.
    return pose <= POSE_CROUCH_GUARD_WALK_POWERED ||
           any_of(pose, {21, 23, POSE_FOLLOW_UP_SLASH, POSE_WALK_POWERED, POSE_GUARD_WALK_POWERED, POSE_ROLL, 31}) ||
           (pose == POSE_AIR && frame_index == 4);
}

std::optional<std::uint8_t> attack_kind(std::uint32_t pose, bool grounded0, bool down) {
    // low turns the air and wall-jump attacks into kind 4, which prepare_vertical lifts 16 and
    // sends down at 512 or more.
    const bool low = !grounded0 && down;
    if (pose <= POSE_GUARD_WALK || pose == POSE_WALK_POWERED || pose == POSE_GUARD_WALK_POWERED) return 0;
    if (in_range(pose, POSE_CROUCH, POSE_CROUCH_GUARD_WALK) || pose == POSE_CROUCH_GUARD_WALK_POWERED) return 1;
    switch (pose) {
    case POSE_AIR: return low ? 4 : 2;
    case POSE_FLIP: return 6;
    // Like attack_allowed, the air throw attacks only while airborne.
    case POSE_AIR_THROW: return grounded0 ? std::nullopt : std::optional<std::uint8_t>{2};
    case POSE_WALL_JUMP: return low ? 4 : 3;
    case POSE_ROLL: return 5;
    case POSE_HANG: return 7;
    default: return std::nullopt;
    }
}

}  // namespace movement::player::update
