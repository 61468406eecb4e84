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

namespace {

// The player's thrown shots fly against the enemies, the stage and the
// player's box; spent ones go.
void fly_shots(Combat& c, std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
               std::int32_t camera_y, const game::terrain::Terrain& terrain, play::hits::CombatEvents& events) {
    const std::uint16_t player_mapping =
        c.input.player_mapping_index < c.loaded.player_mappings.size()
            ? c.loaded.player_mappings[c.input.player_mapping_index]
            : 0;
    const mapping::Box player_box = mapping::mapping_hitbox(c.loaded.mappings, player_mapping, x, y, facing_left);
    c.update_projectiles(false, player_box, camera_x, camera_y, terrain, events);
    retain_projectiles(c.lists.projectiles, true, c.lists.free_tiles);
}

// A steering spread shot takes its next direction every other tick while it
// has turns left.
void steer(const Combat& c, weapons::SpreadShot& s, std::uint16_t old_age) {
    play::objects::Turn& t = s.turn;
    if (t.active == 0 || t.steps_left == 0 || old_age % 2 != 1) return;
    t.index = shots::turn_index(t.index, t.step);
    --t.steps_left;
    const std::uint16_t d = c.weapons.directions[t.index];
    s.mapping = static_cast<std::uint16_t>(weapons::FIRST_SHOT_MAPPING + (d & 7u));
    s.steered = 1;
    s.flip = static_cast<std::uint16_t>(d & 0x1800u);
    const auto [vx, vy] = c.weapons.spread_velocities[(d & 7u) ^ 7u];
    s.vx = (d & 0x0800) != 0 ? wrap::neg32(vx) : vx;
    s.vy = (d & 0x1000) != 0 ? wrap::neg32(vy) : vy;
}

// The spread shots steer, meet the stage, fly and queue their strikes; one
// that is spent, too old or far out of the view is marked gone (age 0xFFFF)
// and removed.
void fly_spread_shots(Combat& c, std::int32_t camera_x, std::int32_t camera_y, const game::terrain::Terrain& terrain) {
    auto& wall_hits = c.scratch.wall_hits;
    auto& spark_points = c.scratch.spark_points;
    const std::int32_t span_left =
        wrap::add32(camera_x, window_offset(c.input.view_width, c.input.view_left, c.input.view_right, camera_x));
    const std::int64_t span_right = std::int64_t{span_left} + static_cast<std::int64_t>(c.input.view_width);
    for (weapons::SpreadShot& s : c.weapons.spread_shots) {
        const std::uint16_t old_age = s.age;
        s.age = static_cast<std::uint16_t>(s.age + 1u);
        steer(c, s, old_age);
        if (s.check_terrain != 0) {
            s.check_terrain = 0;
            c.spread_terrain_at(terrain, s, wall_hits, spark_points);
            if (s.age == 0xFFFF) continue;
        }
        s.x = wrap::add32(s.x, s.vx);
        s.y = wrap::add32(s.y, s.vy);
        if (const auto id = c.queue_shot_strike(shots::spread_box(c.loaded.mappings, s), s.priority,
                                                {s.x >> 16, s.y >> 16}, s.damage, s.turn, s.fan_index)) {
            s.strike = 1;
            s.strike_id = *id;
        }
        if (s.strike != 0 || s.age == 0xFFFF) continue;
        c.spread_terrain_at(terrain, s, wall_hits, spark_points);
        if (s.age == 0xFFFF) continue;
        const std::int32_t px = s.x >> 16;
        const std::int32_t py = s.y >> 16;
        if (s.age > SPREAD_AGE_LIMIT || px < span_left - SPAN_MARGIN || px > span_right + SPAN_MARGIN ||
            py > std::int64_t{camera_y} + 288 || py < std::int64_t{camera_y} - 64)
            s.age = 0xFFFF;
    }
    std::erase_if(c.weapons.spread_shots, [](const weapons::SpreadShot& s) { return s.age == 0xFFFF; });
}

// The swing of kind `k` at its tick `t` queues a strike on the first enemy
// its box reaches that takes it; the swing then waits for it to land.
void queue_sword_strike(Combat& c, weapons::Sword& swing, std::uint8_t k, const mapping::Box& box, std::int32_t x,
                        std::int32_t y, bool facing_left) {
    for (play::objects::Enemy& e : c.lists.enemies) {
        if (e.pending_strike || !shots::strikable(e)) continue;
        const std::uint16_t code = c.lists.spawns[e.spawn].code;
        if (!shots::passes(code, shots::probe(c.loaded.roster, code, e, 0)) || e.priority != c.weapons.priority ||
            e.strike_value == swing.swing_id || !box.overlaps(mapping::enemy_hitbox(c.loaded.mappings, e)))
            continue;
        if (c.loaded.roster.hit(code, e) == 7) continue;
        Strike strike;
        strike.strike_id = ++c.strike_counter;
        strike.origin = c.weapons.sword_origin(k, x, y, facing_left);
        strike.swing_id = swing.swing_id;
        strike.heavy = k == 4;
        strike.recoil = k == 3 || k == 4;
        strike.damage = weapons::SWORD_DAMAGE[k];
        const std::uint8_t sound = weapons::SWORD_HIT_SOUND[k];
        strike.sound = sound < c.loaded.shared.sound_table.size() ? c.loaded.shared.sound_table[sound] : 0;
        e.pending_strike = strike;
        swing.state = weapons::STRIKE_QUEUED;
        swing.strike_id = strike.strike_id;
        return;
    }
}

// One tick of the sword swing: it ends when the pose leaves it or its time
// is up (kind 3 lingers past its length while the pose asks); otherwise its
// sound, its box and a queued strike, and the swing goes on a tick later.
void swing_sword(Combat& c, std::int32_t x, std::int32_t y, bool facing_left, play::hits::CombatEvents& events) {
    c.weapons.sword_box.reset();
    c.weapons.sword_active = false;
    if (c.weapons.sword.state == weapons::NO_SWING) return;
    weapons::Sword swing = c.weapons.sword;
    c.weapons.sword.state = weapons::NO_SWING;
    const std::uint16_t t = swing.timer;
    const std::uint8_t k = swing.kind < weapons::SWORD_DURATION.size() ? swing.kind : 0;
    if (t != 0 && c.weapons.pose && !holds_pose(k, *c.weapons.pose)) return;
    bool lingering = false;
    if (k == 3) {
        const bool finished = t + 1u >= weapons::LINGER_AFTER;
        if (finished && !c.weapons.linger) return;
        lingering = finished || c.weapons.linger;
    } else if (t + 1u >= weapons::SWORD_DURATION[k]) {
        return;
    }
    if (t == weapons::SWORD_SOUND_TICK[k] && weapons::SWORD_SWING_SOUND[k] != weapons::NO_SOUND)
        c.shared_sound(events.sounds, weapons::SWORD_SWING_SOUND[k]);
    const mapping::Box box = c.sword_box(k, t, lingering, x, y, facing_left);
    c.weapons.sword_box = box;
    c.weapons.sword_active = active_at(k, t, lingering);
    queue_sword_strike(c, swing, k, box, x, y, facing_left);
    swing.timer = static_cast<std::uint16_t>(t + 1u);
    c.weapons.sword = swing;
}

}  // namespace

void Combat::run_attacks(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                         std::int32_t camera_y, const game::terrain::Terrain& terrain, play::hits::CombatEvents& events) {
    update_spent_shurikens();
    fly_shots(*this, x, y, facing_left, camera_x, camera_y, terrain, events);
    fly_spread_shots(*this, camera_x, camera_y, terrain);
    settle_shot_hits(events);
    swing_sword(*this, x, y, facing_left, events);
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
