#pragma once

// What one player tick works out step by step, and the terrain and animator
// views the steps share.

#include "movement/animation.hpp"
#include "movement/material.hpp"
#include "movement/player.hpp"
#include "game/movement/player/update.hpp"

#include <cstdint>
#include <optional>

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

}  // namespace movement::player::update
