#pragma once

// The horizontal move: the speed by pose, conveyors and pushes, the wall probe
// and the pixel-by-pixel sideways move, and harmful terrain against the body.

#include "game/movement/player/tick_state.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace movement::player::update {

// The horizontal speed the pose gives, before conveyors and pushes.
[[gnu::always_inline]] inline std::int32_t speed_by_pose(const Player& p, const TickState& t) {
    if (p.guard != 0) return p.facing != 0 ? 256 : -256;  // pushed back
    if (locked(t.decision) || t.grab || p.drop != 0) return 0;
    const std::int32_t dir = t.dir;
    const std::int32_t facing_sign = t.facing_sign;
    const std::int32_t backwards = -facing_sign;
    const std::uint16_t counter = p.animator.counter;
    const bool no_hit_finished = !t.hit && p.animator.finished;
    const bool airborne = p.grounded == 0;
    const auto general = [&]() -> std::int32_t {
        if (p.pre_launch != 0 && p.jump_press == 0) return 0;
        return p.crouch != 0 ? dir * 192 : t.walk;
    };
    // Off a wall: 2 units straight, 1 steering back toward it, 3 steering away.
    const auto wall_speed = [&]() -> std::int32_t {
        if (!airborne || counter <= 255) return 0;
        const std::int32_t units = dir == 0 ? 2 : (dir == backwards ? 1 : 3);
        return facing_sign * units * 256;
    };
    switch (t.phys) {
    case POSE_GUARD:
    case POSE_GUARD_WALK:
    case POSE_CROUCH_GUARD:
    case POSE_CROUCH_GUARD_WALK: return dir * 192;
    case POSE_SLASH:
    case POSE_THROW:
    case POSE_CROUCH_SLASH:
    case POSE_CROUCH_THROW:
    case POSE_FOLLOW_UP_SLASH:
    case POSE_HANG_SLASH:
    case POSE_HANG_THROW: return 0;
    case POSE_AIR:
        if (t.launch || airborne) return general();
        return p.jump_press != 0 && p.crouch == 0 ? t.walk : 0;
    case POSE_FLIP:
    case POSE_AIR_SLASH:
    case POSE_AIR_THROW: return no_hit_finished ? 0 : general();
    case POSE_DIVE_KICK:
        if (no_hit_finished || !airborne || t.stalled) return 0;
        return p.vy < 0 && p.bounce == 0 ? backwards * 256 : facing_sign * 768;
    case POSE_WALL_JUMP: return wall_speed();
    case POSE_ROLL_ATTACK: return no_hit_finished ? 0 : facing_sign * (airborne ? 768 : 512);
    case POSE_HANG: return p.hang_action == 1 || p.hang_action == 2 ? t.hang_speed : 0;
    case POSE_WALL_SLASH:
    case POSE_WALL_THROW: return airborne && !no_hit_finished ? wall_speed() : 0;
    case POSE_HURT:
    case POSE_SHOCKED: return no_hit_finished || p.flip_hit != 0 ? 0 : backwards * 256;
    case POSE_KNOCKDOWN: return no_hit_finished ? 0 : backwards * (counter >= 768 ? 256 : 768);
    case POSE_THROWN: return thrown_speed(counter) * 256 * (p.throw_flag != 0 ? 1 : -1);
    default: return t.phys < POSE_NINJUTSU ? general() : 0;
    }
}

// The pose's speed, carried by conveyors under the feet, the push of the last
// tick, and conveyors overhead while hanging (they carry the hands the other
// way).
[[gnu::always_inline]] inline void horizontal_speed(Player& p, TickState& t) {
    std::int32_t s = speed_by_pose(p, t);
    if (t.on_floor0) {
        if (t.floor0 == 3) s += 256;
        if (t.floor0 == 4) s -= 256;
    }
    s = wrap_add(s, p.push_x);
    p.push_x = 0;
    if (p.hanging != 0 && t.head_contact0 != 0 && p.hang_action == 2) {
        if (p.head_material == 3) s -= 256;
        if (p.head_material == 4) s += 256;
    }
    t.speed = s;
}

// The wall probes of the stance at the leading edge: the first hit names the
// wall a wall jump may cling to. Mud in the column halves the speed.
[[gnu::always_inline]] inline void probe_wall(Player& p, TickState& t, std::span<const std::int32_t> probes,
                                              std::int32_t xe, std::span<const std::uint8_t> column) {
    const std::int32_t feet = pixel(p.y);
    p.wall_class = 2;
    p.water_wall = 0;
    for (const std::int32_t h : probes) {
        const std::uint8_t m = column[static_cast<std::size_t>(h - 1)];
        if (Material::wall_probe(m)) {
            p.wall_material = m;
            p.wall_dir = sign(t.speed);
            p.wall_class = (h == 1 || h == 24) ? 1 : 0;
            p.water_wall = Material::water(m);
            p.contact_x = xe;
            p.contact_y = feet - h;
            break;
        }
    }
    for (std::int32_t h = 1; h <= t.height; ++h) {
        if (Material::mud(column[static_cast<std::size_t>(h - 1)])) {
            // An arithmetic shift: halving rounds toward minus infinity.
            t.speed = t.speed >= 0 ? t.speed / 2 : -((1 - t.speed) / 2);
            break;
        }
    }
}

// The wall probe and the sideways move, one pixel column at a time. A block
// anywhere on the way cancels the whole move.
template <class T>
[[gnu::always_inline]] inline void sideways_move(Player& p, TickState& t, const T& terrain) {
    std::span<const std::int32_t> probes = STANDING_PROBES;
    if (in_range(t.lead, POSE_CROUCH, POSE_CROUCH_GUARD_WALK_POWERED) ||
        (t.lead == POSE_ROLL_ATTACK && p.animator.counter > 767)) {
        probes = CROUCHED_PROBES;
    } else if (t.lead == POSE_FLIP || t.lead == POSE_DIVE_KICK) {
        probes = COMPACT_PROBES;
    }
    const std::int32_t height = probes.back();
    t.height = height;
    const std::int32_t feet = pixel(p.y);
    const std::int32_t start_px = pixel(p.x);
    // The column at the leading edge, read once: the wall probes, the mud test
    // and (usually) the last pixel step all look at it.
    std::array<std::uint8_t, STANDING_PROBES.back()> column{};
    std::optional<std::int32_t> column_x;
    if (t.speed != 0) {
        const std::int32_t xe = pixel(wrap_add(p.x, t.speed)) + (t.speed <= 0 ? -15 : 15);
        for (std::int32_t h = 1; h <= height; ++h) {
            column[static_cast<std::size_t>(h - 1)] = stage_material_at(terrain, xe, feet - h);
        }
        column_x = xe;
        probe_wall(p, t, probes, xe, column);
    }
    std::int64_t target = std::int64_t{p.x} + t.speed;
    // The player keeps 8 pixels from either edge. A loaded part is at least
    // 16 pixels across (its layout holds a line or more), so these limits
    // never cross.
    if (t.action != PlayerEvent::WalkRight) {
        target = std::clamp<std::int64_t>(target, std::int64_t{8} * 256, (std::int64_t{terrain.width()} - 8) * 256);
    }
    const std::int32_t new_x = static_cast<std::int32_t>(target);
    const std::int32_t target_px = pixel(new_x);
    bool wall_hit = false;
    if (target_px != start_px) {
        const std::int32_t step = target_px > start_px ? 1 : -1;
        for (std::int32_t px = start_px + step; !wall_hit; px += step) {
            const std::int32_t edge = px + 15 * step;
            for (std::int32_t h = 1; h <= height; ++h) {
                const std::uint8_t m = column_x == edge ? column[static_cast<std::size_t>(h - 1)]
                                                        : stage_material_at(terrain, edge, feet - h);
                if (Material::blocks(m, step)) {
                    wall_hit = true;
                    break;
                }
            }
            if (px == target_px) break;
        }
    }
    if (wall_hit) {
        p.blocked = 1;
        p.running = 0;
        p.dash_pending = 0;
        p.hold_count = 255;
    } else {
        p.x = new_x;
        p.blocked = 0;
    }
    p.moved = p.x != t.x0;
    p.vx = t.speed;
}

// Harmful terrain against the body, in the column just ahead.
template <class T>
[[gnu::always_inline]] inline void body_harm(const Player& p, TickState& t, const T& terrain) {
    const std::int32_t d = t.speed != 0 ? sign(t.speed) : (t.dir == 0 ? t.facing_sign : t.dir);
    const std::int32_t hx = pixel(p.x) + 16 * d;
    const std::int32_t feet = pixel(p.y);
    for (std::int32_t yy = feet - t.height; yy <= feet - 1; ++yy) {
        if (Material::harmful(stage_material_at(terrain, hx, yy))) {
            t.body_harm = true;
            return;
        }
    }
}

}  // namespace movement::player::update
