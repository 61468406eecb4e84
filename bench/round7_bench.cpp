// Round 7's kinds: one update and move of an object of each code (target
// 1 µs, nothing allocated once the lists have grown), and loading every kind
// of the round (target 1 ms).

#include <benchmark/benchmark.h>

#include "play/spawns.hpp"
#include "enemies/roster.hpp"
#include "enemies/round7/register.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

#include "kind_updates.hpp"
#include "registration.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

const enemies::Roster& roster() {
    static const enemies::Roster r = [] {
        enemies::Roster out;
        if (!enemies::round7::register_kinds(support::preset_image("enemy-data"), out))
            throw std::logic_error("round 7");
        return out;
    }();
    return r;
}

constexpr std::uint16_t FLAGS = 0x0000;
constexpr std::uint16_t BATTERY = 0xF0;

// By the player, beside a wall at x 304, on the ground at y 160 below it.
Enemy fresh() {
    Enemy o;
    o.state = play::objects::ACTIVE;
    o.x = 300;
    o.y = 150;
    o.health = 20;
    return o;
}

void BM_Round7Update(benchmark::State& state) {
    const auto code = static_cast<std::uint16_t>(state.range(0));
    support::enemies::CtxHarness h;
    support::GridTerrain terrain(1024, 256);
    terrain.fill(0, 160, 1024, 64, 1);
    terrain.fill(304, 0, 16, 160, 1);
    play::spawns::Spawn spawn;
    spawn.code = code;
    spawn.flags = FLAGS;
    bench::kind_updates(state, *roster().find(code), spawn, terrain, h, fresh,
                        [&h, code](enemies::ctx::Ctx& ctx, Enemy& o, std::uint64_t frame) {
                            ctx.camera_x = 100 + static_cast<std::int32_t>(frame % 64);
                            ctx.player_x = 260 + static_cast<std::int32_t>(frame % 80);
                            ctx.player_y = 140 + static_cast<std::int32_t>(frame % 40);
                            // A battery's accepted shot owns a copy of its trail:
                            // keep its shots at the cap so the loop measures the
                            // update, not the allocator.
                            if (code == BATTERY)
                                while (h.projectiles.size() < 8) h.projectiles.push_back(Projectile::enemy_shot());
                            // Now and then a hit, so the hurt and dying routines run too.
                            if (frame % 500 == 250) o.hit_result = play::objects::HIT_HURT;
                            if (frame % 1000 == 900) o.hit_result = play::objects::HIT_KILLED;
                        });
}

}  // namespace

BENCHMARK(BM_Round7Update)->Arg(0x50)->Arg(0xC4)->Arg(0xDC)->Arg(0xE8)->Arg(0xEC)->Arg(BATTERY);
using bench::registration;
BENCHMARK_CAPTURE(registration, round7, &enemies::round7::register_kinds)->Unit(benchmark::kMicrosecond);
