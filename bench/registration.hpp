#pragma once

// Loading every kind of one round from the enemy-data image, as a part load
// does before it spawns anything (target 1 ms).

#include <benchmark/benchmark.h>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/roster.hpp"
#include "support/cart/cartridge.hpp"

namespace bench {

using RegisterKinds = Result<void> (*)(rom::Image, enemies::Roster&);

inline void registration(benchmark::State& state, RegisterKinds register_kinds) {
    const auto& image = support::preset_image("enemy-data");
    for (auto _ : state) {
        enemies::Roster roster;
        const auto done = register_kinds(image, roster);
        if (!done) {
            state.SkipWithError(done.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(roster);
    }
}

}  // namespace bench
