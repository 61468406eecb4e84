/*
 * Ticks one enemy object the way the game's enemy run does: the fixture's fields fill a fresh
 * context, the kind's update runs, and a kind that integrates is then moved. The player position
 * and marker the behaviour left in the context are copied back into the fixture.
 */
#include "support/enemies/kind_run.hpp"

namespace support::enemies {

KindRun::KindRun(const ::enemies::Behavior& behaviour, std::int32_t x, std::int32_t y, std::int32_t width,
                 std::int32_t height)
    : kind(&behaviour), terrain(width, height) {
    o.x = x;
    o.y = y;
    o.state = ::play::objects::ACTIVE;
}

void KindRun::tick() {
    auto ctx = h.ctx();
    ctx.player_x = ctx.aim_x = player_x;
    ctx.player_y = ctx.aim_y = player_y;
    ctx.camera_x = camera_x;
    ctx.camera_y = camera_y;
    ctx.pose = pose;
    ctx.context_word = buttons;
    ctx.spawn_flags = spawn.flags;
    kind->update(ctx, o, spawn, terrain);
    // Taken between the update and the move, so a test can tell the behaviour's own change of y
    // from the move's.
    updated_y = o.y;
    if (kind->integrates() && o.live()) move(o);
    marker = ctx.marker;
    player_x = ctx.player_x;
    player_y = ctx.player_y;
}

void KindRun::ticks(int n) {
    for (int t = 0; t < n; ++t) tick();
}

int KindRun::until(std::uint16_t routine, int limit) {
    int t = 0;
    // The test runs before each tick, so an object already at `routine` returns 0, and a dead
    // object stops the count.
    while (o.routine != routine && o.live() && t < limit) {
        tick();
        ++t;
    }
    return t;
}

}  // namespace support::enemies
