/*
 * Runs the flamer as a routine state machine. START sets up and falls into IDLE. IDLE sways, faces
 * the player and checks the horizontal distance once per timer period. CHARGE shows sparkles, FIRE
 * sends one flame every fourth tick, and HURT resumes the interrupted routine. `orbit` gives the
 * sway by stepping two 16-bit phases and turning their cosines into velocities. Every tick, before
 * any routine runs, `update` re-maps each live flame this enemy owns by its age, so a flame's look
 * follows flame_frames.
 */
#include "enemies/round4/flamer.hpp"

#include <cstdlib>

#include "base/try.hpp"

namespace enemies::round4::flamer {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;
// Sparkles gather this far above the flamer.
constexpr std::int32_t SPARKLE_DY = -56;
// This is the per-tick step of the horizontal sway phase; the vertical phase steps by sway_step
// from the image.
constexpr std::int32_t HORIZONTAL_STEP = 4;

// A muzzle record is two signed words (dx, dy) followed by a long x velocity at offset 4.
Result<Muzzle> muzzle(rom::Image image, std::size_t at) {
    return Muzzle{TRY(rom::signed_word(image, at)), TRY(rom::signed_word(image, at + 2)),
                  TRY(read::long_value(image, at + 4))};
}

// Keeps a phase within 16 bits; for example, 0xFFFE plus 4 gives 2.
std::int32_t phase_add(std::int32_t phase, std::int32_t step) { return (phase + step) & 0xFFFF; }

}  // namespace

// Each value comes from a fixed image address, and the first failed read is returned. The length
// of flame_frames later becomes each flame's lifetime.
Result<Flamer> Flamer::load(rom::Image image) {
    Flamer f;
    f.flame_frames = TRY(rom::sequence(image, 0x1D9B0));
    f.muzzles[0] = TRY(muzzle(image, 0x16536));
    f.muzzles[1] = TRY(muzzle(image, 0x1653E));
    f.idle_period = TRY(rom::word_i(image, 0x165A4));
    f.charge_time = TRY(rom::word_i(image, 0x165E4));
    f.fire_time = TRY(rom::word_i(image, 0x1660E));
    f.attack_distance = TRY(rom::word_i(image, 0x165DE));
    f.sway_step = TRY(rom::word(image, 0x16666));
    f.idle_mapping = TRY(rom::word(image, 0x16546));
    f.charging_mapping = TRY(rom::word(image, 0x165EA));
    f.firing_mapping = TRY(rom::word(image, 0x16614));
    f.fan_step = TRY(rom::word(image, 0x1D96E));
    f.damage = TRY(shared::shot_damage(image, 0x22));
    f.fire_sound = TRY(rom::byte(image, 0x1661D));
    return f;
}

// vy is about 2.125 times one cosine and vx about 4.25 times the other; for example, v = 100 gives
// 200 + 12 = 212. The arithmetic shifts round negative values down.
void Flamer::orbit(ctx::Ctx& ctx, Enemy& o) const {
    o.work[0] = phase_add(o.work[0], sway_step);
    o.work[1] = phase_add(o.work[1], HORIZONTAL_STEP);
    const std::int32_t v = cosine(ctx, static_cast<std::uint32_t>(o.work[0]));
    const std::int32_t u = cosine(ctx, static_cast<std::uint32_t>(o.work[1]));
    o.vy = 2 * v + wrap::asr(v, 3);
    o.vx = 4 * u + wrap::asr(u, 2);
}

void Flamer::flame(ctx::Ctx& ctx, const Enemy& o, std::int32_t h) const {
    // Facing is set to 1 in IDLE when the player is at or to the right, which selects muzzle 1.
    const Muzzle& m = muzzles[o.facing != 0 ? 1 : 0];
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = wrap::add32(o.x, m.dx);
    p.y = wrap::add32(o.y, m.dy);
    // An empty sequence gives mapping 0 and lifetime 0.
    p.mapping = flame_frames.empty() ? 0 : flame_frames.front();
    p.lifetime = static_cast<std::uint16_t>(flame_frames.size());
    p.contact_damage = damage;
    p.vx = m.vx;
    // The fan value h passes through the same 2.125 factor that orbit uses for its vertical speed.
    p.vy = 2 * h + wrap::asr(h, 3);
    // The result is ignored, so a flame refused by the cap is just lost and FIRE goes on counting.
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

void Flamer::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // flash_timer also serves as the tick counter that paces sparkles and flames.
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    for (Projectile& p : ctx.projectiles)
        if (p.alive != 0 && p.owner == ctx.current && p.age < flame_frames.size()) p.mapping = flame_frames[p.age];
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        o.hit_routine = HURT;
        o.kill_routine = KILLED;
        o.work[2] = idle_period;
        o.routine = IDLE;
        // START falls through, so the first IDLE tick runs on the same update.
        [[fallthrough]];
    case IDLE:
        o.facing = ctx.player_x >= o.x ? 1 : 0;
        o.mapping = idle_mapping;
        orbit(ctx, o);
        o.work[2] = minus_one(o.work[2]);
        // The distance check waits for the timer to go negative, which happens once every
        // idle_period + 1 ticks.
        if (o.work[2] >= 0) return;
        o.work[2] = idle_period;
        // A player at or beyond attack_distance horizontally only restarts the wait; vertical
        // distance is never checked.
        if (std::llabs(std::int64_t{ctx.player_x} - o.x) >= attack_distance) return;
        o.work[2] = charge_time;
        o.mapping = charging_mapping;
        o.routine = CHARGE;
        return;
    case CHARGE:
        orbit(ctx, o);
        // A sparkle appears every fourth tick, SPARKLE_DY above the flamer.
        if ((o.flash_timer & 3) == 0) ctx.charge_sparkle(o.x, wrap::add32(o.y, SPARKLE_DY), 0);
        o.work[2] = minus_one(o.work[2]);
        if (o.work[2] >= 0) return;
        o.work[2] = fire_time;
        o.mapping = firing_mapping;
        o.routine = FIRE;
        ctx.visible_sound(o.x, o.y, fire_sound);
        return;
    case FIRE:
        orbit(ctx, o);
        // The fire timer counts only the flame ticks, so fire_time 3 counts 2, 1, 0, -1 over four
        // flames.
        if ((o.flash_timer & 3) != 0) return;
        // START never resets the fan phase, so each volley starts its sweep where the previous one
        // stopped.
        o.work[3] = phase_add(o.work[3], fan_step);
        flame(ctx, o, cosine(ctx, static_cast<std::uint32_t>(o.work[3])));
        o.work[2] = minus_one(o.work[2]);
        if (o.work[2] >= 0) return;
        o.work[2] = idle_period;
        o.routine = IDLE;
        return;
    case HURT: o.routine = o.previous_routine; return;
    default:
        // Any other routine, KILLED included, explodes at the flamer and finishes it at once.
        ctx.explode(o.x, o.y, ctx.shared.explosion);
        finish(o);
        return;
    }
}

}  // namespace enemies::round4::flamer
