/*
 * Runs the beam cannon: it rests, charges with sparkles drawn toward it, holds, then fires a beam
 * for work[3] ticks, and when killed smoulders with sparks and ends in bursts. beam runs at the
 * end of every update, even off screen, and owns the beam's shape: each tick it removes this
 * object's segments and fires one new segment, stepping work[5] through opening, holding and
 * closing. work[6] indexes the start or end list and work[7] counts beam ticks.
 */
#include "enemies/round7/beam_cannon.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round7::beam_cannon {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint16_t START = 0;
constexpr std::uint16_t REST = 4;
constexpr std::uint16_t CHARGE = 8;
constexpr std::uint16_t HOLD = 12;
constexpr std::uint16_t FIRING = 16;
constexpr std::uint16_t HURT = 20;
constexpr std::uint16_t PAUSE = 24;
constexpr std::uint16_t KILLED = 28;
constexpr std::uint16_t SMOULDER = 32;
constexpr std::uint16_t SMOULDER_LATE = 36;

// Beam phases, kept in work[5].
constexpr std::int32_t OFF = 0;
constexpr std::int32_t OPENING = 1;
constexpr std::int32_t HOLDING = 2;
constexpr std::int32_t CLOSING = 3;

constexpr std::uint8_t EXPLOSION_PIECE = 1;
// 1.0 in 16.16 fixed point.
constexpr std::int32_t ONE = 0x10000;

// Up to 16 words, ending before the first with bit 15 set.
Result<std::vector<std::uint16_t>> beam_words(rom::Image image, std::size_t at) {
    std::vector<std::uint16_t> words;
    // A list with no terminating word within MAX_BEAM_WORDS is cut at that count; the terminator
    // itself is never stored.
    while (words.size() < BeamCannon::MAX_BEAM_WORDS) {
        const std::uint16_t w = TRY(rom::word(image, at + 2 * words.size()));
        if ((w & 0x8000u) != 0) break;
        words.push_back(w);
    }
    return words;
}


}  // namespace

Result<BeamCannon> BeamCannon::load(rom::Image image) {
    BeamCannon b;
    b.beam_start = TRY(beam_words(image, 0x1B136));
    b.art_word = TRY(rom::word(image, 0x1ACC8));
    b.mapping = TRY(rom::word(image, 0x1ACCE));
    b.charge_base = TRY(rom::word(image, 0x1AD42));
    b.charge_full = TRY(rom::word(image, 0x1AD4E));
    b.charge_steps = TRY(rom::word_i(image, 0x1AD3C));
    b.rest_base = TRY(rom::word_i(image, 0x1ACF0));
    b.fire_ticks = TRY(rom::word_i(image, 0x1ACF4));
    b.charge_ticks = TRY(rom::word_i(image, 0x1AD14));
    b.charge_sound = TRY(rom::byte(image, 0x1AD23));
    b.hold_ticks = TRY(rom::word_i(image, 0x1AD6E));
    b.fire_sound = TRY(rom::byte(image, 0x1B197));
    b.beam_dy = TRY(rom::word_i(image, 0x1B17E));
    b.damage = TRY(shot_damage_at(image, 0x1B15B));
    b.sustain_mappings[0] = TRY(rom::word(image, 0x1B142));
    b.sustain_mappings[1] = TRY(rom::word(image, 0x1B144));
    b.beam_end = TRY(beam_words(image, 0x1B148));
    b.burn_ticks = TRY(rom::word_i(image, 0x1ADBE));
    b.burn_sound = TRY(rom::byte(image, 0x1AF7F));
    b.spark_art = TRY(rom::word(image, 0x1AF9E));
    b.spark_angle = TRY(rom::word_i(image, 0x1AFBE));
    b.smoulder_ticks = TRY(rom::word_i(image, 0x1ADD4));
    b.burst_count = TRY(rom::word_i(image, 0x1ADEA));
    b.burst_sound = TRY(rom::byte(image, 0x1AE01));
    b.sparkle_frames = TRY(rom::sequence(image, 0x1B0B6));
    b.sparkle_runs = runs(b.sparkle_frames, 4);
    b.sparkle_art = TRY(rom::word(image, 0x1AF30));
    b.sparkle_dy = TRY(rom::word_i(image, 0x1AEDE));
    b.sparkle_dx = TRY(rom::word_i(image, 0x1AEF4));
    b.sparkle_line = TRY(rom::word_i(image, 0x1AF3A));
    return b;
}

// Kept whole: the per-tick work, then one short case per routine word in the
// order of the cartridge's jump table.
void BeamCannon::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                        const game::terrain::Terrain&) const {
    // Off screen only the beam advances, so a beam already firing still runs through its phases.
    if (o.off_screen != 0 && o.routine != START) {
        beam(ctx, o);
        return;
    }
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    const std::uint16_t t = o.flash_timer;
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        mount(o, art_word, mapping, HURT, KILLED);
        // Rest time is flag bits 4-7 times 16 plus rest_base: flags 0x20 give 0x20 + rest_base.
        o.work[2] = static_cast<std::int32_t>(spawn.flags & 0xF0u) + rest_base;
        o.work[3] = fire_ticks;
        o.work[0] = o.work[2];
        o.routine = REST;
        break;
    case REST:
        if (dec(o.work[0]) < 0) {
            o.work[0] = charge_ticks;
            o.work[1] = 0;
            o.routine = CHARGE;
            ctx.effect_sound(charge_sound);
        }
        break;
    case CHARGE:
        // Odd ticks show the plain mapping; even ticks show charge_base + work[1] and step it
        // until work[1] reaches charge_steps, then show charge_full. With charge_steps 3: base +
        // 0, + 1, + 2, then full.
        if ((t & 1u) != 0) {
            o.mapping = mapping;
        } else if (o.work[1] == charge_steps) {
            o.mapping = charge_full;
        } else {
            o.mapping = static_cast<std::uint16_t>(charge_base + static_cast<std::uint16_t>(o.work[1]));
            o.work[1] = wrap::add32(o.work[1], 1);
        }
        if (dec(o.work[0]) >= 0) {
            // A sparkle spawns every eighth tick while the charge counts.
            if ((t & 7u) == 0) charge(ctx, o.x, o.y);
            break;
        }
        o.routine = HOLD;
        o.work[0] = hold_ticks;
        // The charge ending falls into HOLD, so the hold counts from this tick.
        [[fallthrough]];
    case HOLD:
        o.mapping = (t & 1u) == 0 ? charge_full : mapping;
        if (dec(o.work[0]) < 0) {
            o.mapping = mapping;
            // Opening the beam restarts phase, list index and tick count; beam fires the first
            // start segment later in this same update.
            o.work[5] = OPENING;
            o.work[6] = 0;
            o.work[7] = 0;
            ctx.effect_sound(fire_sound);
            o.work[0] = o.work[3];
            o.routine = FIRING;
        }
        break;
    case FIRING:
        if (dec(o.work[0]) < 0) {
            o.work[0] = o.work[2];
            o.routine = REST;
        }
        break;
    case HURT:
        o.cooldown = static_cast<std::uint16_t>(hurt_ticks);
        o.work[4] = hurt_ticks;
        o.routine = PAUSE;
        break;
    case PAUSE:
        // Returns on the count that reaches 0, not below it as the other countdowns do.
        if (dec(o.work[4]) <= 0) o.routine = o.previous_routine;
        break;
    case KILLED:
        o.work[1] = burn_ticks;
        o.routine = SMOULDER;
        // KILLED falls into SMOULDER, so the first spark can come in the same tick.
        [[fallthrough]];
    case SMOULDER:
        if ((t & 7u) == 0) ctx.effect_sound(burn_sound);
        if ((t & 1u) == 0) smoulder_spark(ctx, o);
        if (dec(o.work[1]) < 0) {
            o.work[1] = smoulder_ticks;
            o.routine = SMOULDER_LATE;
        }
        break;
    case SMOULDER_LATE:
        if (dec(o.work[1]) >= 0) break;
        o.work[1] = burst_count;
        // Routine 40 is the burst phase the default case handles: one burst every fourth tick,
        // burst_count + 1 bursts before finish.
        o.routine = 40;
        [[fallthrough]];
    default:
        if ((t & 3u) == 0) {
            ctx.effect_sound(burst_sound);
            bursts(ctx, o, 0, 0);
            if (dec(o.work[1]) < 0) finish(o);
        }
        break;
    }
    // beam runs after the routine, so a routine that stops firing changes the beam in this tick.
    beam(ctx, o);
}

void BeamCannon::smoulder_spark(ctx::Ctx& ctx, const Enemy& o) const {
    // Three successive random values: r1 jitters x, r2 jitters y, r3 sets the angle, and
    // ctx.random is left at r3.
    const auto r1 = std::uint32_t{random::after(ctx.random, 1)};
    const auto r2 = std::uint32_t{random::after(ctx.random, 2)};
    const auto r3 = std::uint32_t{random::after(ctx.random, 3)};
    ctx.random = static_cast<std::uint16_t>(r3);
    // The angle is spark_angle + 0x3E1 plus 0 to 63 from r3, wrapped to 10 bits.
    const std::uint32_t k = ((r3 & 0x3Fu) + static_cast<std::uint32_t>(spark_angle) + 0x3E1u) & 0x3FFu;
    const std::int32_t s = sine(ctx, k);
    const std::int32_t c = cosine(ctx, k);
    Effect e = Effect::pushed(EXPLOSION_PIECE);
    // x lands from 31 left to 32 right of the cannon; y adds 0 to 31.
    e.x = wrap::add32(o.x, static_cast<std::int32_t>(r1 & 0x3Fu) - 31);
    e.y = wrap::add32(o.y, static_cast<std::int32_t>(r2 & 0x1Fu));
    // vx = 16c + 4 * asr(c, 2), about 17c: c = 0x100 gives 4096 + 256 = 4352.
    e.vx = 16 * c + 4 * wrap::asr(c, 2);
    e.vy = 16 * s;
    e.art_word = wrap::signed16(spark_art);
    e.frame_divisor = 4;
    e.priority = 1;
    ctx.effects.push_back(e);
}

void BeamCannon::charge(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    const std::uint16_t r = ctx.random;
    // The sparkle starts offset by sparkle_dy and -sparkle_dx, plus jitter of 0 to 63 in y and 0
    // to 31 in x; ctx.random ends at the second value.
    const std::int32_t sy = wrap::add32(wrap::add32(y, sparkle_dy), static_cast<std::int32_t>(random::after(r) & 0x3Fu));
    const std::int32_t sx = wrap::add32(wrap::sub32(x, sparkle_dx), static_cast<std::int32_t>(random::after(r, 2) & 0x1Fu));
    ctx.random = random::after(r, 2);

    const std::int64_t dx = std::int64_t{x} - sx;
    const std::int64_t dy = std::int64_t{y} - sy;
    const std::int64_t ax = dx < 0 ? -dx : dx;
    const std::int64_t ay = dy < 0 ? -dy : dy;
    std::int64_t px = ONE, py = ONE;
    // Direction toward the cannon: the longer axis gets ONE, the shorter the ratio capped at
    // 0xFFFF, an axis with zero distance 0, equal axes both ONE. Example dx = -40, dy = -20: py =
    // 20 * 65536 / 40 = 32768, so vx = -196608 and vy = -98304.
    if (dx == 0)
        px = 0;
    else if (dy == 0)
        py = 0;
    else if (ay < ax)
        py = std::min<std::int64_t>(ay * ONE / ax, 0xFFFF);
    else if (ax < ay)
        px = std::min<std::int64_t>(ax * ONE / ay, 0xFFFF);
    Motion motion;
    motion.vx = static_cast<std::int32_t>(dx < 0 ? -3 * px : 3 * px);
    motion.vy = static_cast<std::int32_t>(dy < 0 ? -3 * py : 3 * py);

    // The ticks until the sparkle passes the line, less three.
    const std::int32_t line = wrap::add32(y, sparkle_line);
    std::uint32_t n = 0;
    // Steps y with the sparkle's velocity for up to 63 ticks until it passes the line: a first
    // pass on tick 10 gives n = 7, no pass gives 61, and a sparkle starting past the line keeps n
    // = 0.
    if (sy >= line) {
        std::int32_t height = sy;
        std::uint16_t fraction = 0;
        std::uint32_t steps = 64;
        for (std::uint32_t k = 1; k <= 63; ++k) {
            play::objects::advance(height, fraction, motion.vy);
            if (height < line) {
                steps = k;
                break;
            }
        }
        n = steps < 3 ? 0 : steps - 3;
    }
    // The frames cut to n ticks in all, on the stack: a sparkle a few ticks
    // must not allocate.
    std::array<Frame, rom::MAX_SEQUENCE_WORDS> frames{};
    std::uint32_t left = n;
    std::size_t kept = 0;
    // Runs of 4, 4 and 4 ticks with n = 7 keep 4 and 3; n = 0 keeps no frames.
    for (const Frame& f : sparkle_runs) {
        const std::uint32_t given = std::min<std::uint32_t>(left, f.ticks);
        if (given == 0 || kept == frames.size()) break;
        frames[kept++] = {f.mapping, static_cast<std::uint16_t>(given)};
        left -= given;
    }
    animate(ctx, sx, sy, motion, sparkle_art, 3, std::span(frames).first(kept), 0);
}

void BeamCannon::beam(ctx::Ctx& ctx, Enemy& o) const {
    remove_segments(ctx.projectiles, ctx.current);
    if (o.work[5] == OFF) return;
    o.work[7] = wrap::add32(o.work[7], 1);
    // The beam holds only in FIRING through word 27, a range that also takes HURT and PAUSE, so a
    // hit while firing does not close it; a waiting object, or a dying one that is not lingering,
    // closes it.
    const bool may_hold = o.routine >= FIRING && o.routine <= 27 && o.state != play::objects::WAITING &&
                          (o.state != play::objects::DYING || o.lingering != 0);
    const auto index = [&o] { return static_cast<std::size_t>(static_cast<std::uint32_t>(o.work[6])); };
    if (o.work[5] == OPENING) {
        // Each tick fires the next start segment; after the last, the same tick falls into
        // HOLDING.
        if (index() < beam_start.size()) {
            fire(ctx, o, beam_start[index()]);
            o.work[6] = wrap::add32(o.work[6], 1);
            return;
        }
        o.work[5] = HOLDING;
    }
    if (o.work[5] == HOLDING) {
        if (may_hold) {
            // While holding, the two sustain mappings alternate by the parity of work[7].
            fire(ctx, o, sustain_mappings[static_cast<std::uint32_t>(o.work[7]) & 1u]);
            return;
        }
        o.work[5] = CLOSING;
        o.work[6] = 0;
    }
    // Closing fires the end segments one per tick from index 0, then turns the beam off.
    if (index() < beam_end.size()) {
        fire(ctx, o, beam_end[index()]);
        o.work[6] = wrap::add32(o.work[6], 1);
    } else {
        o.work[5] = OFF;
    }
}

void BeamCannon::fire(ctx::Ctx& ctx, const Enemy& o, std::uint16_t segment) const {
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = o.x;
    p.y = wrap::add32(o.y, beam_dy);
    p.fx = 1;
    p.mapping = segment;
    p.art_word = wrap::signed16(art_word);
    p.contact_damage = damage;
    // Segments live two ticks, so the beam disappears shortly after beam stops firing them.
    p.lifetime = 2;
    p.box_mode = 2;
    p.box = {0, 127, 32, 127};
    p.pass_through = 1;
    p.hostile = 1;
    p.alive = 1;
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

}  // namespace enemies::round7::beam_cannon
