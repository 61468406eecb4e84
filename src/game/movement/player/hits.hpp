#pragma once

// The start of a player tick: the forced action, hits and the thrown sequence,
// the buttons latched for the tick, and the guard.

#include "combat/invulnerability.hpp"
#include "game/hooks.hpp"
#include "game/movement/player/tick_state.hpp"

#include <cstdint>
#include <optional>

namespace movement::player::update {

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
// knocked back. A hit in the mid-air flip holds the hurt pose still; the flag
// saying so is the combat's, which the game hands back before every tick, so
// it lasts until the next hit, across a part change too.
[[gnu::always_inline]] inline void take_hit(Player& p, TickState& t, const HitReport& report, game::GameHooks& hooks) {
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
        p.hurt_request = combat::THROWN_INVULNERABILITY;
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
    hooks.combat.results.flip_hit = p.flip_hit;
    if (report.damage >= 2) {
        p.hurt_request = combat::KNOCKDOWN_INVULNERABILITY;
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
    if (c.status.player_dead != 0) return;
    c.status.health = c.status.health > p.thrown_damage ? static_cast<std::uint8_t>(c.status.health - p.thrown_damage) : 0;
    if (c.status.health != 0) return;
    c.status.player_dead = 1;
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
        p.hurt_request = combat::KNOCKDOWN_INVULNERABILITY;
    } else if (p.animator.pose == POSE_THROWN) {
        p.hurt_request = combat::THROWN_INVULNERABILITY;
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
        take_hit(p, t, report, hooks);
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

}  // namespace movement::player::update
