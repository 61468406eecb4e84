// Rounds 3 and 5's kinds: one update and move of an object of each kind, the
// crawler circling a block, the tank as pods, incubator and capsule (target
// 1 µs, nothing allocated once the lists have grown), and loading every kind
// of rounds 3 and 5 (target 1 ms).

#include <benchmark/benchmark.h>

#include "play/spawns.hpp"
#include "enemies/roster.hpp"
#include "enemies/round3/register.hpp"
#include "enemies/round5/register.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

#include "kind_updates.hpp"
#include "registration.hpp"

namespace {

using play::objects::Enemy;

const enemies::Roster& kinds_roster() {
    static const enemies::Roster roster = [] {
        enemies::Roster r;
        const auto& image = support::preset_image("enemy-data");
        if (!enemies::round3::register_kinds(image, r) || !enemies::round5::register_kinds(image, r))
            throw std::logic_error("rounds 3 and 5");
        return r;
    }();
    return roster;
}

// A fresh object of the kind where it has something to do: the crawler on
// top of the block, the others by the player.
Enemy fresh(std::uint16_t code, std::int32_t variant) {
    Enemy o;
    o.state = play::objects::ACTIVE;
    o.x = 300;
    o.y = 140;
    o.work[0] = variant;
    o.health = 20;
    if (code == 0xA8) {
        o.x = 80;
        o.y = 63;
        o.routine = 1;
    }
    if (code == 0xA4 && variant == 2) {
        o.routine = 0x40;
        o.y = 60;
    }
    return o;
}

void BM_KindUpdate(benchmark::State& state) {
    const auto code = static_cast<std::uint16_t>(state.range(0));
    const auto variant = static_cast<std::int32_t>(state.range(1));
    support::enemies::CtxHarness h;
    support::GridTerrain terrain(1024, 256);
    terrain.fill(64, 64, 32, 16, 1).fill(0, 160, 1024, 64, 3);
    play::spawns::Spawn spawn;
    spawn.code = code;
    h.graphics_bases[code] = 0x2100;
    bench::kind_updates(state, *kinds_roster().find(code), spawn, terrain, h, [&] { return fresh(code, variant); },
                        [](enemies::ctx::Ctx& ctx, Enemy&, std::uint64_t frame) {
                            ctx.camera_x = 100;
                            ctx.camera_y = 0;
                            // The player wanders round the object.
                            ctx.player_x = 260 + static_cast<std::int32_t>(frame % 80);
                            ctx.player_y = 120 + static_cast<std::int32_t>(frame % 40);
                            ctx.context_word = (frame % 3 == 0) ? 0x00100000u : 0u;
                            ctx.game_flags = 1;
                        });
}

}  // namespace

BENCHMARK(BM_KindUpdate)
    ->Args({0x64, 0})
    ->Args({0x98, 0})
    ->Args({0xA4, 0})
    ->Args({0xA4, 1})
    ->Args({0xA4, 2})
    ->Args({0xA8, 0})
    ->Args({0xC0, 0})
    ->Args({0xCC, 0})
    ->Args({0xFC, 0})
    ->Args({0x10, 0})
    ->Args({0x28, 0});
using bench::registration;
BENCHMARK_CAPTURE(registration, round3, &enemies::round3::register_kinds)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(registration, round5, &enemies::round5::register_kinds)->Unit(benchmark::kMicrosecond);
