#pragma once

// The hero's routine, one tick: buttons and forced actions, hits and the thrown
// sequence, walking, running, jumps, wall jumps, hanging, guarding, drops,
// attacks and ninjutsu, the pixel-by-pixel moves against the terrain, gravity,
// landings and water, the pose and the camera. One function per behaviour over
// the player and the tick's own state; `tick` runs them in the cartridge's
// order.
//
// Templates over the terrain, so that the stage's queries inline when its type
// is known, and every step is inlined into `tick`, so that the tick's state
// stays in registers as it did when the tick was one function. update.cpp
// compiles the tick once for the game's terrains; code that ticks a player over
// a terrain of its own includes this header.

#include "game/hooks.hpp"
#include "game/movement/animation.hpp"
#include "game/movement/material.hpp"
#include "game/movement/player.hpp"
#include "game/movement/player/update.hpp"
#include "game/movement/tables.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

namespace movement::player::update {

using animation::AnimContext;
using animation::locked;
using animation::PlayerAnimator;
using event::PlayerEvent;
using material::Material;
using enum animation::Pose;

// What one tick has worked out so far, handed from step to step.
struct TickState {
    // The buttons and the forced action, after a locked pose and an override.
    std::uint16_t held = 0;
    std::uint16_t pressed = 0;
    PlayerEvent action = PlayerEvent::None;

    // The player at the start of the tick.
    bool grounded0 = false;
    std::int32_t vy0 = 0;
    std::uint8_t head_contact0 = 0;
    std::int32_t x0 = 0;

    // A hit arrived, the pose it forces, and the pose the physics decides by.
    bool hit = false;
    std::optional<std::uint32_t> forced;
    std::uint32_t decision = 0;
    bool may_attack = false;

    // Right minus Left.
    std::int32_t dir = 0;
    bool jump_pressed = false;
    // Jump pressed without Ninjutsu and without an Attack press.
    bool jump_only = false;

    // The floor under the feet at the start of the tick.
    bool on_floor0 = false;
    std::uint8_t floor0 = 0;

    // The pose the physics acts on; a dive kick held against a wall is stalled.
    std::uint32_t phys = 0;
    bool stalled = false;

    // The walking or running speed, and what started or continued a dash.
    std::int32_t walk = 0;
    bool double_tap = false;
    bool continued_run = false;
    // The facing before this tick turned the player: 1 right, -1 left.
    std::int32_t facing_sign = 1;

    bool grab = false;
    std::int32_t hang_speed = 0;

    // The pose the tick leads to, from the first animator pass.
    std::uint32_t lead = 0;
    std::uint16_t lead_index = 0;

    // Ninjutsu and attacks.
    std::optional<std::uint8_t> special;
    std::uint8_t attack_result = 2;
    std::optional<std::uint8_t> attack;
    bool attack_started = false;

    bool launch = false;
    bool jump_started = false;
    // The floor and the head probe are ignored while the drop timer runs.
    bool ignored = false;
    // What the jump phase leaves of gravity while rising.
    std::int32_t gravity = 0;

    // The horizontal speed and the stance height of the sideways move.
    std::int32_t speed = 0;
    std::int32_t height = STANDING_PROBES.back();
    bool body_harm = false;

    // The vertical move: the pixel x after the sideways move, the floor found
    // under it, and the gravity added.
    std::int32_t px = 0;
    collision::FloorContact contact;
    bool floor_found = false;
    std::uint8_t floor_now = 0;
    bool clinging = false;
    bool bump = false;
    std::int32_t added = 0;
};

// The material at a point, solid objects included.
template <class T>
[[gnu::always_inline]] inline std::uint8_t material_at(const T& terrain, std::int32_t x, std::int32_t y) {
    return Material::normalise(terrain.material_at(x, y));
}

// The stage's own material, objects ignored.
template <class T>
[[gnu::always_inline]] inline std::uint8_t stage_material_at(const T& terrain, std::int32_t x, std::int32_t y) {
    return Material::normalise(terrain.wall_material_at(x, y));
}

// What the animator is told about the tick, as far as the tick knows it.
[[gnu::always_inline]] inline AnimContext anim_context(const Player& p, const TickState& t) {
    AnimContext c;
    c.special = t.special;
    c.forced = t.forced;
    c.vy0 = t.vy0;
    c.dir = t.dir;
    c.grounded0 = t.grounded0;
    c.jump_press = p.jump_press != 0;
    c.direction_changed = p.direction_changed != 0;
    c.dash_start = p.dash_start != 0;
    c.crouch = p.crouch != 0;
    c.down_held = p.down_held != 0;
    c.attack_held = p.attack_held != 0;
    c.attack_pressed = p.attack_pressed != 0;
    c.any_pressed = p.any_pressed != 0;
    c.guard = p.guard != 0;
    c.head_contact = p.head_contact != 0;
    c.blocked_ahead = p.blocked_ahead != 0;
    c.hanging = p.hanging != 0;
    c.drop = p.drop != 0;
    c.head_blocked = p.head_blocked != 0;
    c.near_floor = p.near_floor != 0;
    c.blocked = p.blocked != 0;
    c.soft_landing = p.soft_landing != 0;
    c.powered = p.powered != 0;
    c.attack_result = t.attack_result;
    c.hang_action = p.hang_action;
    c.air_action = p.air_action;
    return c;
}

// A locked pose ignores the buttons and the forced action; an override writes
// the pose and replaces the buttons (a held Start survives).
[[gnu::always_inline]] inline void force_action(Player& p, TickState& t, const HitReport& report) {
    t.action = report.action;
    if (locked(p.animator.pose)) {
        t.held = 0;
        t.pressed = 0;
        t.action = PlayerEvent::None;
    }
    p.frozen = t.action == PlayerEvent::Hold;
    if (const std::optional<Override> o = override_for(t.action)) {
        p.animator.pose = o->pose;
        p.animator.finished = false;
        t.held = static_cast<std::uint16_t>((t.held & START) | o->held);
        t.pressed = o->pressed;
        if (p.animator.frame_index() > o->last_index) p.animator.counter = 0;
        p.animator.landing = false;
    }
}

[[gnu::always_inline]] inline void start_tick(Player& p, TickState& t) {
    ++p.ticks;
    p.splashes.clear();
    t.grounded0 = p.grounded != 0;
    t.vy0 = p.vy;
    t.head_contact0 = p.head_contact;
    t.x0 = p.x;
}

// Hanging, the jump and the run all end.
inline void end_jump(Player& p) {
    p.hanging = 0;
    p.jump_phase.reset();
    p.jump_budget = 0;
    p.running = 0;
}

// A hit: the thrown sequence starts, or the hit pose is forced and the player
// knocked back.
[[gnu::always_inline]] inline void take_hit(Player& p, TickState& t, const HitReport& report) {
    if (t.action == PlayerEvent::ThrownRight || t.action == PlayerEvent::ThrownLeft) {
        p.animator.pose = POSE_THROWN;
        p.animator.finished = false;
        p.animator.counter = 0;
        p.animator.landing = false;
        p.thrown_damage = report.damage;
        p.throw_flag = t.action == PlayerEvent::ThrownRight;
        p.facing = p.throw_flag;
        end_jump(p);
        p.dash_pending = 0;
        p.hurt_request = 96;
        t.decision = POSE_THROWN;
        return;
    }
    if (report.source == 2) p.facing = report.source_x < pixel(p.x) ? 1 : 0;
    if (p.animator.pose == POSE_FLIP) {
        p.y = wrap_add(p.y, fixed(15));
        p.flip_hit = 1;
    } else {
        p.flip_hit = 0;
    }
    if (report.damage >= 2) {
        p.hurt_request = 64;
        t.forced = POSE_KNOCKDOWN;
    } else {
        p.hurt_request.reset();
        t.forced = *report.hit == 1 ? POSE_SHOCKED : POSE_HURT;
    }
    t.decision = *t.forced;
    if (report.source == 1 && report.from_above) {
        p.y = wrap_add(p.y, fixed(8));
        p.vy = 256;
    } else {
        p.vy = p.hanging != 0 ? 0 : -512;
    }
    end_jump(p);
    p.dash_pending = 0;
}

// The thrown sequence's damage lands at counter 1536 (the game's damaged
// record is marked as for any hit); when it empties the health the player dies
// in pose 46.
[[gnu::always_inline]] inline void thrown_damage_lands(Player& p, TickState& t, game::GameHooks& hooks) {
    hooks.damaged = true;
    combat::Combat& c = hooks.combat;
    if (c.player_dead != 0) return;
    c.health = c.health > p.thrown_damage ? static_cast<std::uint8_t>(c.health - p.thrown_damage) : 0;
    if (c.health != 0) return;
    c.player_dead = 1;
    p.animator.pose = POSE_THROWN_END;
    p.animator.counter = 1536;
    p.animator.finished = false;
    p.vx = 0;
    p.vy = 0;
    end_jump(p);
    p.guard_timer = 0;
    t.decision = POSE_THROWN_END;
}

// Without a hit the hit poses keep asking the game to hurt, and the thrown
// sequence runs on the frame counter.
[[gnu::always_inline]] inline void run_hurt(Player& p, TickState& t, game::GameHooks& hooks) {
    if (p.animator.pose == POSE_KNOCKDOWN) {
        p.hurt_request = 64;
    } else if (p.animator.pose == POSE_THROWN) {
        p.hurt_request = 96;
        if (p.animator.counter == 256) {
            p.y = wrap_add(p.y, fixed(-40));
        } else if (p.animator.counter == 768) {
            p.facing ^= 1;
        } else if (p.animator.counter == 1536) {
            p.vy = -512;
            if (p.thrown_damage != 0) thrown_damage_lands(p, t, hooks);
        }
    } else {
        p.hurt_request.reset();
    }
}

[[gnu::always_inline]] inline void hits_and_throws(Player& p, TickState& t, const HitReport& report,
                                                   game::GameHooks& hooks) {
    t.hit = report.hit.has_value();
    t.decision = decision_pose(p.animator.pose);
    if (t.hit) {
        take_hit(p, t, report);
    } else {
        run_hurt(p, t, hooks);
    }
    t.may_attack = attack_allowed(p.animator.pose, t.grounded0, p.animator.finished);
}

[[gnu::always_inline]] inline void latch_buttons(Player& p, TickState& t) {
    const std::uint16_t held = t.held;
    const std::uint16_t pressed = t.pressed;
    t.dir = ((held & RIGHT) != 0 ? 1 : 0) - ((held & LEFT) != 0 ? 1 : 0);
    p.direction_changed = t.dir != 0 && t.dir != p.previous_dir;
    p.down_held = (held & DOWN) != 0;
    p.up_held = (held & UP) != 0 && p.down_held == 0;
    p.up_pressed = (pressed & UP) != 0;
    p.attack_held = (held & ATTACK) != 0;
    p.attack_pressed = (pressed & ATTACK) != 0 && (pressed & NINJUTSU) == 0;
    p.any_pressed = (pressed & (JUMP | ATTACK | NINJUTSU)) != 0;
    p.air_action = 255;
    p.drop = 0;
    p.wall_jump_launch = 0;
    p.jump_press = 0;
    p.pre_launch = 0;
    if (t.decision == POSE_AIR) p.hanging = 0;
    t.jump_pressed = (pressed & JUMP) != 0;
    t.jump_only = t.jump_pressed && (pressed & (NINJUTSU | ATTACK)) == 0;
}

// In the guard stances blocked damage starts the push-back timer; the bounce
// of a dive kick outlives the tick only in the dive kick.
[[gnu::always_inline]] inline void guard(Player& p, const TickState& t, const HitReport& report) {
    if (any_of(t.decision, {POSE_GUARD, POSE_GUARD_WALK, POSE_CROUCH_GUARD, POSE_CROUCH_GUARD_WALK})) {
        if (report.blocked_damage > 0) {
            p.guard = 1;
            p.guard_timer =
                report.blocked_damage >= 32 ? 254 : static_cast<std::uint8_t>(8 * report.blocked_damage - 1);
        } else {
            p.guard = p.guard_timer != 0;
            if (p.guard_timer != 0) --p.guard_timer;
        }
        p.bounce = 0;
    } else {
        p.guard_timer = 0;
        p.guard = 0;
        if (t.decision != POSE_DIVE_KICK) p.bounce = 0;
    }
    if (report.bounce) p.bounce = 1;
}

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

// A wall jump that left the wall behind flies as the air pose.
[[gnu::always_inline]] inline void physics_pose(Player& p, TickState& t) {
    t.phys = t.decision;
    if (t.decision == POSE_WALL_JUMP && p.animator.counter > 256 && p.blocked != 0 && !t.grounded0) {
        t.phys = POSE_AIR;
    }
    if (t.decision == POSE_DIVE_KICK && p.blocked != 0 && (p.animator.counter > 255 || t.head_contact0 == 0)) {
        p.bounce = 0;
        t.stalled = true;
    }
}

// The hold count of a released direction stays until the next press, which is
// how a double tap measures the first tap.
[[gnu::always_inline]] inline void walk_and_run(Player& p, TickState& t) {
    const std::int32_t dir = t.dir;
    t.facing_sign = p.facing != 0 ? -1 : 1;
    if (dir != p.previous_dir) {
        if (p.previous_dir != 0) p.release_count = 0;
        if (dir != 0) {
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

// The first animator pass, on a copy: the pose the tick leads to. The player
// turns to a held direction in the poses that allow it.
[[gnu::always_inline]] inline void lead_pose(Player& p, TickState& t) {
    PlayerAnimator copy = p.animator;
    copy.handle(anim_context(p, t));
    t.lead = copy.pose;
    t.lead_index = copy.frame_index();
    const bool turns = any_of(t.phys, {POSE_STAND, POSE_WALK, POSE_GUARD, POSE_GUARD_WALK, POSE_AIR, POSE_FLIP,
                                       POSE_ROLL, POSE_HANG}) ||
                       in_range(t.phys, POSE_CROUCH, POSE_CROUCH_GUARD_WALK) ||
                       (t.phys == POSE_AIR_THROW && !t.grounded0);
    if (turns && t.dir != 0) p.facing = t.dir < 0;
    // A wall jump faces away from the wall.
    if (p.air_action == 1) p.facing = t.dir > 0;
    if (t.lead != POSE_AIR) p.jump_phase.reset();
}

// Ninjutsu, unless refused, or else an attack in the lead pose.
[[gnu::always_inline]] inline void ninjutsu_or_attack(Player& p, TickState& t, game::GameHooks& hooks) {
    combat::Combat& fight = hooks.combat;
    if ((t.pressed & NINJUTSU) != 0) {
        const bool refused = t.action == PlayerEvent::Hold || p.high_jump != 0 || refuses_ninjutsu(t.lead) ||
                             hooks.ninjutsu_forbidden != 0 || fight.player_dead != 0 ||
                             fight.weapons.ninjutsu == 0 || fight.casting_blocked();
        if (!refused) {
            const std::uint8_t k = fight.weapons.ninjutsu_kind & 3u;
            // Kind 3 costs no cast.
            if (k != 3) --fight.weapons.ninjutsu;
            ++fight.stat_counters.casts;
            if (k == 3) fight.stat_counters.last_magic = 1;
            hooks.cast = k;
            hooks.used_magic = true;
            t.special = k;
        }
    } else if (p.attack_pressed != 0 && t.may_attack) {
        t.attack = attack_kind(t.lead, t.grounded0, p.down_held != 0);
        if (t.attack) {
            fight.weapons.airborne = !t.grounded0;
            fight.weapons.throw_lift = t.vy0;
            const std::uint64_t shots = fight.stat_counters.shots;
            t.attack_result = fight.start_player_attack(*t.attack, pixel(p.x), pixel(p.y), p.facing != 0);
            if ((t.attack_result & 1u) != 0 || fight.stat_counters.shots != shots) hooks.threw = true;
        }
    }
    t.attack_started = t.attack_result != 2;
    if (!t.special && !t.attack_started) {
        p.hang_action = 2;
        t.attack.reset();
    }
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

// Before the vertical move: the floor under the new x (walking off a ledge
// leaves the ground in this tick), launches, wall jumps, hang actions, drops
// and the attacks that move the player up or down.
template <class T>
[[gnu::always_inline]] inline void prepare_vertical(Player& p, TickState& t, const T& terrain) {
    t.px = pixel(p.x);
    if (p.vy >= 0 && !t.ignored) {
        t.contact = Player::floor_contact(terrain, t.px, pixel(p.y));
        p.grounded = t.contact.found;
        if (t.contact.found) {
            p.vy = 0;
            t.floor_found = true;
            t.floor_now = t.contact.material;
        }
    }
    if (!t.floor_found && t.on_floor0 && !t.launch && p.vy >= 0) {
        p.near_floor = Material::stand(material_at(terrain, t.px + 14, pixel(p.y) + pixel(p.vy) + 7));
        if (p.pre_launch == 0 && p.near_floor == 0) p.off_ledge = 1;
    }
    if (t.launch) {
        const bool mud = t.floor_found && t.floor_now == 12;
        if (p.high_jump != 0) {
            p.vy = mud ? -1200 : -1536;
        } else {
            p.vy = mud ? -944 : -1200;
        }
        p.grounded = 0;
    }
    if (t.phys == POSE_DIVE_KICK && p.bounce != 0) {
        p.bounce = 0;
        p.vy = -1024;
    }
    if (t.phys == POSE_FLIP && p.animator.counter == 64) p.lift(terrain, 4);
    if (t.phys == POSE_WALL_JUMP) {
        if (p.grounded != 0) {
            p.vy = 0;
        } else if (p.animator.counter == 256) {
            p.wall_jump_launch = 1;
            p.vy = p.high_jump != 0 ? -1536 : -1200;
            p.jump_phase.reset();
            p.jump_budget = 11;
        } else if (p.animator.counter < 256) {
            t.clinging = true;
            p.vy = 0;
        }
    }
    if (t.phys == POSE_HANG && t.head_contact0 == 0 && p.vy >= 0) p.off_ledge = 1;
    if (p.hang_action == 0) {
        p.y = wrap_add(p.y, fixed(8));
        p.vy = 0;
        p.off_ledge = 1;
    } else if (p.hang_action == 1) {
        p.vy = p.high_jump != 0 ? -1600 : -1344;
        p.jump_phase.reset();
        p.jump_budget = 7;
        p.off_ledge = 0;
    }
    if (p.drop != 0) {
        p.jump_budget = 0;
        p.off_ledge = 1;
    }
    if (t.attack == 4) {
        p.lift(terrain, 16);
        p.vy = std::max(p.vy, 512);
    } else if (t.attack == 5) {
        p.vy = -512;
        p.grounded = 0;
    }
    if (t.attack && t.attack != 5) p.jump_budget = 0;
}

// The head probe, and the bump when it meets a full block in the air.
template <class T>
[[gnu::always_inline]] inline void head_probe(Player& p, TickState& t, const T& terrain) {
    if (t.ignored) {
        if (p.drop_timer != 0) --p.drop_timer;
        p.head_contact = 0;
        return;
    }
    const std::int32_t offset = t.grab ? -54 : tables::head_offset(p.animator.frame);
    const std::int32_t line = pixel(p.y) + offset + pixel(p.vy) - 8;
    p.head_material = material_at(terrain, t.px, line);
    p.head_contact = Material::head_contact(p.head_material);
    p.head_probe_y = line;
    if (p.grounded != 0 || !Material::full_block(p.head_material)) return;
    PlayerAnimator copy = p.animator;
    const AnimContext c = anim_context(p, t);
    copy.handle(c);
    copy.buttons(c);
    p.off_ledge = 1;
    if (copy.pose == POSE_FLIP) {
        if (p.vy < 0) p.y = wrap_add(p.y, -p.vy);
    } else if (in_range(copy.pose, POSE_HANG, POSE_SHOCKED) || pixel(p.vy) > 1) {
        // Hanging and hit poses keep their course.
    } else {
        p.y = fixed(floor8(pixel(wrap_add(p.y, p.vy))) + 9);
        if (p.vy < 0 && (p.up_held == 0 || t.head_contact0 != 0)) p.vy = (-p.vy) / 4;
        t.bump = true;
    }
}

[[gnu::always_inline]] inline void apply_gravity(Player& p, TickState& t) {
    if (p.grounded != 0) {
        p.gravity_used = 52;
        return;
    }
    // $06CC (1740) + 52: the fall speed tops out at 1792.
    if (p.vy > 1791) p.vy = 1740;
    if (t.clinging) {
        p.vy = 0;
    } else if ((t.phys != POSE_AIR && t.phys != POSE_WALL_JUMP) || t.grab || t.attack_started || t.special ||
               t.hit) {
        t.added = 52;
    } else {
        t.added = (p.vy < 0 || t.bump) ? t.gravity : 52;
    }
    p.vy = wrap_add(p.vy, t.added);
    p.gravity_used = t.added == 0 ? 0 : 52;
}

// Rising out of the water splashes.
template <class T>
[[gnu::always_inline]] inline void leave_water(Player& p, const TickState& t, const T& terrain) {
    if (p.vy >= 0 || t.phys == POSE_FLIP || t.ignored) return;
    if (material_at(terrain, t.px, pixel(wrap_add(p.y, p.vy))) == 15 &&
        material_at(terrain, t.px, pixel(wrap_add(p.y, wrap_add(p.vy, p.vy)))) != 15) {
        p.splashes.push_back({t.px, pixel(p.y), water::SPLASH_LEAVE});
    }
}

// On the ground the feet may have sunk into it: back up to the cell top, 2
// pixels more when the cell above is ground too. A solid object keeps the
// player where it is, one pixel into its top after a fall.
template <class T>
[[gnu::always_inline]] inline void settle_feet(Player& p, const TickState& t, const T& terrain) {
    const std::int32_t feet_px = pixel(p.y);
    if (t.contact.found && t.contact.material != 12) {
        if (!terrain.object_at(t.contact.x, feet_px)) {
            const std::uint8_t above = material_at(terrain, t.contact.x, feet_px - 1);
            if (Material::stand(above) && !Material::mud(above)) {
                std::int32_t top = floor8(feet_px - 1);
                const std::uint8_t over = material_at(terrain, t.contact.x, top - 1);
                if (Material::stand(over) && !Material::mud(over)) top -= 2;
                p.y = fixed(top);
            }
            p.y = fixed(pixel(p.y));
        } else if (!t.grounded0) {
            p.y = wrap_add(p.y, fixed(1));
        }
    }
    p.near_floor = 0;
}

// The vertical move, landing on the first floor pixel on the way down; the
// player sinks into mud it stands on.
template <class T>
[[gnu::always_inline]] inline void vertical_move(Player& p, TickState& t, const T& terrain) {
    const bool sinking = p.grounded != 0 && t.floor_found && t.floor_now == 12;
    const std::int32_t move = wrap_add(p.vy, sinking ? 52 : 0);
    const std::int32_t new_y = wrap_add(p.y, move);
    const std::int32_t from = pixel(p.y);
    const std::int32_t to = pixel(new_y);
    bool landed = false;
    std::int32_t land_px = from;
    if (move > 0 && to != from && !t.ignored) {
        const std::int32_t last = to + (pixel(wrap_add(p.y, move - t.added)) == to ? 1 : 0);
        for (std::int32_t y = from; y <= last; ++y) {
            const collision::FloorContact fc = Player::floor_contact(terrain, t.px, y);
            if (fc.found && !(sinking && fc.material == 12)) {
                landed = true;
                t.contact = fc;
                land_px = y;
                break;
            }
        }
    }
    if (landed) {
        p.grounded = 1;
        p.vy = 0;
        p.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(fixed(land_px)) |
                                        (static_cast<std::uint32_t>(new_y) & 0xFFu));
    } else {
        p.y = new_y;
    }
    if (p.grounded != 0) settle_feet(p, t, terrain);
    const collision::FloorContact fc = Player::floor_contact(terrain, t.px, pixel(p.y));
    p.floor_material = fc.found ? fc.material : 0;
    p.soft_landing = !t.grounded0 && p.grounded != 0 && t.vy0 <= 1023;
}

// Feet in the water, and walking into a water wall.
template <class T>
[[gnu::always_inline]] inline void feet_water(Player& p, const TickState& t, const T& terrain) {
    const std::int32_t py = pixel(p.y);
    if (!t.ignored && !(p.vy < 0 && t.phys != POSE_FLIP)) {
        std::uint8_t m = 0;
        const std::array<std::int32_t, 3> feet_x = {t.px, t.px - 14, t.px + 14};
        const std::size_t n = p.hanging != 0 ? 1 : feet_x.size();
        for (std::size_t i = 0; i < n; ++i) {
            m = material_at(terrain, feet_x[i], py);
            if (Material::stand(m)) break;
        }
        if (Material::water(m) && !Material::water(p.feet_material)) {
            p.splashes.push_back({t.px, py, water::SPLASH_ENTER});
        }
        p.feet_material = m;
    }
    if (p.water_wall != 0 && t.dir != 0) {
        p.splashes.push_back(
            {p.contact_x, p.contact_y, t.dir < 0 ? water::SPLASH_WALL_LEFT : water::SPLASH_WALL_RIGHT});
    }
}

// Harm flags for the next combat check.
[[gnu::always_inline]] inline void harm_flags(Player& p, const TickState& t) {
    const bool body_or_floor = t.body_harm || (p.grounded != 0 && Material::harmful(p.floor_material));
    const bool head = p.head_contact != 0 && Material::harmful(p.head_material);
    p.harm = body_or_floor || head;
    p.head_harm = head && !body_or_floor;
}

// The second animator pass: a soft landing onto ground the old position stood
// on takes back the sideways move; then the animator's real step.
template <class T>
[[gnu::always_inline]] inline void commit_pose(Player& p, const TickState& t, const T& terrain) {
    AnimContext c = anim_context(p, t);
    c.landed_against_wall = p.grounded != 0 && p.blocked != 0;
    PlayerAnimator copy = p.animator;
    copy.handle(c);
    copy.buttons(c);
    if (p.soft_landing != 0 && copy.pose == POSE_AIR && copy.counter > 255 &&
        Player::floor_contact(terrain, pixel(t.x0), pixel(p.y)).found) {
        p.x = t.x0;
        p.vx = 0;
        p.blocked = 0;
        c.blocked = false;
        c.landed_against_wall = false;
    }
    p.animator.tick(c);
}

// The thrown damage outlives only the thrown poses; the animator's air entry
// becomes the off-ledge flag; the camera follows within the stage.
template <class T>
[[gnu::always_inline]] inline void finish_tick(Player& p, const TickState& t, const T& terrain) {
    if (p.animator.pose != POSE_THROWN && p.animator.pose != POSE_THROWN_END) p.thrown_damage = 0;
    if (p.animator.air_entry != 2) {
        p.off_ledge = p.animator.air_entry;
        p.animator.air_entry = 2;
    }
    p.follow_camera(t.held, p.gravity_used);
    p.camera_x = std::clamp(p.camera_x, 0, std::max(terrain.width() - 320, 0));
}

// One tick, step by step.
template <class T>
void tick(Player& p, std::uint16_t held, std::uint16_t pressed, const T& terrain, const HitReport& report,
          game::GameHooks& hooks) {
    // Start puts the player back at its spawn point.
    if ((pressed & START) != 0) {
        p = Player(p.spawn_x, p.spawn_y);
        return;
    }
    TickState t;
    t.held = held;
    t.pressed = pressed;
    force_action(p, t, report);
    start_tick(p, t);
    hits_and_throws(p, t, report, hooks);
    latch_buttons(p, t);
    guard(p, t, report);
    floor_at_start(p, t, terrain);
    physics_pose(p, t);
    walk_and_run(p, t);
    air_actions(p, t, terrain);
    hang(p, t, terrain);
    crouch(p, t, terrain);
    lead_pose(p, t);
    ninjutsu_or_attack(p, t, hooks);
    jump_press_actions(p, t, terrain);
    jump_phase(p, t);
    horizontal_speed(p, t);
    sideways_move(p, t, terrain);
    body_harm(p, t, terrain);
    prepare_vertical(p, t, terrain);
    head_probe(p, t, terrain);
    apply_gravity(p, t);
    leave_water(p, t, terrain);
    vertical_move(p, t, terrain);
    feet_water(p, t, terrain);
    harm_flags(p, t);
    commit_pose(p, t, terrain);
    finish_tick(p, t, terrain);
}

}  // namespace movement::player::update

namespace movement::player {

template <class T>
void Player::tick_with(std::uint16_t held, std::uint16_t pressed, const T& terrain, const HitReport& report,
                       game::GameHooks& hooks) {
    update::tick(*this, held, pressed, terrain, report, hooks);
}

}  // namespace movement::player
