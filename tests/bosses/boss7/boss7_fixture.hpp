#pragma once

// The round-7 boss loaded from the "boss7" preset, a harness around it and
// the helpers its tests share.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/state.hpp"
#include "play/hits.hpp"
#include "play/hits.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace boss7_test {

using bosses::boss7::Boss7;
using Image = std::vector<std::uint8_t>;

inline const Image& boss_image() { return support::preset_image("boss7"); }

inline Boss7 load(const Image& image = boss_image()) {
    auto boss = Boss7::load(image);
    if (!boss) throw std::runtime_error(boss.error());
    return *boss;
}

// A constant of the record, by address, for hand-set scenarios.
template <std::uint32_t Address>
void set(Boss7& b, std::int32_t v) {
    b.constants[bosses::boss7::constant_slot(Address)] = v;
}

template <class P>
std::vector<P> all(const std::vector<play::hits::Signal>& list) {
    std::vector<P> out;
    for (const auto& s : list)
        if (auto p = play::hits::read<P>(s)) out.push_back(*p);
    return out;
}

inline std::int32_t& word(play::objects::Enemy& o, std::size_t w) { return o.work[w]; }
inline std::uint32_t flags(const play::objects::Enemy& o) {
    return static_cast<std::uint32_t>(o.work[bosses::boss7::work::FLAGS]);
}

// A fight in progress: the boss at (160, 160) on a floor at 160, facing
// right, in `routine`, with the player at (200, 160).
struct Fight {
    Boss7 boss = load();
    support::enemies::CtxHarness harness;
    support::GridTerrain terrain{1024, 512};
    play::objects::Enemy object;
    std::int32_t player_x = 200, player_y = 160;
    std::optional<std::size_t> pose;

    explicit Fight(std::uint16_t routine = bosses::boss7::routine::DECIDE) {
        terrain.fill(0, 160, 1024, 64, 1);
        object.state = play::objects::ACTIVE;
        object.x = 160;
        object.y = 152;
        object.home_x = 32;
        object.health = 0x4000;
        object.routine = routine;
        object.facing = 1;
        object.work[bosses::boss7::work::TIMER] = 100;
    }

    enemies::ctx::Ctx ctx() {
        enemies::ctx::Ctx c = harness.ctx();
        c.player_x = player_x;
        c.player_y = player_y;
        c.pose = pose;
        return c;
    }

    // One update; returns the context it ran with for its tick values.
    enemies::ctx::BossBlock tick() {
        enemies::ctx::Ctx c = ctx();
        boss.update(c, object, play::spawns::Spawn{}, terrain);
        ++object.age;
        return c.boss;
    }
    void clear() {
        harness.signals.clear();
        harness.sounds.clear();
    }
};

}  // namespace boss7_test
