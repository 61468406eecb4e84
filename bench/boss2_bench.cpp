// One tick of the round-2 flyer in its gun run with 16 of its shots in the
// list: bullets in flight and swaying shells (target 5 µs, nothing allocated
// once the lists have grown).

#include <benchmark/benchmark.h>

#include "bosses/boss2/boss2.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
namespace b2 = bosses::boss2;

void BM_Boss2Update(benchmark::State& state) {
    const auto boss = b2::Boss2::load(support::preset_image("enemy-data"));
    if (!boss) {
        state.SkipWithError(boss.error().c_str());
        return;
    }
    const b2::Data& d = boss->data();
    support::enemies::CtxHarness h;
    const support::GridTerrain terrain(512, 512);
    // Eight bullets then eight shells are placed 16 pixels apart at y = 300; shell k gets a sway
    // phase of 64 * k, from 512 to 960.
    for (int k = 0; k < 16; ++k) {
        Projectile p = k < 8 ? d.bullet : d.shell;
        p.x = 40 + 16 * k;
        p.y = 300;
        p.owner = 0;
        if (k >= 8) p.sway = {1, 300, static_cast<std::uint16_t>(64 * k)};
        h.projectiles.push_back(p);
    }
    h.mappings[d.base_mapping] = combat::mapping::Mapping{{}, 0, -8, 16, 16};
    h.mappings[1] = combat::mapping::Mapping{{}, 0, -16, 8, 16};
    h.signals.reserve(64);
    h.sounds.reserve(64);
    // Effects are not cleared every tick; they are dropped once the list passes 200, which keeps
    // it within the 256 reserved.
    h.effects.reserve(256);
    h.projectiles.reserve(64);
    Enemy e;
    e.state = play::objects::ACTIVE;
    e.x = 160;
    e.y = 320;
    e.health = 13;
    std::uint64_t frame = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        // Every 64 frames the boss is put back at the start of its gun run, with ANIM 0, ARG 30
        // and home_y set to 320 shifted left 16.
        if (frame++ % 64 == 0) {
            e.routine = b2::GUN_RUN;
            e.work[b2::ANIM] = 0;
            e.work[b2::ARG] = 30;
            e.home_y = 320 << 16;
        }
        h.signals.clear();
        h.sounds.clear();
        auto ctx = h.ctx();
        ctx.player_x = 200;
        ctx.player_y = 400;
        ctx.camera_y = 256;
        boss->update(ctx, e, {}, terrain);
        if (h.effects.size() > 200) h.effects.clear();
        // `frame` is incremented before this test, so the first two ticks go uncounted while the
        // lists grow.
        if (frame > 2) allocations += count.count();
        benchmark::DoNotOptimize(e);
    }
    if (allocations != 0) state.SkipWithError("a tick allocated");
}
BENCHMARK(BM_Boss2Update)->Unit(benchmark::kMicrosecond);

}  // namespace
