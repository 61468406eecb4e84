// The walking machine's tick through a whole fight (target 5 µs) and its
// upper part's tick during a sweep with sixteen beams in flight (target
// 3 µs); neither allocates once the lists have grown.

#include <benchmark/benchmark.h>

#include "bosses/boss5/boss5.hpp"
#include "bosses/boss5/parts.hpp"
#include "bosses/boss5/state.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

namespace work = bosses::boss5::work;

// Reserves the harness lists so that clearing them each tick keeps their capacity.
void reserve(support::enemies::CtxHarness& h) {
    h.signals.reserve(64);
    h.effects.reserve(64);
    h.projectiles.reserve(32);
    h.sounds.reserve(16);
    h.children.reserve(4);
}

void BM_Boss5Tick(benchmark::State& state) {
    const auto boss = bosses::boss5::Boss5::load(support::preset_image("boss5"));
    if (!boss) {
        state.SkipWithError(boss.error().c_str());
        return;
    }
    support::enemies::CtxHarness h;
    reserve(h);
    const support::GridTerrain terrain{1024, 512};
    play::objects::Enemy object;
    object.state = play::objects::ACTIVE;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        h.signals.clear();
        h.effects.clear();
        h.projectiles.clear();
        h.sounds.clear();
        h.children.clear();
        auto ctx = h.ctx();
        ctx.player_x = 330;
        // Age is advanced before the update, as the fight's timing reads it.
        ++object.age;
        boss->update(ctx, object, play::spawns::Spawn{}, terrain);
        // A fight that has ended starts again.
        if (object.state != play::objects::ACTIVE) {
            object = play::objects::Enemy{};
            object.state = play::objects::ACTIVE;
        }
        allocations += count.count();
        benchmark::DoNotOptimize(object);
    }
    if (allocations != 0) state.SkipWithError("a boss tick allocated");
}

void BM_Boss5SweepWithSixteenBeams(benchmark::State& state) {
    const auto part = bosses::boss5::parts::MechPart::load(support::preset_image("boss5"));
    if (!part) {
        state.SkipWithError(part.error().c_str());
        return;
    }
    support::enemies::CtxHarness h;
    reserve(h);
    const support::GridTerrain terrain{1024, 512};
    // The parent is live at (300, 400) with upper command 0x12, and the part's SEEN_COMMAND is set
    // to the same 0x12.
    enemies::ctx::SnapshotEntry parent;
    parent.x = 300;
    parent.y = 400;
    parent.live = true;
    parent.work[work::UPPER_COMMAND] = 0x12;
    h.snapshot = {parent, {}};
    // Sixteen beams belong to owner 1, with ages 0 to 11 repeating and y from 100 to 400 in steps
    // of 20.
    for (int k = 0; k < 16; ++k) {
        play::objects::Projectile beam = play::objects::Projectile::enemy_shot();
        beam.owner = 1;
        beam.age = static_cast<std::uint16_t>(k % 12);
        beam.y = 100 + 20 * k;
        h.projectiles.push_back(beam);
    }
    play::objects::Enemy object;
    object.state = play::objects::ACTIVE;
    object.parent = 0;
    object.work[work::SEEN_COMMAND] = 0x12;
    std::size_t allocations = 0;
    // COMMAND_COUNT cycles from 61 to 200 and back to 61, 140 values in all.
    std::int32_t n = 61;
    for (auto _ : state) {
        const support::AllocationCount count;
        // Projectiles are not cleared here, so beams the part keeps in the list carry over from
        // tick to tick.
        h.signals.clear();
        h.effects.clear();
        h.sounds.clear();
        object.work[work::COMMAND_COUNT] = n;
        n = n == 200 ? 61 : n + 1;
        auto ctx = h.ctx();
        // Slot 1 is the part itself; its parent is snapshot entry 0.
        ctx.current = 1;
        part->update(ctx, object, play::spawns::Spawn{}, terrain);
        allocations += count.count();
        benchmark::DoNotOptimize(h.projectiles.data());
    }
    if (allocations != 0) state.SkipWithError("a part tick allocated");
}

}  // namespace

BENCHMARK(BM_Boss5Tick);
BENCHMARK(BM_Boss5SweepWithSixteenBeams);
