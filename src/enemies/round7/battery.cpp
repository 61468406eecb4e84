/*
 * Drives a fixed battery through its routines: START mounts it and derives its pauses from the
 * spawn flags, SERIES loads the volley count and fires, and fire and between_shots call each other
 * to step through muzzles 3 down to 0. After a volley it waits work[3] ticks and either fires
 * another or waits work[4] ticks before the next series. Hits lead to a hurt pause, and the kill
 * routine explodes it.
 */
#include "enemies/round7/battery.hpp"

#include "base/try.hpp"

namespace enemies::round7::battery {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint16_t START = 0;
constexpr std::uint16_t SERIES = 4;
constexpr std::uint16_t SHOT = 8;
constexpr std::uint16_t BETWEEN = 12;
constexpr std::uint16_t VOLLEY_PAUSE = 16;
constexpr std::uint16_t SERIES_PAUSE = 20;
constexpr std::uint16_t HURT = 24;
constexpr std::uint16_t HURT_PAUSE = 28;
constexpr std::uint16_t KILLED = 32;

}  // namespace

Result<Battery> Battery::load(rom::Image image) {
    Battery b;
    // Each muzzle is a signed byte pair, dx then dy.
    for (std::size_t k = 0; k < 4; ++k) {
        b.muzzles[k].dx = TRY(rom::signed_byte(image, 0x1B5E0 + 2 * k));
        b.muzzles[k].dy = TRY(rom::signed_byte(image, 0x1B5E1 + 2 * k));
    }
    b.art_word = TRY(rom::word(image, 0x1B506));
    b.mapping = TRY(rom::word(image, 0x1B50C));
    b.shot_interval = TRY(rom::word_i(image, 0x1B56A));
    b.shot_mapping = TRY(rom::word(image, 0x1B638));
    b.damage = TRY(shot_damage_at(image, 0x1B5E9));
    b.shot_sound = TRY(rom::byte(image, 0x1B63D));
    b.shot_vx = TRY(rom::signed_word(image, 0x1B626));
    b.shot_vy = TRY(rom::signed_word(image, 0x1B62C));
    b.hurt_ticks = TRY(rom::word_i(image, rom::address::DEVICE_HURT_TICKS));
    b.blast_dx = TRY(rom::word_i(image, 0x1B5CE));
    b.blast_dy = TRY(rom::word_i(image, 0x1B5D2));
    b.trail_frames = runs(TRY(rom::sequence(image, 0x1B10A)), 2);
    return b;
}

void Battery::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                     const game::terrain::Terrain&) const {
    // Off screen, every tick but the first is skipped, flash counter and hit processing included.
    if (o.off_screen != 0 && o.routine != START) return;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    const std::uint32_t flags = spawn.flags;
    switch (o.routine) {
    case START:
        mount(o, art_word, mapping, HURT, KILLED);
        // Flags 0x30: 2 * 0x30 + 32 = 128 ticks between volleys.
        o.work[3] = static_cast<std::int32_t>(2 * (flags & 0xF0u) + 32);
        // Flags 0x200: (0x200 >> 2) + 64 = 192 ticks between series.
        o.work[4] = static_cast<std::int32_t>(((flags & 0xF00u) >> 2) + 64);
        o.routine = SERIES;
        return;
    case SERIES:
        o.work[2] = static_cast<std::int32_t>(flags & 0xFu);
        o.work[1] = 3;
        fire(ctx, o);
        return;
    case SHOT: fire(ctx, o); return;
    case BETWEEN: between_shots(ctx, o, true); return;
    case VOLLEY_PAUSE:
        if (dec(o.work[0]) >= 0) return;
        // work[2] = v gives v + 1 volleys: the series' first fires before any count, then one more
        // for each count that stays non-negative.
        if (dec(o.work[2]) >= 0) {
            o.work[1] = 3;
            fire(ctx, o);
            return;
        }
        o.routine = SERIES_PAUSE;
        o.work[0] = wrap::add32(o.work[4], -1);
        if (o.work[0] < 0) o.routine = SERIES;
        return;
    case SERIES_PAUSE:
        if (dec(o.work[0]) < 0) o.routine = SERIES;
        return;
    case HURT: start_hurt_pause(o, o.work[5], hurt_ticks, HURT_PAUSE); return;
    case HURT_PAUSE: count_hurt_pause(o, o.work[5]); return;
    default:
        ctx.explode(wrap::add32(o.x, blast_dx), wrap::add32(o.y, blast_dy), ctx.shared.explosion_c);
        finish(o);
        return;
    }
}

// Fires muzzle work[1], then waits `shot_interval` ticks; with an interval
// of 0 the next muzzle fires in the same tick.
void Battery::fire(ctx::Ctx& ctx, Enemy& o) const {
    // Masking keeps the index within the four muzzles.
    const Muzzle& m = muzzles[static_cast<std::uint32_t>(o.work[1]) & 3u];
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = wrap::add32(o.x, m.dx);
    p.y = wrap::add32(o.y, m.dy);
    p.vx = px(shot_vx);
    p.vy = px(shot_vy);
    p.facing = shot_vx < 0 ? std::uint8_t{1} : std::uint8_t{0};
    p.mapping = shot_mapping;
    p.art_word = wrap::signed16(art_word);
    p.contact_damage = damage;
    if (ctx.shoot_capped(std::move(p), SHOT_CAP)) {
        // The shot owns a copy of the trail; a refused shot never builds one.
        auto& trail = ctx.projectiles.back().frames.emplace();
        trail.reserve(trail_frames.size());
        for (const Frame& f : trail_frames) trail.push_back({f.mapping, f.ticks});
        ctx.visible_sound(o.x, o.y, shot_sound);
    }
    o.routine = BETWEEN;
    // work[0] = interval - 1; with interval 0 it is negative and between_shots runs at once
    // without counting, recursing through fire until work[1] goes negative.
    o.work[0] = wrap::add32(shot_interval, -1);
    if (o.work[0] < 0) between_shots(ctx, o, false);
}

void Battery::between_shots(ctx::Ctx& ctx, Enemy& o, bool count) const {
    if (count && dec(o.work[0]) >= 0) return;
    // Counting work[1] down from 3 fires muzzles 2, 1 and 0 after 3; the count going below zero
    // ends the volley and starts the volley pause.
    if (dec(o.work[1]) >= 0) {
        o.routine = SHOT;
        fire(ctx, o);
        return;
    }
    o.work[0] = o.work[3];
    o.routine = VOLLEY_PAUSE;
}

}  // namespace enemies::round7::battery
