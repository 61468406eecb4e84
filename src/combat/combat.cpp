/*
 * Implements the smaller parts of Combat: the per-tick pose update, sticking or bouncing shurikens
 * that reach a wall, the player's live attacks as boxes and strike ids, the reset for a new life,
 * and the spawn report. fresh_events and recycle work as a pair: the game hands each call's events
 * back, and their vectors' storage waits in scratch for the next call. Projectiles that are
 * removed push any tile they held onto free_tiles. The lists return no stale content because each
 * list builder clears its output first.
 */
#include "combat/combat.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/wrap.hpp"
#include "combat/shots.hpp"

namespace combat {

namespace {

// A shuriken that reaches a wall on an odd tick bounces back: sound 40 of the
// shared table, 4 pixels per tick upward, falling at $3400.
constexpr std::uint8_t BOUNCE_SOUND = 40;
constexpr std::int32_t BOUNCE_VY = -0x40000;
constexpr std::int32_t BOUNCE_AY = 0x3400;
constexpr std::uint16_t STUCK_TICKS = 31;
constexpr std::uint16_t BOUNCE_UP_TICKS = 23;
// Set in the spent shuriken's flip word when the shot was moving left.
constexpr std::uint16_t MIRROR_X = 0x0800;
// The poses whose frame word keeps a swing in play.
constexpr std::uint32_t LINGER_POSES[] = {20, 53, 60};
constexpr std::uint32_t SPREAD_POSE = 17;
constexpr std::uint32_t PASS_POSE = 29;
constexpr std::size_t EVENT_ROOM = 16;

}  // namespace

void Combat::set_player_pose(std::uint32_t pose, std::uint16_t frame_word, std::size_t frame_index, bool reach_low) {
    input.player_mapping_index = frame_index;
    weapons.pose = pose;
    const bool lingering_pose = std::find(std::begin(LINGER_POSES), std::end(LINGER_POSES), pose) != std::end(LINGER_POSES);
    // The swing lingers only in the listed poses when the high byte of the frame word is 2: 0x0203
    // lingers, 0x0103 does not.
    weapons.linger = lingering_pose && (frame_word >> 8) == 2;
    weapons.can_block = weapons::pose_blocks(pose);
    // Shots pass the player only in pose 29 with a frame word below 0x0500.
    weapons.shots_pass = pose == PASS_POSE && frame_word < 0x0500;
    weapons.reach_low = reach_low;
    weapons.priority = front_layer;
    // The spread flag survives only while the pose stays 17.
    if (pose != SPREAD_POSE) weapons.spread_fired = false;
}

void Combat::strike_wall(const weapons::WallHit& hit, play::hits::CombatEvents& events) {
    // A powered shot leaves no spent shuriken at the wall.
    if (weapons.powered) return;
    weapons::SpentShuriken s;
    s.x = hit.x;
    s.y = hit.y;
    s.id = hit.id;
    s.mapping = hit.mapping;
    s.priority = hit.priority;
    s.flip = hit.vx < 0 ? MIRROR_X : 0;
    s.timer = STUCK_TICKS;
    // On even ticks the shot sticks for 31 ticks. On odd ticks it bounces, plays a sound and
    // spins.
    if (frame_counter % 2 == 1) {
        shared_sound(events.sounds, BOUNCE_SOUND);
        s.spinning = 1;
        s.step = hit.vx >= 0 ? 1 : -1;
        // The direction is the mapping's offset from the first shot mapping, cut to 16 bits. A
        // shot moving left mirrors it: offset 3 becomes index 11.
        const std::uint64_t direction = static_cast<std::uint16_t>(hit.mapping - weapons::FIRST_SHOT_MAPPING);
        s.index = hit.vx < 0 ? 14 - direction : direction;
        // The horizontal speed is reversed and quartered by an arithmetic shift, so 0x40000
        // becomes -0x10000.
        s.vx = wrap::asr(wrap::neg32(hit.vx), 2);
        // A shot that was rising gets no upward kick and the shorter 23-tick timer. A level or
        // falling shot is thrown upward.
        s.vy = hit.vy < 0 ? 0 : BOUNCE_VY;
        s.ay = BOUNCE_AY;
        s.timer = hit.vy < 0 ? BOUNCE_UP_TICKS : STUCK_TICKS;
    }
    weapons.spent_shurikens.push_back(s);
}

std::vector<weapons::attacks::PlayerAttack> Combat::player_attacks() const {
    std::vector<weapons::attacks::PlayerAttack> out;
    player_attacks(out);
    return out;
}

void Combat::player_attacks(std::vector<weapons::attacks::PlayerAttack>& out) const {
    namespace at = weapons::attacks;
    // The output is cleared so a caller can reuse one vector from tick to tick.
    out.clear();
    const auto add = [&](std::uint64_t kind, std::size_t index, const mapping::Box& b, std::uint8_t priority) {
        out.push_back({kind, index, b.x, b.y, b.half_width, b.half_height, priority});
    };
    for (std::size_t i = 0; i < lists.projectiles.size(); ++i) {
        const play::objects::Projectile& p = lists.projectiles[i];
        // Only live projectiles that are not hostile count. Their index is their position in the
        // whole projectile list, skipped entries included.
        if (p.hostile != 0 || p.alive == 0) continue;
        add(at::SHURIKEN, i, shots::shot_box(loaded.mappings, p), p.priority);
    }
    for (std::size_t i = 0; i < weapons.spread_shots.size(); ++i) {
        const weapons::SpreadShot& s = weapons.spread_shots[i];
        add(at::SPREAD, i, shots::spread_box(loaded.mappings, s), s.priority);
    }
    if (weapons.sword_box) add(at::SWORD, 0, *weapons.sword_box, weapons.priority);
}

std::vector<std::uint32_t> Combat::held_attacks() const {
    std::vector<std::uint32_t> out;
    held_attacks(out);
    return out;
}

void Combat::held_attacks(std::vector<std::uint32_t>& out) const {
    out.clear();
    for (const play::objects::Projectile& p : lists.projectiles) {
        if (p.hostile == 0 && p.alive != 0 && p.strike != 0) out.push_back(p.strike_id);
    }
    for (const weapons::SpreadShot& s : weapons.spread_shots) {
        // A spread shot whose age is 0xFFFF is left out even when its strike is set.
        if (s.strike != 0 && s.age != 0xFFFF) out.push_back(s.strike_id);
    }
    if (weapons.previous_strike) out.push_back(*weapons.previous_strike);
    if (weapons.sword.state == weapons::STRIKE_QUEUED) out.push_back(weapons.sword.strike_id);
}

play::hits::CombatEvents Combat::fresh_events() const {
    play::hits::CombatEvents events;
    // Swapping takes the storage kept in scratch and leaves scratch empty. Clearing keeps the
    // capacity, so each reserve below allocates only while the capacity is still under 16.
    events.hits.swap(scratch.events.hits);
    events.sounds.swap(scratch.events.sounds);
    events.signals.swap(scratch.events.signals);
    events.hits.clear();
    events.sounds.clear();
    events.signals.clear();
    // Room for a busy tick, taken once when the storage is new.
    events.hits.reserve(EVENT_ROOM);
    events.sounds.reserve(EVENT_ROOM);
    events.signals.reserve(EVENT_ROOM);
    return events;
}

void Combat::recycle(play::hits::CombatEvents&& events) const {
    // The events' storage goes back to scratch; in return the events receive the empty vectors
    // that scratch held.
    scratch.events.hits.swap(events.hits);
    scratch.events.sounds.swap(events.sounds);
    scratch.events.signals.swap(events.signals);
}

void Combat::shared_sound(std::vector<std::uint8_t>& sounds, std::uint8_t index) const {
    // An index past the end of the shared sound table adds nothing.
    if (index < loaded.shared.sound_table.size()) sounds.push_back(loaded.shared.sound_table[index]);
}

std::vector<play::pickups::Drop> Combat::approaching_pickups(std::int32_t x, std::int32_t dx) const {
    std::vector<play::pickups::Drop> out;
    for (const play::objects::Enemy& e : lists.enemies) {
        if (!e.live()) continue;
        const play::spawns::Spawn& s = lists.spawns[e.spawn];
        const enemies::Behavior* b = loaded.roster.find(s.code);
        // An enemy whose spawn code has no roster behaviour announces no drops.
        if (b == nullptr) continue;
        auto drops = b->approaching_drops(e, s, x, dx);
        out.insert(out.end(), drops.begin(), drops.end());
    }
    return out;
}

void retain_projectiles(std::vector<play::objects::Projectile>& projectiles, bool keep_touching,
                        std::vector<std::uint16_t>& free_tiles) {
    std::erase_if(projectiles, [&](const play::objects::Projectile& p) {
        // A projectile is kept while alive. With keep_touching, it is also kept while contact is
        // armed.
        const bool kept = p.alive != 0 || (keep_touching && p.contact_armed != 0);
        if (!kept && p.holds_tile != 0) free_tiles.push_back(p.tile);
        return !kept;
    });
}

void Combat::new_life() {
    // Held tiles are returned before the list is cleared, so none are lost.
    for (const play::objects::Projectile& p : lists.projectiles) {
        if (p.holds_tile != 0) lists.free_tiles.push_back(p.tile);
    }
    lists.projectiles.clear();
    weapons.shield = 0;
    // Ninjutsu, health and shurikens return to their starting values, and the invulnerability and
    // death state is cleared.
    weapons.ninjutsu = weapons.ninjutsu_start;
    weapons.spread_shots.clear();
    weapons.spent_shurikens.clear();
    weapons.previous_strike.reset();
    weapons.sword.state = weapons::NO_SWING;
    weapons.sword_box.reset();
    weapons.spread_fired = false;
    weapons.powered = false;
    status.health = status.full_health;
    status.shurikens = status.full_shurikens;
    status.invulnerable_ticks = 0;
    status.player_dead = 0;
    pending.contact_result = play::hits::HIT_NONE;
    pending.strike_marks = {};
    push_state = PUSH_OFF;
}

std::string Combat::report() const {
    std::string out =
        fmt::format("Combat: {} original spawn records; recovered enemy sequences\n", lists.spawns.size());
    for (const auto& s : lists.spawns) {
        const enemies::Behavior* b = loaded.roster.find(s.code);
        out += fmt::format("  ${:05x}: ({},{}) flags=${:04x} type=${:02x} handler=${:05x} {}\n", s.address, s.x, s.y,
                           s.flags, s.code, s.handler, b ? b->label(s.code) : "unported");
    }
    return out;
}

}  // namespace combat
