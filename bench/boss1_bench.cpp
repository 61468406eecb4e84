// Round 1's boss: loading its constants, and one tick of its fight (target
// 5 us a tick, nothing allocated once the lists have grown). The fight
// cycles through the intro, walks, attacks, guards, reels and charges after
// a hit every 150 ticks, and dies, explodes and fades after the fifth.

#include <benchmark/benchmark.h>

#include "bosses/boss1/boss1.hpp"
#include "video/mapping.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

// The constants are loaded inside the loop, so every iteration times a full load from the image.
void BM_Boss1Load(benchmark::State& state) {
    const auto& image = support::preset_image("boss1");
    for (auto _ : state) {
        auto boss = bosses::boss1::Boss1::load(image);
        if (!boss) {
            state.SkipWithError("the walker did not load");
            break;
        }
        benchmark::DoNotOptimize(boss->constants().poses.data());
    }
}
BENCHMARK(BM_Boss1Load)->Unit(benchmark::kMicrosecond);

void BM_Boss1Update(benchmark::State& state) {
    const auto& image = support::preset_image("boss1");
    const auto boss = bosses::boss1::Boss1::load(image);
    if (!boss) {
        state.SkipWithError("the walker did not load");
        return;
    }
    support::enemies::CtxHarness h;
    // Mappings 1 and 920 to 929 are loaded when the image has them; any that fail to load are
    // simply left out of the harness.
    for (const int id : {1, 920, 921, 922, 923, 924, 925, 926, 927, 928, 929}) {
        const auto number = static_cast<std::uint16_t>(id);
        if (auto m = combat::mapping::Mapping::load(image, number)) h.mappings.emplace(number, *m);
    }
    // With capacity reserved up front, the clear() calls in the loop keep that capacity, so later
    // pushes need not allocate.
    h.signals.reserve(64);
    h.sounds.reserve(64);
    h.effects.reserve(64);
    h.projectiles.reserve(64);
    const support::GridTerrain terrain{1024, 512};
    play::objects::Enemy start;
    start.state = play::objects::ACTIVE;
    start.x = 256;
    start.y = 200;
    start.health = 6;
    // `start` is kept so a finished fight can restart from the same state.
    play::objects::Enemy e = start;
    std::uint64_t ticks = 0;
    std::size_t hits = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        h.signals.clear();
        h.sounds.clear();
        h.effects.clear();
        h.projectiles.clear();
        // A death that has run out (DYING with lingering at 0) restarts the fight and resets the
        // hit count, so the cycle repeats.
        if (e.state == play::objects::DYING && e.lingering == 0) {
            e = start;
            hits = 0;
        }
        // A hit lands every 150 ticks. Hits 1 to 4 hurt; the fifth, at tick 750, kills and sets
        // DYING with lingering 1 so the death sequence runs.
        if (++ticks % 150 == 0 && e.state != play::objects::DYING) {
            e.hit_result = ++hits < 5 ? play::objects::HIT_HURT : play::objects::HIT_KILLED;
            if (hits >= 5) {
                e.state = play::objects::DYING;
                e.lingering = 1;
            }
        }
        ++e.age;
        auto ctx = h.ctx();
        // The player's x sweeps from 150 to 213, repeating every 64 ticks.
        ctx.player_x = 150 + static_cast<std::int32_t>(ticks % 64);
        ctx.player_y = 200;
        boss->update(ctx, e, play::spawns::Spawn{}, terrain);
        support::enemies::move(e);
        // Per-tick allocation counts are summed; any nonzero total fails the run after the loop.
        allocations += count.count();
        benchmark::DoNotOptimize(e.work.data());
    }
    if (allocations != 0) state.SkipWithError("a tick allocated");
}
BENCHMARK(BM_Boss1Update)->Unit(benchmark::kNanosecond);

}  // namespace
