/*
 * Runs the launcher one tick at a time: a wait taken from the spawn flags, a charge, then shots
 * that each shove it aside and let it slide back, until the volley runs out and the wait starts
 * over. Every countdown shares work[0]. A step whose countdown is already below zero when it is
 * set chains into the next step on the same tick. Killed, it is flung, then falls until solid
 * ground or leaving the screen ends it.
 */
#include "enemies/round7/launcher.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "enemies/round4/mines.hpp"
#include "enemies/round7/common.hpp"

namespace enemies::round7::launcher {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

// Routines step by 4. The Kind base gives hit class 3 only for routines 4 to 23, so WAIT through
// SLIDE answer 3, while START and the hurt and death routines answer 0.
constexpr std::uint16_t START = 0;
constexpr std::uint16_t WAIT = 4;
constexpr std::uint16_t CHARGE = 8;
constexpr std::uint16_t READY = 12;
constexpr std::uint16_t PUSHED = 16;
constexpr std::uint16_t SLIDE = 20;
constexpr std::uint16_t HURT = 24;
constexpr std::uint16_t HURT_PAUSE = 28;
constexpr std::uint16_t KILLED = 32;
constexpr std::uint16_t FLUNG = 36;
constexpr std::uint16_t FALLING = 40;

}  // namespace

// Each constant comes from its fixed image address; the first failed read returns its error and no
// launcher is built.
Result<Launcher> Launcher::load(rom::Image image) {
    Launcher l;
    l.reach = TRY(rom::word(image, 0x1B296));
    l.art_word = TRY(rom::word(image, 0x1B2B8));
    l.mapping = TRY(rom::word(image, 0x1B2BE));
    l.charge_ticks = TRY(rom::word_i(image, 0x1B2EA));
    l.charge_sound = TRY(rom::byte(image, 0x1B2F3));
    l.shot_delay = TRY(rom::word_i(image, 0x1B30C));
    l.volley = TRY(rom::word_i(image, 0x1B312));
    l.recoil_hold = TRY(rom::word_i(image, 0x1B328));
    l.recoil_dx = TRY(rom::word_i(image, 0x1B334));
    l.return_ticks = TRY(rom::word_i(image, 0x1B344));
    l.hurt_ticks = TRY(rom::word_i(image, rom::address::DEVICE_HURT_TICKS));
    l.death_vx = TRY(rom::signed_word(image, 0x1B3B8));
    l.death_vy = TRY(rom::signed_word(image, 0x1B3BE));
    l.death_gravity = TRY(rom::word_i(image, 0x1B3C4));
    l.death_ticks = TRY(rom::word_i(image, 0x1B3CA));
    l.burst_dy = TRY(rom::signed_word(image, 0x1B3EA));
    l.dying_sound = TRY(rom::byte(image, 0x1B3F7));
    l.shot_mapping = TRY(rom::word(image, 0x1B44E));
    l.damage = TRY(shot_damage_at(image, 0x1B41F));
    l.shot_sound = TRY(rom::byte(image, 0x1B459));
    l.shot_vx = TRY(rom::signed_word(image, 0x1B442));
    l.shot_ax = TRY(rom::signed_word(image, 0x1B448));
    return l;
}

void Launcher::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                      const game::terrain::Terrain& terrain) const {
    // Outside the strip from just right of camera_x to camera_x + reach nothing runs, not even hit
    // processing, so every countdown freezes; the sum is widened to 64 bits so it cannot wrap.
    if (o.x <= ctx.camera_x || o.x > std::int64_t{ctx.camera_x} + reach) return;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    switch (o.routine) {
    case START: {
        mount(o, art_word, mapping, HURT, KILLED);
        // The low 12 bits give the wait, kept in work[1] for later volleys; storing wait - 1 and
        // testing below zero mirrors one WAIT tick, so a wait of 0 starts the charge on this same
        // tick.
        const auto wait = static_cast<std::int32_t>(spawn.flags & 0xFFFu);
        o.work[1] = wait;
        o.routine = WAIT;
        o.work[0] = wait - 1;
        if (o.work[0] < 0) start_charge(ctx, o);
        return;
    }
    case WAIT:
        if (dec(o.work[0]) < 0) start_charge(ctx, o);
        return;
    case CHARGE:
        if ((o.flash_timer & 3u) == 0) ctx.charge_sparkle(o.x, o.y, 0);
        if (dec(o.work[0]) >= 0) return;
        o.work[3] = volley;
        o.routine = READY;
        o.work[0] = wrap::add32(shot_delay, -1);
        if (o.work[0] < 0) fire(ctx, o);
        return;
    case READY:
        if (dec(o.work[0]) < 0) fire(ctx, o);
        return;
    case PUSHED:
        if (dec(o.work[0]) >= 0) return;
        o.routine = SLIDE;
        o.work[0] = return_ticks;
        slide(ctx, o);
        return;
    case SLIDE: slide(ctx, o); return;
    case HURT: start_hurt_pause(o, o.work[4], hurt_ticks, HURT_PAUSE); return;
    case HURT_PAUSE: count_hurt_pause(o, o.work[4]); return;
    case KILLED:
        // Death velocity and gravity are set once here; fall only checks where the launcher is and
        // never moves it itself.
        o.vx = with_whole(o.vx, death_vx);
        o.vy = with_whole(o.vy, death_vy);
        o.ay = death_gravity;
        o.routine = FLUNG;
        o.work[0] = wrap::add32(death_ticks, -1);
        if (o.work[0] >= 0) return;
        o.routine = FALLING;
        fall(ctx, o, terrain);
        return;
    case FLUNG:
        if (dec(o.work[0]) >= 0) return;
        o.routine = FALLING;
        fall(ctx, o, terrain);
        return;
    default: fall(ctx, o, terrain); return;
    }
}

void Launcher::start_charge(ctx::Ctx& ctx, Enemy& o) const {
    o.work[0] = charge_ticks;
    o.routine = CHARGE;
    ctx.effect_sound(charge_sound);
}

void Launcher::fire(ctx::Ctx& ctx, Enemy& o) const {
    Projectile p = Projectile::enemy_shot();
    p.x = o.x;
    p.y = o.y;
    p.vx = px(shot_vx);
    p.ax = shot_ax;
    p.facing = 1;
    p.mapping = shot_mapping;
    p.art_word = wrap::signed16(art_word);
    p.contact_damage = damage;
    p.burst = round4::burst_bytes(ctx.shared.explosion_b);
    p.break_effect.tag = play::objects::BreakEffect::EXPLOSION;
    // The sound plays only when shoot_capped accepts the shot; the recoil below happens either
    // way.
    if (ctx.shoot_capped(std::move(p), SHOT_CAP)) ctx.effect_sound(shot_sound);
    // work[2] keeps the place before the shove so slide can stop there.
    o.work[2] = o.x;
    o.x = wrap::add32(o.x, recoil_dx);
    o.routine = PUSHED;
    o.work[0] = wrap::add32(recoil_hold, -1);
    if (o.work[0] >= 0) return;
    o.routine = SLIDE;
    o.work[0] = return_ticks;
    slide(ctx, o);
}

void Launcher::slide(ctx::Ctx& ctx, Enemy& o) const {
    // It moves one pixel left per tick but never left of the saved place; if recoil_dx pushed it
    // left, the max snaps it straight back.
    o.x = std::max(wrap::add32(o.x, -1), o.work[2]);
    if (dec(o.work[0]) >= 0) return;
    // While shots are left it fires again at once; when the count drops below zero the wait
    // restarts from work[1].
    if (dec(o.work[3]) < 0) {
        o.work[0] = o.work[1];
        o.routine = WAIT;
        return;
    }
    o.routine = READY;
    fire(ctx, o);
}

void Launcher::fall(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    // Fragments and the dying sound come every fourth tick; solid terrain makes it explode, while
    // leaving the screen ends it with no explosion.
    if ((o.flash_timer & 3u) == 0) {
        bursts(ctx, o, 0, burst_dy);
        ctx.effect_sound(dying_sound);
    }
    if (terrain.solid_at(o.x, o.y)) {
        ctx.explode(o.x, o.y, ctx.shared.explosion_b);
        finish(o);
    } else if (o.off_screen != 0) {
        finish(o);
    }
}

}  // namespace enemies::round7::launcher
