#pragma once

// What the steps of one stage-object tick share: the player, its box and
// layer, the player's attacks with the ones already spent on an object this
// tick, and the events being collected. Used by the tick's own files only.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "video/mapping.hpp"
#include "combat/stage_objects.hpp"
#include "combat/weapons.hpp"
#include "movement/player.hpp"

namespace stage_objects::pass {

using combat::mapping::Box;
using combat::weapons::attacks::PlayerAttack;

// The sound the shared enemy data plays when a shot hits: item boxes and
// bombs hit by a shuriken or spread shot.
inline constexpr std::size_t SHOT_HIT_SOUND = 39;

// Both boxes have positive half sizes and overlap.
inline bool touching(const Box& a, const Box& b) {
    return a.half_width > 0 && a.half_height > 0 && b.half_width > 0 && b.half_height > 0 && a.overlaps(b);
}

// An object's stored box placed at its position.
inline Box placed(const std::array<std::int32_t, 4>& box, std::int32_t x, std::int32_t y) {
    return Box{wrap::add32(x, box[0]), wrap::add32(y, box[1]), box[2], box[3]};
}

// The hit box of a mapping of the combat state (zero when it has none).
std::array<std::int32_t, 4> hitbox_of(const combat::Combat& combat, std::uint16_t mapping);

struct Pass {
    const TickContext& context;
    const tables::Tables& tables;
    ObjectEvents& events;
    std::vector<PlayerAttack>& attacks;
    // (kind, index) of the shurikens and spread shots already spent this tick.
    std::vector<std::pair<std::uint64_t, std::uint64_t>>& spent;
    // Zero when the player's mapping has none.
    Box player_box;
    std::uint8_t player_layer = 0;
    // The view: its left edge and width.
    std::int32_t view_left = 0;
    std::int32_t view_width = 320;

    // `attack_room` and `spent_room` are the lists' storage, kept by the caller.
    Pass(const TickContext& context, const tables::Tables& tables, ObjectEvents& events,
         std::vector<PlayerAttack>& attack_room, std::vector<std::pair<std::uint64_t, std::uint64_t>>& spent_room);

    movement::player::Player& player() const { return context.player; }
    combat::Combat& combat() const { return context.combat; }
    std::int32_t px() const { return movement::player::pixel(context.player.x); }
    std::int32_t py() const { return movement::player::pixel(context.player.y); }
    std::uint32_t pose() const { return context.player.animator.pose; }

    // The player's pose is one that lifts and traps spare.
    bool exempt() const;
    // The player is pinned: the lethal-hit bookkeeping, and the player dies
    // in pose 41.
    void crush();
    // Whether `layer` is the player's.
    bool on_player_layer(bool layer) const { return (layer ? 1 : 0) == player_layer; }
    // Appends the command of sound-effect index n; index 0 and indexes past
    // the table play nothing.
    void play(std::size_t n);
    // Puts the player's feet at (y * 65536 + fy + v) >> 8 in 24.8.
    void carry(std::int32_t y, std::uint16_t fy, std::int32_t v) const;
    // The first of the tick's attacks on `layer` whose box overlaps `box`,
    // skipping spent shots; a shot that hits is spent and ends. None without
    // a hit.
    std::optional<PlayerAttack> strike(std::uint8_t layer, const Box& box);
    std::array<std::int32_t, 4> hitbox(std::uint16_t mapping) const { return hitbox_of(combat(), mapping); }
};

// Reads and clears an object's touched flag.
inline bool take_touch(Object& o) { return std::exchange(o.touched, false); }

// The kinds' updates: each answers whether the object stays.
bool moving_platform(Pass& pass, Object& o);
bool lift(Pass& pass, Object& o);
bool crumbling_platform(Pass& pass, Object& o);
bool route_platform(Pass& pass, Object& o, std::uint32_t& spawned);
bool falling_platform(Pass& pass, Object& o);
bool bouncer(Pass& pass, Object& o);
bool rising_platform(Pass& pass, Object& o);
bool collapsing_floor(Pass& pass, Object& o);
bool item_box(Pass& pass, Object& o, StageObjects& objects);
bool mounted(Pass& pass, Object& o, std::vector<debris::DeviceParticle>& particles);
bool trigger(Pass& pass, Object& o);
bool fused_block(Pass& pass, Object& o, StageObjects& objects);
bool falling_debris(Pass& pass, Object& o, StageObjects& objects);
bool moving_trap(Pass& pass, Object& o);
bool crusher(Pass& pass, Object& o);

// Every pickup; taken and faded ones are dropped.
void tick_pickups(Pass& pass, std::vector<play::pickups::Pickup>& pickups, std::vector<debris::Debris>& debris);
// Bombs, flames and floor fires.
void tick_bombs(Pass& pass, StageObjects& objects);
void tick_flames(std::vector<hazards::Flame>& flames, const tables::Tables& tables);
void tick_floor_fires(Pass& pass, StageObjects& objects);
// Whether the floor at (x, y) burns: this tick's burned cells first, newest
// first, then the stage's metatile.
bool flammable_at(const Pass& pass, const StageObjects& objects, std::int32_t x, std::int32_t y);

// The 16.16 motion step shared by everything that moves.
template <class T>
void move(T& thing) {
    thing.vx = play::objects::accelerate(thing.vx, thing.ax);
    thing.vy = play::objects::accelerate(thing.vy, thing.ay);
    play::objects::advance(thing.x, thing.fx, thing.vx);
    play::objects::advance(thing.y, thing.fy, thing.vy);
}

// Runs `keep` on every element in order and drops those it refuses, keeping
// the order of the rest.
template <class T, class Keep>
void retain(std::vector<T>& list, Keep&& keep) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!keep(list[i])) continue;
        if (out != i) list[out] = std::move(list[i]);
        ++out;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(out), list.end());
}

// Drops the things whose `alive` flag is clear, keeping the order.
template <class T>
void compact(std::vector<T>& list) {
    std::erase_if(list, [](const T& t) { return !t.alive; });
}

}  // namespace stage_objects::pass
