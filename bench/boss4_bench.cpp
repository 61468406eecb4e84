// Reading and checking every constant of the gunboat, as a round-4 boss part
// load does (target 1 ms), and its tick with 12 parts among 40 effects and 8
// steered missiles in flight (target 15 µs, no allocation).

#include <benchmark/benchmark.h>

#include "bosses/boss4/boss4.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

// Each iteration loads and checks every constant afresh from the image.
void BM_Boss4Load(benchmark::State& state) {
    const auto& image = support::preset_image("boss4");
    for (auto _ : state) {
        auto boss = bosses::boss4::Boss4::load(image);
        if (!boss) {
            state.SkipWithError("the gunboat did not load");
            break;
        }
        benchmark::DoNotOptimize(boss->parts.hull.data());
    }
}
BENCHMARK(BM_Boss4Load)->Unit(benchmark::kMicrosecond);

void BM_Boss4Update(benchmark::State& state) {
    const auto boss = bosses::boss4::Boss4::load(support::preset_image("boss4"));
    if (!boss) {
        state.SkipWithError(boss.error().c_str());
        return;
    }
    support::enemies::CtxHarness h;
    combat::mapping::Mapping box;
    box.box_half_width = 16;
    box.box_half_height = 8;
    // Mapping 5 is given a 16-by-8 half box, and every part below uses it.
    h.mappings[5] = box;
    const support::GridTerrain terrain{1024, 512};
    play::objects::Enemy start;
    start.state = play::objects::ACTIVE;
    start.x = 300;
    start.y = 400;
    start.routine = 68;  // waiting for its shots
    start.step = 3;
    std::vector<play::objects::Effect> effects;
    // Twelve parts, with roles 0, 4 and 8 repeated; parts with roles 12 and 28 start in part state
    // 4 and the rest in state 0.
    const std::uint8_t roles[12] = {0, 4, 8, 12, 16, 24, 28, 0, 4, 8, 0, 20};
    for (const std::uint8_t role : roles) {
        play::objects::Effect e = play::objects::Effect::pushed(37);
        e.role = role;
        e.mapping = 5;
        e.count = 10;
        bosses::boss4::part_state(e) = role == 28 ? 4 : role == 12 ? 4 : 0;
        effects.push_back(e);
    }
    while (effects.size() < 40) effects.push_back(play::objects::Effect::pushed(23));
    std::vector<play::objects::Projectile> shots;
    for (std::uint16_t k = 0; k < 8; ++k) {
        play::objects::Projectile p = play::objects::Projectile::enemy_shot();
        p.owner = 0;
        p.hostile = 1;
        p.kind = 2;
        // Missile ids cycle through STEERED_FIRST plus 0, 1 and 2, with zeroed trails.
        p.missile_id = static_cast<std::uint16_t>(bosses::boss4::STEERED_FIRST + k % 3);
        p.trail = std::array<std::int32_t, 5>{};
        p.age = 2;
        p.x = 100 + 20 * k;
        p.y = 200;
        shots.push_back(p);
    }
    h.effects.reserve(256);
    h.projectiles.reserve(32);
    h.signals.reserve(64);
    h.sounds.reserve(32);
    h.weapon_parts.reserve(32);
    play::objects::Enemy object;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // The object, effects and shots are reset with the clock stopped, so every timed tick
        // starts from the same state; the copies may allocate, so this happens before the counter
        // is created.
        state.PauseTiming();
        object = start;
        h.effects = effects;
        h.projectiles = shots;
        h.signals.clear();
        h.sounds.clear();
        h.weapon_parts.clear();
        state.ResumeTiming();
        const support::AllocationCount count;
        auto ctx = h.ctx();
        ctx.player_x = 200;
        ctx.player_y = 100;
        boss->update(ctx, object, play::spawns::Spawn{}, terrain);
        allocations += count.count();
        benchmark::DoNotOptimize(object);
    }
    if (allocations != 0) state.SkipWithError("a boss tick allocated");
}
BENCHMARK(BM_Boss4Update)->Unit(benchmark::kMicrosecond);

}  // namespace
