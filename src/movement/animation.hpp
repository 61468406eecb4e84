#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The hero's pose selector: picks one of the 76 player animations from the facts
// of the tick, steps the pose's 8.8 frame counter and yields the frame to draw.
namespace movement::animation {

// What the player tick knows about the tick, in the order the rules read it.
struct AnimContext {
    // A ninjutsu kind (0..3) started this tick.
    std::optional<std::uint8_t> special;
    // A pose forced by a hit this tick.
    std::optional<std::uint32_t> forced;
    // Vertical speed at the start of the tick (24.8).
    std::int32_t vy0 = 0;
    // Right minus Left.
    std::int32_t dir = 0;
    bool grounded0 = false;
    bool jump_press = false;
    bool direction_changed = false;
    bool dash_start = false;
    bool crouch = false;
    bool down_held = false;
    bool attack_held = false;
    bool attack_pressed = false;
    bool any_pressed = false;  // any of Jump, Attack, Ninjutsu
    bool guard = false;
    bool head_contact = false;
    bool blocked_ahead = false;
    bool hanging = false;
    bool drop = false;
    bool head_blocked = false;
    bool near_floor = false;
    bool blocked = false;
    bool landed_against_wall = false;
    bool soft_landing = false;
    bool powered = false;
    // 0 close attack started, 1 projectile thrown, 2 nothing started.
    std::uint8_t attack_result = 2;
    // 2 none, 1 climb, 0 drop.
    std::uint8_t hang_action = 2;
    // 255 none, 0 flip, 1 wall jump, 2 ceiling grab.
    std::uint8_t air_action = 255;
};

// The frame a tick shows and the length of the pose's sequence.
struct FrameStep {
    std::uint16_t frame = 0;
    std::size_t length = 0;
};

// The poses the rules name, by what the rules make of them. The pose stays a
// plain number (0..75): the rules also compare ranges of poses and cast
// ninjutsu kind k as pose 64 + k; poses no rule tells apart keep their number.
enum Pose : std::uint32_t {
    POSE_STAND = 1,
    POSE_WALK = 2,
    POSE_GUARD = 3,
    POSE_GUARD_WALK = 4,
    POSE_SLASH = 5,
    POSE_SLASH_POWERED = 6,
    POSE_THROW = 7,
    POSE_CROUCH = 8,
    POSE_CROUCH_WALK = 9,
    POSE_CROUCH_GUARD = 10,
    POSE_CROUCH_GUARD_WALK = 11,
    POSE_CROUCH_SLASH = 12,
    POSE_CROUCH_SLASH_POWERED = 13,
    POSE_CROUCH_THROW = 14,
    POSE_CROUCH_GUARD_WALK_POWERED = 15,
    POSE_AIR = 16,
    POSE_FLIP = 17,
    POSE_AIR_SLASH = 18,
    POSE_AIR_SLASH_POWERED = 19,
    POSE_DIVE_KICK = 20,
    POSE_AIR_THROW = 22,
    POSE_FOLLOW_UP_SLASH = 24,
    POSE_WALL_JUMP = 25,
    POSE_WALK_POWERED = 26,
    POSE_GUARD_WALK_POWERED = 27,
    POSE_ROLL = 28,
    POSE_ROLL_ATTACK = 29,
    POSE_HANG = 32,
    POSE_HANG_SLASH = 34,
    POSE_HANG_SLASH_POWERED = 35,
    POSE_HANG_THROW = 36,
    POSE_WALL_SLASH = 37,
    POSE_WALL_SLASH_POWERED = 38,
    POSE_WALL_THROW = 39,
    // The hit reactions: a plain hit, a hit of 2 or more damage, a shock.
    POSE_HURT = 40,
    POSE_KNOCKDOWN = 44,
    POSE_SHOCKED = 47,
    // The thrown sequence and the death it may end in.
    POSE_THROWN = 45,
    POSE_THROWN_END = 46,
    // Casting ninjutsu kind k is pose POSE_NINJUTSU + k.
    POSE_NINJUTSU = 64,
};

inline constexpr std::uint32_t POSE_COUNT = 76;

// Poses no rule of the animator or the tick changes once entered.
constexpr bool locked(std::uint32_t pose) {
    return pose == 30 || pose == 41 || pose == 42 || pose == 43 || pose == POSE_THROWN_END || pose == 54 ||
           pose == 62;
}

struct PlayerAnimator {
    std::uint32_t pose = POSE_STAND;
    // The frame number (0..201) chosen by the last `tick`.
    std::uint16_t frame = 1;
    // 8.8: the high byte is the frame index within the pose's sequence.
    std::uint16_t counter = 0;
    // 2 none; 1 put into pose 16 while falling; 0 landed or settled.
    std::uint8_t air_entry = 2;
    bool finished = false;
    // A dash roll (pose 28) is pending: a landing continues the roll.
    bool landing = false;

    void handle(const AnimContext& ctx);
    void buttons(const AnimContext& ctx);
    FrameStep tick(const AnimContext& ctx);

    // The steps `handle` dispatches to.
    void guard(const AnimContext& ctx);
    void crouch_guard(const AnimContext& ctx);
    void jump(const AnimContext& ctx);
    void wall(const AnimContext& ctx);
    void hang(const AnimContext& ctx);
    void settle(const AnimContext& ctx);

    // Writes pose and counter, clearing finished and the landing flag.
    void set(std::uint32_t p, std::uint16_t c);

    std::uint16_t frame_index() const { return static_cast<std::uint16_t>(counter >> 8); }

private:
    void land(const AnimContext& ctx);
    void fall(const AnimContext& ctx);
    void land_or_roll(const AnimContext& ctx);
    // Falls when neither on the ground nor near it; says whether it did.
    bool fell(const AnimContext& ctx);
    void ground_rules(const AnimContext& ctx);
};

}  // namespace movement::animation
