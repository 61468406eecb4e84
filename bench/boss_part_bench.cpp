// The combat's enemy update of each boss part of the game image, with the
// fight under way: the bosses' context filled and their results read back
// every tick. Only `update_objects` is timed; the attack update that follows
// it in a game tick runs untimed. Neither may allocate once the lists have
// grown.

#include <benchmark/benchmark.h>

#include <chrono>

#include "game/game.hpp"
#include "support/common/alloc_count.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game/game_fixture.hpp"
#include "support/cart/presets/stage.hpp"

namespace {

// The boss part of round r: 1-3 part 0, 2-3 part 1, and the last part of
// substage 3 from round 3 on.
stage::id::StageId boss_part(std::uint8_t round) {
    if (round == 1) return {1, 3, 0};
    if (round == 2) return {2, 3, 1};
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[round - 1u].substages[2].parts.size() - 1);
    return {round, 3, part};
}

void BM_BossPartEnemyUpdate(benchmark::State& state) {
    const auto round = static_cast<std::uint8_t>(state.range(0));
    game::Game g = support::fresh_game(boss_part(round));
    // The opening plays out through the game's own tick.
    for (int t = 0; t < 240; ++t) g.tick(0, 0);
    combat::Combat& c = g.combat;
    const auto [x, y] = g.player.position();
    const bool left = g.player.facing != 0;
    const std::int32_t cx = g.player.camera_x;
    const std::int32_t cy = g.player.camera_y;
    const auto terrain = g.viewer.state.terrain();
    // Let the lists reach their working sizes.
    for (int t = 0; t < 2000; ++t) {
        c.recycle(c.update_objects(x, y, left, cx, cy, terrain));
        c.recycle(c.update_attacks(x, y, left, cx, cy, terrain));
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        const support::AllocationCount count;
        const auto start = std::chrono::steady_clock::now();
        auto events = c.update_objects(x, y, left, cx, cy, terrain);
        const auto end = std::chrono::steady_clock::now();
        allocations += count.count();
        benchmark::DoNotOptimize(events.signals.data());
        c.recycle(std::move(events));
        c.recycle(c.update_attacks(x, y, left, cx, cy, terrain));
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the enemy update allocated");
}

}  // namespace

BENCHMARK(BM_BossPartEnemyUpdate)->DenseRange(1, 7)->UseManualTime()->Unit(benchmark::kMicrosecond);
