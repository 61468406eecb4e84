/*
 * Runs the wall turret's routines and, after each living tick, draws its barrel as a separate
 * one-tick effect. Aiming writes a direction into work[1]; fire turns it through angles into a
 * shot and a recoil offset in work[2] and work[3], which barrel, recoil_ends and the death step
 * read. Once killed, every tick goes to fly.
 */
#include "enemies/round7/turret.hpp"

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round7::turret {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint16_t START = 0;
constexpr std::uint16_t WATCH = 4;
constexpr std::uint16_t AIM = 8;
constexpr std::uint16_t READY = 12;
constexpr std::uint16_t RECOIL = 16;
constexpr std::uint16_t KILLED = 20;
constexpr std::uint16_t HURT = 28;
constexpr std::uint16_t FLYING = 32;

constexpr std::uint8_t PIECE = 12;
// The smoke of a fallen turret steps through the impact frames.
constexpr std::uint32_t IMPACT_FRAMES = rom::address::IMPACT_FRAMES;

}  // namespace

Result<Turret> Turret::load(rom::Image image) {
    Turret t;
    t.directions = TRY(rom::bytes<32>(image, 0x1A0C6));
    t.angles = TRY(rom::words<24>(image, 0x1A0E6));
    t.aim_mapping = TRY(rom::word(image, 0x1A0C2));
    t.mapping = TRY(rom::word(image, 0x1A0C4));
    t.gun_mapping = TRY(rom::word(image, 0x1A2D6));
    t.depth_limit = TRY(rom::word_i(image, 0x1A154));
    t.aim_range = TRY(rom::word_i(image, 0x1A1BA));
    t.aim_ticks = TRY(rom::word_i(image, 0x1A1CE));
    t.fire_delay = TRY(rom::word_i(image, 0x1A1F0));
    t.recoil_ticks = TRY(rom::word_i(image, 0x1A20E));
    t.aim_dy = TRY(rom::signed_word(image, 0x1A268));
    t.shot_mapping = TRY(rom::word(image, 0x1A446));
    t.damage = TRY(shot_damage_at(image, 0x1A3D5));
    t.shot_sound = TRY(rom::byte(image, 0x1A451));
    t.fall_vy = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x1A34A)));
    t.fall_gravity = TRY(rom::word_i(image, 0x1A352));
    t.tumble_frames = TRY(rom::signed_byte(image, 0x1A3A9));
    t.smoke_frames = runs(TRY(rom::sequence(image, IMPACT_FRAMES)), 1);
    t.smoke_gravity = TRY(rom::signed_word(image, 0x1A39C));
    return t;
}

std::int32_t Turret::aim(const ctx::Ctx& ctx, const Enemy& o) const {
    const std::int64_t dx = std::int64_t{ctx.player_x} - o.x;
    const std::int64_t dy = std::int64_t{ctx.player_y} + aim_dy - o.y;
    // aim_angle's result, shifted right by 3, indexes the 32 directions, so it has to stay below
    // 256; aim_dy moves the target point vertically from the player.
    return directions[shared::aim_angle(ctx.shared.atan_table, dx, dy) >> 3];
}

void Turret::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                    const game::terrain::Terrain& terrain) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    if (o.routine >= FLYING) {
        fly(ctx, o, terrain);
        return;
    }
    // Off screen, or deeper than depth_limit below camera_y, the turret freezes with no hit
    // processing; a living one still draws its barrel.
    if (o.off_screen != 0 || o.y > wrap::add32(ctx.camera_y, depth_limit)) {
        if (o.routine < KILLED) barrel(ctx, o);
        return;
    }
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        o.hit_routine = HURT;
        o.kill_routine = KILLED;
        o.flash_timer = 0;
        o.work[2] = o.work[3] = 0;
        stop(o);
        o.work[1] = aim(ctx, o);
        o.routine = WATCH;
        [[fallthrough]];
    case WATCH:
        o.mapping = mapping;
        if (distance(ctx.player_x, o.x) < aim_range && distance(ctx.player_y, o.y) < aim_range) {
            o.work[0] = aim_ticks;
            o.routine = AIM;
        }
        break;
    case AIM:
        // Bit 3 of the tick count flips the body between aim_mapping and the next mapping every 8
        // ticks while the barrel keeps tracking the player.
        o.mapping = static_cast<std::uint16_t>(aim_mapping + ((o.flash_timer >> 3) & 1u));
        o.work[1] = aim(ctx, o);
        if (dec(o.work[0]) < 0) {
            o.work[0] = fire_delay;
            o.routine = READY;
            // From here on work[1] stays fixed, so the shot goes where the player stood when AIM
            // ended, not where the player is at firing.
            o.mapping = aim_mapping;
        }
        break;
    case READY:
        if (dec(o.work[0]) < 0) {
            fire(ctx, o);
            o.routine = RECOIL;
            o.work[0] = wrap::add32(recoil_ticks, -1);
            if (o.work[0] < 0) recoil_ends(ctx, o);
        }
        break;
    case RECOIL:
        if (dec(o.work[0]) < 0) recoil_ends(ctx, o);
        break;
    case KILLED:
        ctx.small_blast(o.x, o.y);
        o.x = wrap::add32(o.x, o.work[2]);
        o.y = wrap::add32(o.y, o.work[3]);
        // The recoil offset becomes permanent, and the horizontal speed is the distance from the
        // player shifted left 8 bits: 20 pixels to the player's right gives 0x1400. The return
        // skips the barrel for good.
        o.vx = wrap::shl32(wrap::sub32(o.x, ctx.player_x), 8);
        o.vy = fall_vy;
        o.ax = 0;
        o.ay = fall_gravity;
        o.x_fraction = o.y_fraction = 0;
        o.work[4] = 0;
        o.aside = 1;
        o.routine = FLYING;
        fly(ctx, o, terrain);
        return;
    default:
        // HURT and any unnamed routine return to the interrupted routine at once; if that was
        // KILLED or later, the barrel is skipped and the next tick takes it up.
        o.routine = o.previous_routine;
        if (o.routine > 19) return;
        break;
    }
    barrel(ctx, o);
}

void Turret::recoil_ends(ctx::Ctx& ctx, Enemy& o) const {
    const std::size_t first = ctx.effects.size();
    // The casing flies to the side bit 1 of the distance names.
    const auto apart = static_cast<std::uint64_t>(distance(ctx.player_x, o.x));
    // Bit 1 of the distance picks the side: 6 (binary 110) gives true, 5 (101) gives false. Every
    // effect that casing adds is marked aside.
    ctx.casing(o.x, o.y, ((apart >> 1) & 1u) != 0, 0);
    for (std::size_t k = first; k < ctx.effects.size(); ++k) ctx.effects[k].aside = 1;
    o.work[2] = o.work[3] = 0;
    o.routine = WATCH;
}

void Turret::fire(ctx::Ctx& ctx, Enemy& o) const {
    const auto d = static_cast<std::uint32_t>(o.work[1]);
    // Directions past the 24 angles fire at angle 0.
    const std::uint32_t a = d < angles.size() ? angles[d] : 0u;
    const std::int32_t s = sine(ctx, a);
    const std::int32_t c = cosine(ctx, a);
    // q is 4.25 times the cosine. The muzzle sits at 12q and 48s from the body, shifted down 16
    // bits. The shot moves at 3q and 12s, and the recoil offset is -2q and -8s, a sixth of the
    // muzzle offset the other way.
    const std::int32_t q = 4 * c + wrap::asr(c, 2);
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = wrap::add32(o.x, wrap::asr(12 * q, 16));
    p.y = wrap::add32(o.y, wrap::asr(48 * s, 16));
    p.vx = 3 * q;
    p.vy = 12 * s;
    p.facing = 3 * q < 0 ? std::uint8_t{1} : std::uint8_t{0};
    p.mapping = shot_mapping;
    p.contact_damage = damage;
    // A shot refused by shoot_capped leaves no recoil offset and no sound, yet the caller still
    // enters RECOIL.
    if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
    o.work[2] = wrap::asr(-2 * q, 16);
    o.work[3] = wrap::asr(-8 * s, 16);
    ctx.visible_sound(o.x, o.y, shot_sound);
}

void Turret::barrel(ctx::Ctx& ctx, const Enemy& o) const {
    if (o.state == play::objects::WAITING) return;
    if (o.state == play::objects::DYING && o.lingering == 0) return;
    Effect e = Effect::pushed(PIECE);
    e.x = wrap::add32(o.x, o.work[2]);
    e.y = wrap::add32(o.y, o.work[3]);
    e.count = 1;
    // A fresh one-tick piece is pushed each tick at the recoiled position, its mapping offset by
    // the direction in work[1].
    e.mapping = static_cast<std::uint16_t>(gun_mapping + static_cast<std::uint16_t>(o.work[1]));
    e.art_word = wrap::signed16(ctx.tile_base(CODE));
    e.aside = 1;
    e.priority = o.priority;
    ctx.effects.push_back(e);
}

void Turret::fly(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    if (o.off_screen != 0) {
        finish(o);
        return;
    }
    // On even ticks a smoke puff leaves in a random direction out of 1024, at about 8.5 times the
    // cosine across and 8 times the sine down.
    if ((o.flash_timer & 1u) == 0) {
        const std::uint32_t k = random::next(ctx.random) & 0x3FFu;
        const std::int32_t s = sine(ctx, k);
        const std::int32_t c = cosine(ctx, k);
        const Motion motion{.vx = 8 * c + 2 * wrap::asr(c, 2), .vy = 8 * s, .ax = 0, .ay = smoke_gravity};
        const std::size_t first = ctx.effects.size();
        animate(ctx, o.x, o.y, motion, static_cast<std::uint16_t>(o.priority * 0x8000u), 0, smoke_frames, 1);
        for (std::size_t k2 = first; k2 < ctx.effects.size(); ++k2) ctx.effects[k2].priority = o.priority;
    }
    // The tumble frame counts down and restarts at tumble_frames; while it tumbles, the body uses
    // the gun mappings.
    if (dec(o.work[4]) < 0) o.work[4] = tumble_frames;
    o.mapping = static_cast<std::uint16_t>(gun_mapping + static_cast<std::uint16_t>(o.work[4]));
    if (terrain.object_solid_at(o.x, o.y, o.priority != 0)) {
        ctx.small_blast(o.x, o.y);
        finish(o);
    }
}

}  // namespace enemies::round7::turret
