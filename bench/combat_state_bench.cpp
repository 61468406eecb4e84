// A part's combat state: a cold load (target 5 ms), a copy, the in-memory
// save state (1 ms), and one enemy update with 12 enemies, 20 enemy shots and
// 30 effects (20 µs, nothing allocated).

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "combat/combat.hpp"
#include "support/cart/cartridge.hpp"
#include "support/combat/combat_part.hpp"
#include "support/common/alloc_count.hpp"

namespace {

// Every benchmark in the file reads the same preset image, returned by reference rather than
// rebuilt.
const std::vector<std::uint8_t>& image() { return support::preset_image("combat-ready"); }

void BM_LoadStage(benchmark::State& state) {
    for (auto _ : state) {
        // The whole cold load of stage 1-1-0 is repeated each iteration, and the loop stops at the
        // first failure.
        auto c = combat::Combat::load_stage(image(), {1, 1, 0});
        if (!c) {
            state.SkipWithError(c.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(c);
    }
}

void BM_CopyCombat(benchmark::State& state) {
    // The stage is loaded once before timing, so only the copy of the loaded combat state is
    // measured.
    const auto loaded = combat::Combat::load_stage(image(), {1, 1, 0});
    if (!loaded) {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    for (auto _ : state) {
        combat::Combat copy = *loaded;
        benchmark::DoNotOptimize(copy);
    }
}

// Walks and turns at the view's edges, firing nothing.
class Walker final : public enemies::Behavior {
public:
    // The code is printed as two uppercase hex digits, so 0x24 gives "Enemy24 walker".
    std::string label(std::uint16_t code) const override { return fmt::format("Enemy{:02X} walker", code); }
    void update(enemies::ctx::Ctx&, play::objects::Enemy& e, const play::spawns::Spawn&,
                const game::terrain::Terrain& terrain) const override {
        // Vertical speed is zeroed when the terrain is solid one unit below the enemy.
        if (terrain.solid_at(e.x, e.y + 1)) e.vy = 0;
        // Outside x 40 to 280 the facing bit flips, and the next line turns it into a speed of
        // -0x8000 for nonzero facing or +0x8000 for zero facing.
        if (e.x < 40 || e.x > 280) e.facing ^= 1;
        e.vx = e.facing != 0 ? -0x8000 : 0x8000;
    }
    // Both hit methods return a fixed value whatever they are given.
    std::uint8_t hit(const play::objects::Enemy&) const override { return 0; }
    std::uint8_t hit_by(const play::objects::Enemy&, std::uint16_t, std::uint8_t) const override { return 3; }
};

void BM_UpdateObjects(benchmark::State& state) {
    support::combat_part::Part p;
    // The walker is registered under 0x24 before any enemy with that code is added.
    p.c.loaded.roster.add(0x24, std::make_shared<Walker>());
    // The twelve enemies start at x = 40, 60, and so on up to 260.
    for (std::int32_t i = 0; i < 12; ++i) p.add(0x24, 40 + 20 * i, 100);
    for (std::int32_t i = 0; i < 20; ++i) {
        auto shot = play::objects::Projectile::enemy_shot();
        // The shots start at x = 0 through 190, in steps of 10.
        shot.x = 10 * i;
        shot.y = 60;
        p.c.lists.projectiles.push_back(shot);
    }
    for (std::int32_t i = 0; i < 30; ++i) {
        auto e = play::objects::Effect::pushed(3);
        e.x = 10 * i;
        p.c.lists.effects.push_back(e);
    }
    // Storage for the first tick's lists, which later ticks reuse.
    p.tick();
    // The counter starts after the warm-up tick, so the growth of the first tick's lists is
    // excluded.
    const support::AllocationCount allocations;
    for (auto _ : state) benchmark::DoNotOptimize(p.tick(300, 120));
    if (allocations.count() != 0) state.SkipWithError("the enemy update allocated");
}

BENCHMARK(BM_LoadStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyCombat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
