/*
 * Loads the trap's dart speed, mapping, damage and sound from the image, then each tick arms
 * parked darts and lays new ones. lay parks a still, harmless dart at the trap and resets both
 * work counters from the spawn flags. update finds this trap's parked darts by owner, mapping,
 * zero step and zero damage, and arms those at least work[1] ticks old.
 */
#include "enemies/round6/dart_trap.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round6::dart_trap {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;

}  // namespace

Result<DartTrap> DartTrap::load(rom::Image image) {
    DartTrap t;
    // The routine shifts a one left by this many places.
    t.speed = std::int32_t{1} << ((TRY(rom::byte(image, 0x19BF8)) >> 1) & 7);
    t.mapping = TRY(rom::word(image, 0x19BA4));
    t.damage = TRY(rom::byte(image, 0x19BAA));
    t.sound = TRY(rom::byte(image, 0x19BFF));
    return t;
}

void DartTrap::lay(ctx::Ctx& ctx, Enemy& o) const {
    // Example: n = 5 sets countdown 20 and wait 10; the decrement at the end leaves 19. With n = 0
    // the countdown starts below zero and keeps falling, so only the first dart is laid.
    const std::int32_t n = ctx.spawn_flags & 0xFF;
    o.work[0] = 4 * n;
    o.work[1] = 2 * n;
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = o.x;
    p.y = o.y;
    p.mapping = mapping;
    p.facing = static_cast<std::uint8_t>((ctx.spawn_flags >> 8) & 1);
    p.pass_through = 1;
    p.no_contact = 1;
    // A dart refused at the cap is lost; the countdown runs on regardless.
    ctx.shoot_capped(std::move(p), SHOT_CAP);
    o.work[0] = wrap::add32(o.work[0], -1);
}

void DartTrap::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // A negative wait counts as zero, so any parked dart is armed at once.
    const std::int32_t wait = o.work[1] > 0 ? o.work[1] : 0;
    bool released = false;
    for (Projectile& p : ctx.projectiles) {
        if (p.alive == 0 || p.owner != ctx.current || p.mapping != mapping) continue;
        if (p.step_x != 0 || p.contact_damage != 0 || p.age < wait) continue;
        // The step is positive when spawn flag bit 8 is set and negative otherwise.
        p.step_x = (ctx.spawn_flags & 0x100) != 0 ? speed : -speed;
        p.facing = 1;
        p.pass_through = 0;
        p.no_contact = 0;
        p.contact_damage = damage;
        released = true;
    }
    // One sound a tick, however many darts were armed.
    if (released) ctx.visible_sound(o.x, o.y, sound);
    // Routine 0 is the first tick: it halts the trap and lays the first dart at once.
    if (o.routine == 0) {
        o.mapping = 0;
        o.vx = o.vy = o.ax = o.ay = 0;
        o.routine = 1;
        lay(ctx, o);
        return;
    }
    // The next dart is laid when the countdown passes from 1 to 0; with 19 left that is 19 ticks
    // later.
    const std::int32_t before = o.work[0];
    o.work[0] = wrap::add32(o.work[0], -1);
    if (before == 1) lay(ctx, o);
}

}  // namespace enemies::round6::dart_trap
