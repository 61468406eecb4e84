/*
 * Releases mines from a list of camera-x triggers. Each tick `update` fires at most one mine, and
 * only when the camera has strictly passed the next trigger. It finishes itself once the index
 * leaves the list. A mine appears at a fixed offset from the camera. At or below the Mines water
 * line it uses the next mapping, gets a step_x of -8 and splashes if it was accepted; above the
 * line it drifts with a random low-bit x velocity.
 */
#include "enemies/round4/flotsam.hpp"

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round4::flotsam {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;

}  // namespace

Result<Flotsam> Flotsam::load(rom::Image image, const Mines& mines) {
    Flotsam f;
    // The list sits behind a pointer and ends at the first negative word or after MAX_TRIGGERS
    // entries, whichever comes first.
    const std::uint32_t list = TRY(rom::pointer(image, 0x168E4));
    for (std::size_t k = 0; k < MAX_TRIGGERS; ++k) {
        const std::int32_t x = TRY(rom::signed_word(image, list + 2 * k));
        if (x < 0) break;
        f.triggers.push_back(x);
    }
    f.x_offset = TRY(rom::signed_word(image, 0x1692A));
    f.y_offset = TRY(rom::signed_word(image, 0x16936));
    f.mapping = TRY(rom::word(image, 0x1694C));
    f.attribute = TRY(rom::word(image, 0x16952));
    f.mines = mines;
    return f;
}

void Flotsam::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    mines.settle(ctx);
    if (o.routine == 0) {
        o.work[0] = 0;
        o.routine = 4;
    }
    // A list that was empty from the start finishes the dispenser on its first tick.
    if (o.work[0] < 0 || static_cast<std::size_t>(o.work[0]) >= triggers.size()) {
        finish(o);
        return;
    }
    // A trigger equal to camera_x still waits; only a camera x beyond it releases the mine.
    if (triggers[static_cast<std::size_t>(o.work[0])] >= ctx.camera_x) return;
    const std::int32_t x = wrap::add32(ctx.camera_x, x_offset);
    const std::int32_t y = wrap::add32(ctx.camera_y, y_offset);
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = x;
    p.y = y;
    p.mapping = mapping;
    p.contact_damage = mines.damage;
    p.burst = burst_bytes(ctx.shared.explosion_c);
    p.pass_through = 1;
    p.left_cull = 1;
    // afloat is decided by the mine's start y against the Mines water line.
    const bool afloat = y >= mines.line;
    if (!afloat) {
        // A slow drift to the right, under half a pixel a tick.
        p.vx = random::next(ctx.random) & 0x7FFF;
    } else {
        p.mapping = static_cast<std::uint16_t>(mapping + 1u);
        p.step_x = -8;
    }
    // The splash comes only when the tiled shot was accepted and starts afloat.
    if (ctx.shoot_tiled_capped(std::move(p), attribute, SHOT_CAP) && afloat) mines.splash(ctx, x, y);
    // A mine the cap refused is not tried again.
    o.work[0] = wrap::add32(o.work[0], 1);
}

}  // namespace enemies::round4::flotsam
