/*
 * Ground steps of the player's tick share the Player and the per-tick TickState. floor_at_start
 * fills t.on_floor0 and t.floor0, which walk_and_run and the drop test read. walk_and_run sets
 * t.double_tap, t.continued_run and t.walk, and crouch turns these into p.crouch and p.dash_start.
 * jump_press_actions reads crouch's p.head_blocked and may set t.jump_started. jump_phase must
 * come after crouch, or its clearing of p.crouch and p.dash_start is overwritten.
 */
#pragma once

// The player on the ground: the floor under the feet, walking, running and
// the double tap, crouching, and what a Jump press starts.

#include "game/movement/player/tick_state.hpp"
#include "movement/tables.hpp"

#include <cstdint>
#include <optional>

namespace movement::player::update {

// No floor is probed while rising or while drop_timer runs, so a fresh jump or a drop through a
// thin floor is not caught by the floor at once. off_ledge clears on any floor found and in the
// wall-jump decision.
template <class T>
[[gnu::always_inline]] inline void floor_at_start(Player& p, TickState& t, const T& terrain) {
    if (p.drop_timer != 0 || p.vy < 0) {
        p.grounded = 0;
    } else {
        const collision::FloorContact fc = Player::floor_contact(terrain, pixel(p.x), pixel(p.y));
        p.grounded = fc.found;
        if (fc.found) {
            t.on_floor0 = true;
            t.floor0 = fc.material;
            p.off_ledge = 0;
        }
    }
    if (t.decision == POSE_WALL_JUMP) p.off_ledge = 0;
}

// The hold count of a released direction stays until the next press, which is
// how a double tap measures the first tap.
[[gnu::always_inline]] inline void walk_and_run(Player& p, TickState& t) {
    const std::int32_t dir = t.dir;
    t.facing_sign = p.facing != 0 ? -1 : 1;
    if (dir != p.previous_dir) {
        if (p.previous_dir != 0) p.release_count = 0;
        if (dir != 0) {
            // release_count restarts when a held direction is let go and counts the ticks until
            // the next press. With a hold of 5 ticks, a release of 3 and a press in the facing
            // direction on the floor, both counts are under 8, so this is a double tap.
            t.double_tap = p.running == 0 && p.dash_pending == 0 && dir == t.facing_sign && p.hold_count < 8 &&
                           p.release_count < 8 && t.on_floor0;
            p.hold_count = 0;
        }
    }
    if (dir == 0) {
        p.release_count = saturating_inc(p.release_count);
        p.running = 0;
        p.dash_pending = 0;
    } else {
        p.hold_count = saturating_inc(p.hold_count);
        // A dash_pending set by a double tap turns into running on the next tick that keeps the
        // direction, at 768. A reversal cancels both, and no walk speed is set on that tick.
        if (p.running != 0 || p.dash_pending != 0) {
            if (dir == p.previous_dir) {
                p.running = 1;
                p.dash_pending = 0;
                t.continued_run = true;
                t.walk = dir * 768;
            } else {
                p.running = 0;
                p.dash_pending = 0;
            }
        } else if (t.double_tap) {
            p.dash_pending = 1;
        } else {
            t.walk = dir * 448;
        }
    }
    p.previous_dir = dir;
}

// Crouching, and whether the head has room to stand up.
template <class T>
[[gnu::always_inline]] inline void crouch(Player& p, const TickState& t, const T& terrain) {
    p.head_blocked = 0;
    if (p.grounded != 0 || p.near_floor != 0) {
        std::optional<std::int32_t> line;
        if (in_range(t.phys, POSE_CROUCH, POSE_CROUCH_GUARD_WALK)) {
            line = pixel(p.y) + pixel(p.vy) + tables::head_offset(p.animator.frame) - 16;
        } else if (t.phys >= POSE_NINJUTSU && p.animator.finished) {
            line = pixel(p.y) - 56;
        }
        if (line) p.head_blocked = Material::wall_probe(material_at(terrain, pixel(p.x), *line));
    }
    p.crouch = (p.grounded != 0 || p.near_floor != 0) && (p.down_held != 0 || p.head_blocked != 0) && !p.jump_phase;
    p.dash_start = (t.double_tap || t.continued_run) && p.crouch == 0;
}

// A Jump-only press leaves the ceiling, drops through a thin floor, or starts
// a jump.
template <class T>
[[gnu::always_inline]] inline void jump_press_actions(Player& p, TickState& t, const T& terrain) {
    if (t.jump_only) {
        const std::int32_t px = pixel(p.x);
        if (any_of(t.lead, {POSE_HANG, POSE_HANG_SLASH, POSE_HANG_SLASH_POWERED, POSE_HANG_THROW})) {
            if (p.down_held != 0) {
                p.hang_action = 0;
            } else if (p.up_held != 0 && !Material::full_block(p.head_material) &&
                       !Material::full_block(material_at(terrain, px, pixel(p.y) - 79))) {
                p.hang_action = 1;
                p.drop_timer = 8;
            }
        }
        const bool head_in_way = p.head_blocked != 0 && t.lead < POSE_NINJUTSU;
        // A drop needs a floor that is not solid and no full block 17 pixels below the feet's next
        // position. drop_timer 13 then keeps floor_at_start from landing the player on that floor
        // again.
        if ((t.lead == POSE_CROUCH || t.lead == POSE_CROUCH_WALK) && p.drop_timer == 0 && !head_in_way &&
            !Material::solid_floor(t.floor0) &&
            !Material::full_block(material_at(terrain, px, pixel(p.y) + pixel(p.vy) + 17))) {
            p.drop = 1;
            p.drop_timer = 13;
        }
        if (allows_jump(t.lead, t.lead_index) && !head_in_way && !p.jump_phase && p.drop == 0) {
            p.jump_phase = 3;
            p.pre_launch = 1;
            p.jump_press = 1;
            t.jump_started = true;
        }
    }
    t.ignored = p.drop_timer != 0;
}

// The jump phase counts down to the launch; rising with Jump held spends the
// hold-jump budget instead of gravity.
[[gnu::always_inline]] inline void jump_phase(Player& p, TickState& t) {
    if (!t.jump_started) {
        if (p.jump_phase) {
            if (*p.jump_phase > 0) {
                --*p.jump_phase;
                p.pre_launch = 1;
            } else {
                // The press tick sets jump_phase to 3 and skips this countdown. The next three
                // ticks count 3 to 0 as pre-launch, and the fourth launches with 11 ticks of
                // hold-jump budget.
                p.jump_phase.reset();
                p.jump_budget = 11;
                t.launch = true;
                t.gravity = 52;
            }
        } else if (p.grounded != 0) {
            p.jump_budget = 0;
        } else {
            t.gravity = 52;
            if (p.vy < 0) {
                if ((t.held & JUMP) == 0) {
                    p.jump_budget = 0;
                } else if (p.jump_budget > 0) {
                    --p.jump_budget;
                    t.gravity = 0;
                }
            }
        }
    }
    if (t.launch || p.pre_launch != 0) p.crouch = 0;
    if (p.crouch != 0) p.dash_start = 0;
    if (t.attack == 5) p.running = 0;
}

}  // namespace movement::player::update
