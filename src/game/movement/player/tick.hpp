#pragma once

// The hero's routine, one tick: buttons and forced actions, hits and the thrown
// sequence, walking, running, jumps, wall jumps, hanging, guarding, drops,
// attacks and ninjutsu, the pixel-by-pixel moves against the terrain, gravity,
// landings and water, the pose and the camera. One function per behaviour over
// the player and the tick's own state (tick_state.hpp); `tick` runs them in the
// cartridge's order.
//
// Templates over the terrain, so that the stage's queries inline when its type
// is known; every step is forced inline into `tick`, so that the tick's state
// stays in registers and the steps cost no calls. update.cpp compiles the tick
// once for the game's terrains; code that ticks a player over a terrain of its
// own includes this header.

#include "game/hooks.hpp"
#include "game/movement/player/air.hpp"
#include "game/movement/player/ground.hpp"
#include "game/movement/player/hits.hpp"
#include "game/movement/player/horizontal.hpp"
#include "game/movement/player/tick_state.hpp"
#include "game/movement/player/vertical.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace movement::player::update {

// The pose the physics acts on: a wall jump that left the wall behind flies
// as the air pose, and a dive kick held against a wall gets no speed.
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
                             hooks.ninjutsu_forbidden != 0 || fight.status.player_dead != 0 ||
                             fight.weapons.ninjutsu == 0 || fight.casting_blocked();
        if (!refused) {
            const std::uint8_t k = fight.weapons.ninjutsu_kind & 3u;
            // Kind 3 costs no cast.
            if (k != 3) --fight.weapons.ninjutsu;
            ++fight.status.stat_counters.casts;
            if (k == 3) fight.status.stat_counters.last_magic = 1;
            hooks.cast = k;
            hooks.used_magic = true;
            t.special = k;
        }
    } else if (p.attack_pressed != 0 && t.may_attack) {
        t.attack = attack_kind(t.lead, t.grounded0, p.down_held != 0);
        if (t.attack) {
            fight.weapons.airborne = !t.grounded0;
            fight.weapons.throw_lift = t.vy0;
            const std::uint64_t shots = fight.status.stat_counters.shots;
            t.attack_result = fight.start_player_attack(*t.attack, pixel(p.x), pixel(p.y), p.facing != 0);
            if ((t.attack_result & 1u) != 0 || fight.status.stat_counters.shots != shots) hooks.threw = true;
        }
    }
    t.attack_started = t.attack_result != 2;
    if (!t.special && !t.attack_started) {
        p.hang_action = 2;
        t.attack.reset();
    }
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
