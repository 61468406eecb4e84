/*
 * Runs a grenadier that waits on a mask of its flash timer, aims for pause ticks, and lobs a
 * grenade that flies faster the further away the player is. Each update first looks among the
 * projectiles for its own live grenade by mapping and keeps where it last was in work[2] to
 * work[4]. When that grenade vanishes beside solid ground, up to three fragments burst there. The
 * grenadier is removed whenever a live snapshot entry carries the commando's entrance marker. When
 * killed it is flung, scatters wreckage, and bursts after its death timer.
 */
#include "enemies/round5/grenadier.hpp"

#include <cstdlib>

#include "base/try.hpp"
#include "enemies/round5/commando.hpp"

namespace enemies::round5::grenadier {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;

// A commando of the part is making its entrance.
bool entrance(const ctx::Ctx& ctx) {
    // Any live snapshot entry with the marker counts, whatever its kind.
    for (const ctx::SnapshotEntry& e : ctx.snapshot)
        if (e.live && e.work[19] == commando::ENTRANCE_MARKER) return true;
    return false;
}

Projectile blank_shot() {
    Projectile p = Projectile::enemy_shot();
    p.look = play::objects::Look{};
    return p;
}

}  // namespace

Result<Grenade> Grenade::load(rom::Image image) {
    Grenade g;
    g.throws[0].dx = TRY(read::signed_word(image, 0x160B0));
    g.throws[0].dy = TRY(read::signed_word(image, 0x160B2));
    g.throws[0].base = TRY(read::long_value(image, 0x160B4));
    g.throws[1].dx = TRY(read::signed_word(image, 0x160B8));
    g.throws[1].dy = TRY(read::signed_word(image, 0x160BA));
    g.throws[1].base = TRY(read::long_value(image, 0x160BC));
    g.mapping = TRY(rom::word(image, 0x1DAF2));
    g.vy = TRY(read::long_value(image, 0x1DAF8));
    g.gravity = TRY(read::word(image, 0x1DB00));
    g.damage = TRY(shared::shot_damage(image, 0x23));
    g.sound = TRY(rom::byte(image, 0x1DB11));
    g.fuse_sound = TRY(rom::byte(image, 0x1DB2B));
    for (std::size_t k = 0; k < g.fragment_angles.size(); ++k) g.fragment_angles[k] = TRY(rom::word(image, rom::address::FRAGMENT_ANGLES + 2 * k));
    g.fragment_frames = TRY(rom::sequence(image, rom::address::FRAGMENT_FRAMES));
    g.fragment_gravity = TRY(read::word(image, rom::address::FRAGMENT_GRAVITY));
    // A rise above the burst row: the word is an offset, read signed.
    g.fragment_dy = TRY(read::signed_word(image, rom::address::FRAGMENT_RISE));
    g.fragment_damage = TRY(shared::shot_damage(image, 0x03));
    return g;
}

Result<Grenadier> Grenadier::load(rom::Image image) {
    Grenadier g;
    g.ready_mapping = TRY(rom::word(image, 0x160A6));
    g.throw_mapping = TRY(rom::word(image, 0x160A8));
    g.dead_mapping = TRY(rom::word(image, 0x160C0));
    g.wait_mask = TRY(rom::word(image, 0x16158));
    g.pause = TRY(read::word(image, 0x16168));
    g.throw_hold = TRY(read::word(image, 0x16194));
    g.recover = TRY(read::word(image, 0x161B4));
    g.kill_routine = TRY(rom::word(image, 0x16108));
    g.death_vy = TRY(read::long_value(image, 0x161CA));
    g.death_gravity = TRY(read::word(image, 0x161D2));
    g.death_vx = TRY(read::long_value(image, 0x161D8));
    g.death_time = TRY(read::word(image, 0x161EC));
    g.grenade = TRY(Grenade::load(image));
    g.wreckage = TRY(shared::Wreckage::load(image, 0));
    return g;
}

void Grenadier::burst(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // The burst row is y with its low four bits cleared, plus fragment_dy: y 203 gives 192 plus
    // the offset.
    const std::int32_t fy = wrap::add32(static_cast<std::int32_t>(static_cast<std::uint32_t>(y) & ~15u), grenade.fragment_dy);
    for (std::size_t k = grenade.fragment_angles.size(); k-- > 0;) {
        const std::uint16_t angle = grenade.fragment_angles[k];
        // The sine table has 1024 steps; adding 256, a quarter turn, reads the cosine.
        const std::int32_t s = ctx.shared.sine.values[angle & 1023u];
        const std::int32_t c = ctx.shared.sine.values[(angle + 256u) & 1023u];
        Projectile p = blank_shot();
        p.x = x;
        p.y = fy;
        // Horizontal speed is 8.5 times the cosine (c 256 gives 2048 + 128 = 2176), and vertical
        // speed is 16 times the sine.
        p.vx = 8 * c + 2 * wrap::asr(c, 2);
        p.vy = 16 * s;
        p.ay = grenade.fragment_gravity;
        p.points = play::objects::PointSequence{grenade.fragment_frames, x, 0};
        p.contact_damage = grenade.fragment_damage;
        p.pass_through = 1;
        // A shot refused by the cap ends the burst, so fragments later in the order are not tried.
        if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
    }
}

void Grenadier::watch(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    for (const Projectile& p : ctx.projectiles) {
        // Only the first live projectile of this object with the grenade mapping is tracked. Its
        // position is copied every tick, so the last one outlives the grenade.
        if (p.owner != ctx.current || p.mapping != grenade.mapping || p.alive == 0) continue;
        o.work[2] = 1;
        o.work[3] = p.x;
        o.work[4] = p.y;
        if (p.age == FUSE_AGE) ctx.effect_sound(grenade.fuse_sound);
        return;
    }
    // The flag is set but no grenade was found, so it went since the last tick. It bursts only if
    // ground lies 8 or 16 pixels below where it was last seen.
    if (o.work[2] == 0) return;
    o.work[2] = 0;
    const std::int32_t x = o.work[3], y = o.work[4];
    if (terrain.solid_at(x, wrap::add32(y, 16)) || terrain.solid_at(x, wrap::add32(y, 8))) burst(ctx, x, y);
}

void Grenadier::throw_grenade(ctx::Ctx& ctx, Enemy& o) const {
    const Throw& t = grenade.throws[o.facing & 1];
    Projectile p = blank_shot();
    p.owner = ctx.current;
    p.x = wrap::add32(o.x, t.dx);
    p.y = wrap::add32(o.y, t.dy);
    // The distance keeps only its low nine bits, so 600 counts as 88. Each pixel adds 256 in
    // 16.16, so 100 pixels add 25600 to base.
    const auto reach = static_cast<std::int32_t>(std::llabs(std::int64_t{ctx.player_x} - o.x) & 0x1FF);
    p.vx = wrap::add32(t.base, reach * 256);
    if (o.facing == 1) p.vx = wrap::neg32(p.vx);
    p.vy = grenade.vy;
    p.ay = grenade.gravity;
    p.mapping = grenade.mapping;
    p.contact_damage = grenade.damage;
    // The sound plays only for an accepted grenade, but the throw pose and hold follow either way.
    if (ctx.shoot_capped(std::move(p), SHOT_CAP)) ctx.visible_sound(o.x, o.y, grenade.sound);
    o.mapping = throw_mapping;
    o.work[0] = throw_hold;
    o.routine = THROWN;
}

void Grenadier::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    if (entrance(ctx)) {
        finish(o);
        return;
    }
    watch(ctx, o, terrain);
    // watch already ran, so a grenade still bursts while its thrower is off screen and frozen
    // here.
    if (o.off_screen != 0 && o.routine != START && o.lingering == 0) return;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        o.kill_routine = kill_routine;
        // Facing comes from spawn flag bit 0. The timer was just zeroed, so READY passes its mask
        // check in this same tick.
        o.facing = bit(ctx.spawn_flags, 0);
        o.mapping = throw_mapping;
        o.routine = READY;
        [[fallthrough]];
    case READY:
        if ((o.flash_timer & wait_mask) != 0) return;
        o.mapping = ready_mapping;
        o.work[0] = pause;
        o.routine = AIM;
        return;
    case AIM:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        throw_grenade(ctx, o);
        // The fresh hold is counted down once in the same tick as the throw.
        [[fallthrough]];
    case THROWN:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.mapping = ready_mapping;
        o.work[0] = recover;
        o.routine = READY;
        return;
    case KILLED:
        o.mapping = dead_mapping;
        o.ay = death_gravity;
        // death_vx is used as read when the player is left of the grenadier, and negated
        // otherwise.
        o.vx = ctx.player_x < o.x ? death_vx : wrap::neg32(death_vx);
        o.vy = death_vy;
        o.work[1] = death_time;
        o.routine = FLUNG;
        wreckage.throw_pieces(ctx, o, CODE);
        [[fallthrough]];
    // FLUNG and any other routine count down the death timer, then burst and remove the grenadier.
    default:
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] >= 0) return;
        ctx.burst(o.x, o.y);
        finish(o);
        return;
    }
}

}  // namespace enemies::round5::grenadier
