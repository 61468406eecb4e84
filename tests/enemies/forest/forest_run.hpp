#pragma once

// One round-1 object ticked the way `enemies::run` ticks it: age and cooldown
// counted, then `update`, or `dying` while it lingers in state 7, with a
// context the fixture's fields fill and its spawn record.

#include <cstdint>

#include "play/objects.hpp"
#include "enemies/forest/forest.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/preset_kind.hpp"
#include "support/movement/grid_terrain.hpp"

namespace forest_test {

inline const enemies::forest::Forest& preset_forest() {
    return support::enemies::preset_kind<enemies::forest::Forest>();
}

// The shot damage and sound the combat load gives the context.
inline constexpr std::uint8_t SHOT_DAMAGE = 7;
inline constexpr std::uint8_t SOUND_B = 0xA5;

struct ForestRun {
    explicit ForestRun(std::uint16_t code, std::int32_t x = 300, std::int32_t y = 200,
                       const enemies::forest::Forest& kind = preset_forest())
        : forest(&kind), terrain(2048, 512) {
        spawn.code = code;
        o.x = o.home_x = x;
        o.y = o.home_y = y;
        o.health = 4;
        o.state = play::objects::ACTIVE;
    }

    const enemies::forest::Forest* forest;
    support::enemies::CtxHarness h;
    support::GridTerrain terrain;
    play::spawns::Spawn spawn;
    play::objects::Enemy o;
    std::int32_t player_x = 0;
    std::int32_t player_y = 0;
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    std::uint8_t marker = 0;

    enemies::ctx::Ctx ctx() {
        auto c = h.ctx();
        c.player_x = c.aim_x = player_x;
        c.player_y = c.aim_y = player_y;
        c.camera_x = camera_x;
        c.camera_y = camera_y;
        c.shot_damage = SHOT_DAMAGE;
        c.sound_b = SOUND_B;
        c.spawn_flags = spawn.flags;
        return c;
    }

    void activate() {
        auto c = ctx();
        forest->activate(c, o, spawn);
        marker = c.marker;
    }

    void tick() {
        auto c = ctx();
        ++o.age;
        if (o.cooldown != 0) --o.cooldown;
        if (o.state == play::objects::DYING)
            forest->dying(c, o, spawn, terrain);
        else
            forest->update(c, o, spawn, terrain);
        marker = c.marker;
    }

    void ticks(int n) {
        for (int t = 0; t < n; ++t) tick();
    }

    // Ticks until the state is `state` or the object is gone, at most
    // `limit` times; the ticks it took.
    int until_state(std::uint8_t state, int limit = 400) {
        int t = 0;
        while (o.state != state && o.live() && t < limit) {
            tick();
            ++t;
        }
        return t;
    }

    // Killed by a strike: dying from the next tick on.
    void kill() {
        o.state = play::objects::DYING;
        o.lingering = 1;
        o.hit_result = play::objects::HIT_KILLED;
    }
};

}  // namespace forest_test
