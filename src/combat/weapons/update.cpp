// The player's attacks per tick, after the enemies have moved: spent
// shurikens fall, shots fly, spread shots steer and fly, and the sword swing
// runs its timeline. Strikes are only queued here; they land at the start of
// the next enemy update.

#include <algorithm>

#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "combat/shots.hpp"

namespace combat {

namespace {

constexpr std::uint16_t SPREAD_AGE_LIMIT = 254;
constexpr std::int64_t SPAN_MARGIN = 64;

// Whether a swing of `kind` (below the kind count) at its tick `timer` is
// inside its active window.
bool active_at(std::uint8_t kind, std::uint16_t timer, bool lingering) {
    return weapons::SWORD_ACTIVE_FROM[kind] <= timer && (timer <= weapons::SWORD_ACTIVE_TO[kind] || lingering);
}

bool holds_pose(std::uint8_t kind, std::size_t pose) {
    const auto& poses = weapons::SWORD_POSES[kind];
    return pose == poses[0] || pose == poses[1];
}

}  // namespace

play::hits::CombatEvents Combat::update_attacks(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                                std::int32_t camera_y, const game::terrain::Terrain& terrain) {
    play::hits::CombatEvents events = fresh_events();
    if (input.frozen != 0) return events;
    run_attacks(x, y, facing_left, camera_x, camera_y, terrain, events);
    pending.strike_marks.recoil = static_cast<std::uint8_t>(pending.strike_marks.recoil | events.recoil);
    events.recoil = 0;
    update_effects(x, y, facing_left, camera_x, camera_y, terrain, events);
    return events;
}

void Combat::run_attacks(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                         std::int32_t camera_y, const game::terrain::Terrain& terrain, play::hits::CombatEvents& events) {
    update_spent_shurikens();

    const std::uint16_t player_mapping =
        input.player_mapping_index < loaded.player_mappings.size()
            ? loaded.player_mappings[input.player_mapping_index]
            : 0;
    const mapping::Box player_box = mapping::mapping_hitbox(loaded.mappings, player_mapping, x, y, facing_left);
    update_projectiles(false, player_box, camera_x, camera_y, terrain, events);
    retain_projectiles(lists.projectiles, true, lists.free_tiles);

    auto& wall_hits = scratch.wall_hits;
    auto& spark_points = scratch.spark_points;
    const std::int32_t span_left =
        wrap::add32(camera_x, window_offset(input.view_width, input.view_left, input.view_right, camera_x));
    const std::int64_t span_right = std::int64_t{span_left} + static_cast<std::int64_t>(input.view_width);
    for (weapons::SpreadShot& s : weapons.spread_shots) {
        const std::uint16_t old_age = s.age;
        s.age = static_cast<std::uint16_t>(s.age + 1u);
        play::objects::Turn& t = s.turn;
        if (t.active != 0 && t.steps_left != 0 && old_age % 2 == 1) {
            t.index = shots::turn_index(t.index, t.step);
            --t.steps_left;
            const std::uint16_t d = weapons.directions[t.index];
            s.mapping = static_cast<std::uint16_t>(weapons::FIRST_SHOT_MAPPING + (d & 7u));
            s.steered = 1;
            s.flip = static_cast<std::uint16_t>(d & 0x1800u);
            const auto [vx, vy] = weapons.spread_velocities[(d & 7u) ^ 7u];
            s.vx = (d & 0x0800) != 0 ? wrap::neg32(vx) : vx;
            s.vy = (d & 0x1000) != 0 ? wrap::neg32(vy) : vy;
        }
        if (s.check_terrain != 0) {
            s.check_terrain = 0;
            spread_terrain_at(terrain, s, wall_hits, spark_points);
            if (s.age == 0xFFFF) continue;
        }
        s.x = wrap::add32(s.x, s.vx);
        s.y = wrap::add32(s.y, s.vy);
        if (const auto id = queue_shot_strike(shots::spread_box(loaded.mappings, s), s.priority, {s.x >> 16, s.y >> 16},
                                              s.damage, t, s.fan_index)) {
            s.strike = 1;
            s.strike_id = *id;
        }
        if (s.strike != 0 || s.age == 0xFFFF) continue;
        spread_terrain_at(terrain, s, wall_hits, spark_points);
        if (s.age == 0xFFFF) continue;
        const std::int32_t px = s.x >> 16;
        const std::int32_t py = s.y >> 16;
        if (s.age > SPREAD_AGE_LIMIT || px < span_left - SPAN_MARGIN || px > span_right + SPAN_MARGIN ||
            py > std::int64_t{camera_y} + 288 || py < std::int64_t{camera_y} - 64)
            s.age = 0xFFFF;
    }
    std::erase_if(weapons.spread_shots, [](const weapons::SpreadShot& s) { return s.age == 0xFFFF; });
    settle_shot_hits(events);

    weapons.sword_box.reset();
    weapons.sword_active = false;
    if (weapons.sword.state == weapons::NO_SWING) return;
    weapons::Sword swing = weapons.sword;
    weapons.sword.state = weapons::NO_SWING;
    const std::uint16_t t = swing.timer;
    const std::uint8_t k = swing.kind < weapons::SWORD_DURATION.size() ? swing.kind : 0;
    if (t != 0 && weapons.pose && !holds_pose(k, *weapons.pose)) return;
    bool lingering = false;
    if (k == 3) {
        const bool finished = t + 1u >= weapons::LINGER_AFTER;
        if (finished && !weapons.linger) return;
        lingering = finished || weapons.linger;
    } else if (t + 1u >= weapons::SWORD_DURATION[k]) {
        return;
    }
    if (t == weapons::SWORD_SOUND_TICK[k] && weapons::SWORD_SWING_SOUND[k] != weapons::NO_SOUND)
        shared_sound(events.sounds, weapons::SWORD_SWING_SOUND[k]);
    const mapping::Box box = sword_box(k, t, lingering, x, y, facing_left);
    weapons.sword_box = box;
    weapons.sword_active = active_at(k, t, lingering);
    for (play::objects::Enemy& e : lists.enemies) {
        if (e.pending_strike || !shots::strikable(e)) continue;
        const std::uint16_t code = lists.spawns[e.spawn].code;
        if (!shots::passes(code, shots::probe(loaded.roster, code, e, 0)) || e.priority != weapons.priority ||
            e.strike_value == swing.swing_id || !box.overlaps(mapping::enemy_hitbox(loaded.mappings, e)))
            continue;
        if (loaded.roster.hit(code, e) == 7) continue;
        Strike strike;
        strike.strike_id = ++strike_counter;
        strike.origin = weapons.sword_origin(k, x, y, facing_left);
        strike.swing_id = swing.swing_id;
        strike.heavy = k == 4;
        strike.recoil = k == 3 || k == 4;
        strike.damage = weapons::SWORD_DAMAGE[k];
        const std::uint8_t sound = weapons::SWORD_HIT_SOUND[k];
        strike.sound = sound < loaded.shared.sound_table.size() ? loaded.shared.sound_table[sound] : 0;
        e.pending_strike = strike;
        swing.state = weapons::STRIKE_QUEUED;
        swing.strike_id = strike.strike_id;
        break;
    }
    swing.timer = static_cast<std::uint16_t>(t + 1u);
    weapons.sword = swing;
}

mapping::Box Combat::sword_box(std::uint8_t kind, std::uint16_t timer, bool lingering, std::int32_t x, std::int32_t y,
                               bool facing_left) const {
    const std::uint8_t k = kind < weapons::SWORD_DURATION.size() ? kind : 0;
    const Point at = weapons.sword_origin(k, x, y, facing_left);
    const bool active = active_at(k, timer, lingering);
    const std::uint16_t id = active ? weapons::SWORD_BOX_MAPPING[k] : 0;
    if (!active && loaded.mappings.find(0) == loaded.mappings.end()) return {};
    return shots::placed_box(loaded.mappings, id, at.x, at.y, facing_left, false);
}

void Combat::update_spent_shurikens() {
    for (weapons::SpentShuriken& s : weapons.spent_shurikens) {
        if (s.spinning != 0 && s.timer % 4 == 0) {
            s.index = shots::turn_index(static_cast<std::int32_t>(s.index), s.step);
            const std::uint16_t d = weapons.directions[s.index];
            s.mapping = static_cast<std::uint16_t>(weapons::FIRST_SHOT_MAPPING + (d & 7u));
            s.flip = static_cast<std::uint16_t>(d & 0x1800u);
        }
        s.vx = play::objects::accelerate(s.vx, s.ax);
        s.vy = play::objects::accelerate(s.vy, s.ay);
        play::objects::advance(s.x, s.fx, s.vx);
        play::objects::advance(s.y, s.fy, s.vy);
        s.timer = static_cast<std::uint16_t>(s.timer - 1u);
    }
    std::erase_if(weapons.spent_shurikens, [](const weapons::SpentShuriken& s) { return s.timer == 0; });
}

}  // namespace combat
