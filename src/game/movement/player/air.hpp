#pragma once

// The player in the air and under ceilings: wall jumps, the mid-air flip,
// ceiling grabs and hanging hand over hand.

#include "game/movement/player/tick_state.hpp"
#include "movement/tables.hpp"

#include <cstdint>
#include <cstdlib>

namespace movement::player::update {

// A Jump press high in the air: a wall jump off a low wall contact, else the
// mid-air flip unless the player walked off, bumped a ceiling or flies too fast.
template <class T>
[[gnu::always_inline]] inline void jump_in_the_air(Player& p, TickState& t, const T& terrain) {
    const std::int32_t dir = t.dir;
    if (p.blocked != 0 && pixel(p.x) > 16 && p.wall_class == 1 && p.wall_dir == dir &&
        Material::clingable(p.wall_material, dir)) {
        p.air_action = 1;
    } else if (p.off_ledge != 0 || std::abs(p.vy) >= 368) {
        p.off_ledge = 1;
        p.air_action = 255;
    } else {
        p.off_ledge = 1;
        p.lift(terrain, 4);
        p.vy = -1280;
        p.jump_budget = 0;
        p.air_action = 0;
    }
}

// Up held under a ceiling the hands can hold, with room below the ceiling cell.
template <class T>
[[gnu::always_inline]] inline void ceiling_grab(Player& p, TickState& t, const T& terrain) {
    const bool airborne_pose = (t.phys == POSE_AIR || t.phys == POSE_WALL_JUMP) && p.animator.counter >= 257 &&
                               !t.jump_pressed;
    const bool grab_pose =
        any_of(t.decision, {POSE_AIR_SLASH, POSE_AIR_THROW, POSE_WALL_SLASH, POSE_WALL_THROW}) || airborne_pose;
    if (!grab_pose || t.grounded0 || p.animator.finished || t.head_contact0 == 0 || p.up_held == 0) return;
    const std::int32_t cell = floor8(p.head_probe_y);
    const std::uint8_t below = material_at(terrain, pixel(p.x), cell + 10);
    if (Material::head_contact(p.head_material) && !any_of(p.head_material, {5, 7, 13, 15}) &&
        (below == 0 || below == 12)) {
        p.y = fixed(cell + 64);
        p.vy = 0;
        p.air_action = 2;
        p.jump_budget = 0;
        t.grab = true;
    }
}

// Air actions: landing from the air pose ends the run; otherwise a wall jump
// keeps it, a Jump press may jump again and Up may grab a ceiling.
template <class T>
[[gnu::always_inline]] inline void air_actions(Player& p, TickState& t, const T& terrain) {
    const std::uint16_t counter = p.animator.counter;
    if (t.phys == POSE_AIR && t.vy0 >= 0 && t.grounded0 && counter > 256) {
        p.running = 0;
        p.dash_pending = 0;
        return;
    }
    if (any_of(t.phys, {POSE_WALL_JUMP, POSE_WALL_SLASH, POSE_WALL_THROW}) && !t.grounded0) {
        p.running = 1;
        p.dash_pending = 0;
    }
    if (t.jump_pressed && !t.grounded0 && (t.phys == POSE_AIR || t.phys == POSE_WALL_JUMP) && counter > 256) {
        jump_in_the_air(p, t, terrain);
    }
    ceiling_grab(p, t, terrain);
}

// Hand over hand along the ceiling: $2028E gives how far this hang frame
// reaches; the hands stop short of a wall, but never reach less than 8 pixels.
template <class T>
[[gnu::always_inline]] inline std::int32_t hang_step(const Player& p, std::int32_t dir, const T& terrain) {
    const std::int32_t px = pixel(p.x);
    const std::int32_t hands = pixel(p.y) - 38;
    const std::uint16_t counter = p.animator.counter;
    if ((counter & 0xFFu) != 0 || p.blocked_ahead != 0) return 0;
    const std::int32_t reach = tables::ceiling_step((counter >> 8) & 7u);
    if (reach <= 0) return 0;
    std::int32_t d = 8;
    std::int32_t probe = px + 32 * dir;
    while (material_at(terrain, probe, hands) == 0) {
        d += 8;
        probe += 8 * dir;
        if (d - 8 >= reach) return reach;
    }
    return d;
}

// Hanging under a ceiling, snapped to the 8-pixel grid; the hanging attacks
// hold on too.
template <class T>
[[gnu::always_inline]] inline void hang(Player& p, TickState& t, const T& terrain) {
    if (t.phys == POSE_HANG && t.head_contact0 != 0 && p.y >= 0) {
        p.hanging = 1;
        p.y = snap8(p.y);
        p.vy = 0;
        std::int32_t step = 0;
        if (t.dir == 0) {
            p.blocked_ahead = 1;
        } else {
            p.blocked_ahead = material_at(terrain, pixel(p.x) + 24 * t.dir, pixel(p.y) - 38) != 0;
            step = hang_step(p, t.dir, terrain);
        }
        t.hang_speed = step * t.dir * 256;
    } else if (t.phys == POSE_HANG_SLASH || t.phys == POSE_HANG_THROW) {
        p.hanging = 1;
        p.y = fixed(floor8(pixel(p.y)));
        p.vy = 0;
    }
}

}  // namespace movement::player::update
