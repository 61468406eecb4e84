// The gunboat's attacks: missiles launched on an arc and steered at the
// player, cannon shells, the second hull's shells, bombs, the strafing run,
// the charge with its steam, flash and bow wave, and the spread.

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss4/boss4.hpp"
#include "enemies/shared.hpp"
#include "play/random.hpp"

namespace bosses::boss4 {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
using play::hits::PaletteOp;

// Three quarters of the 2048-unit turn that the sine and cosine lookups below use; it is the
// heading a missile has before it is first aimed, and the one used whenever heading_set is clear.
constexpr std::uint16_t UP = 1536;
// The water line: the boss's shots below this y are taken out of play, and their splashes are
// placed one pixel under it.
constexpr std::int32_t WATER = 455;
constexpr std::int32_t FOUR = 4 << 16;

// The angle is halved into a 1024-entry table, so a full turn is 2048 units and each odd angle
// reads the same entry as the even angle below it. The unsigned cast and the mask make negative
// angles wrap, so -2 reads entry 1023.
std::int32_t sine(const enemies::ctx::Ctx& ctx, std::int32_t a) {
    return ctx.shared.sine.values[(static_cast<std::uint32_t>(a) >> 1) & 0x3FFu];
}
// This is the sine read 256 entries (a quarter turn) further on.
std::int32_t cosine(const enemies::ctx::Ctx& ctx, std::int32_t a) {
    return ctx.shared.sine.values[((static_cast<std::uint32_t>(a) >> 1) + 256u) & 0x3FFu];
}

// Missile record words by use.
enum : std::size_t { OFFSET_X, OFFSET_Y, ANGLE, ANGLE_STEP, RADIUS_X, RADIUS_Y, ARC_TICKS, STEER_TICKS, DRIFT_X, DRIFT_Y };

// Builds a hostile, live shot owned by the object being run. Kind 2 keeps the shot clear of
// steer_shots' water rule unless it has a trail, so callers that want the shot to drown at the
// water line set another kind.
Projectile shot(const enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping,
                std::uint8_t damage) {
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = x;
    p.y = y;
    p.mapping = mapping;
    p.contact_damage = damage;
    p.kind = 2;
    p.hostile = 1;
    p.alive = 1;
    return p;
}

// A water effect that scrolls left at 4 pixels a tick plus the boss's drift (both 16.16, summed
// then negated) and lasts `life` ticks.
Effect splash(const enemies::ctx::Ctx& ctx, std::uint8_t kind, std::int32_t x, std::int32_t y, std::int32_t life) {
    Effect e = pushed(kind);
    e.x = x;
    e.y = y;
    e.vx = wrap::neg32(wrap::add32(FOUR, ctx.boss.drift));
    e.count = life;
    return e;
}

}  // namespace

// The product is shifted right by 14, and only its low 16 bits are kept as a signed word. For
// example, 40 * 0x4000 gives 40, while 0x20000000 gives 0x8000, which reads as -32768.
std::int32_t scaled(std::int64_t product) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(product >> 14) & 0xFFFF));
}

// Group and index are clamped to 2, so any larger value reuses the last record.
void Boss4::launch_missile(enemies::ctx::Ctx& ctx, const Enemy& o, std::size_t group, std::size_t index) const {
    const auto& m = missiles[std::min<std::size_t>(group, 2)][std::min<std::size_t>(index, 2)].words;
    ctx.effect_sound(sounds[1]);
    // The missile starts on its ellipse at ANGLE, placed from the object plus the record's offset;
    // steer_shots then moves it along the ellipse by differences from this point.
    Projectile p = shot(ctx,
                        wrap::add32(wrap::add32(o.x, m[OFFSET_X]),
                                    scaled(std::int64_t{m[RADIUS_X]} * cosine(ctx, m[ANGLE]))),
                        wrap::add32(wrap::add32(o.y, m[OFFSET_Y]),
                                    scaled(std::int64_t{m[RADIUS_Y]} * sine(ctx, m[ANGLE]))),
                        words_2f8e2[0], high_2f79c);
    p.heading_set = 1;
    p.heading = UP;
    // steer_shots decodes the record back as (id >> 2) & 3 and id & 3, so this packing must stay
    // in step with that decoding. The id also has to fall between STEERED_FIRST and STEERED_LAST
    // for the missile to be steered.
    p.missile_id = static_cast<std::uint16_t>(STEERED_FIRST + 4 * group + index);
    p.age = 0;
    // A non-empty trail is what routes this shot through the missile path of steer_shots instead
    // of leaving it alone.
    p.trail = std::array<std::int32_t, 5>{1, sinking.s_2f3ea, sinking.w_2f3d8, sinking.b_2f3f5, sinking.w_2f3f0};
    // The missile already turns one 32-unit step from UP on its launch tick, before the first
    // drift is added.
    aim_missile(ctx, p);
    p.x = wrap::add32(p.x, m[DRIFT_X]);
    p.y = wrap::add32(p.y, m[DRIFT_Y]);
    // Age 0 makes steer_shots skip the missile until its age moves on.
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

void Boss4::aim_missile(enemies::ctx::Ctx& ctx, Projectile& p) const {
    const std::uint32_t a = enemies::shared::aim_angle(ctx.shared.atan_table, std::int64_t{ctx.player_x} - p.x,
                                                       std::int64_t{ctx.player_y} - p.y);
    // The heading is kept to multiples of 16 within the 2048-unit turn.
    std::uint32_t h = p.heading_set != 0 ? p.heading & 0x7F0u : UP;
    p.heading_set = 1;
    // The aim angle times 8 is put on the same turn, and d is how far the target lies ahead of the
    // heading, taken mod 2048. For example, heading 1536 with a target at 1600 gives d = 64, so
    // the heading turns +32 to 1568; a target at 1400 gives d = 1904, so it turns -32 to 1504; d =
    // 0 leaves the heading unchanged.
    const std::uint32_t d = (a * 8u - h) & 0x7F0u;
    if (d > 0 && d < 1023) h += 32;
    else if (d >= 1023) h -= 32;
    h &= 0x7F0u;
    p.heading = static_cast<std::uint16_t>(h);
    // There are sixteen frames, one per 128 units of heading, and the quadrant word (h >> 9)
    // supplies bit 0x1000 of art_word and the flip bit.
    p.mapping = words_2f8e2[(h >> 6) & 15u];
    const std::uint16_t q = words_2f8da[(h >> 9) & 3u];
    p.art_word = wrap::signed16(static_cast<std::uint16_t>((static_cast<std::uint16_t>(p.art_word) & ~0x1000u) | (q & 0x1000u)));
    // A shot counts as moving left by its step if it has one, and otherwise by its velocity. This
    // leftward movement toggles the quadrant's flip bit.
    const bool left = p.step_x < 0 || (p.step_x == 0 && p.vx < 0);
    p.flip = static_cast<std::uint8_t>(((q >> 11) & 1u) ^ (left ? 1u : 0u));
}

void Boss4::missile_exhaust(enemies::ctx::Ctx& ctx, const Projectile& p) const {
    // A puff is made only on ticks whose age ends in binary 11, which is one tick in four.
    if ((p.age & 3u) != 3u) return;
    const std::int32_t h = p.heading_set != 0 ? p.heading : UP;
    Effect e = pushed(0);
    // The puff is placed behind the missile, opposite its heading.
    e.x = wrap::add32(p.x, wrap::asr(cosine(ctx, h) * -64, 16));
    e.y = wrap::add32(p.y, wrap::asr(sine(ctx, h) * -64, 16));
    // With no exhaust mappings loaded, the puff uses mapping 0.
    e.mapping = ctx.boss.exhaust_mappings.empty() ? std::uint16_t{0} : ctx.boss.exhaust_mappings.front();
    e.priority = p.priority;
    ctx.effects.push_back(e);
}

void Boss4::steer_shots(enemies::ctx::Ctx& ctx) const {
    for (Projectile& p : ctx.projectiles) {
        if (!owned(ctx, p) || p.alive == 0) continue;
        // Kinds other than 2 (shell2's kind 0, the bombs' kind 1) end at the water line, and only
        // kind 1 leaves a splash.
        if (p.kind != 2 && p.y > WATER) {
            p.alive = 0;
            if (p.kind == 1) ctx.effects.push_back(splash(ctx, 23, p.x, WATER + 1, 32));
            continue;
        }
        // Kind-2 shots without a trail (the cannon, strafe, launcher and spread shots) are left
        // alone, even below the water line.
        if (!p.trail) continue;
        // A missile that reaches the water ends in a kind-24 splash timed by the boss's
        // splash_timer.
        if (p.y > WATER) {
            p.alive = 0;
            Effect e = pushed(24);
            e.x = p.x;
            e.y = WATER + 1;
            e.vx = -FOUR;
            e.count = ctx.boss.splash_timer;
            ctx.effects.push_back(e);
            continue;
        }
        // These are missiles that have been released, including those re-marked 0xFFFF below; they
        // only make exhaust now.
        if (p.missile_id < STEERED_FIRST || p.missile_id > STEERED_LAST) {
            missile_exhaust(ctx, p);
            continue;
        }
        const std::int32_t n = p.age;
        // The missile is skipped on its launch tick, and also once it has a velocity.
        if (n == 0 || p.vx != 0 || p.vy != 0) continue;
        const auto& m = missiles[std::min((p.missile_id >> 2) & 3u, 2u)][std::min(p.missile_id & 3u, 2u)].words;
        const auto drift = [&] {
            p.x = wrap::add32(p.x, m[DRIFT_X]);
            p.y = wrap::add32(p.y, m[DRIFT_Y]);
        };
        // Each arc tick adds the ellipse's change from angle a0 to a1, so after tick n the missile
        // sits at ANGLE + ANGLE_STEP * n plus its drifts. For example, with ARC_TICKS 10 and
        // STEER_TICKS 20, it arcs at ages 1–9, is only aimed at ages 10–28, and is released at age
        // 29.
        if (n < m[ARC_TICKS]) {
            const std::int32_t a0 = m[ANGLE] + m[ANGLE_STEP] * (n - 1), a1 = m[ANGLE] + m[ANGLE_STEP] * n;
            p.x = wrap::add32(p.x, scaled(std::int64_t{m[RADIUS_X]} * cosine(ctx, a1)) -
                                       scaled(std::int64_t{m[RADIUS_X]} * cosine(ctx, a0)));
            p.y = wrap::add32(p.y, scaled(std::int64_t{m[RADIUS_Y]} * sine(ctx, a1)) -
                                       scaled(std::int64_t{m[RADIUS_Y]} * sine(ctx, a0)));
            missile_exhaust(ctx, p);
            aim_missile(ctx, p);
            drift();
        } else if (n < m[ARC_TICKS] + m[STEER_TICKS] - 1) {
            aim_missile(ctx, p);
            drift();
        } else {
            // On release, the missile's velocity is 16 times the sine and cosine of its final
            // heading. The id 0xFFFF takes it out of the steered range, so later ticks go to the
            // exhaust-only branch.
            const std::int32_t h = p.heading_set != 0 ? p.heading : UP;
            p.vx = cosine(ctx, h) * 16;
            p.vy = sine(ctx, h) * 16;
            const std::uint16_t q = words_2f8da[(static_cast<std::uint32_t>(h) >> 9) & 3u];
            p.flip = static_cast<std::uint8_t>(((q >> 11) & 1u) ^ (cosine(ctx, h) < 0 ? 1u : 0u));
            p.missile_id = 0xFFFF;
            missile_exhaust(ctx, p);
        }
    }
}

void Boss4::cannon(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // Part 0's origin is moved by quicks[2] and its state set to 8 each time the cannon fires.
    if (Effect* p = parts::part(ctx.effects, 0)) {
        p->origin_x = wrap::add32(p->origin_x, static_cast<std::int32_t>(parts.quicks[2]));
        part_state(*p) = 8;
    }
    ctx.effect_sound(sounds[0]);
    Projectile p = shot(ctx, wrap::sub32(o.x, 160), wrap::sub32(o.y, 16), words[1], high_bytes[0]);
    p.step_x = signed_words[5];
    // The flash is made only if the shot was accepted under SHOT_CAP.
    if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
    Effect flash = pushed(12);
    flash.x = wrap::add32(o.x, negated[0]);
    flash.y = wrap::add32(o.y, negated[1]);
    // The flash lasts a single tick.
    flash.count = 1;
    flash.mapping = words[0];
    ctx.effects.push_back(flash);
}

void Boss4::shell2(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    ctx.effect_sound(sounds[2]);
    Projectile p = shot(ctx, wrap::add32(o.x, negated[2]), wrap::add32(o.y, signed_words[7]), words[3], high_bytes[2]);
    p.step_x = signed_words[8];
    // signed_words[9] is a whole-pixel speed, shifted into 16.16.
    p.vy = wrap::shl32(signed_words[9], 16);
    // Kind 0 means the shell is dropped at the water line without a splash.
    p.kind = 0;
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

void Boss4::bombs(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    // The timer falls by 32 within 16 bits, so a low byte that is a multiple of 32 returns to zero
    // every 8 calls. A bomb is fired on each of those calls, and the sound plays when bits 8–9 are
    // also zero, which is every fourth bomb.
    t = (t - 32) & 0xFFFF;
    if ((t & 0xFF) != 0) return;
    if (((t >> 8) & 3) == 0) ctx.effect_sound(sounds[3]);
    const auto r = static_cast<std::int16_t>(enemies::random::next(ctx.random));
    Projectile p = shot(ctx, o.x, wrap::sub32(o.y, 40), words[2], high_bytes[1]);
    // The sign of the random word picks the throw: a non-negative word gives 2 pixels across and 1
    // up, a negative word gives 4 across and 3 up. Either way the horizontal speed points toward
    // the player's x.
    const std::int32_t speed = r >= 0 ? 2 : 4;
    p.vx = (o.x < ctx.player_x ? speed : -speed) << 16;
    p.vy = (r >= 0 ? -1 : -3) * 65536;
    p.ay = signed_words[6];
    // Kind 1 gives the bomb a splash when it reaches the water.
    p.kind = 1;
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

void Boss4::strafe(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    ctx.effect_sound(sounds[6]);
    Effect e = pushed(12);
    e.count = 6;
    e.art_word = wrap::signed16(0x8000);
    e.priority = 1;
    e.x = wrap::sub32(o.home_x, 88);
    e.y = wrap::add32(o.y, 36);
    e.mapping = w_2eb8c;
    // The effect moves 11 pixels left and 3 down per tick, for 6 ticks.
    e.vx = -11 * 65536;
    e.vy = 3 * 65536;
    ctx.effects.push_back(e);
    // This shot starts below the water line but is kind 2 with no trail, so steer_shots never
    // retires it.
    Projectile p = shot(ctx, wrap::sub32(o.home_x, 320), WATER + 1, 213, 1);
    p.missile_id = 16;
    p.motion_kind = 0;
    p.motion = {0, -16, 16, 16};
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

void Boss4::steam(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    Effect e = pushed(33);
    e.layer = 0;
    e.origin_x = wrap::add32(o.x, effects.neg_2dfce);
    e.origin_y = wrap::add32(o.y, 4);
    e.count = effects.signed_words[2];
    // The mapping advances by count / 8 (an arithmetic shift) from words[2].
    e.mapping = static_cast<std::uint16_t>(effects.words[2] + static_cast<std::uint32_t>(wrap::asr(effects.signed_words[2], 3)));
    // The part state is the random value masked by words[0], plus words[1].
    part_state(e) = static_cast<std::uint16_t>((effects.words[0] & ctx.random) + effects.words[1]);
    ctx.effects.push_back(e);
}

void Boss4::charge_end_step(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    ctx.effect_sound(charge_end);
    ctx.palette_op(PaletteOp::fill_first(WHITE, 0, effects.flash_count));
    for (std::uint8_t line = 1; line <= 3; ++line) ctx.palette_op(PaletteOp::fill_line(WHITE, line));
    cells(ctx, effects.low_2f096, effects.pointers[0], effects.pointers[1], effects.pointers[2]);
    // The bow wave's place comes from motion kind 2, built from the split long's bytes, not from x
    // and y.
    Projectile wave = shot(ctx, 0, 0, 0, effects.byte_2facc);
    const Split& s = effects.bow_wave;
    wave.motion_kind = 2;
    wave.motion = {s.b3, s.b2, static_cast<std::int32_t>(s.b1), static_cast<std::int32_t>(s.b0)};
    wave.missile_id = effects.words[3];
    ctx.shoot_capped(std::move(wave), SHOT_CAP);
    if (Effect* p3 = parts::part(ctx.effects, 3)) p3->origin_y = parts.signed_words[13];
    // Sixteen splashes are made, every 16 pixels leftward from the object's x, 16 to 256 pixels
    // away.
    for (std::int32_t k = 1; k <= 16; ++k) {
        Effect e = splash(ctx, 23, wrap::sub32(o.x, 16 * k), WATER + 1, 32);
        e.facing = 1;
        ctx.effects.push_back(e);
    }
}

void Boss4::charge_flash(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const std::int32_t t = o.work[work::TIMER];
    const auto colours = [&](const std::uint16_t* w) {
        for (std::uint8_t k = 0; k < 4; ++k)
            ctx.palette_op(PaletteOp::set_colour(w[k], 3, static_cast<std::uint8_t>(12 + k)));
    };
    if ((t & 1) != 0) {
        colours(effects.charge_words.data());
    } else {
        for (std::uint8_t line = 0; line < 4; ++line) ctx.palette_op(PaletteOp::step_to_stage(line));
        ctx.palette_op(PaletteOp::set_colour(WHITE, 3, 1));
        // At ticks 8, 16, 24 and 32, charge pairs 0 to 3 are drawn and charge_words[4..7] are
        // written. For example, t = 16 uses pair 1, with pointers[3] XOR that pair's first pointer
        // as the third cell source.
        if (t == 8 || t == 16 || t == 24 || t == 32) {
            const auto& pair = effects.charge[static_cast<std::size_t>(t / 8 - 1)];
            cells(ctx, effects.low_2f096, pair[0], pair[1], effects.pointers[3] ^ pair[0]);
            colours(effects.charge_words.data() + 4);
        }
    }
    if (t == 0) colours(effects.words_2e1e2.data());
    // The home position moves one pixel right on each even non-zero tick.
    if ((t & 1) == 0 && t != 0) o.home_x += 1;
}

void Boss4::start_spread_charge(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    Effect e = pushed(35);
    // A kind_arg of 4 replaces the 1 that pushed() sets.
    e.kind_arg = 4;
    e.layer = 0;
    e.x = wrap::sub32(o.x, 64);
    e.y = wrap::add32(o.y, 16);
    // The charge starts with 112 ticks and on its last mapping.
    e.count = 112;
    e.mapping = words_2fb70[13];
    ctx.effects.push_back(e);
}

void Boss4::place_launcher(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    const std::int32_t t = o.work[work::TIMER];
    const std::int32_t x = wrap::sub32(o.x, 64), y = wrap::add32(o.y, 16);
    // While routine 128 holds the timer at 146 or more, the charge's count and frame follow the
    // timer.
    const bool held = o.routine == 128 && t >= 146;
    for (Effect& e : ctx.effects) {
        if (e.kind == 34) {
            e.origin_x = x;
            e.origin_y = y;
        } else if (e.kind == 35 && held) {
            if ((e.alive & 1u) == 0 || e.count <= 0) continue;
            const std::int32_t n = t - 145;
            e.x = x;
            e.y = y;
            e.count = n;
            // With n = t - 145, the frame index is (n / 16) * 2 plus the parity of n, capped at
            // 13. For example, t = 180 gives n = 35 and frame 5.
            e.mapping = words_2fb70[std::min<std::size_t>(static_cast<std::size_t>(((n >> 4) << 1) | (n & 1)), 13)];
        } else if (e.kind == 35 && !(o.routine == 128 && t == 145)) {
            if (e.count > 0 && --e.count == 0) e.alive = static_cast<std::uint8_t>(e.alive & ~1u);
        }
    }
}

void Boss4::spread_step(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    const std::int32_t old = t;
    t = wrap::sub32(t, 1);
    // While the timer is 144 or more, a kind-34 particle is added on every fourth value. Its state
    // and role are taken from the random value.
    if ((t & 3) == 0 && t >= 144) {
        Effect e = pushed(34);
        e.origin_x = wrap::sub32(o.x, 64);
        e.origin_y = wrap::add32(o.y, 16);
        e.count = 31;
        e.mapping = 872;
        part_state(e) = static_cast<std::uint16_t>(ctx.random >> 4);
        e.role = static_cast<std::uint8_t>(ctx.random & 15u);
        ctx.effects.push_back(e);
    }
    // On the tick where the timer goes from 146 to 145, the first live charge is retired and the
    // launcher fires from its place, or from the launch point if no charge is live. Each of the
    // four spreads then fires relative to that launch point.
    if (old == 146) {
        std::int32_t x = wrap::sub32(o.x, 64), y = wrap::add32(o.y, 16);
        const auto it = std::find_if(ctx.effects.begin(), ctx.effects.end(),
                                     [](const Effect& e) { return e.kind == 35 && (e.alive & 1u) != 0; });
        if (it != ctx.effects.end()) {
            it->alive = static_cast<std::uint8_t>(it->alive & ~1u);
            x = it->x;
            y = it->y;
        }
        Projectile launcher = shot(ctx, x, y, words[4], 3);
        // The launcher accelerates leftward.
        launcher.ax = -0x5000;
        ctx.shoot_capped(std::move(launcher), SHOT_CAP);
        ctx.effect_sound(sounds[4]);
        for (const Spread& s : spreads) {
            Projectile p = shot(ctx, wrap::add32(o.x, s.dx - 64), wrap::add32(o.y, s.dy + 16), words[4], 3);
            p.vx = wrap::shl32(s.vx, 16);
            p.vy = wrap::shl32(s.vy, 16);
            p.ax = s.ax;
            p.ay = s.ay;
            ctx.shoot_capped(std::move(p), SHOT_CAP);
        }
    }
    // While the old timer is between 80 and 143, home_x closes a sixteenth of its distance to 288
    // each tick. For example, from 160 it moves 8, to 168.
    if (old >= 80 && old <= 143) o.home_x = wrap::add32(o.home_x, wrap::asr(288 - o.home_x, 4));
    // When the timer runs out, it is set back to 24 and the object goes to routine 48.
    if (t == 0) {
        t = 24;
        o.routine = 48;
    }
}

}  // namespace bosses::boss4
