/*
 * Loads each jet's tuning values from the cartridge image and runs one jet per tick. `update`
 * advances the frame counter, lets the shared mines settle, turns sinking bodies into floating
 * ones, runs the variant's routine switch and then `trail`, which draws the wake, shadow and
 * flame. A routine that finishes its step falls through into the next case, so a new state can act
 * in the same tick. Both variants hand their kill routines to `wreck` and keep all per-jet state
 * in the object's work slots.
 */
#include "enemies/round4/jets.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round4::jets {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;

// Passed to `ctx.shoot_capped`; a shot it refuses costs nothing, because `shoot` returns before
// the sound, the spark and the burst counter.
constexpr std::uint32_t SHOT_CAP = 8;
constexpr std::uint8_t SMOKE = 1;
constexpr std::uint8_t PIECE = 12;
constexpr std::uint8_t WAKE = 23;
constexpr std::int32_t BODY_LIFE = 240;
constexpr std::int32_t PIECE_LIFE = 120;
constexpr std::int32_t SPARK_LIFE = 40;
constexpr std::int32_t SPARK_AY = 0x1800;
// Variant 1 waits this far left of the view.
constexpr std::int32_t HIDE_X = -48;
// Added once, at START, to the spawn y and kept in work[6] as the shadow's height while the jet
// flies high.
constexpr std::int32_t SHADOW_DY = 16;

// Reads the base word at `base` and the mask word at `mask`; if either read fails, TRY returns
// that error.
Result<Randomised> randomised(rom::Image image, std::size_t base, std::size_t mask) {
    return Randomised{TRY(rom::word(image, base)), TRY(rom::word(image, mask))};
}

// Each call takes one value from `ctx.random`, so the call order fixes the random sequence. For
// example, base 60 with mask 31 gives 60 to 91.
std::int32_t draw(ctx::Ctx& ctx, const Randomised& r) {
    return static_cast<std::int32_t>(r.base + (random::next(ctx.random) & r.mask));
}

// `count` gets the life constants here, and 1 for the shadow and the flame, which are pushed again
// each tick.
Effect piece(std::int32_t x, std::int32_t y, std::int32_t count, std::uint16_t mapping) {
    Effect e = Effect::pushed(PIECE);
    e.x = x;
    e.y = y;
    e.count = count;
    e.mapping = mapping;
    return e;
}

// `trail` still counts the wake for such an object, but it draws no shadow or flame for it.
bool gone_now(const Enemy& o) { return o.state == play::objects::WAITING || !o.live(); }

}  // namespace

// Reads the fields of both variants whatever `variant` is. The first failed read ends the load
// with its error.
Result<Jet> Jet::load(rom::Image image, std::uint8_t variant, const Mines& mines) {
    Jet j;
    j.water_line = TRY(rom::word_i(image, 0x1763A));
    j.wave_step = TRY(rom::word(image, 0x1768E));
    j.flames = {TRY(rom::word(image, 0x1787E)), TRY(rom::word(image, 0x17884))};
    j.wake_trigger = TRY(rom::word_i(image, 0x17A56));
    j.wake_mask = TRY(rom::word(image, 0x17A60));
    j.wake_life = TRY(rom::byte(image, 0x17A65));
    j.wake_dy = TRY(rom::signed_word(image, 0x17A74));
    j.edge = TRY(rom::word_i(image, 0x17AC4));
    j.shadow_mapping = TRY(rom::word(image, 0x17AD6));
    j.start_sound = TRY(rom::byte(image, 0x174B3));
    j.wreck_vx = TRY(read::pixels(image, 0x17604));
    j.wreck_vy = TRY(read::pixels(image, 0x1760A));
    j.wreck_ay = TRY(rom::word_i(image, 0x17610));
    j.wreck_mapping = TRY(rom::word(image, 0x17616));
    j.body_vx = TRY(read::pixels(image, 0x179B2));
    j.body_vy = TRY(read::pixels(image, 0x179B8));
    j.body_ay = TRY(rom::word_i(image, 0x179BE));
    j.body_mapping = TRY(rom::word(image, 0x179C4));
    j.body_float = TRY(read::pixels(image, 0x179E0));
    for (std::size_t k = 0; k < j.piece_angles.size(); ++k) j.piece_angles[k] = TRY(rom::word(image, 0x179F6 + 2 * k));
    j.piece_ay = TRY(rom::word_i(image, 0x17A1C));
    j.piece_base = TRY(rom::word(image, 0x17A26));

    j.start_ax_1 = TRY(rom::signed_word(image, 0x17BDC));
    j.start_vx_1 = TRY(read::long_value(image, 0x17BE2));
    j.cruise_vx = TRY(read::long_value(image, 0x17C0C));
    j.delay_1 = TRY(randomised(image, 0x17C2E, 0x17C2A));
    j.entry_y_1 = TRY(randomised(image, 0x17C58, 0x17C54));
    j.mapping_1 = TRY(rom::word(image, 0x17C7C));
    j.burst_shots = TRY(rom::word_i(image, 0x17C60));
    j.burst_pause = TRY(rom::word_i(image, 0x17D90));
    j.attack_vx = TRY(read::long_value(image, 0x17C88));
    j.return_vx = TRY(read::long_value(image, 0x17CCE));
    j.turn_margin = TRY(rom::word_i(image, 0x17CB8));
    j.return_line = TRY(rom::signed_word(image, 0x17CEC));
    j.shot_dx = TRY(rom::signed_word(image, 0x17D38));
    j.shot_dy = TRY(rom::signed_word(image, 0x17D44));
    j.shot_step = TRY(rom::signed_word(image, 0x17D52));
    j.shot_speed = TRY(rom::signed_word(image, 0x17D58));
    j.shot_mapping = TRY(rom::word(image, 0x17D4C));
    j.shot_damage = TRY(shared::shot_damage(image, 0x30));
    j.shot_sound = TRY(rom::byte(image, 0x17D63));
    j.spark_mapping = TRY(rom::word(image, 0x17930));

    j.start_delay = TRY(rom::word_i(image, 0x17494));
    j.start_ax_0 = TRY(rom::word_i(image, 0x174A4));
    j.delay_0 = TRY(randomised(image, 0x174DA, 0x174D6));
    j.entry_y_0 = TRY(randomised(image, 0x17504, 0x17500));
    j.mapping_0 = TRY(rom::word(image, 0x17512));
    j.vx_0 = TRY(read::long_value(image, 0x17518));
    j.first_mine = TRY(rom::word_i(image, 0x17520));
    j.mine_period = TRY(rom::word_i(image, 0x176FA));
    j.hover_trigger = TRY(rom::signed_word(image, 0x17542));
    j.hover_time = TRY(rom::word_i(image, 0x17560));
    j.leave_ax = TRY(rom::word_i(image, 0x1758E));
    j.leave_line = TRY(rom::word_i(image, 0x175BA));
    j.reentry = TRY(randomised(image, 0x175D4, 0x175D0));
    j.mine_dx = TRY(rom::signed_word(image, 0x1771C));
    j.mine_dy = TRY(rom::signed_word(image, 0x17720));
    j.mine_motion.vx = TRY(read::pixels(image, 0x1772C));
    j.mine_motion.vy = TRY(read::pixels(image, 0x17732));
    j.mine_motion.ay = TRY(rom::word_i(image, 0x17738));
    j.mine_sound = TRY(rom::byte(image, 0x1774F));
    j.mines = mines;
    j.variant = variant;
    return j;
}

// Shots hurt the jet only in ATTACK and routine 20 (BACK for variant 1, HOVER for variant 0), and
// also in LEAVE for variant 0. In every other routine they pass through it.
std::uint8_t Jet::reaction(const Enemy& o) const {
    const bool open = o.routine == ATTACK || o.routine == 20 || (variant == 0 && o.routine == LEAVE);
    return open ? DEFAULT : PASSES;
}

// The phase wraps at 16 bits. Adding 256 to a 1024-entry index reads a quarter turn ahead, which
// gives the cosine. The step is asr(4c + asr(c,2), 1): c = 256 gives (1024 + 64) >> 1 = 544, added
// to y through its fraction.
void Jet::wave(ctx::Ctx& ctx, Enemy& o) const {
    o.work[1] = (o.work[1] + wave_step) & 0xFFFF;
    const std::int32_t c = ctx.shared.sine.values[(static_cast<std::uint32_t>(o.work[1]) + 256u) & 0x3FFu];
    play::objects::advance(o.y, o.y_fraction, wrap::asr(4 * c + wrap::asr(c, 2), 1));
}

void Jet::shoot(ctx::Ctx& ctx, Enemy& o) const {
    Projectile p = Projectile::enemy_shot();
    p.x = wrap::add32(o.x, shot_dx);
    p.y = wrap::add32(o.y, shot_dy);
    p.step_x = shot_step;
    p.vy = px(shot_speed);
    p.mapping = shot_mapping;
    p.contact_damage = shot_damage;
    p.pass_through = 1;
    // It lives until it reaches the water.
    const std::int64_t drop = std::max<std::int64_t>(std::int64_t{water_line} - p.y, 1);
    const std::int64_t speed = std::max<std::int32_t>(shot_speed, 1);
    p.lifetime = static_cast<std::uint16_t>((drop + speed - 1) / speed);
    const std::int32_t sx = p.x, sy = p.y;
    if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
    ctx.effect_sound(shot_sound);
    // A spark follows only the shots fired while work[3] is even, so about every other shot.
    if ((o.work[3] & 1) == 0) {
        Effect e = piece(sx, sy, SPARK_LIFE, spark_mapping);
        // vx falls in 0x10000..0x17FFF and vy in -0x30000..-0x28001, so sparks fly right and up
        // before SPARK_AY pulls them down.
        e.vx = static_cast<std::int32_t>(0x10000u + (random::next(ctx.random) & 0x7FFFu));
        e.vy = static_cast<std::int32_t>(-0x30000 + static_cast<std::int32_t>(random::next(ctx.random) & 0x7FFFu));
        e.ay = SPARK_AY;
        e.blinks = 1;
        ctx.effects.push_back(e);
    }
    // Once the shot count goes negative, work[0] starts the pause. If `minus_one(burst_pause)` is
    // already negative, the burst refills at once.
    o.work[3] = minus_one(o.work[3]);
    if (o.work[3] >= 0) return;
    o.work[0] = minus_one(burst_pause);
    if (o.work[0] < 0) o.work[3] = burst_shots;
}

// work[3] is shared with variant 1's shot count; here it counts down to the next mine and resets
// to `mine_period`. The sound plays only when `throw_mine` reports a mine was placed.
void Jet::drop_mines(ctx::Ctx& ctx, Enemy& o) const {
    o.work[3] = minus_one(o.work[3]);
    if (o.work[3] >= 0) return;
    o.work[3] = mine_period;
    if (mines.throw_mine(ctx, wrap::add32(o.x, mine_dx), wrap::add32(o.y, mine_dy), mine_motion))
        ctx.effect_sound(mine_sound);
}

// Runs in three stages. At the kill routine it throws off the body and becomes the falling wreck.
// At k+4 it smokes until it reaches the water. At k+8 it bursts into pieces and finishes. For any
// other routine it returns false.
bool Jet::wreck(ctx::Ctx& ctx, Enemy& o) const {
    const std::uint16_t k = kill_routine();
    if (o.routine == k) {
        Effect body = piece(o.x, o.y, BODY_LIFE, body_mapping);
        body.vx = body_vx;
        body.vy = body_vy;
        body.ay = body_ay;
        // The body keeps the low 11 bits of the art word (0x300 if there is none) and gets bit
        // 0x2000 set.
        body.art_word = wrap::signed16(static_cast<std::uint16_t>((o.art_word ? (*o.art_word & 0x7FFu) : 0x300u) | 0x2000u));
        body.facing = o.facing;
        body.aside = 0;
        ctx.effects.push_back(body);
        // Only variant 1 sets bits 0x6000 on the wreck itself; variant 0 keeps its art word.
        if (variant == 1) o.art_word = static_cast<std::uint16_t>(o.art_word ? (*o.art_word | 0x6000u) : 0x6300u);
        o.flash_timer = 0;
        o.vx = wreck_vx;
        o.vy = wreck_vy;
        o.ax = 0;
        o.ay = wreck_ay;
        o.mapping = wreck_mapping;
        o.routine = static_cast<std::uint16_t>(k + 4u);
        return true;
    }
    if (o.routine == k + 4u) {
        // `flash_timer` rises every tick in `update`, so smoke comes on even ticks, within ±31 px
        // in x and −3..+4 px in y.
        if ((o.flash_timer & 1) == 0) {
            Effect smoke = Effect::pushed(SMOKE);
            smoke.x = wrap::add32(o.x, static_cast<std::int32_t>(random::next(ctx.random) & 63u) - 31);
            smoke.y = wrap::add32(o.y, static_cast<std::int32_t>(random::next(ctx.random) & 7u) - 3);
            ctx.effects.push_back(smoke);
        }
        if (o.y >= water_line) {
            // Clearing work[4] hides the shadow for the splash tick.
            o.work[4] = 0;
            o.routine = static_cast<std::uint16_t>(k + 8u);
        }
        return true;
    }
    if (o.routine == k + 8u) {
        for (std::size_t i = 0; i < piece_angles.size(); ++i) {
            const std::uint32_t a = piece_angles[i];
            const std::int32_t s = ctx.shared.sine.values[a & 0x3FFu];
            const std::int32_t c = ctx.shared.sine.values[(a + 256u) & 0x3FFu];
            Effect e = piece(o.x, o.y, PIECE_LIFE, static_cast<std::uint16_t>(piece_base + i));
            // vx is about 68·cos: c = 256 gives 16384 + 1024 = 17408. vy is 16·sin, so the four
            // `piece_angles` fan the pieces out.
            e.vx = 64 * c + 16 * wrap::asr(c, 2);
            e.vy = 16 * s;
            e.ay = piece_ay;
            e.art_word = wrap::signed16(o.art_word ? *o.art_word : std::uint16_t{0x2300});
            e.facing = o.facing;
            e.blinks = 1;
            ctx.effects.push_back(e);
        }
        ctx.explode(o.x, o.y, ctx.shared.explosion_b);
        finish(o);
        return true;
    }
    return false;
}

// Kept whole: one short case per routine word, in the order of the cartridge's
// jump table.
void Jet::routine_1(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case START:
        // Routine 24 is the hurt routine; its case below only restores `previous_routine`, so a
        // hit resumes the interrupted state.
        o.hit_routine = 24;
        o.kill_routine = kill_routine();
        o.work[4] = 1;
        o.work[6] = wrap::add32(o.y, SHADOW_DY);
        // Saved art word for the shadow, which keeps the entry art even after HIDDEN sets bit 15
        // on the object.
        o.work[10] = o.art_word ? *o.art_word : ctx.base(graphics());
        o.work[5] = flames[0];
        o.ax = start_ax_1;
        o.vx = start_vx_1;
        o.routine = ENTER;
        ctx.effect_sound(start_sound);
        return;
    case ENTER:
        // ENTER holds until `same_sign(vx, ax)` is true. Then it swaps to cruise speed and falls
        // through, so AWAY already checks the screen edge this tick.
        if (!same_sign(o.vx, o.ax)) return;
        o.vx = cruise_vx;
        o.work[5] = 0;
        o.ax = 0;
        o.routine = AWAY;
        [[fallthrough]];
    case AWAY:
        if (o.off_screen == 0) return;
        o.flash_timer = 0;
        stop(o);
        o.work[0] = draw(ctx, delay_1);
        // work[2] = 1 gives two passes: the first BACK leaves 0 and attacks again, and the second
        // reaches −1 and goes to DONE_1.
        o.work[2] = 1;
        o.routine = HIDDEN;
        return;
    case HIDDEN:
        // While hidden, the jet is pinned HIDE_X px left of the camera, so it enters from the left
        // when its delay ends.
        o.x = wrap::add32(ctx.camera_x, HIDE_X);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.y = draw(ctx, entry_y_1);
        o.work[3] = burst_shots;
        o.work[0] = -1;
        // Keeps the low 13 bits of the art word and sets bit 15 for the attack pass.
        o.art_word = static_cast<std::uint16_t>(((o.art_word ? *o.art_word : ctx.base(graphics())) & 0x1FFFu) | 0x8000u);
        o.mapping = mapping_1;
        o.vx = attack_vx;
        o.routine = ATTACK;
        [[fallthrough]];
    case ATTACK: {
        const std::uint8_t hit = ctx.process_hit(o);
        // A hurt or killing hit ends the tick here, so there is no wave, shot or turn.
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        wave(ctx, o);
        // Fires every 8th tick while the player is at or right of the jet and shots remain. While
        // the count is negative, work[0] counts the pause down until the burst refills.
        if (ctx.player_x < o.x || o.work[3] < 0) {
            if (o.work[3] < 0) {
                o.work[0] = minus_one(o.work[0]);
                if (o.work[0] < 0) o.work[3] = burst_shots;
            }
        } else if ((o.flash_timer & 7) == 0) {
            shoot(ctx, o);
        }
        // Past `camera_x + turn_margin`, the jet snaps to the edge, stops its vertical motion and
        // flies back at `return_vx`.
        if (o.x <= wrap::add32(ctx.camera_x, turn_margin)) return;
        o.flash_timer = 0;
        o.vy = o.ax = o.ay = 0;
        o.x = wrap::add32(ctx.camera_x, edge);
        o.vx = return_vx;
        o.routine = BACK;
        [[fallthrough]];
    }
    case BACK: {
        const std::uint8_t hit = ctx.process_hit(o);
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        const std::int32_t x = o.x;
        wave(ctx, o);
        if (x > wrap::add32(ctx.camera_x, return_line)) return;
        o.work[2] = minus_one(o.work[2]);
        if (o.work[2] < 0) {
            o.routine = DONE_1;
        } else {
            o.routine = ATTACK;
            o.vx = attack_vx;
        }
        return;
    }
    case 24: o.routine = o.previous_routine; return;
    case DONE_1:
        // The shadow goes off one tick before `finish`.
        o.work[4] = 0;
        o.routine = DONE_1 + 4;
        return;
    case DONE_1 + 4: finish(o); return;
    // Covers the kill routine and the two wreck stages after it, 28 to 36 for this variant.
    default: wreck(ctx, o); return;
    }
}

// Kept whole: one short case per routine word, in the order of the cartridge's
// jump table.
void Jet::routine_0(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case START:
        o.hit_routine = 28;
        o.kill_routine = kill_routine();
        o.work[4] = 1;
        o.work[6] = wrap::add32(o.y, SHADOW_DY);
        o.work[10] = o.art_word ? *o.art_word : ctx.base(graphics());
        o.routine = ENTER;
        // If `minus_one(start_delay)` is already negative, work[0] is set to 0. ENTER then takes
        // it below zero in the same tick, so the jet starts at once.
        o.work[0] = minus_one(start_delay);
        if (o.work[0] >= 0) return;
        o.work[0] = 0;
        [[fallthrough]];
    case ENTER:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.ax = start_ax_0;
        o.work[5] = flames[0];
        o.routine = AWAY;
        ctx.effect_sound(start_sound);
        return;
    case AWAY:
        // AWAY ends once x is beyond `camera_x + edge`, the right side, where HIDDEN then pins it.
        if (o.x <= wrap::add32(ctx.camera_x, edge)) return;
        o.flash_timer = 0;
        stop(o);
        o.work[0] = draw(ctx, delay_0);
        // work[2] = 0 allows one hover. LEAVE takes it to −1, and after that ATTACK ends at DONE_0
        // once the jet is off screen instead of hovering again.
        o.work[2] = 0;
        o.routine = HIDDEN;
        return;
    case HIDDEN:
        o.x = wrap::add32(ctx.camera_x, edge);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.y = draw(ctx, entry_y_0);
        o.art_word = static_cast<std::uint16_t>((o.art_word ? *o.art_word : ctx.base(graphics())) | 0x8000u);
        o.mapping = mapping_0;
        o.vx = vx_0;
        o.work[3] = first_mine;
        o.routine = ATTACK;
        [[fallthrough]];
    case ATTACK: {
        const std::uint8_t hit = ctx.process_hit(o);
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        wave(ctx, o);
        drop_mines(ctx, o);
        // 64-bit sum so a large `hover_trigger` cannot overflow. Mines keep dropping until the
        // player is within reach.
        if (std::int64_t{ctx.player_x} + hover_trigger < o.x) return;
        if (o.work[2] >= 0) {
            o.work[0] = hover_time;
            o.flash_timer = 0;
            stop(o);
            o.routine = HOVER;
        } else if (o.off_screen != 0) {
            o.routine = DONE_0;
        }
        return;
    }
    case HOVER: {
        const std::uint8_t hit = ctx.process_hit(o);
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        wave(ctx, o);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.work[5] = flames[1];
        o.ax = leave_ax;
        o.routine = LEAVE;
        ctx.effect_sound(start_sound);
        return;
    }
    case LEAVE: {
        const std::uint8_t hit = ctx.process_hit(o);
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        wave(ctx, o);
        drop_mines(ctx, o);
        // Keeps dropping mines on the way out until x passes `camera_x + leave_line`, then hides
        // for a random `reentry` delay.
        if (o.x <= wrap::add32(ctx.camera_x, leave_line)) return;
        o.flash_timer = 0;
        stop(o);
        o.work[0] = draw(ctx, reentry);
        o.work[2] = minus_one(o.work[2]);
        o.routine = HIDDEN;
        return;
    }
    case 28: o.routine = o.previous_routine; return;
    case DONE_0:
        o.work[4] = 0;
        o.routine = DONE_0 + 4;
        return;
    case DONE_0 + 4: finish(o); return;
    default: wreck(ctx, o); return;
    }
}

// `before` is the flame mapping from the start of the tick. A new non-zero flame resets the flame
// tick to −1 and anchors the wake at the current spot.
void Jet::trail(ctx::Ctx& ctx, Enemy& o, std::int32_t before) const {
    std::int32_t counting = before;
    if (o.work[5] != 0 && o.work[5] != before) {
        o.work[7] = -1;
        o.work[8] = o.x;
        o.work[9] = o.y;
        counting = o.work[5];
    }
    if (counting != 0) {
        o.work[7] = (o.work[7] + 1) & 0xFFFF;
        // Wake spray comes only for the `wake_trigger` flame, on ticks where the flame tick masked
        // by `wake_mask` is zero.
        if (counting == wake_trigger && (static_cast<std::uint32_t>(o.work[7]) & wake_mask) == 0)
            ctx.effects.push_back(spray(ctx, o.work[8], wrap::add32(o.work[9], wake_dy), wake_life, true));
    }
    if (gone_now(o)) return;
    if (o.work[4] != 0) {
        // From HIDDEN on, the shadow lies on the water line and uses the mapping one below; before
        // that it sits at the stored work[6].
        const bool low = o.routine >= HIDDEN;
        Effect shadow = piece(o.x, low ? water_line : o.work[6], 1,
                              low ? static_cast<std::uint16_t>(shadow_mapping - 1u) : shadow_mapping);
        shadow.art_word = wrap::signed16(static_cast<std::uint16_t>(o.work[10]));
        shadow.facing = o.facing;
        shadow.aside = 1;
        ctx.effects.push_back(shadow);
    }
    if (o.work[5] == 0) return;
    // The flame is dropped from routine 32 on, or once the jet passes the edge.
    if (o.routine >= 32 || o.x > wrap::add32(ctx.camera_x, edge)) {
        o.work[5] = 0;
        return;
    }
    o.work[8] = o.x;
    o.work[9] = o.y;
    // Drawn on odd flame ticks only, so the flame flickers.
    if ((o.work[7] & 1) != 0) {
        Effect flame = piece(o.x, o.y, 1, static_cast<std::uint16_t>(o.work[5]));
        flame.aside = 1;
        ctx.effects.push_back(flame);
    }
}

// Order matters: mines settle first, then floating bodies, then the routine, and `trail` last, so
// it sees this tick's flame change against `before`.
void Jet::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    mines.settle(ctx);
    for (Effect& e : ctx.effects) {
        // A body piece at or below the water loses its pull and drifts at `body_float`. Its zeroed
        // `ay` then excludes it, so each body floats only once.
        if (e.kind != PIECE || e.mapping != body_mapping || e.ay == 0 || e.y < water_line) continue;
        e.vx = body_float;
        e.vy = e.ax = e.ay = 0;
        e.x_fraction = e.y_fraction = 0;
    }
    const std::int32_t before = o.work[5];
    if (variant == 1)
        routine_1(ctx, o);
    else
        routine_0(ctx, o);
    trail(ctx, o, before);
}

}  // namespace enemies::round4::jets
