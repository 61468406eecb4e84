#pragma once

#include "combat/combat.hpp"
#include "game/hooks.hpp"
#include "movement/player.hpp"
#include "support/movement/grid_terrain.hpp"

namespace support {

// A player on a small grid stage with the part's combat state, ticked with
// the hooks the game would give it.
struct MovementWorld {
    GridTerrain grid;
    combat::Combat combat;
    movement::player::Player player;
    bool damaged = false;

    MovementWorld(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y)
        : grid(width, height), player(x, y) {}

    void tick(std::uint16_t held, std::uint16_t pressed = 0, const movement::player::HitReport& report = {}) {
        game::GameHooks hooks(combat);
        player.tick_with(held, pressed, grid, report, hooks);
        damaged = hooks.damaged;
    }

    // Lets the player settle on the ground.
    void settle() {
        for (int i = 0; i < 3; ++i) tick(0);
    }
};

// A stage 512 wide with a floor of `material` from line 200 down to 263 and
// the player settled on it at x.
inline MovementWorld on_floor(std::uint8_t material, std::int32_t x = 100) {
    MovementWorld w(512, 512, x, 200);
    w.grid.fill(0, 200, 512, 64, material);
    w.settle();
    return w;
}

}  // namespace support
