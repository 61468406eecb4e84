// The doorway figure's tick with 31 shots of its own in flight (target
// 8 µs): needles, stopped rocks homing in and floor spikes rising, with the
// decoy pushed again. It must not allocate once the lists have grown.

#include <benchmark/benchmark.h>

#include <vector>

#include "bosses/boss6/boss6.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

namespace work = bosses::boss6::work;
using play::objects::Projectile;

// k % 3 picks one of three shot kinds: 11 shots with k % 3 == 0 and 10 each of the other two, 31
// in all.
std::vector<Projectile> shots() {
    std::vector<Projectile> out;
    for (std::uint16_t k = 0; k < 31; ++k) {
        Projectile p = Projectile::enemy_shot();
        p.owner = 0;
        // Shots spread from x = 1000 to 1240 and y = 300 to 420.
        p.x = 1000 + 8 * k;
        p.y = 300 + 4 * k;
        p.age = static_cast<std::uint16_t>(40 + k);
        if (k % 3 == 0) {
            p.lifetime = 180;
            // The mapping is 840 plus k % 16.
            p.mapping = static_cast<std::uint16_t>(840 + k % 16);
        } else if (k % 3 == 1) {
            // Rock 1 stopped at age k % 8, on its homing tick (k % 8 + 1 + 71).
            p.lifetime = static_cast<std::uint16_t>(4000 + 3 * (k % 8) + 1);
            // For example, k = 10 gives k % 8 = 2, so lifetime 4007 and age 74.
            p.age = static_cast<std::uint16_t>(k % 8 + 72);
            p.mapping = 920;
        } else {
            p.lifetime = 2020;
            p.mapping = 887;
        }
        out.push_back(p);
    }
    return out;
}

void BM_Boss6TickWithThirtyOneShots(benchmark::State& state) {
    const auto boss = bosses::boss6::Boss6::load(support::preset_image("boss6"));
    if (!boss) {
        state.SkipWithError(boss.error().c_str());
        return;
    }
    support::enemies::CtxHarness h;
    h.signals.reserve(64);
    h.effects.reserve(64);
    h.projectiles.reserve(40);
    h.sounds.reserve(128);
    // Indexing the map creates mapping 600 and gives it a 12-by-20 half box, the mapping the boss
    // starts with.
    h.mappings[600].box_half_width = 12;
    h.mappings[600].box_half_height = 20;
    const support::GridTerrain terrain{2048, 1024};
    const std::vector<Projectile> start = shots();
    play::objects::Enemy start_object;
    start_object.state = play::objects::ACTIVE;
    start_object.step = 1;
    start_object.routine = bosses::boss6::STAND;
    start_object.mapping = 600;
    start_object.x = 1100;
    start_object.y = 340;
    // The decoy station is set to 2 so that the decoy is pushed again, as described above.
    start_object.work[work::DECOY_STATION] = 2;
    play::objects::Enemy object = start_object;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Shots and the boss are reset before the counter starts, so every iteration times the
        // same first tick; the 40 reserved slots hold all 31 shots.
        h.projectiles.assign(start.begin(), start.end());
        object = start_object;
        h.signals.clear();
        h.effects.clear();
        h.sounds.clear();
        const support::AllocationCount count;
        auto ctx = h.ctx();
        ctx.camera_x = 1000;
        ctx.camera_y = 200;
        ctx.player_x = 1160;
        ctx.player_y = 380;
        boss->update(ctx, object, play::spawns::Spawn{}, terrain);
        allocations += count.count();
        benchmark::DoNotOptimize(h.projectiles.data());
    }
    if (allocations != 0) state.SkipWithError("a boss tick allocated");
}

}  // namespace

BENCHMARK(BM_Boss6TickWithThirtyOneShots);
