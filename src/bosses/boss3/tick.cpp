// One tick of the Hydra: strikes, the routine, the head and the mouth, the
// body's neck scroll and palette work, and the boxes of its parts.

#include "bosses/boss3/boss3.hpp"

#include <algorithm>
#include <utility>

#include "base/wrap.hpp"
#include "enemies/ctx.hpp"
#include "play/random.hpp"

namespace bosses::boss3 {

namespace {

using play::hits::PaletteOp;
using play::objects::Enemy;
namespace signals = play::hits::signals;

// Runs one tick of the Hydra and produces the signals, effects and projectiles it leaves for the
// frame. update loads HydraState, initialises on routine 0, applies strikes and runs the current
// routine. It then steps the head and mouth, repaints and sways the neck through common, and emits
// the part boxes and hurt boxes. The state is stored last, because the part objects read the
// packed work words. Hurt boxes are one-tick projectiles from hurtbox, so they are re-emitted on
// every tick they should exist.
constexpr std::int32_t PIXEL = 0x10000;
constexpr std::uint16_t HIT_COLOUR = 0x0FFF;
constexpr std::uint16_t BREATH_COLOUR = 0x0FA7;
// Every drool drop starts at this fixed y, whatever the body's height.
constexpr std::int32_t DROOL_Y = 496;
constexpr std::uint32_t FIREBALL_CAP = 8;
// 28 row words plus 20 column words fill 48 words of the raster block.
constexpr std::size_t NECK_ROWS = 28;
constexpr std::size_t NECK_COLUMNS = 20;

// The index wraps to 10 bits, so callers may pass any angle.
std::int32_t sine(const enemies::ctx::Ctx& ctx, std::uint32_t i) { return ctx.shared.sine.values[i & 0x3FFu]; }

void colour_zero(enemies::ctx::Ctx& ctx, std::uint16_t colour) { ctx.palette_op(PaletteOp::set_colour(colour, 0, 0)); }

// Health below 3 picks picture 0, 3 to 5 picture 1, and 6 and up picture 2.
std::uint32_t health_picture(std::uint32_t h) { return HEALTH_PICTURES[h < 3 ? 0 : h < 6 ? 1 : 2]; }

// The largest of 15 - 2 min(red, green, blue) over a palette: how far the
// darkest channel of its palest colour is from white.
std::uint32_t distance_from_white(const Colours& colours) {
    std::uint32_t n = 0;
    for (const std::uint16_t c : colours) {
        // The channels sit at bits 1–3, 5–7 and 9–11. Example: 0x0EEE has every channel at 7 and
        // gives 15 − 14 = 1, while 0x0000 gives 15.
        const std::uint32_t lowest = std::min({(c >> 1) & 7u, (c >> 5) & 7u, (c >> 9) & 7u});
        n = std::max(n, 15u - 2u * lowest);
    }
    return n;
}

}  // namespace

void plane_fill(enemies::ctx::Ctx& ctx, std::uint8_t columns, std::uint8_t rows, std::uint32_t value) {
    // The value's high and low halves become the signal's two words. Example: 0xE000 gives 0 and
    // 0xE000.
    ctx.signals.push_back(play::hits::build(signals::PlaneFill{
        columns, rows, static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value)}));
}

void plane_command(enemies::ctx::Ctx& ctx, std::uint32_t address) {
    ctx.signals.push_back(play::hits::build(signals::PlaneWordMap{static_cast<std::int32_t>(address)}));
}

void hurtbox(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint8_t damage,
             std::uint8_t leftward, std::uint8_t contact, std::uint8_t keep_contact) {
    // Only bit 0 of leftward is used, and it sets vx to −1. Lifetime 1 makes the box last a single
    // tick.
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.x = x;
    p.y = y;
    p.mapping = mapping;
    p.contact_damage = damage;
    p.vx = (leftward & 1u) != 0 ? -1 : 0;
    p.contact = contact;
    p.keep_contact = keep_contact;
    p.lifetime = 1;
    ctx.push_projectile_unchecked(std::move(p));
}

std::string Hydra::label(std::uint16_t) const { return "Boss3_Hydra $2BFF2"; }

std::uint8_t Hydra::hit(const Enemy& o) const { return hit_by(o, 0, 0); }

std::uint8_t Hydra::hit_by(const Enemy& o, std::uint16_t, std::uint8_t) const {
    const HydraState s = HydraState::load(o);
    // Answers 3 only when no hit lock is running and the routine is REST, LUNGE, WAIT, or
    // DROOL_RETURN after its drool has run out. Any routine numbered above WAIT, and every other
    // routine, answers 0.
    if (s.hit_lock != 0 || o.routine > WAIT) return 0;
    const bool open = o.routine == REST || o.routine == LUNGE || o.routine == WAIT ||
                      (o.routine == DROOL_RETURN && s.drool_timer < 0);
    return open ? 3 : 0;
}

// level indexes the by-level tables, clamped to 3.
std::uint32_t Hydra::level(const enemies::ctx::Ctx& ctx) const { return std::min<std::uint32_t>(ctx.boss.level, 3); }

void Hydra::update(enemies::ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    HydraState s = HydraState::load(o);
    if (o.routine == 0) initialise(ctx, o, s);
    strikes(ctx, o, s);
    // Health less one, clamped to 0..15, with health 0 giving 0. Example: health 7 gives palette
    // index 6.
    const std::uint32_t h = std::min<std::uint32_t>(o.health == 0 ? 0u : o.health - 1u, 15);
    // The routine after strikes but before routine() runs. Parts get contact only if it was not
    // already DYING.
    const std::uint16_t r0 = o.routine;
    // False only when the dying Hydra has removed itself, and it has already stored its state.
    if (!routine(ctx, o, s, h)) return;
    const std::uint8_t head_before = s.head_state;
    // Taken before head_step, so this tick's head hurt box sits where the head was when the tick
    // began.
    const std::int32_t head_x = whole(s.head_x), head_y = whole(s.head_y);
    head_step(ctx, o, s);
    // mouth_step answers whether the fireball is live, and while it is, the fire line flickers.
    if (mouth_step(ctx, s, r0, h)) flicker(ctx, s);
    common(ctx, o, s, h);
    if (o.routine != HURT && o.routine != DYING) {
        s.patch_tick = wrap::add8(s.patch_tick, 1);
        // (patch_tick >> 3) & 1 switches between the two patch lists every 8 ticks.
        for (const std::uint32_t address : patch_lists[(s.patch_tick >> 3) & 1u]) plane_command(ctx, address);
        // In ordinary routines common runs twice a tick. The wobble decay, hit-lock count, palette
        // cycle and neck phase therefore all advance twice, and two rasters are pushed.
        common(ctx, o, s, h);
    }
    parts(ctx, o, r0 != DYING, head_before, head_x, head_y);
    s.store(o);
}

void Hydra::initialise(enemies::ctx::Ctx& ctx, Enemy& o, HydraState& s) const {
    // Health comes from the body record's extra byte.
    o.health = static_cast<std::uint16_t>(body.extra + 1u);
    o.hit_routine = HURT;
    o.kill_routine = DYING;
    o.mapping = 0;
    o.stored_box = hit_box;
    o.facing = 0;
    s = HydraState{};
    s.body_x = start_x;
    s.body_y = start_y;
    s.wobble = wobble_rest;
    s.cursor = cursor_start;
    s.head_state = HEAD_REST;
    s.mouth_state = MOUTH_CLOSED;
    // Bit 7 set, so flicker sees no band to draw.
    s.band = 0xFF;
    // Parts 1 to 4 are the two segments, the mouth and the head. A spawn that returns null is
    // skipped.
    for (std::int32_t k = 1; k <= 4; ++k) {
        enemies::Child* child = ctx.spawn(PART_CODE, o.x, o.y);
        if (child == nullptr) continue;
        child->enemy.work[0] = k;
        child->enemy.routine = 4;
        child->enemy.art_word = 0x2000;
    }
    o.state = play::objects::ACTIVE;
    o.routine = REST;
    // next is called at once, so the first scripted routine is set on this same tick.
    next(ctx, o, s);
}

void Hydra::strikes(enemies::ctx::Ctx& ctx, Enemy& o, HydraState& s) const {
    const std::uint8_t r = ctx.process_hit(o);
    // Only a hurting or killing strike matters.
    if (r != play::objects::HIT_HURT && r != play::objects::HIT_KILLED) return;
    ctx.fill_palette(BODY_LINE, HIT_COLOUR);
    // The lock makes hit_by refuse strikes until common ends it. Setting attack sends the head
    // out, and HURT waits for it to come back.
    s.hit_lock = 1;
    s.attack = true;
    plane_command(ctx, HIT_PICTURE);
    s.wobble = wobble_hit;
    if (r == play::objects::HIT_HURT) {
        s.hurt_timer = static_cast<std::int16_t>(hurt_delay);
    } else {
        s.shake = 0;
        // A killing strike restarts the shake and starts the dying drool count.
        s.drool_timer = kill_drool;
    }
}

void Hydra::throw_pieces(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // One piece per launch entry, offset from the body and puppet_dy. The loop stops at the first
    // failed spawn.
    for (const PieceLaunch& l : puppet_launches) {
        enemies::Child* child =
            ctx.spawn(PART_CODE, wrap::add32(o.x, l.dx), wrap::add32(wrap::add32(o.y, puppet_dy), l.dy));
        if (child == nullptr) return;
        Enemy& piece = child->enemy;
        piece.work[0] = 5;
        // work[1] is the count that Puppet::thrown decrements to end the high-priority phase.
        piece.work[1] = 32;
        piece.routine = 4;
        piece.art_word = puppet.art;
        piece.mapping = puppet.mapping;
        piece.priority = 1;
        piece.vx = l.vx;
        piece.vy = l.vy;
        piece.ax = l.ax;
        piece.ay = l.ay;
        piece.x_fraction = piece.y_fraction = 0;
    }
}

void Hydra::drool(enemies::ctx::Ctx& ctx, std::int32_t& counter, std::int32_t x, std::int32_t dx) const {
    // The counter drops on every call, but a drop is made only when it is a multiple of 4.
    // Example: counter 9 becomes 8 and emits.
    counter = wrap::add32(counter, -1);
    if ((counter & 3) != 0) return;
    const std::uint16_t d = ctx.random;
    const std::uint16_t e = enemies::random::after(d);
    ctx.random = e;
    // The low byte of the seed plus 384 keeps the index in 384..639. b reads the entry 256 further
    // on.
    const std::uint32_t i = (e & 0xFFu) + 384u;
    const std::int32_t a = sine(ctx, i), b = sine(ctx, i + 256u);
    const std::int32_t k = DROOL_SPEEDS[(e >> 2) & 7u];
    std::int32_t vx = 4 * a * k;
    // vy is about 4.25·b·k, because b >> 2 adds a quarter of b.
    std::int32_t vy = (4 * b + wrap::asr(b, 2)) * k;
    play::objects::Effect drop = play::objects::Effect::pushed(0);
    // 5·d is odd exactly when d is odd. Odd seeds give a long-lived drool_art drop, and even ones
    // a quarter-speed drool_mapping drop lasting 20.
    if (((5u * d) & 1u) != 0) {
        drop.mapping = drool_art.mapping;
        drop.art_word = wrap::signed16(drool_art.art);
        drop.priority = static_cast<std::uint8_t>(drool_art.art >> 15);
        drop.count = 255;
    } else {
        vx = wrap::asr(vx, 2);
        vy = wrap::asr(vy, 2);
        drop.mapping = drool_mapping;
        drop.art_word = wrap::signed16(0x8000);
        drop.priority = 1;
        drop.count = 20;
    }
    // The x jitter is the seed as a signed word shifted right 10, which stays within −32..31.
    drop.x = wrap::add32(wrap::add32(x, dx), wrap::asr(wrap::signed16(e), 10));
    drop.y = DROOL_Y;
    drop.vx = vx;
    drop.vy = vy;
    // ax opposes vx at −vx/64, so horizontal speed decays. Example: vx 6400 gives ax −100.
    drop.ax = static_cast<std::int32_t>((std::int64_t{-vx} * 1024) >> 16);
    drop.ay = 0x4000;
    drop.stage = 0x0C;
    ctx.effects.push_back(drop);
}

void Hydra::head_step(enemies::ctx::Ctx& ctx, const Enemy& o, HydraState& s) const {
    // g is the head's resting y in 16.16, head.dy below the camera's y.
    const std::int32_t g = pixels(wrap::add32(head.dy, ctx.camera_y));
    // The counter is handled in 32 bits during the step and narrowed back to 16 bits at the end.
    std::int32_t timer = s.head_drool_timer;
    const auto drip = [&] { drool(ctx, timer, whole(s.head_x), head_drool); };
    switch (s.head_state) {
    case HEAD_REST:
        if (o.routine == DYING) {
            s.head_x = pixels(wrap::add32(ctx.camera_x, head_reach));
            s.head_y = g;
            s.head_state = HEAD_DYING_RISE;
        } else if (s.attack) {
            s.head_x = pixels(wrap::add32(ctx.camera_x, head_reach));
            s.head_y = g;
            timer = static_cast<std::int32_t>(drool_by_level[level(ctx)]);
            s.head_state = HEAD_DROOL;
            ctx.effect_sound(0);
        }
        break;
    case HEAD_DROOL:
    case HEAD_DYING_RISE: {
        drip();
        // HEAD_DROOL waits for its drool to go negative before rising. HEAD_DYING_RISE rises at
        // once.
        if (s.head_state == HEAD_DROOL && static_cast<std::int16_t>(timer) >= 0) break;
        const std::int32_t f = wrap::add32(pixels(ctx.camera_y), head_rest_y);
        // Rises by 1/16 of the gap to f, but at least a pixel a tick. Example: a 32-pixel gap
        // moves 2 pixels.
        s.head_y = wrap::sub32(s.head_y, std::max(wrap::asr(wrap::sub32(s.head_y, f), 4), PIXEL));
        if (f >= s.head_y) {
            s.head_state = s.head_state == HEAD_DROOL ? HEAD_STRIKE : HEAD_DYING_FALL;
            s.head_hold = head_hold_ticks;
        }
        break;
    }
    case HEAD_STRIKE: {
        drip();
        // Eases toward the raw value 64 by 1/32 of the gap each tick.
        s.head_x = wrap::sub32(s.head_x, wrap::asr(wrap::sub32(s.head_x, 64), 5));
        const std::uint8_t before = s.head_hold;
        s.head_hold = before == 0 ? 0 : static_cast<std::uint8_t>(before - 1);
        // The hold ends when it was 0 or 1 before the decrement. Example: a hold of 3 keeps the
        // strike for 3 ticks.
        if (before < 2) {
            s.head_state = HEAD_RETREAT;
            ctx.effect_sound(0);
        }
        break;
    }
    case HEAD_RETREAT: {
        drip();
        s.head_x = plus_pixels(s.head_x, head_speed);
        // Drops back toward g by 1/32 of the gap, at least a pixel a tick.
        s.head_y = wrap::add32(s.head_y, std::max(wrap::asr(wrap::sub32(g, s.head_y), 5), PIXEL));
        const std::int64_t x = whole(s.head_x);
        const std::int64_t left = std::int64_t{ctx.camera_x} + ctx.window_left - 96;
        const std::int64_t right = std::int64_t{ctx.camera_x} + ctx.window_right + 96;
        const std::int64_t rise = std::int64_t{ctx.camera_y} - whole(s.head_y) + 112;
        // The head is back at rest once it is below g or outside the widened view. Clearing attack
        // here ends HEAD_ATTACK and HURT.
        if (g < s.head_y || x <= left || x >= right || rise > 255 || rise < -255) {
            s.head_state = HEAD_REST;
            s.head_y = g;
            s.attack = false;
        }
        break;
    }
    // The dying fall, and any other state, sinks two pixels a tick and keeps drooling.
    default:
        drip();
        s.head_y = plus_pixels(s.head_y, 2);
        break;
    }
    s.head_drool_timer = static_cast<std::int16_t>(timer);
}

bool Hydra::mouth_step(enemies::ctx::Ctx& ctx, HydraState& s, std::uint16_t r0, std::uint32_t h) const {
    switch (s.mouth_state) {
    case MOUTH_CLOSED:
        if (s.breathe && r0 != DYING) {
            s.mouth_state = MOUTH_OPENING;
            // Recurses once so the mouth starts opening on the same tick.
            return mouth_step(ctx, s, r0, h);
        }
        if (r0 == DYING) s.mouth_state = MOUTH_DEAD;
        return s.fireball_live;
    case MOUTH_OPENING:
        // The opening grows by one a tick up to breath_delay. Once there, the breath starts with
        // the level's breath length.
        if (s.mouth_open != breath_delay) {
            s.mouth_open = wrap::add8(s.mouth_open, 1);
            return s.fireball_live;
        }
        s.mouth_state = MOUTH_BREATH;
        plane_command(ctx, HIT_PICTURE);
        return breath_tick(ctx, s, static_cast<std::int32_t>(breath_by_level[level(ctx)]), h);
    case MOUTH_BREATH: return breath_tick(ctx, s, s.breath_timer, h);
    case MOUTH_FIREBALL:
        // While fire_timer runs, the body is pushed right 8 pixels a tick.
        if (s.fire_timer > 0) {
            --s.fire_timer;
            s.body_x = plus_pixels(s.body_x, 8);
        }
        // The mouth stays in this state until flicker clears fireball_live, then restores the
        // plane and cools.
        if (s.fireball_live) return true;
        colour_zero(ctx, 0);
        ctx.signals.push_back(play::hits::build(signals::PlaneRestore{0x40, 4, 0xDA80}));
        s.mouth_state = MOUTH_COOLING;
        return false;
    case MOUTH_COOLING:
        // Cooling closes the mouth by one a tick. Clearing breathe at the end lets the BREATH
        // routine move on.
        if (s.mouth_open > 0) {
            --s.mouth_open;
        } else {
            s.mouth_state = MOUTH_CLOSED;
            s.breathe = false;
        }
        return s.fireball_live;
    default:
        // Other states, such as MOUTH_DEAD, open the mouth up to breath_delay and hold it there.
        if (s.mouth_open < breath_delay) s.mouth_open = wrap::add8(s.mouth_open, 1);
        return s.fireball_live;
    }
}

bool Hydra::breath_tick(enemies::ctx::Ctx& ctx, HydraState& s, std::int32_t m, std::uint32_t h) const {
    // Even counts below 64 fill the body with BREATH_COLOUR and other counts show the health
    // palette, so the body blinks every other tick during the last 64.
    if (m % 2 == 0 && m < 64)
        ctx.fill_palette(BODY_LINE, BREATH_COLOUR);
    else
        health_palette.show(ctx, h);
    // m is the count before this tick, and the count after it is stored back.
    const std::int32_t left = wrap::add32(m, -1);
    s.breath_timer = left;
    if (left >= 1) {
        if (left == breath_sound_at) ctx.effect_sound(sound_breath);
        const std::uint32_t half = s.angle >> 1;
        const std::int32_t sp = sine(ctx, half), sq = sine(ctx, half + 256u);
        // The mouth x uses the same formula as the part object's MOUTH case.
        const std::int32_t x = wrap::sub32(wrap::sub32(wrap::add32(s.body_x, pixels(mouth.dx)), sq & ~3),
                                           wrap::shl32(sq, 4));
        const std::int32_t sparkle_x = wrap::add32(whole(x), -48);
        // A charge sparkle appears every fourth tick, 48 pixels left of the mouth and 24 below it.
        if (left % 4 == 0) {
            const std::int32_t y = whole(wrap::add32(
                wrap::add32(wrap::add32(s.body_y, pixels(wrap::add32(mouth.dy, s.mouth_open))), 4 * sp),
                pixels(BODY_DROP)));
            const std::size_t before = ctx.effects.size();
            ctx.charge_sparkle(sparkle_x, wrap::add32(y, 24), 2);
            // charge_sparkle may add nothing. Only a newly added effect gets its priority from bit
            // 15 of its art word.
            if (ctx.effects.size() > before) {
                play::objects::Effect& e = ctx.effects.back();
                e.priority = static_cast<std::uint8_t>(static_cast<std::uint16_t>(e.art_word) >> 15);
            }
        }
        // Compared as unsigned 16-bit values: a player at or left of the sparkle is shoved.
        if (static_cast<std::uint16_t>(ctx.player_x) <= static_cast<std::uint16_t>(sparkle_x))
            ctx.signals.push_back(play::hits::build(signals::ShovePlayer{1}));
        return s.fireball_live;
    }
    // The breath is over: the fireball.
    health_palette.show(ctx, h);
    plane_command(ctx, CALM_PICTURE);
    plane_command(ctx, health_picture(h));
    s.mouth_state = MOUTH_FIREBALL;
    s.fire_timer = fire_ticks;
    ctx.effect_sound(sound_fire);
    play::objects::Projectile shot = play::objects::Projectile::enemy_shot();
    shot.x = fireball.dx;
    shot.y = fireball.dy;
    shot.mapping = fireball.mapping;
    shot.contact_damage = fireball.damage;
    shot.lifetime = fire_life;
    // If the cap refuses the shot, the mouth goes straight to cooling with no fireball.
    if (!ctx.shoot_capped(std::move(shot), FIREBALL_CAP)) {
        s.fireball_live = false;
        s.mouth_state = MOUTH_COOLING;
        return false;
    }
    s.fireball_live = true;
    // flash_timer and band start the flicker sequence that ends the fireball.
    s.flash_timer = fire_life;
    s.band = band_start;
    plane_fill(ctx, 0x20, 4, 0x6000DAC0u);
    ctx.palette_op(PaletteOp::set_line(fire_colours, FIRE_LINE));
    colour_zero(ctx, 0);
    ctx.signals.push_back(play::hits::build(signals::PlaneLines{0x90, 0x20, 0, 0}));
    // A zero entry in bands sends no band.
    if (const std::uint8_t v = bands[band_start & 31u]; v != 0) band_signal(ctx, v);
    return true;
}

void Hydra::flicker(enemies::ctx::Ctx& ctx, HydraState& s) const {
    // Advances the seed by three steps and mixes three of its values into a 12-bit colour for
    // colour zero. Every flash also fades the fire line toward calm_colours.
    const auto flash = [&] {
        const std::uint16_t o = ctx.random;
        const std::uint16_t next_random = enemies::random::after(o, 3);
        ctx.random = next_random;
        const std::uint16_t a = enemies::random::after(o, 2);
        const std::uint16_t b = enemies::random::after(o);
        const auto c = static_cast<std::uint16_t>(((std::uint32_t{a} >> 4) + (std::uint32_t{b} >> 4) + next_random) & 0xFFFu);
        colour_zero(ctx, c);
        ctx.fade_palette(FIRE_LINE, calm_colours);
    };
    flash();
    if (s.flash_timer > 0) {
        // A second flash runs on the first two ticks, while flash_timer + 2 is still above
        // fire_life.
        if (fire_life < s.flash_timer + 2) flash();
        --s.flash_timer;
    } else if ((s.band & 0x80u) != 0) {
        s.fireball_live = false;
    } else {
        ctx.signals.push_back(play::hits::build(signals::PlaneLines{0x90, 0x20, 0, 0}));
        if (const std::uint8_t v = bands[s.band & 31u]; v != 0) band_signal(ctx, v);
        s.band = static_cast<std::uint8_t>(s.band - 1u);
    }
}

void Hydra::band_signal(enemies::ctx::Ctx& ctx, std::uint8_t height) const {
    const auto v = std::min<std::uint8_t>(height, 32);
    // Centres a band of up to 32 lines. Example: v 8 gives (32 − 8)/2 − 112 = −100, which is the
    // byte 156.
    const auto first = static_cast<std::uint8_t>(((32u - v) >> 1) - 112u);
    ctx.signals.push_back(play::hits::build(signals::PlaneLines{first, v, 0, 0xFF00}));
}

void Hydra::common(enemies::ctx::Ctx& ctx, Enemy& o, HydraState& s, std::uint32_t h) const {
    // Steps down by 2 on each call until it equals wobble_rest.
    if (s.wobble != wobble_rest) s.wobble = static_cast<std::uint16_t>(s.wobble - 2u);

    if (s.hit_lock != 0) {
        // The lock counts up from 1, and every 8th count fades the health palette one step. The
        // lock ends once the palette's distance from white is below hit_lock/8. Example: at 16 the
        // distance must be under 2.
        s.hit_lock = wrap::add8(s.hit_lock, 1);
        if (s.hit_lock % 8 == 0) {
            health_palette.fade(ctx, h);
            if (distance_from_white(health_palette.at(h)) < std::uint32_t{s.hit_lock} >> 3) {
                s.hit_lock = 0;
                plane_command(ctx, CALM_PICTURE);
                plane_command(ctx, health_picture(h));
                // Ending the lock during WAIT sets pace to 1, so the wait ends on the next tick.
                if (o.routine == WAIT) s.pace = 1;
            }
        }
    }
    // The body line cycles only while unlocked and not resting, once every 8 counts.
    if (s.hit_lock == 0 && o.routine != REST) {
        s.cycle_tick = wrap::add8(s.cycle_tick, 1);
        if (s.cycle_tick % 8 == 0) ctx.palette_op(PaletteOp::rotate(BODY_LINE, 4, 12));
    }

    if (s.throw_timer != 0) {
        // throw_timer counts down from 47. Counts 47..32 give cue 2, 31..16 give cue 1, and 15..1
        // give cue 0.
        plane_command(ctx, plane_cues[std::min<std::size_t>(s.throw_timer >> 4, 2)]);
        --s.throw_timer;
    }

    // The neck: 28 rows swaying by the wobble, 20 columns by the phase.
    signals::PlaneRaster raster;
    raster.plane = 1;
    const auto put = [&](std::size_t i, std::int32_t v) {
        // Each value is written high byte first, two bytes per word.
        raster.block[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> 8);
        raster.block[2 * i + 1] = static_cast<std::uint8_t>(v);
    };
    const std::int32_t across = wrap::sub32(whole(s.body_x), ctx.camera_x);
    for (std::size_t i = 0; i < NECK_ROWS; ++i) {
        // Row i reads angle + wobble·i, halved into the 10-bit table. The sine shifted right 12 is
        // added to the body's x on screen.
        const std::uint32_t k = (std::uint32_t{s.angle} + std::uint32_t{s.wobble} * static_cast<std::uint32_t>(i)) & 0xFFFFu;
        put(i, wrap::add32(across, wrap::asr(sine(ctx, k >> 1), 12)));
    }
    // The columns sway by the sine of angle + 128 + 32·j around the body's height relative to the
    // camera.
    const std::int32_t down = wrap::sub32(wrap::sub32(ctx.camera_y, whole(s.body_y)), BODY_DROP);
    for (std::size_t j = 0; j < NECK_COLUMNS; ++j) {
        const std::uint32_t k = std::uint32_t{s.angle} + 128u + 32u * static_cast<std::uint32_t>(j);
        put(NECK_ROWS + j, wrap::add32(down, wrap::asr(sine(ctx, k), 12)));
    }
    ctx.signals.push_back(play::hits::build(raster));

    // The phase advances 8 per call, so 16 per tick in the routines that run common twice.
    s.angle = static_cast<std::uint16_t>(s.angle + 8u);
    // The object follows the body in whole pixels, with y lowered by BODY_DROP.
    o.x = whole(s.body_x);
    o.y = wrap::add32(whole(s.body_y), BODY_DROP);
}

void Hydra::parts(enemies::ctx::Ctx& ctx, const Enemy& o, bool contact, std::uint8_t head_before,
                  std::int32_t head_x, std::int32_t head_y) const {
    // One PushBox per segment every tick. A segment whose mapping is absent from ctx.mappings
    // sends a default box.
    for (const Record& r : segments) {
        signals::PushBox box;
        if (const auto it = ctx.mappings.find(r.mapping); it != ctx.mappings.end()) {
            const combat::mapping::Mapping& m = it->second;
            box = {wrap::add32(wrap::add32(o.x, r.dx), m.box_x), wrap::add32(wrap::add32(o.y, r.dy), m.box_y),
                   static_cast<std::int32_t>(m.box_half_width), static_cast<std::int32_t>(m.box_half_height)};
        }
        ctx.signals.push_back(play::hits::build(box));
    }
    // Contact hurt boxes are emitted only when the Hydra was not already dying.
    if (!contact) return;
    for (const Record& r : segments)
        hurtbox(ctx, wrap::add32(o.x, r.dx), wrap::add32(o.y, r.dy), r.mapping, r.damage, 0, 1, 0);
    // The head hurts only if it was out of rest when the tick began, and it hurts at its position
    // from that moment.
    if (head_before != HEAD_REST)
        hurtbox(ctx, head_x, head_y, head_mapping, head.damage, static_cast<std::uint8_t>((head.art >> 11) & 1u), 0, 1);
}

}  // namespace bosses::boss3
