#pragma once

// The hero's routine, one tick: buttons and forced actions, hits and the thrown
// sequence, walking, running, jumps, wall jumps, hanging, guarding, drops,
// attacks and ninjutsu, the pixel-by-pixel moves against the terrain, gravity,
// landings and water, the pose and the camera. A template over the terrain so
// that the stage's queries inline when its type is known.

#include "game/hooks.hpp"
#include "game/movement/material.hpp"
#include "game/movement/player.hpp"
#include "game/movement/tables.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>

namespace movement::player {

namespace update {

// The class the physics decides by: the powered and follow-up variants of a
// pose act as the plain one.
std::uint32_t decision_pose(std::uint32_t pose);
// The poses from which a pressed Attack may start an attack.
bool attack_allowed(std::uint32_t pose, bool grounded0, bool finished);
// Pixels per tick of the thrown sequence by counter / 64.
std::int32_t thrown_speed(std::uint16_t counter);
// What a forced action writes: pose, held and pressed masks, and the highest
// frame index whose counter is kept.
struct Override {
    std::uint32_t pose;
    std::uint16_t held;
    std::uint16_t pressed;
    std::uint16_t last_index;
};
std::optional<Override> override_for(event::PlayerEvent action);
// The nearest multiple of 8 pixels, in 24.8.
std::int32_t snap8(std::int32_t y);
// Poses in which no ninjutsu is cast.
bool refuses_ninjutsu(std::uint32_t pose);
// Poses a Jump press starts a jump from.
bool allows_jump(std::uint32_t pose, std::uint16_t frame_index);
// The attack request a pose makes of combat, if any.
std::optional<std::uint8_t> attack_kind(std::uint32_t pose, bool grounded0, bool down);

inline bool any_of(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

inline bool in_range(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; }

inline std::uint8_t saturating_inc(std::uint8_t v) { return v == 255 ? 255 : static_cast<std::uint8_t>(v + 1); }

inline std::int32_t sign(std::int32_t v) { return (v > 0) - (v < 0); }

inline constexpr std::array<std::int32_t, 4> STANDING_PROBES = {1, 24, 40, 56};
inline constexpr std::array<std::int32_t, 3> CROUCHED_PROBES = {1, 24, 40};
inline constexpr std::array<std::int32_t, 2> COMPACT_PROBES = {1, 17};

}  // namespace update

template <class T>
void Player::tick_with(std::uint16_t held, std::uint16_t pressed, const T& terrain, const HitReport& report,
                       game::GameHooks& hooks) {
    using namespace update;
    using animation::AnimContext;
    using animation::PlayerAnimator;
    using event::PlayerEvent;
    using material::Material;
    const auto material = [&terrain](std::int32_t mx, std::int32_t my) {
        return Material::normalise(terrain.material_at(mx, my));
    };
    const auto stage_material = [&terrain](std::int32_t mx, std::int32_t my) {
        return Material::normalise(terrain.wall_material_at(mx, my));
    };

    // 1. Start puts the player back at its spawn point.
    if ((pressed & START) != 0) {
        *this = Player(spawn_x, spawn_y);
        return;
    }

    // 2. Forced action.
    PlayerEvent action = report.action;
    if (animation::locked(animator.pose)) {
        held = 0;
        pressed = 0;
        action = PlayerEvent::None;
    }
    frozen = action == PlayerEvent::Hold;
    if (const std::optional<Override> o = override_for(action)) {
        animator.pose = o->pose;
        animator.finished = false;
        held = static_cast<std::uint16_t>((held & START) | o->held);
        pressed = o->pressed;
        if (animator.frame_index() > o->last_index) animator.counter = 0;
        animator.landing = false;
    }

    // 3.
    ++ticks;
    splashes.clear();
    const bool grounded0 = grounded != 0;
    const std::int32_t vy0 = vy;
    const std::uint8_t head_contact0 = head_contact;
    const std::int32_t x0 = x;

    // 4. Hits and the thrown sequence.
    const auto end_jump = [this] {
        hanging = 0;
        jump_phase.reset();
        jump_budget = 0;
        running = 0;
    };
    const bool hit = report.hit.has_value();
    std::optional<std::uint32_t> forced;
    std::uint32_t decision = decision_pose(animator.pose);
    if (hit) {
        if (action == PlayerEvent::ThrownRight || action == PlayerEvent::ThrownLeft) {
            animator.pose = animation::POSE_THROWN;
            animator.finished = false;
            animator.counter = 0;
            animator.landing = false;
            thrown_damage = report.damage;
            throw_flag = action == PlayerEvent::ThrownRight;
            facing = throw_flag;
            end_jump();
            dash_pending = 0;
            hurt_request = 96;
            decision = animation::POSE_THROWN;
        } else {
            if (report.source == 2) facing = report.source_x < pixel(x) ? 1 : 0;
            if (animator.pose == animation::POSE_FLIP) {
                y = wrap_add(y, fixed(15));
                flip_hit = 1;
            } else {
                flip_hit = 0;
            }
            if (report.damage >= 2) {
                hurt_request = 64;
                forced = 44;
            } else {
                hurt_request.reset();
                forced = *report.hit == 1 ? 47 : 40;
            }
            decision = *forced;
            if (report.source == 1 && report.from_above) {
                y = wrap_add(y, fixed(8));
                vy = 256;
            } else {
                vy = hanging != 0 ? 0 : -512;
            }
            end_jump();
            dash_pending = 0;
        }
    } else if (animator.pose == 44) {
        hurt_request = 64;
    } else if (animator.pose == animation::POSE_THROWN) {
        hurt_request = 96;
        if (animator.counter == 256) {
            y = wrap_add(y, fixed(-40));
        } else if (animator.counter == 768) {
            facing ^= 1;
        } else if (animator.counter == 1536) {
            vy = -512;
            if (thrown_damage != 0) {
                hooks.damaged = true;
                combat::Combat& c = hooks.combat;
                if (c.player_dead == 0) {
                    c.health = c.health > thrown_damage ? static_cast<std::uint8_t>(c.health - thrown_damage) : 0;
                    if (c.health == 0) {
                        c.player_dead = 1;
                        animator.pose = animation::POSE_THROWN_END;
                        animator.counter = 1536;
                        animator.finished = false;
                        vx = 0;
                        vy = 0;
                        end_jump();
                        guard_timer = 0;
                        decision = animation::POSE_THROWN_END;
                    }
                }
            }
        }
    } else {
        hurt_request.reset();
    }
    const bool may_attack = attack_allowed(animator.pose, grounded0, animator.finished);

    // 5. Latches.
    const std::int32_t dir = ((held & RIGHT) != 0 ? 1 : 0) - ((held & LEFT) != 0 ? 1 : 0);
    direction_changed = dir != 0 && dir != previous_dir;
    down_held = (held & DOWN) != 0;
    up_held = (held & UP) != 0 && down_held == 0;
    up_pressed = (pressed & UP) != 0;
    attack_held = (held & ATTACK) != 0;
    attack_pressed = (pressed & ATTACK) != 0 && (pressed & NINJUTSU) == 0;
    any_pressed = (pressed & (JUMP | ATTACK | NINJUTSU)) != 0;
    air_action = 255;
    drop = 0;
    wall_jump_launch = 0;
    jump_press = 0;
    pre_launch = 0;
    if (decision == animation::POSE_AIR) hanging = 0;
    const bool jump_pressed = (pressed & JUMP) != 0;
    const bool jump_only = jump_pressed && (pressed & (NINJUTSU | ATTACK)) == 0;

    // 6. Guard.
    if (any_of(decision, {3, 4, 10, 11})) {
        if (report.blocked_damage > 0) {
            guard = 1;
            guard_timer = report.blocked_damage >= 32 ? 254 : static_cast<std::uint8_t>(8 * report.blocked_damage - 1);
        } else {
            guard = guard_timer != 0;
            if (guard_timer != 0) --guard_timer;
        }
        bounce = 0;
    } else {
        guard_timer = 0;
        guard = 0;
        if (decision != animation::POSE_DIVE_KICK) bounce = 0;
    }
    if (report.bounce) bounce = 1;

    // 7. Floor at the start of the tick.
    bool on_floor0 = false;
    std::uint8_t floor0 = 0;
    if (drop_timer != 0 || vy < 0) {
        grounded = 0;
    } else {
        const collision::FloorContact fc = floor_contact(terrain, pixel(x), pixel(y));
        grounded = fc.found;
        if (fc.found) {
            on_floor0 = true;
            floor0 = fc.material;
            off_ledge = 0;
        }
    }
    if (decision == animation::POSE_WALL_JUMP) off_ledge = 0;

    // 8. The pose the physics acts on.
    std::uint32_t phys = decision;
    if (decision == animation::POSE_WALL_JUMP && animator.counter > 256 && blocked != 0 && !grounded0) {
        phys = animation::POSE_AIR;
    }
    bool stalled = false;
    if (decision == animation::POSE_DIVE_KICK && blocked != 0 && (animator.counter > 255 || head_contact0 == 0)) {
        bounce = 0;
        stalled = true;
    }

    // 9. Walking and running. The hold count of a released direction stays
    // until the next press, which is how a double tap measures the first tap.
    std::int32_t walk = 0;
    bool double_tap = false;
    bool continued_run = false;
    const std::int32_t facing_sign = facing != 0 ? -1 : 1;
    if (dir != previous_dir) {
        if (previous_dir != 0) release_count = 0;
        if (dir != 0) {
            double_tap = running == 0 && dash_pending == 0 && dir == facing_sign && hold_count < 8 &&
                         release_count < 8 && on_floor0;
            hold_count = 0;
        }
    }
    if (dir == 0) {
        release_count = saturating_inc(release_count);
        running = 0;
        dash_pending = 0;
    } else {
        hold_count = saturating_inc(hold_count);
        if (running != 0 || dash_pending != 0) {
            if (dir == previous_dir) {
                running = 1;
                dash_pending = 0;
                continued_run = true;
                walk = dir * 768;
            } else {
                running = 0;
                dash_pending = 0;
            }
        } else if (double_tap) {
            dash_pending = 1;
        } else {
            walk = dir * 448;
        }
    }
    previous_dir = dir;

    // 10 and 11. Air actions on a Jump press, and the ceiling grab.
    bool grab = false;
    const std::uint16_t counter = animator.counter;
    if (phys == animation::POSE_AIR && vy0 >= 0 && grounded0 && counter > 256) {
        running = 0;
        dash_pending = 0;
    } else {
        if (any_of(phys, {25, 37, 39}) && !grounded0) {
            running = 1;
            dash_pending = 0;
        }
        if (jump_pressed && !grounded0 &&
            ((phys == animation::POSE_AIR || phys == animation::POSE_WALL_JUMP) && counter > 256)) {
            if (blocked != 0 && pixel(x) > 16 && wall_class == 1 && wall_dir == dir &&
                Material::clingable(wall_material, dir)) {
                air_action = 1;
            } else if (off_ledge != 0 || std::abs(vy) >= 368) {
                off_ledge = 1;
                air_action = 255;
            } else {
                off_ledge = 1;
                lift(terrain, 4);
                vy = -1280;
                jump_budget = 0;
                air_action = 0;
            }
        }
        const bool grab_pose = any_of(decision, {18, 22, 37, 39}) ||
                               ((phys == animation::POSE_AIR || phys == animation::POSE_WALL_JUMP) &&
                                counter >= 257 && !jump_pressed);
        if (grab_pose && !grounded0 && !animator.finished && head_contact0 != 0 && up_held != 0) {
            const std::int32_t cell = floor8(head_probe_y);
            const std::uint8_t below = material(pixel(x), cell + 10);
            if (Material::head_contact(head_material) && !any_of(head_material, {5, 7, 13, 15}) &&
                (below == 0 || below == 12)) {
                y = fixed(cell + 64);
                vy = 0;
                air_action = 2;
                jump_budget = 0;
                grab = true;
            }
        }
    }

    // 12. Hanging under a ceiling.
    std::int32_t hang_speed = 0;
    if (phys == animation::POSE_HANG && head_contact0 != 0 && y >= 0) {
        hanging = 1;
        y = snap8(y);
        vy = 0;
        std::int32_t step = 0;
        if (dir == 0) {
            blocked_ahead = 1;
        } else {
            const std::int32_t px = pixel(x);
            const std::int32_t hands = pixel(y) - 38;
            blocked_ahead = material(px + 24 * dir, hands) != 0;
            if ((counter & 0xFFu) == 0 && blocked_ahead == 0) {
                // $2028E: how far this hang frame reaches along the ceiling.
                const std::int32_t t = tables::ceiling_step((counter >> 8) & 7u);
                if (t > 0) {
                    std::int32_t d = 8;
                    std::int32_t p = px + 32 * dir;
                    while (material(p, hands) == 0) {
                        d += 8;
                        p += 8 * dir;
                        if (d - 8 >= t) {
                            d = t;
                            break;
                        }
                    }
                    step = d;
                }
            }
        }
        hang_speed = step * dir * 256;
    } else if (phys == 34 || phys == 36) {
        hanging = 1;
        y = fixed(floor8(pixel(y)));
        vy = 0;
    }

    // 13. Crouching, and whether the head has room to stand up.
    head_blocked = 0;
    if (grounded != 0 || near_floor != 0) {
        std::optional<std::int32_t> line;
        if (in_range(phys, 8, 11)) {
            line = pixel(y) + pixel(vy) + tables::head_offset(animator.frame) - 16;
        } else if (phys >= animation::POSE_NINJUTSU && animator.finished) {
            line = pixel(y) - 56;
        }
        if (line) {
            const std::uint8_t m = material(pixel(x), *line);
            head_blocked = Material::wall_probe(m);
        }
    }
    crouch = (grounded != 0 || near_floor != 0) && (down_held != 0 || head_blocked != 0) && !jump_phase;
    dash_start = (double_tap || continued_run) && crouch == 0;

    // 14. First animator pass: which pose the tick leads to.
    const auto context = [&]() {
        AnimContext c;
        c.forced = forced;
        c.vy0 = vy0;
        c.dir = dir;
        c.grounded0 = grounded0;
        c.jump_press = jump_press != 0;
        c.direction_changed = direction_changed != 0;
        c.dash_start = dash_start != 0;
        c.crouch = crouch != 0;
        c.down_held = down_held != 0;
        c.attack_held = attack_held != 0;
        c.attack_pressed = attack_pressed != 0;
        c.any_pressed = any_pressed != 0;
        c.guard = guard != 0;
        c.head_contact = head_contact != 0;
        c.blocked_ahead = blocked_ahead != 0;
        c.hanging = hanging != 0;
        c.drop = drop != 0;
        c.head_blocked = head_blocked != 0;
        c.near_floor = near_floor != 0;
        c.blocked = blocked != 0;
        c.soft_landing = soft_landing != 0;
        c.powered = powered != 0;
        c.hang_action = hang_action;
        c.air_action = air_action;
        return c;
    };
    std::uint32_t q = 0;
    std::uint16_t q_index = 0;
    {
        PlayerAnimator copy = animator;
        copy.handle(context());
        q = copy.pose;
        q_index = copy.frame_index();
    }
    if ((any_of(phys, {1, 2, 3, 4, 16, 17, 28, 32}) || in_range(phys, 8, 11) || (phys == 22 && !grounded0)) &&
        dir != 0) {
        facing = dir < 0;
    }
    if (air_action == 1) facing = dir > 0;
    if (q != animation::POSE_AIR) jump_phase.reset();

    // 15. Ninjutsu or an attack.
    std::optional<std::uint8_t> special;
    std::uint8_t attack_result = 2;
    std::optional<std::uint8_t> attack_kind;
    combat::Combat& fight = hooks.combat;
    if ((pressed & NINJUTSU) != 0) {
        const bool refused = action == PlayerEvent::Hold || high_jump != 0 ||
refuses_ninjutsu(q) || hooks.ninjutsu_forbidden != 0 || fight.player_dead != 0 ||
                             fight.weapons.ninjutsu == 0 || fight.casting_blocked();
        if (!refused) {
            const std::uint8_t k = fight.weapons.ninjutsu_kind & 3u;
            // Kind 3 costs no cast.
            if (k != 3) --fight.weapons.ninjutsu;
            ++fight.stat_counters.casts;
            if (k == 3) fight.stat_counters.last_magic = 1;
            hooks.cast = k;
            hooks.used_magic = true;
            special = k;
        }
    } else if (attack_pressed != 0 && may_attack) {
        attack_kind = update::attack_kind(q, grounded0, down_held != 0);
        if (attack_kind) {
            fight.weapons.airborne = !grounded0;
            fight.weapons.throw_lift = vy0;
            const std::uint64_t shots = fight.stat_counters.shots;
            attack_result = fight.start_player_attack(*attack_kind, pixel(x), pixel(y), facing != 0);
            if ((attack_result & 1u) != 0 || fight.stat_counters.shots != shots) hooks.threw = true;
        }
    }
    const bool attack_started = attack_result != 2;
    if (!special && !attack_started) {
        hang_action = 2;
        attack_kind.reset();
    }

    // 16. What a Jump press does: leave the ceiling, drop through the floor, or jump.
    bool launch = false;
    bool jump_started = false;
    if (jump_only) {
        if (any_of(q, {32, 34, 35, 36})) {
            if (down_held != 0) {
                hang_action = 0;
            } else if (up_held != 0 && !Material::full_block(head_material) &&
                       !Material::full_block(material(pixel(x), pixel(y) - 79))) {
                hang_action = 1;
                drop_timer = 8;
            }
        }
        const bool head_in_way = head_blocked != 0 && q < animation::POSE_NINJUTSU;
        if ((q == 8 || q == 9) && drop_timer == 0 && !head_in_way && !Material::solid_floor(floor0) &&
            !Material::full_block(material(pixel(x), pixel(y) + pixel(vy) + 17))) {
            drop = 1;
            drop_timer = 13;
        }
        if (allows_jump(q, q_index) && !head_in_way && !jump_phase && drop == 0) {
            jump_phase = 3;
            pre_launch = 1;
            jump_press = 1;
            jump_started = true;
        }
    }
    // The floor and the head probe are ignored while the drop timer runs.
    const bool ignored = drop_timer != 0;

    // 17. The jump phase and the gravity it allows.
    std::int32_t gravity = 0;
    if (!jump_started) {
        if (jump_phase) {
            if (*jump_phase > 0) {
                --*jump_phase;
                pre_launch = 1;
            } else {
                jump_phase.reset();
                jump_budget = 11;
                launch = true;
                gravity = 52;
            }
        } else if (grounded != 0) {
            jump_budget = 0;
        } else {
            gravity = 52;
            if (vy < 0) {
                if ((held & JUMP) == 0) {
                    jump_budget = 0;
                } else if (jump_budget > 0) {
                    --jump_budget;
                    gravity = 0;
                }
            }
        }
    }
    if (launch || pre_launch != 0) crouch = 0;
    if (crouch != 0) dash_start = 0;
    if (attack_kind == 5) running = 0;

    // 18. Horizontal speed.
    const bool no_hit_finished = !hit && animator.finished;
    const std::int32_t backwards = -facing_sign;
    const auto general = [&]() -> std::int32_t {
        if (pre_launch != 0 && jump_press == 0) return 0;
        return crouch != 0 ? dir * 192 : walk;
    };
    const auto wall_speed = [&]() -> std::int32_t {
        if (grounded != 0 || animator.counter <= 255) return 0;
        const std::int32_t units = dir == 0 ? 2 : (dir == -facing_sign ? 1 : 3);
        return facing_sign * units * 256;
    };
    std::int32_t s = 0;
    if (guard != 0) {
        s = facing != 0 ? 256 : -256;
    } else if (animation::locked(decision) || grab || drop != 0) {
        s = 0;
    } else {
        switch (phys) {
        case 3:
        case 4:
        case 10:
        case 11: s = dir * 192; break;
        case 5:
        case 7:
        case 12:
        case 14:
        case 24:
        case 34:
        case 36: s = 0; break;
        case animation::POSE_AIR:
            if (launch || grounded == 0) {
                s = general();
            } else if (jump_press != 0 && crouch == 0) {
                s = walk;
            }
            break;
        case animation::POSE_FLIP:
        case 18:
        case 22: s = no_hit_finished ? 0 : general(); break;
        case animation::POSE_DIVE_KICK:
            if (no_hit_finished || grounded != 0 || stalled) {
                s = 0;
            } else if (vy < 0 && bounce == 0) {
                s = backwards * 256;
            } else {
                s = facing_sign * 768;
            }
            break;
        case animation::POSE_WALL_JUMP: s = wall_speed(); break;
        case 29: s = no_hit_finished ? 0 : facing_sign * (grounded == 0 ? 768 : 512); break;
        case animation::POSE_HANG: s = (hang_action == 1 || hang_action == 2) ? hang_speed : 0; break;
        case 37:
        case 39: s = (grounded == 0 && !no_hit_finished) ? wall_speed() : 0; break;
        case 40:
        case 47: s = (no_hit_finished || flip_hit != 0) ? 0 : backwards * 256; break;
        case 44: s = no_hit_finished ? 0 : backwards * (animator.counter >= 768 ? 256 : 768); break;
        case animation::POSE_THROWN:
            s = thrown_speed(animator.counter) * 256 * (throw_flag != 0 ? 1 : -1);
            break;
        default: s = phys < animation::POSE_NINJUTSU ? general() : 0; break;
        }
    }
    // Conveyors under the feet, the push of the last tick, and conveyors
    // overhead while hanging (they carry the hands the other way).
    if (on_floor0) {
        if (floor0 == 3) s += 256;
        if (floor0 == 4) s -= 256;
    }
    s = wrap_add(s, push_x);
    push_x = 0;
    if (hanging != 0 && head_contact0 != 0 && hang_action == 2) {
        if (head_material == 3) s -= 256;
        if (head_material == 4) s += 256;
    }

    // 19. Wall probe and the sideways move, one pixel at a time.
    const std::uint32_t stance_pose = q;
    std::span<const std::int32_t> probes = STANDING_PROBES;
    if (in_range(stance_pose, 8, 15) || (stance_pose == 29 && animator.counter > 767)) {
        probes = CROUCHED_PROBES;
    } else if (stance_pose == animation::POSE_FLIP || stance_pose == animation::POSE_DIVE_KICK) {
        probes = COMPACT_PROBES;
    }
    const std::int32_t height = probes.back();
    const std::int32_t feet = pixel(y);
    const std::int32_t start_px = pixel(x);
    // The column at the leading edge, read once: the wall probes, the mud test
    // and (usually) the last pixel step all look at it.
    std::array<std::uint8_t, 56> column{};
    std::optional<std::int32_t> column_x;
    if (s != 0) {
        const std::int32_t xe = pixel(wrap_add(x, s)) + (s <= 0 ? -15 : 15);
        for (std::int32_t h = 1; h <= height; ++h) column[static_cast<std::size_t>(h - 1)] = stage_material(xe, feet - h);
        column_x = xe;
        wall_class = 2;
        water_wall = 0;
        for (const std::int32_t h : probes) {
            const std::uint8_t m = column[static_cast<std::size_t>(h - 1)];
            if (Material::wall_probe(m)) {
                wall_material = m;
                wall_dir = sign(s);
                wall_class = (h == 1 || h == 24) ? 1 : 0;
                water_wall = Material::water(m);
                contact_x = xe;
                contact_y = feet - h;
                break;
            }
        }
        for (std::int32_t h = 1; h <= height; ++h) {
            if (Material::mud(column[static_cast<std::size_t>(h - 1)])) {
                // Wading through mud halves the speed.
                s = s >= 0 ? s / 2 : -((1 - s) / 2);
                break;
            }
        }
    }
    std::int64_t target = std::int64_t{x} + s;
    if (action != PlayerEvent::WalkRight) {
        target = std::clamp<std::int64_t>(target, std::int64_t{8} * 256,
                                          (std::int64_t{terrain.width()} - 8) * 256);
    }
    const std::int32_t new_x = static_cast<std::int32_t>(target);
    const std::int32_t target_px = pixel(new_x);
    // A block anywhere on the way cancels the whole move, so the columns may be
    // checked in any order.
    bool wall_hit = false;
    if (target_px != start_px) {
        const std::int32_t step = target_px > start_px ? 1 : -1;
        for (std::int32_t p = start_px + step; !wall_hit; p += step) {
            const std::int32_t edge = p + 15 * step;
            for (std::int32_t h = 1; h <= height; ++h) {
                const std::uint8_t m =
                    column_x == edge ? column[static_cast<std::size_t>(h - 1)] : stage_material(edge, feet - h);
                if (Material::blocks(m, step)) {
                    wall_hit = true;
                    break;
                }
            }
            if (p == target_px) break;
        }
    }
    if (wall_hit) {
        blocked = 1;
        running = 0;
        dash_pending = 0;
        hold_count = 255;
    } else {
        x = new_x;
        blocked = 0;
    }
    moved = x != x0;
    vx = s;

    // 20. Harmful terrain against the body.
    bool body_harm = false;
    {
        const std::int32_t d = s != 0 ? sign(s) : (dir == 0 ? facing_sign : dir);
        const std::int32_t hx = pixel(x) + 16 * d;
        for (std::int32_t yy = feet - height; yy <= feet - 1; ++yy) {
            if (Material::harmful(stage_material(hx, yy))) {
                body_harm = true;
                break;
            }
        }
    }

    // 21. Vertical preparation.
    const std::int32_t px_x = pixel(x);
    // The floor is probed again under the new x: walking off a ledge leaves
    // the ground in this tick.
    collision::FloorContact contact;
    bool floor_found = false;
    std::uint8_t floor_now = 0;
    bool clinging = false;
    if (vy >= 0 && !ignored) {
        contact = floor_contact(terrain, px_x, pixel(y));
        grounded = contact.found;
        if (contact.found) {
            vy = 0;
            floor_found = true;
            floor_now = contact.material;
        }
    }
    if (!floor_found && on_floor0 && !launch && vy >= 0) {
        near_floor = Material::stand(material(px_x + 14, pixel(y) + pixel(vy) + 7));
        if (pre_launch == 0 && near_floor == 0) off_ledge = 1;
    }
    if (launch) {
        const bool mud = floor_found && floor_now == 12;
        if (high_jump != 0) {
            vy = mud ? -1200 : -1536;
        } else {
            vy = mud ? -944 : -1200;
        }
        grounded = 0;
    }
    if (phys == animation::POSE_DIVE_KICK && bounce != 0) {
        bounce = 0;
        vy = -1024;
    }
    if (phys == animation::POSE_FLIP && animator.counter == 64) lift(terrain, 4);
    if (phys == animation::POSE_WALL_JUMP) {
        if (grounded != 0) {
            vy = 0;
        } else if (animator.counter == 256) {
            wall_jump_launch = 1;
            vy = high_jump != 0 ? -1536 : -1200;
            jump_phase.reset();
            jump_budget = 11;
        } else if (animator.counter < 256) {
            clinging = true;
            vy = 0;
        }
    }
    if (phys == animation::POSE_HANG && head_contact0 == 0 && vy >= 0) off_ledge = 1;
    if (hang_action == 0) {
        y = wrap_add(y, fixed(8));
        vy = 0;
        off_ledge = 1;
    } else if (hang_action == 1) {
        vy = high_jump != 0 ? -1600 : -1344;
        jump_phase.reset();
        jump_budget = 7;
        off_ledge = 0;
    }
    if (drop != 0) {
        jump_budget = 0;
        off_ledge = 1;
    }
    if (attack_kind == 4) {
        lift(terrain, 16);
        vy = std::max(vy, 512);
    } else if (attack_kind == 5) {
        vy = -512;
        grounded = 0;
    }
    if (attack_kind && attack_kind != 5) jump_budget = 0;

    // 22. The head.
    bool bump = false;
    if (ignored) {
        if (drop_timer != 0) --drop_timer;
        head_contact = 0;
    } else {
        const std::int32_t offset = grab ? -54 : tables::head_offset(animator.frame);
        const std::int32_t line = pixel(y) + offset + pixel(vy) - 8;
        head_material = material(px_x, line);
        head_contact = Material::head_contact(head_material);
        head_probe_y = line;
        if (grounded == 0 && Material::full_block(head_material)) {
            PlayerAnimator copy = animator;
            AnimContext c = context();
            c.special = special;
            c.jump_press = jump_press != 0;
            c.attack_result = attack_result;
            copy.handle(c);
            copy.buttons(c);
            off_ledge = 1;
            if (copy.pose == animation::POSE_FLIP) {
                if (vy < 0) y = wrap_add(y, -vy);
            } else if (in_range(copy.pose, 32, 47) || pixel(vy) > 1) {
                // Hanging and hit poses keep their course.
            } else {
                y = fixed(floor8(pixel(wrap_add(y, vy))) + 9);
                if (vy < 0 && (up_held == 0 || head_contact0 != 0)) vy = (-vy) / 4;
                bump = true;
            }
        }
    }

    // 23. Gravity.
    std::int32_t added = 0;
    if (grounded != 0) {
        gravity_used = 52;
    } else {
        // $06CC (1740) + 52: the fall speed tops out at 1792.
        if (vy > 1791) vy = 1740;
        if (clinging) {
            vy = 0;
        } else if ((phys != animation::POSE_AIR && phys != animation::POSE_WALL_JUMP) || grab || attack_started ||
                   special || hit) {
            added = 52;
        } else {
            added = (vy < 0 || bump) ? gravity : 52;
        }
        vy = wrap_add(vy, added);
        gravity_used = added == 0 ? 0 : 52;
    }

    // 24. Rising out of the water.
    if (vy < 0 && phys != animation::POSE_FLIP && !ignored) {
        if (material(px_x, pixel(wrap_add(y, vy))) == 15 &&
            material(px_x, pixel(wrap_add(y, wrap_add(vy, vy)))) != 15) {
            splashes.push_back({px_x, pixel(y), water::SPLASH_LEAVE});
        }
    }

    // 25. The vertical move, landing on the first floor pixel on the way down.
    const bool sinking = grounded != 0 && floor_found && floor_now == 12;
    const std::int32_t move = wrap_add(vy, sinking ? 52 : 0);
    const std::int32_t new_y = wrap_add(y, move);
    const std::int32_t from = pixel(y);
    const std::int32_t to = pixel(new_y);
    bool landed = false;
    std::int32_t land_px = from;
    if (move > 0 && to != from && !ignored) {
        const std::int32_t last = to + (pixel(wrap_add(y, move - added)) == to ? 1 : 0);
        for (std::int32_t p = from; p <= last; ++p) {
            const collision::FloorContact fc = floor_contact(terrain, px_x, p);
            if (fc.found && !(sinking && fc.material == 12)) {
                landed = true;
                contact = fc;
                land_px = p;
                break;
            }
        }
    }
    if (landed) {
        grounded = 1;
        vy = 0;
        y = static_cast<std::int32_t>((static_cast<std::uint32_t>(fixed(land_px))) |
                                      (static_cast<std::uint32_t>(new_y) & 0xFFu));
    } else {
        y = new_y;
    }
    if (grounded != 0) {
        const std::int32_t feet_px = pixel(y);
        if (contact.found && contact.material != 12) {
            const bool on_object = terrain.object_at(contact.x, feet_px);
            if (!on_object) {
                const std::uint8_t above = material(contact.x, feet_px - 1);
                if (Material::stand(above) && !Material::mud(above)) {
                    // The feet sank into the ground: back up to the cell top,
                    // 2 pixels more when the cell above is ground too.
                    std::int32_t top = floor8(feet_px - 1);
                    const std::uint8_t over = material(contact.x, top - 1);
                    if (Material::stand(over) && !Material::mud(over)) top -= 2;
                    y = fixed(top);
                }
                y = fixed(pixel(y));
            } else if (!grounded0) {
                y = wrap_add(y, fixed(1));
            }
        }
        near_floor = 0;
    }
    {
        const collision::FloorContact fc = floor_contact(terrain, px_x, pixel(y));
        floor_material = fc.found ? fc.material : 0;
    }
    soft_landing = !grounded0 && grounded != 0 && vy0 <= 1023;

    // 26. Feet in the water, and walking into a water wall.
    const std::int32_t py = pixel(y);
    if (!ignored && !(vy < 0 && phys != animation::POSE_FLIP)) {
        std::uint8_t m = 0;
        const std::array<std::int32_t, 3> feet_x = {px_x, px_x - 14, px_x + 14};
        const std::size_t n = hanging != 0 ? 1 : feet_x.size();
        for (std::size_t i = 0; i < n; ++i) {
            m = material(feet_x[i], py);
            if (Material::stand(m)) break;
        }
        if (Material::water(m) && !Material::water(feet_material)) {
            splashes.push_back({px_x, py, water::SPLASH_ENTER});
        }
        feet_material = m;
    }
    if (water_wall != 0 && dir != 0) {
        splashes.push_back({contact_x, contact_y, dir < 0 ? water::SPLASH_WALL_LEFT : water::SPLASH_WALL_RIGHT});
    }

    // 27. Harm flags for the next combat check.
    const bool body_or_floor = body_harm || (grounded != 0 && Material::harmful(floor_material));
    const bool head = head_contact != 0 && Material::harmful(head_material);
    harm = body_or_floor || head;
    head_harm = head && !body_or_floor;

    // 28. Second animator pass: a soft landing onto ground the old position
    // stood on takes back the sideways move; then the real step.
    {
        AnimContext c = context();
        c.special = special;
        c.jump_press = jump_press != 0;
        c.landed_against_wall = grounded != 0 && blocked != 0;
        c.attack_result = attack_result;
        PlayerAnimator copy = animator;
        copy.handle(c);
        copy.buttons(c);
        if (soft_landing != 0 && copy.pose == animation::POSE_AIR && copy.counter > 255 &&
            floor_contact(terrain, pixel(x0), py).found) {
            x = x0;
            vx = 0;
            blocked = 0;
            c.blocked = false;
            c.landed_against_wall = false;
        }
        animator.tick(c);
    }

    // 29.
    if (animator.pose != animation::POSE_THROWN && animator.pose != animation::POSE_THROWN_END) thrown_damage = 0;
    if (animator.air_entry != 2) {
        off_ledge = animator.air_entry;
        animator.air_entry = 2;
    }
    follow_camera(held, gravity_used);
    camera_x = std::clamp(camera_x, 0, std::max(terrain.width() - 320, 0));
}

}  // namespace movement::player
