// The swordsman's tick with ten shadows and three weapons out (target 10 µs);
// it does not allocate once the lists have grown.

#include <benchmark/benchmark.h>

#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/state.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

namespace work = bosses::boss7::work;
namespace flag = bosses::boss7::flag;

void BM_Boss7TickWithShadowsAndWeapons(benchmark::State& state) {
    auto loaded = bosses::boss7::Boss7::load(support::preset_image("boss7"));
    if (!loaded) {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    // The boss is moved out of the loaded result so its animations can be edited.
    bosses::boss7::Boss7 boss = std::move(*loaded);
    const std::uint16_t hold = boss.w<0x337AE>();
    // The dash strike's last frame and the chain's hold show one mapping, so
    // that all three weapons stay out.
    boss.animations[static_cast<std::size_t>(boss.k<0x33B42>() / 4) % boss.animations.size()].back().mapping = hold;
    support::enemies::CtxHarness h;
    h.signals.reserve(64);
    h.effects.reserve(64);
    h.projectiles.reserve(32);
    h.sounds.reserve(16);
    const support::GridTerrain terrain{1024, 512};
    play::objects::Enemy object;
    object.state = play::objects::ACTIVE;
    object.routine = bosses::boss7::routine::DECIDE;
    object.x = 160;
    object.y = 100;
    object.home_x = 32;
    object.mapping = hold;
    // The flags start the boss as ENDED with weapons 1, 2 and 3 out.
    object.work[work::FLAGS] =
        static_cast<std::int32_t>(flag::ENDED | flag::weapon(1) | flag::weapon(2) | flag::weapon(3));
    // Ten shadows are placed 20 pixels apart, from x = 40 to 220 at y = 120, all at stage 12.
    for (int k = 0; k < 10; ++k) {
        play::objects::Effect shadow = play::objects::Effect::pushed(13);
        shadow.x = shadow.origin_x = 40 + 20 * k;
        shadow.y = shadow.origin_y = 120;
        shadow.stage = 12;
        h.effects.push_back(shadow);
    }
    std::size_t allocations = 0;
    std::size_t weapons = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        h.signals.clear();
        h.sounds.clear();
        // The timer is set to 1000 before every tick, so each tick sees the same timer value.
        object.work[work::TIMER] = 1000;
        auto ctx = h.ctx();
        ctx.player_x = 400;
        ctx.player_y = 100;
        boss.update(ctx, object, play::spawns::Spawn{}, terrain);
        ++object.age;
        allocations += count.count();
        // Only the size after the last tick matters; the check after the loop wants exactly three
        // weapons.
        weapons = h.projectiles.size();
        benchmark::DoNotOptimize(object);
    }
    if (weapons != 3) state.SkipWithError("the weapons did not stay out");
    if (allocations != 0) state.SkipWithError("a boss tick allocated");
}

}  // namespace

BENCHMARK(BM_Boss7TickWithShadowsAndWeapons);
