// Round 2's kinds: one update of an object of each kind (target 1 µs, nothing
// allocated once the lists have grown) and loading every kind of the round
// (target 1 ms).

#include <benchmark/benchmark.h>

#include "play/spawns.hpp"
#include "enemies/roster.hpp"
#include "enemies/round2/register.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

#include "kind_updates.hpp"
#include "registration.hpp"

namespace {

using play::objects::Enemy;

// Benchmarks one update of a round 2 enemy for each listed code, and the loading of every round 2
// kind. The roster is registered once from the preset image on first use and shared by every run;
// a failed registration throws. Each update run spawns a fresh active enemy with the given code
// and passes it, the terrain and a per-frame context setter to bench::kind_updates.
const enemies::Roster& round2_roster() {
    static const enemies::Roster roster = [] {
        enemies::Roster r;
        if (!enemies::round2::register_kinds(support::preset_image("enemy-data"), r)) throw std::logic_error("round 2");
        return r;
    }();
    return roster;
}

Enemy fresh() {
    Enemy o;
    o.x = 300;
    o.y = 160;
    o.state = play::objects::ACTIVE;
    return o;
}

void BM_Round2Update(benchmark::State& state) {
    const auto code = static_cast<std::uint16_t>(state.range(0));
    support::enemies::CtxHarness h;
    support::GridTerrain terrain(1024, 256);
    // Fills a 1024 by 64 block from y 160 down, the row fresh() puts the object on.
    terrain.fill(0, 160, 1024, 64, 1);
    play::spawns::Spawn spawn;
    spawn.code = code;
    spawn.flags = 0x0100;
    bench::kind_updates(state, *round2_roster().find(code), spawn, terrain, h, fresh,
                        [](enemies::ctx::Ctx& ctx, Enemy&, std::uint64_t frame) {
                            // frame % 512 sweeps the camera over 100 to 611, e.g. frame 600 gives
                            // 188, while the player stays at (280, 160), 20 left of the object.
                            ctx.camera_x = 100 + static_cast<std::int32_t>(frame % 512);
                            ctx.player_x = 280;
                            ctx.player_y = 160;
                        });
}

}  // namespace

// Each Arg is read back as state.range(0), and find(code) is dereferenced unchecked, so every code
// must be one round 2 registered.
BENCHMARK(BM_Round2Update)->Arg(0x04)->Arg(0x08)->Arg(0x0C)->Arg(0x1C)->Arg(0x94)->Arg(0x2C)->Arg(0x40)->Arg(0xB0)->Arg(0xE0);
using bench::registration;
BENCHMARK_CAPTURE(registration, round2, &enemies::round2::register_kinds)->Unit(benchmark::kMicrosecond);
