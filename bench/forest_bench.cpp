// Round 1's kinds: one update of an object of each code where it has
// something to do (target 0.5 µs, nothing allocated once the lists have
// grown), the gates and boulders through the effect update, loading the
// round's behaviour with its round-6 spawn sources, and a whole roster
// (target 5 ms).

#include <benchmark/benchmark.h>

#include "bosses/bosses.hpp"
#include "enemies/forest/forest.hpp"
#include "enemies/forest/register.hpp"
#include "enemies/roster.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/preset_kind.hpp"
#include "support/movement/grid_terrain.hpp"

#include "kind_updates.hpp"
#include "registration.hpp"

namespace {

using play::objects::Enemy;
namespace fr = enemies::forest;

const fr::Forest& forest() { return support::enemies::preset_kind<fr::Forest>(); }

// A fresh object of the code, active, by the player.
Enemy fresh(std::uint16_t code) {
    Enemy o;
    o.state = play::objects::ACTIVE;
    o.x = o.home_x = 300;
    o.y = o.home_y = 192;
    o.health = 4;
    if (code == fr::LEAPER) o.flash_timer = 3;
    return o;
}

void BM_ForestUpdate(benchmark::State& state) {
    const auto code = static_cast<std::uint16_t>(state.range(0));
    support::enemies::CtxHarness h;
    support::GridTerrain terrain(1024, 512);
    terrain.fill(0, 208, 1024, 32, 1);
    play::spawns::Spawn spawn;
    spawn.code = code;
    h.snapshot.resize(1);
    bench::kind_updates(state, forest(), spawn, terrain, h, [&] { return fresh(code); },
                        [](enemies::ctx::Ctx& ctx, Enemy& o, std::uint64_t frame) {
                            ctx.camera_x = 100;
                            ctx.player_x = 260 + static_cast<std::int32_t>(frame % 80);
                            ctx.player_y = 150 + static_cast<std::int32_t>(frame % 60);
                            ++o.age;
                            if (o.cooldown != 0) --o.cooldown;
                            // Now and then a strike lands, so the hurt paths run too.
                            if (frame % 97 == 0) o.hit_result = play::objects::HIT_HURT;
                        });
}

// The leader's arena: two gates and three boulders waiting, sliding, falling
// and shattering, pushed again whenever they are gone.
void BM_ForestProps(benchmark::State& state) {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain(2048, 512);
    terrain.fill(0, 208, 2048, 32, 1);
    h.effects.reserve(64);
    h.signals.reserve(64);
    std::size_t allocations = 0;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        ++frame;
        h.signals.clear();
        if (h.effects.empty()) {
            Enemy leader = fresh(fr::LEADER);
            play::spawns::Spawn spawn;
            spawn.code = fr::LEADER;
            auto ctx = h.ctx();
            forest().activate(ctx, leader, spawn);
        }
        auto ctx = h.ctx();
        ctx.player_x = 900;
        ctx.player_y = 150;
        ctx.update_effects(terrain);
        if (frame > 200) allocations += count.count();
        benchmark::DoNotOptimize(h.effects.data());
    }
    if (allocations != 0) state.SkipWithError("the props allocated");
}

void BM_RosterLoad(benchmark::State& state) {
    const auto& image = support::preset_image("enemy-data");
    for (auto _ : state) {
        auto roster = enemies::Roster::load(image, stage::id::StageId{1, 1, 0}, bosses::add_to_roster);
        if (!roster) {
            state.SkipWithError(roster.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(roster);
    }
}

}  // namespace

BENCHMARK(BM_ForestUpdate)->Arg(0x14)->Arg(0x24)->Arg(0x44)->Arg(0xB4)->Arg(0xB8);
BENCHMARK(BM_ForestProps);
BENCHMARK(BM_RosterLoad)->Unit(benchmark::kMicrosecond);
using bench::registration;
BENCHMARK_CAPTURE(registration, forest, &enemies::forest::register_kinds)->Unit(benchmark::kMicrosecond);
