// The player's attacks per tick with 8 live attacks among 12 enemies and 24
// enemy shots (target: 10 µs), and the hit check on the player with 24 shots
// in flight (target: 2 µs); neither allocates once the lists have grown.

#include <benchmark/benchmark.h>

#include "combat/combat.hpp"
#include "support/combat/player_combat.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using play::objects::Projectile;
using support::player_combat::Armed;

// 12 enemies, 24 enemy shots; the player at (160, 300).
Armed busy_part() {
    // Registers kind 0x24, then places 12 enemies at x = 40, 65, ... 315, with y cycling 200, 230,
    // 260.
    Armed a;
    a.kind(0x24);
    for (std::int32_t i = 0; i < 12; ++i) a.enemy(0x24, 40 + 25 * i, 200 + (i % 3) * 30, 50);
    // 24 shots spread from x = 20 to 296 at y = 150, all with the same vx of 0x8000.
    for (std::int32_t i = 0; i < 24; ++i) {
        Projectile p = Projectile::enemy_shot();
        p.x = 20 + 12 * i;
        p.y = 150;
        p.mapping = 202;
        p.vx = 0x8000;
        a.c.lists.projectiles.push_back(p);
    }
    // The capacity is reserved up front, so the lists can grow during the ticks without
    // reallocating inside the timed loop.
    a.c.lists.projectiles.reserve(64);
    a.c.lists.effects.reserve(64);
    a.c.weapons.spent_shurikens.reserve(8);
    a.c.weapons.spread_shots.reserve(8);
    return a;
}

void BM_UpdateAttacks(benchmark::State& state) {
    Armed a = busy_part();
    a.c.input.infinite_shurikens = 1;
    a.c.weapons.mode = combat::weapons::MODE_THROW;
    // Four throws at x = 100, 110, 120, 130 with alternating flags, one spread fire cut to 3
    // shots, and a kind-4 sword swing must add up to 8 live attacks.
    for (int i = 0; i < 4; ++i) a.c.start_player_attack(0, 100 + 10 * i, 420, (i % 2) != 0);
    a.c.fire_spread(160, 420, false);
    a.c.weapons.spread_shots.resize(3);
    a.c.weapons.mode = combat::weapons::MODE_SWORD;
    a.c.weapons.pose = 59;
    a.c.start_player_attack(4, 160, 420, false);  // the kind-4 swing lasts
    if (a.c.live_attacks() != 8) state.SkipWithError("not 8 live attacks");
    // Snapshots restored at the start of every iteration, so each tick starts from the same lists;
    // copying into vectors that already have room reuses their storage.
    const auto projectiles = a.c.lists.projectiles;
    const auto spread = a.c.weapons.spread_shots;
    const auto sword = a.c.weapons.sword;
    // A first run grows every list the tick uses.
    a.c.recycle(a.attacks(160, 420));
    std::size_t allocations = 0;
    for (auto _ : state) {
        a.c.lists.projectiles = projectiles;
        a.c.weapons.spread_shots = spread;
        a.c.weapons.sword = sword;
        a.c.lists.effects.clear();
        const support::AllocationCount count;
        auto events = a.attacks(160, 420);
        benchmark::DoNotOptimize(events);
        // Handing the events back lets the next call reuse their storage instead of allocating.
        a.c.recycle(std::move(events));
        allocations += count.count();
    }
    if (allocations != 0) state.SkipWithError("the attack update allocated");
}

void BM_CheckPlayer(benchmark::State& state) {
    Armed a = busy_part();
    a.c.status.health = 50;
    // Shots 0, 6, 12 and 18 get contact_armed; the last shot is moved to (160, 290), 10 pixels
    // above the player at (160, 300), and made piercing and armed.
    for (std::size_t i = 0; i < 24; i += 6) a.c.lists.projectiles[i].contact_armed = 1;
    a.c.lists.projectiles.back().x = 160;
    a.c.lists.projectiles.back().y = 290;
    a.c.lists.projectiles.back().pierce = 1;
    a.c.lists.projectiles.back().contact_armed = 1;
    const auto projectiles = a.c.lists.projectiles;
    a.c.recycle(a.c.check_player(160, 300, false, 0, 0, {}));
    std::size_t allocations = 0;
    for (auto _ : state) {
        a.c.lists.projectiles = projectiles;
        // Invulnerability, health and effects are reset each time, so every iteration checks the
        // same unhurt player.
        a.c.status.invulnerable_ticks = 0;
        a.c.status.health = 50;
        a.c.lists.effects.clear();
        const support::AllocationCount count;
        auto events = a.c.check_player(160, 300, false, 0, 0, {});
        benchmark::DoNotOptimize(events);
        a.c.recycle(std::move(events));
        allocations += count.count();
    }
    if (allocations != 0) state.SkipWithError("the player check allocated");
}

}  // namespace

BENCHMARK(BM_UpdateAttacks);
BENCHMARK(BM_CheckPlayer);
