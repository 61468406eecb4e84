#pragma once

// One object of an enemy kind ticked the way `enemies::run` ticks it: the
// kind's update with a context the fixture's fields fill, then the move of a
// kind that integrates. What the behaviour left in the context's player
// position and marker is kept for the test to read.

#include <cstdint>
#include <optional>

#include "play/objects.hpp"
#include "play/spawns.hpp"
#include "enemies/behavior.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace support::enemies {

struct KindRun {
    explicit KindRun(const ::enemies::Behavior& behaviour, std::int32_t x = 0, std::int32_t y = 0,
                     std::int32_t width = 512, std::int32_t height = 512);

    // The test may point it at a changed copy.
    const ::enemies::Behavior* kind;
    CtxHarness h;
    GridTerrain terrain;
    ::play::objects::Enemy o;
    std::int32_t player_x = 0;
    std::int32_t player_y = 0;
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    std::optional<std::size_t> pose;
    // The context word: held buttons low, newly pressed high.
    std::uint32_t buttons = 0;
    std::uint8_t marker = 0;
    // The object's spawn record; its flags are the context's spawn flags.
    ::play::spawns::Spawn spawn;
    // Where the update left the object, before the move.
    std::int32_t updated_y = 0;

    void tick();
    void ticks(int n);
    // Ticks until the routine is `routine` or the object is gone, at most
    // `limit` times; the ticks it took.
    int until(std::uint16_t routine, int limit = 400);
};

}  // namespace support::enemies
