/*
 * Steps the hero's pose once per tick. `tick` first lets `handle` apply the current pose's own
 * rules: a forced hit pose, then the stance step, then any flip, wall jump or hang the tick asked
 * for. Next `buttons` may start ninjutsu, an attack, a guard or a jump, and the soft and wall
 * landings apply. Only then does `tick` read the pose's sequence and advance the 8.8 counter, so
 * every rule sees the counter and `finished` left by the previous tick. Locked poses skip both
 * rule passes but still animate.
 */
#include "movement/animation.hpp"

#include "movement/tables.hpp"

#include <algorithm>

namespace movement::animation {

namespace {

// Powered stances start at counter 256, frame index 1 of the sequence, instead of index 0.
std::uint16_t powered_counter(const AnimContext& ctx) { return ctx.powered ? 256 : 0; }

}  // namespace

void PlayerAnimator::set(std::uint32_t p, std::uint16_t c) {
    pose = p;
    counter = c;
    finished = false;
    landing = false;
}

void PlayerAnimator::land(const AnimContext& ctx) {
    if (ctx.crouch) {
        set(POSE_CROUCH, 0);
    } else {
        set(POSE_STAND, powered_counter(ctx));
    }
}

// Rising (vy0 < 0) enters pose 16 at counter 256, index 1; otherwise at counter 768, index 3, with
// air_entry 1 marking a fall entered while not rising.
void PlayerAnimator::fall(const AnimContext& ctx) {
    std::uint16_t c = 256;
    if (ctx.vy0 >= 0) {
        air_entry = 1;
        c = 768;
    }
    set(POSE_AIR, c);
}

// On the ground: the roll a dash left pending goes on, otherwise stand or crouch.
void PlayerAnimator::land_or_roll(const AnimContext& ctx) {
    // Restarts the pending roll at counter 0 without changing the pose; any other case stands or
    // crouches via `land`.
    if (landing && pose == POSE_ROLL) {
        counter = 0;
    } else {
        land(ctx);
    }
    landing = false;
    finished = false;
}

bool PlayerAnimator::fell(const AnimContext& ctx) {
    // near_floor counts as ground here, so a step down keeps the current ground pose.
    if (ctx.grounded0 || ctx.near_floor) return false;
    fall(ctx);
    return true;
}

// Back on the ground (or still in the air) after an action.
void PlayerAnimator::settle(const AnimContext& ctx) {
    // Cleared before `fell`, which may set it back to 1 when a fall starts while not rising.
    air_entry = 0;
    if (ctx.hanging) {
        set(POSE_HANG, 0);
    } else if (!fell(ctx)) {
        land_or_roll(ctx);
    }
}

void PlayerAnimator::guard(const AnimContext& ctx) {
    if (fell(ctx)) return;
    // Releasing Attack drops the guard the way `settle` would; the fall test has already run.
    if (!ctx.attack_held) {
        air_entry = 0;
        if (ctx.hanging) {
            set(POSE_HANG, 0);
        } else {
            land_or_roll(ctx);
        }
        return;
    }
    const std::uint32_t walk = ctx.powered ? POSE_GUARD_WALK_POWERED : POSE_GUARD_WALK;
    // Rewriting counter to 0 every tick holds the walk sequence on its first frame for as long as
    // ctx.guard stays set.
    if (ctx.guard) {
        pose = walk;
        counter = 0;
    } else if (ctx.down_held) {
        pose = POSE_CROUCH_GUARD;
        counter = powered_counter(ctx);
    } else if (ctx.dir != 0) {
        pose = walk;
        if (ctx.direction_changed) counter = 0;
        return;
    } else {
        pose = POSE_GUARD;
        counter = powered_counter(ctx);
    }
    finished = false;
    landing = false;
}

void PlayerAnimator::crouch_guard(const AnimContext& ctx) {
    if (fell(ctx)) return;
    if (!ctx.attack_held) {
        set(POSE_CROUCH, 0);
        return;
    }
    if (ctx.guard) {
        pose = POSE_CROUCH_GUARD;
    } else if (ctx.down_held || ctx.head_blocked) {
        if (ctx.dir != 0) {
            pose = ctx.powered ? POSE_CROUCH_GUARD_WALK_POWERED : POSE_CROUCH_GUARD_WALK;
            if (ctx.direction_changed) counter = 0;
            return;
        }
        pose = POSE_CROUCH_GUARD;
    } else {
        pose = POSE_GUARD;
    }
    counter = powered_counter(ctx);
    finished = false;
    landing = false;
}

// Pose 16: the rising frame holds while rising, the falling frame while
// falling, and touching the ground shows the landing frame at once.
void PlayerAnimator::jump(const AnimContext& ctx) {
    if (finished) {
        settle(ctx);
        return;
    }
    // Counter 0..256 (the take-off frame) plays untouched.
    if (counter <= 256) return;
    // Rewriting counter to 256 each tick while rising pins frame index 1: with speed 64 it reaches
    // 320 and is set back to 256 on the next tick.
    if (ctx.vy0 < 0) {
        counter = 256;
    } else if (!ctx.grounded0) {
        // Falling lets the counter run only up to 768, so frame 2 plays out and then index 3
        // holds.
        counter = std::min<std::uint16_t>(counter, 768);
    } else {
        // Touching the ground lifts the counter to at least 1024, frame index 4, in the same tick.
        counter = std::max<std::uint16_t>(counter, 1024);
    }
}

void PlayerAnimator::wall(const AnimContext& ctx) {
    if (finished) {
        settle(ctx);
        return;
    }
    // Grounded, the wall jump skips to index 3 or later. In the air past frame 0, a blocked move
    // turns it into pose 16 (index 1 rising, 3 falling); otherwise index 1 holds while rising and
    // index 2 while falling.
    if (ctx.grounded0) {
        counter = std::max<std::uint16_t>(counter, 768);
    } else if (counter > 256) {
        if (ctx.blocked) {
            pose = POSE_AIR;
            counter = ctx.vy0 < 0 ? 256 : 768;
        } else {
            counter = ctx.vy0 < 0 ? 256 : 512;
        }
    }
}

void PlayerAnimator::hang(const AnimContext& ctx) {
    if (ctx.head_contact) {
        // Acts only when the fraction byte is zero, at the exact start of a frame.
        if ((counter & 0xFFu) != 0) return;
        if (ctx.blocked_ahead) {
            // Hand over hand against a wall: $202B2 names the frame to go back to.
            counter = static_cast<std::uint16_t>(tables::ceiling_frame((counter >> 8) & 7u) * 256u);
        } else if (counter == 1792) {
            counter = 256;
        }
        return;
    }
    // Lost the ceiling: near the floor it lands, or takes pose 32 again when ctx.hanging;
    // otherwise it falls.
    if (ctx.near_floor) {
        air_entry = 0;
        if (ctx.hanging) {
            set(POSE_HANG, 0);
        } else {
            land(ctx);
        }
    } else {
        fall(ctx);
    }
}

void PlayerAnimator::ground_rules(const AnimContext& ctx) {
    if (fell(ctx)) return;
    // Crouch stances stay crouched while crouch holds, walking crouched when a direction is held;
    // otherwise they stand up, or take pose 32 when hanging.
    if (pose == POSE_CROUCH || pose == POSE_CROUCH_WALK) {
        if (ctx.crouch && ctx.dir != 0) {
            pose = POSE_CROUCH_WALK;
            if (ctx.direction_changed) counter = 0;
        } else if (ctx.crouch) {
            set(POSE_CROUCH, 0);
        } else {
            air_entry = 0;
            if (ctx.hanging) {
                set(POSE_HANG, 0);
            } else {
                set(POSE_STAND, powered_counter(ctx));
            }
        }
        return;
    }
    if (pose == POSE_ROLL) {
        // While dash_start holds the roll goes on with landing raised. The first tick without it
        // reaches `land_or_roll` with landing still set, so the roll restarts at counter 0 and the
        // flag clears; the tick after that stands or crouches.
        if (ctx.dash_start) {
            landing = true;
            return;
        }
        air_entry = 0;
        if (ctx.hanging) {
            set(POSE_HANG, 0);
        } else {
            land_or_roll(ctx);
        }
        return;
    }
    // Any other pose below 64 that is still on the ground crouches, starts a roll, walks, or
    // settles into the stand.
    if (ctx.crouch) {
        set(POSE_CROUCH, 0);
    } else if (ctx.dash_start) {
        // A roll starts with landing set, which `land_or_roll` and the wall landing in `tick`
        // read.
        pose = POSE_ROLL;
        counter = 0;
        finished = false;
        landing = true;
    } else if (ctx.dir != 0) {
        pose = ctx.powered ? POSE_WALK_POWERED : POSE_WALK;
        if (ctx.direction_changed) counter = 0;
    } else {
        settle(ctx);
    }
}

namespace {

// The moves that play out and then end: the attacks (an air attack that
// lands goes on standing), flips, hurts, the dive kick, the thrown fall.
// False for any other pose.
bool play_out(PlayerAnimator& a, const AnimContext& ctx) {
    switch (a.pose) {
    case POSE_SLASH:
    case POSE_FOLLOW_UP_SLASH:
        if (a.finished) {
            a.settle(ctx);
        } else if (a.pose == POSE_SLASH && ctx.attack_pressed) {
            a.pose = POSE_FOLLOW_UP_SLASH;
        }
        return true;
    case POSE_SLASH_POWERED:
    case POSE_THROW:
    case POSE_AIR_SLASH:
    case POSE_AIR_SLASH_POWERED:
    case POSE_AIR_THROW:
        if (a.finished) {
            a.settle(ctx);
        } else if (ctx.grounded0) {
            // An air attack that lands goes on as the standing one.
            if (a.pose == POSE_AIR_SLASH) a.pose = POSE_SLASH;
            if (a.pose == POSE_AIR_SLASH_POWERED) a.pose = POSE_SLASH_POWERED;
            if (a.pose == POSE_AIR_THROW) a.pose = POSE_THROW;
        }
        return true;
    case POSE_CROUCH_SLASH:
    case POSE_CROUCH_SLASH_POWERED:
    case POSE_CROUCH_THROW:
        // Crouch attacks always end in the crouch, even if the ground has gone.
        if (a.finished) a.set(POSE_CROUCH, 0);
        return true;
    case POSE_FLIP:
    case POSE_ROLL_ATTACK:
    case POSE_HURT:
    case POSE_KNOCKDOWN:
    case POSE_SHOCKED:
        if (a.finished) {
            // A finished flip, roll attack or hit reaction ends crouched on the ground; in the air
            // `settle` makes it fall or hang.
            if (ctx.grounded0) {
                a.set(POSE_CROUCH, 0);
            } else {
                a.settle(ctx);
            }
        }
        return true;
    case POSE_DIVE_KICK:
        // The kick ends on the ground, or unblocked once its sequence ends. While blocked it goes
        // on only with the head in contact, still in frame 0 and not finished.
        if (ctx.grounded0 || (!ctx.blocked && a.finished) ||
            (ctx.blocked && (!ctx.head_contact || a.finished || a.counter >= 256))) {
            a.settle(ctx);
        } else if (ctx.vy0 >= 0 && a.frame_index() == 2) {
            a.counter = 512;
        }
        return true;
    case POSE_HANG_SLASH:
    case POSE_HANG_SLASH_POWERED:
    case POSE_HANG_THROW:
        // Hang attacks return to pose 32 once their sequence ends.
        if (a.finished) a.set(POSE_HANG, 0);
        return true;
    case POSE_WALL_SLASH:
    case POSE_WALL_SLASH_POWERED:
    case POSE_WALL_THROW:
    case POSE_THROWN:
        if (a.finished) a.settle(ctx);
        return true;
    default:
        return false;
    }
}

// The jump the tick asked for: a flip, a wall jump or a hang.
void take_air_action(PlayerAnimator& a, std::uint8_t air_action) {
    // Runs after the pose rules, so a requested flip, wall jump or hang overrides whatever they
    // chose; 255, or any value above 2, changes nothing.
    switch (air_action) {
    case 0:
        a.set(POSE_FLIP, 0);
        break;
    case 1:
        a.set(POSE_WALL_JUMP, 0);
        break;
    case 2:
        a.set(POSE_HANG, 0);
        break;
    default:
        break;
    }
}

}  // namespace

void PlayerAnimator::handle(const AnimContext& ctx) {
    if (locked(pose)) return;
    // The forced pose replaces the current one before the dispatch, so its own rules already run
    // this tick.
    if (ctx.forced) {
        pose = *ctx.forced;
        counter = 0;
        finished = false;
        // A forced roll keeps its pending landing.
        if (pose != POSE_ROLL) landing = false;
    }
    switch (pose) {
    case POSE_GUARD:
    case POSE_GUARD_WALK:
    case POSE_GUARD_WALK_POWERED:
        guard(ctx);
        break;
    case POSE_CROUCH_GUARD:
    case POSE_CROUCH_GUARD_WALK:
    case POSE_CROUCH_GUARD_WALK_POWERED:
        crouch_guard(ctx);
        break;
    case POSE_AIR:
        jump(ctx);
        break;
    case POSE_WALL_JUMP:
        wall(ctx);
        break;
    case POSE_HANG:
        hang(ctx);
        break;
    default:
        if (play_out(*this, ctx)) break;
        // Ninjutsu poses (64 and up) stay until their sequence ends, then settle; every other pose
        // below 64 not handled above follows the ground rules.
        if (pose >= POSE_NINJUTSU) {
            if (finished) settle(ctx);
        } else {
            ground_rules(ctx);
        }
        break;
    }
    take_air_action(*this, ctx.air_action);
}

// Runs after `handle`, so a button can replace the pose it chose. A ninjutsu start wins over
// everything: kind k casts pose 64 + k, e.g. kind 2 is pose 66.
void PlayerAnimator::buttons(const AnimContext& ctx) {
    if (locked(pose)) return;
    if (ctx.special) {
        set(POSE_NINJUTSU + *ctx.special, 0);
        return;
    }
    // No attack started: a climb enters pose 16 at 256 (rising frame), a drop at 768 (falling
    // frame); then Jump restarts pose 16 at frame 0 unless in a hit reaction.
    if (ctx.attack_result == 2) {
        if (ctx.hang_action == 0) {
            set(POSE_AIR, 768);
        } else if (ctx.hang_action == 1) {
            set(POSE_AIR, 256);
        } else if (ctx.drop) {
            set(POSE_AIR, 768);
        }
        if (ctx.jump_press) {
            if (pose != POSE_HURT && pose != POSE_KNOCKDOWN && pose != POSE_SHOCKED) set(POSE_AIR, 0);
        } else if (ctx.attack_held && !ctx.any_pressed) {
            // Holding Attack raises the guard.
            switch (pose) {
            case POSE_STAND:
                set(POSE_GUARD, powered_counter(ctx));
                break;
            case POSE_WALK:
                set(ctx.powered ? POSE_GUARD_WALK_POWERED : POSE_GUARD_WALK, 0);
                break;
            case POSE_CROUCH:
                set(POSE_CROUCH_GUARD, powered_counter(ctx));
                break;
            case POSE_CROUCH_WALK:
                set(ctx.powered ? POSE_CROUCH_GUARD_WALK_POWERED : POSE_CROUCH_GUARD_WALK, 0);
                break;
            case POSE_WALK_POWERED:
                set(POSE_GUARD_WALK_POWERED, 0);
                break;
            default:
                break;
            }
        }
        return;
    }
    // An attack started: the throw or slash pose of the stance; the powered
    // slash is the one after the plain one.
    std::uint32_t throw_pose = 0;
    std::uint32_t slash_pose = 0;
    // low_air makes any attack from pose 16 or a wall jump a dive kick, whatever attack_result
    // says.
    const bool low_air = !ctx.grounded0 && ctx.down_held;
    // Standing stances (poses 0 to 4 and both powered walks) attack standing.
    if (pose <= POSE_GUARD_WALK || pose == POSE_WALK_POWERED || pose == POSE_GUARD_WALK_POWERED) {
        throw_pose = POSE_THROW;
        slash_pose = POSE_SLASH;
    } else if ((pose >= POSE_CROUCH && pose <= POSE_CROUCH_GUARD_WALK) || pose == POSE_CROUCH_GUARD_WALK_POWERED) {
        throw_pose = POSE_CROUCH_THROW;
        slash_pose = POSE_CROUCH_SLASH;
    } else if ((pose == POSE_AIR || pose == POSE_WALL_JUMP) && low_air) {
        set(POSE_DIVE_KICK, 0);
        return;
    } else if (pose == POSE_AIR || (pose == POSE_AIR_THROW && !ctx.grounded0)) {
        throw_pose = POSE_AIR_THROW;
        slash_pose = POSE_AIR_SLASH;
    } else if (pose == POSE_WALL_JUMP) {
        throw_pose = POSE_WALL_THROW;
        slash_pose = POSE_WALL_SLASH;
    } else if (pose == POSE_ROLL) {
        set(POSE_ROLL_ATTACK, 0);
        return;
    } else if (pose == POSE_HANG) {
        throw_pose = POSE_HANG_THROW;
        slash_pose = POSE_HANG_SLASH;
    } else {
        return;
    }
    // attack_result 1 picks the throw; 0 picks the slash, powered one pose higher, e.g. hang slash
    // 34 becomes 35.
    if (ctx.attack_result == 1) {
        set(throw_pose, 0);
    } else {
        set(slash_pose + (ctx.powered ? 1u : 0u), 0);
    }
}

FrameStep PlayerAnimator::tick(const AnimContext& ctx) {
    // air_entry starts each tick at 2 (none); only the rules that land, settle or fall rewrite it.
    air_entry = 2;
    handle(ctx);
    buttons(ctx);
    // A soft landing ends pose 16 at once past its take-off frame: a roll when dashing, a crouch
    // with Down held, else the stand.
    if (ctx.soft_landing && pose == POSE_AIR && counter >= 256) {
        air_entry = 0;
        counter = 0;
        finished = false;
        if (ctx.dash_start) {
            pose = POSE_ROLL;
            landing = true;
        } else if (ctx.down_held) {
            pose = POSE_CROUCH;
            landing = false;
        } else {
            pose = POSE_STAND;
            counter = powered_counter(ctx);
            landing = false;
        }
    }
    // A pending roll that lands against a wall becomes a walk from frame 0.
    if (ctx.landed_against_wall && landing) {
        landing = false;
        pose = POSE_WALK;
        counter = 0;
        finished = false;
    }
    const tables::Sequence seq = tables::sequence(pose);
    const std::size_t n = seq.frames.size();
    // The counter's high byte indexes the sequence; an index past the end wraps to frame 0, which
    // loops a pose that no rule moved on.
    std::size_t i = counter >> 8;
    if (i >= n) {
        counter = 0;
        i = 0;
    }
    frame = seq.frames[i];
    counter = static_cast<std::uint16_t>(counter + seq.speed);
    // finished turns true once the step carries the index past the last frame: 3 frames at speed
    // 128 show indices 0,0,1,1,2,2, and the sixth tick leaves counter 768, index 3, finished.
    finished = static_cast<std::size_t>(counter >> 8) >= n;
    return {frame, n};
}

}  // namespace movement::animation
