#pragma once

// The vertical move: launches and the other vertical starts, the head probe,
// gravity, landings, water and the harm flags.

#include "game/movement/player/tick_state.hpp"
#include "movement/tables.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace movement::player::update {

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

}  // namespace movement::player::update
