// Rounds 4 and 6's kinds: one update and move of an object of each code
// (target 1 µs, nothing allocated once the lists have grown), and loading
// every kind of each round (target 1 ms).

#include <benchmark/benchmark.h>

#include "play/spawns.hpp"
#include "enemies/roster.hpp"
#include "enemies/round4/register.hpp"
#include "enemies/round6/register.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

#include "kind_updates.hpp"
#include "registration.hpp"

namespace {

using play::objects::Enemy;

// Benchmarks one update of each listed round 4 and round 6 enemy code, and the loading of each
// round's kinds. One roster, built on first use, holds both rounds' kinds registered from the same
// preset image; it throws if either fails, and round 6 is never tried when round 4 fails.
// fresh(code) makes an active enemy near the player and, for four codes, stores the spawn flags
// with the top bit set in the work slot that code's activation keeps them in. The update run hands
// that object, the flat terrain and a moving camera and player to bench::kind_updates.
const enemies::Roster& roster() {
    static const enemies::Roster r = [] {
        enemies::Roster out;
        const auto& image = support::preset_image("enemy-data");
        if (!enemies::round4::register_kinds(image, out) || !enemies::round6::register_kinds(image, out))
            throw std::logic_error("rounds 4 and 6");
        return out;
    }();
    return r;
}

constexpr std::uint16_t FLAGS = 0x0123;

// A fresh object by the player, with the spawn flags where its activation
// keeps them.
Enemy fresh(std::uint16_t code) {
    Enemy o;
    o.state = play::objects::ACTIVE;
    o.x = 300;
    o.y = 150;
    o.health = 20;
    // 0x0123 | 0x8000 gives 0x8123; codes outside the switch leave every work slot untouched.
    const std::int32_t kept = FLAGS | 0x8000;
    switch (code) {
    case 0x6C: o.work[0] = kept; break;
    case 0x68: o.work[4] = kept; break;
    case 0x38: o.work[5] = kept; break;
    case 0xE4: o.work[6] = kept; break;
    default: break;
    }
    return o;
}

void BM_Rounds46Update(benchmark::State& state) {
    const auto code = static_cast<std::uint16_t>(state.range(0));
    support::enemies::CtxHarness h;
    support::GridTerrain terrain(1024, 256);
    terrain.fill(0, 160, 1024, 64, 1);
    play::spawns::Spawn spawn;
    spawn.code = code;
    spawn.flags = FLAGS;
    // The lambda captures code so each fresh object gets that code's slot filled.
    bench::kind_updates(state, *roster().find(code), spawn, terrain, h, [&] { return fresh(code); },
                        [](enemies::ctx::Ctx& ctx, Enemy&, std::uint64_t frame) {
                            // Camera x runs 100 to 355, player x 260 to 339, player y 140 to 179;
                            // frame 100 gives camera 200 and player (280, 160).
                            ctx.camera_x = 100 + static_cast<std::int32_t>(frame % 256);
                            ctx.player_x = 260 + static_cast<std::int32_t>(frame % 80);
                            ctx.player_y = 140 + static_cast<std::int32_t>(frame % 40);
                        });
}

}  // namespace

// Every code here must be registered by round 4 or round 6, since find's result is dereferenced
// unchecked.
BENCHMARK(BM_Rounds46Update)
    ->Arg(0x18)
    ->Arg(0x30)
    ->Arg(0x38)
    ->Arg(0x3C)
    ->Arg(0x60)
    ->Arg(0x68)
    ->Arg(0x6C)
    ->Arg(0x70)
    ->Arg(0xE4)
    ->Arg(0x8C)
    ->Arg(0x90)
    ->Arg(0x9C)
    ->Arg(0xC8)
    ->Arg(0xF8);
using bench::registration;
// Separate captures time each round's registration on its own.
BENCHMARK_CAPTURE(registration, round4, &enemies::round4::register_kinds)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(registration, round6, &enemies::round6::register_kinds)->Unit(benchmark::kMicrosecond);
