/*
 * Runs the flyer's state machine: routine dispatches on e.routine each tick, and each state moves
 * the boss, spawns shots, effects, sounds and signals, and sets e.routine for the next tick. The
 * states share the enemy's work slots. ANIM is an 8.8 position that animate also advances, and
 * several states use its high byte as a sub-stage. ARG, SPEED and SPIN are per-state counters, and
 * ANCHOR and BOB_PHASE pack two 16-bit halves. home_y is a 16.16 row. The fight enters through
 * start and spiral, picks attacks through next_attack and warp, ends each attack back in hover,
 * and sends hits and kills through reaction, wreck and end.
 */
#include "bosses/boss2/boss2.hpp"

#include <algorithm>

#include "base/wrap.hpp"
#include "play/hits.hpp"
#include "bosses/contact.hpp"
#include "play/hits.hpp"
#include "play/random.hpp"

namespace bosses::boss2 {

namespace {

using play::hits::PaletteOp;
using play::objects::Enemy;
using enemies::ctx::Ctx;
namespace sig = play::hits::signals;

// The player event byte the wreck and the end hand to the game: hold.
constexpr std::uint8_t HOLD_PLAYER = 6;
// The spread's four directions, 2048 a turn, in firing order.
constexpr std::array<std::uint32_t, 4> SPREAD_DIRECTIONS = {1536, 1024, 512, 0};
constexpr std::uint32_t ROW = 0x10000;

// The table is read modulo 1024 entries; cosine is the sine 256 entries ahead, so cosine(0) reads
// entry 256.
std::int32_t sine(const Ctx& ctx, std::uint32_t i) { return ctx.shared.sine.values[i & 0x3FF]; }
std::int32_t cosine(const Ctx& ctx, std::uint32_t i) { return sine(ctx, i + 256); }

// Keeps the low 32 bits through an unsigned cast, so a large product wraps instead of overflowing.
std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
std::int32_t shl16(std::int32_t v) { return wrap::shl32(v, 16); }
// row is the whole part of the 16.16 home_y, taken by arithmetic shift; move_row adds whole rows
// and keeps the fraction.
std::int32_t row(const Enemy& e) { return wrap::asr(e.home_y, 16); }
void move_row(Enemy& e, std::int32_t rows) { e.home_y = wrap::add32(e.home_y, shl16(rows)); }
// One row toward `target`.
void row_toward(Enemy& e, std::int32_t target) {
    if (row(e) < target) move_row(e, 1);
    else if (row(e) > target) move_row(e, -1);
}
void still(Enemy& e) { e.vx = e.vy = e.ax = e.ay = 0; }

// x eases toward `target` by a sixteenth of the distance, with its fraction.
void ease_x(Enemy& e, std::int32_t target) {
    // Works on x and its fraction as one value and moves a sixteenth of the gap, floored: x 100
    // with fraction 0 and target 116 steps by 65536, giving x 101 with fraction 0.
    const std::int64_t at = std::int64_t{e.x} * 0x10000 + e.x_fraction;
    const std::int64_t to = std::int64_t{target} * 0x10000;
    const std::int64_t moved = at + ((to - at) >> 4);
    e.x = low32(moved >> 16);
    e.x_fraction = static_cast<std::uint16_t>(moved & 0xFFFF);
}

// ANCHOR packs home_x's low 16 bits in its high half and the row in its low half; both read back
// sign-extended, so a home_x of -3 stores 0xFFFD in the high half.
std::int32_t anchor_x(const Enemy& e) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(e.work[ANCHOR]) >> 16); }
std::int32_t anchor_row(const Enemy& e) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(e.work[ANCHOR])); }
void set_anchor(Enemy& e) {
    e.work[ANCHOR] = static_cast<std::int32_t>((static_cast<std::uint32_t>(e.home_x) & 0xFFFF) << 16 |
                                               (static_cast<std::uint32_t>(row(e)) & 0xFFFF));
}

}  // namespace

bool Boss2::routine(Ctx& ctx, Enemy& e, std::uint16_t tick) const {
    switch (e.routine) {
    case START: return start(ctx, e);
    case HIT: return reaction(ctx, e);
    case WRECK: return wreck(ctx, e, tick);
    case SPIRAL: return spiral(ctx, e, tick);
    case HOVER: return hovering(ctx, e, tick);
    case BOMB_APPROACH: return bomb_approach(ctx, e, tick);
    case BOMB_RUN: return bomb_run(ctx, e);
    case GUN_APPROACH: return gun_approach(ctx, e, false);
    case GUN_RUN: return gun_run(ctx, e);
    case DIVE: return dive(ctx, e);
    case SWEEP_END: return gun_approach(ctx, e, true);
    case WARP: return warp(ctx, e);
    case END: end(ctx, e); return false;
    default: return false;
    }
}

void Boss2::bob(const Ctx& ctx, Enemy& e) {
    const std::int32_t phase = e.work[BOB_PHASE];
    // BOB_PHASE keeps the step in its high half and the phase in its low half, and the sine index
    // is the phase halved, modulo 1024. y is the row plus sine times BOB_SIZE over 65536. Only the
    // low half advances, and it wraps at 16 bits.
    const std::int64_t s = sine(ctx, static_cast<std::uint32_t>(wrap::asr(phase, 1)));
    e.y = wrap::add32(row(e), low32((s * e.work[BOB_SIZE]) >> 16));
    const auto p = static_cast<std::uint32_t>(phase);
    e.work[BOB_PHASE] = static_cast<std::int32_t>((p & 0xFFFF0000u) | ((p + (p >> 16)) & 0xFFFFu));
}

void Boss2::hover(const Ctx& ctx, Enemy& e) const {
    e.routine = HOVER;
    e.work[ANIM] = 0;
    // ARG counts the hover down. SPEED drifts home_x by 4 per tick, leftward when the player is at
    // or right of the boss. home_y takes y with its fraction as 16.16.
    e.work[ARG] = d_.hover_time;
    e.work[SPEED] = ctx.player_x >= e.x ? -4 : 4;
    e.work[BOB_PHASE] = shl16(d_.hover_bob_speed);
    e.work[BOB_SIZE] = d_.hover_bob_size;
    e.home_x = e.x;
    e.home_y = static_cast<std::int32_t>(static_cast<std::uint32_t>(shl16(e.y)) | e.y_fraction);
    e.flash_timer = 2;
}

void Boss2::next_attack(Ctx& ctx, Enemy& e) const {
    e.work[ANIM] = 0;
    still(e);
    e.routine = WARP;
    // Draws again while bits 1 and 2 are both set, so ARG is 0, 2 or 4; warp reads it to choose
    // the arrival point and the attack.
    std::uint16_t r = enemies::random::next(ctx.random);
    while ((r & 6) == 6) r = enemies::random::next(ctx.random);
    e.work[ARG] = r & 6;
}

void Boss2::calm(Ctx& ctx, Enemy& e) const {
    // calm and wave send the offset before changing it. calm shrinks SPEED by sweep_growth down to
    // 0, wave grows it up to sweep_limit, and SPIN steps by sweep_step, wrapping at 16 bits.
    ctx.signals.push_back(play::hits::build(sig::PlaneOffset{static_cast<std::uint16_t>(e.work[SPEED]),
                                                                static_cast<std::uint16_t>(e.work[SPIN])}));
    e.work[SPEED] = std::max(wrap::sub32(e.work[SPEED], d_.sweep_growth), 0);
    e.work[SPIN] = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.work[SPIN] + d_.sweep_step) & 0xFFFF);
}

void Boss2::wave(Ctx& ctx, Enemy& e) const {
    ctx.signals.push_back(play::hits::build(sig::Flag32{}));
    ctx.signals.push_back(play::hits::build(sig::PlaneOffset{static_cast<std::uint16_t>(e.work[SPEED]),
                                                                static_cast<std::uint16_t>(e.work[SPIN])}));
    e.work[SPEED] = std::min(d_.sweep_limit, wrap::add32(e.work[SPEED], d_.sweep_growth));
    e.work[SPIN] = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.work[SPIN] + d_.sweep_step) & 0xFFFF);
}

bool Boss2::start(Ctx& ctx, Enemy& e) const {
    // One above start_health, so the palette code treats the boss as untouched until its health
    // falls to start_health.
    e.health = static_cast<std::uint16_t>(d_.start_health + 1);
    e.hit_routine = HIT;
    e.kill_routine = WRECK;
    e.state = 1;
    still(e);
    // The turn flag without a turn word of its own: drawn with attribute 0.
    e.art_word = e.art_word.value_or(0);
    e.facing = 0;
    e.x_fraction = e.y_fraction = 0;
    e.home_x = wrap::add32(ctx.camera_x, d_.home_x);
    e.home_y = shl16(wrap::add32(ctx.camera_y, d_.home_y));
    // The hover pulls toward the anchor before its first refresh: start it
    // at the spiral's centre.
    set_anchor(e);
    e.work[SPEED] = d_.spiral_radius;
    e.work[SPIN] = 0;
    ctx.sounds.push_back(d_.sounds.entry);
    e.work[ANIM] = 0;
    e.routine = SPIRAL;
    return false;
}

bool Boss2::spiral(Ctx& ctx, Enemy& e, std::uint16_t tick) const {
    e.flash_timer = 1;
    // The angle is SPIN plus 256 per tick, modulo 1024, and the x radius is 17/16 of the y radius
    // (0x11000 / 0x10000). The radius shrinks by 2 per tick to 0 while SPIN grows by 8, so a
    // spiral_end of 512 starts the hover after 64 ticks.
    const std::uint32_t a = (static_cast<std::uint32_t>(e.work[SPIN]) + 256u * tick) & 0x3FF;
    const std::int64_t speed = e.work[SPEED];
    const std::int64_t c = (std::int64_t{cosine(ctx, a)} * 0x11000) >> 16;
    e.x = wrap::add32(e.home_x, low32((speed * c) >> 16));
    e.y = wrap::add32(row(e), low32((std::int64_t{sine(ctx, a)} * speed) >> 16));
    e.work[SPEED] = std::max(wrap::sub32(e.work[SPEED], 2), 0);
    e.work[SPIN] = wrap::add32(e.work[SPIN], 8);
    if (e.work[SPIN] >= d_.spiral_end) hover(ctx, e);
    return false;
}

bool Boss2::hovering(Ctx& ctx, Enemy& e, std::uint16_t tick) const {
    if (shots_in_flight(ctx)) return true;
    e.work[BOB_SIZE] = 0;
    std::int32_t& arg = e.work[ARG];
    if (arg > 0) {
        arg = wrap::sub32(arg, 1);
        // Every 0x20 ticks the hover takes its drifting home as its anchor.
        if ((arg & 0xFF) == 0xFF) {
            // The low byte becomes 0xFF only when the count was a multiple of 256, and it restarts
            // at 0x20: ARG 0x100 becomes 0x20, and the next attack comes 0x20 ticks later.
            arg = (arg & ~0xFF) | 0x20;
            set_anchor(e);
        }
    }
    if (tick % 4 == 0) puff(ctx, e.x, e.y);
    const std::int32_t speed = e.work[SPEED];
    e.home_x = wrap::add32(e.home_x, speed);
    // The row drifts by the sine of the halved phase shifted right 12, and the phase's low half
    // advances by 48 per tick.
    move_row(e, wrap::asr(sine(ctx, static_cast<std::uint32_t>(wrap::asr(e.work[BOB_PHASE], 1))), 12));
    const auto p = static_cast<std::uint32_t>(e.work[BOB_PHASE]);
    e.work[BOB_PHASE] = static_cast<std::int32_t>((p & 0xFFFF0000u) | ((p + 48u) & 0xFFFFu));
    // The velocity pulls toward the anchor at 0x1000 per unit of gap, so a gap of 10 units gives
    // vx 0xA000; the y gap wraps to 16 bits first.
    e.vx = wrap::shl32(wrap::sub32(anchor_x(e), e.x), 12) & ~0xFFF;
    e.vy = wrap::shl32(static_cast<std::int16_t>(static_cast<std::uint16_t>(anchor_row(e) - e.y)), 12);
    // reach is the next home_x relative to the camera plus 128; crossing hover_left or hover_right
    // sets the drift back by hover_step.
    const std::int64_t reach = std::int64_t{speed} + e.home_x - ctx.camera_x + 128;
    if (reach < d_.hover_left) e.work[SPEED] = d_.hover_step;
    else if (reach >= d_.hover_right) e.work[SPEED] = -d_.hover_step;
    if (e.y < d_.hover_top) move_row(e, 1);
    else if (e.y >= d_.hover_bottom) move_row(e, -1);
    if (arg == 0) next_attack(ctx, e);
    return true;
}

bool Boss2::warp(Ctx& ctx, Enemy& e) const {
    e.state = 1;
    e.flash_timer = 2;
    std::int32_t& anim = e.work[ANIM];
    // ANIM's high byte is the sub-stage, and animate advances it between calls. Stage 0 sends
    // beams both ways, stage 2 places the boss, and from 4 on the attack begins; stages 1 and 3
    // only wait.
    const auto sub = static_cast<std::uint32_t>(anim >> 8) & 0xFF;
    if (sub == 0) {
        beam(ctx, e.x, e.y, true);
        beam(ctx, e.x, e.y, false);
        anim = 0x100;
    } else if (sub == 2) {
        e.y = d_.warp_y;
        switch (e.work[ARG]) {
        case 0: {
            const std::uint16_t r = enemies::random::next(ctx.random);
            // ARG 0 lands at warp_x_left from the camera, or at only its low byte when the random
            // word is negative.
            const std::int32_t offset = static_cast<std::int16_t>(r) < 0 ? (d_.warp_x_left & 0xFF) : d_.warp_x_left;
            e.x = wrap::add32(ctx.camera_x, offset);
            break;
        }
        case 2: e.x = ctx.player_x; break;
        default: e.x = wrap::add32(ctx.camera_x, d_.warp_x_right); break;
        }
        beam(ctx, wrap::add32(e.x, d_.beam_x), e.y, false);
        beam(ctx, wrap::sub32(e.x, d_.beam_x), e.y, true);
        anim = 0x300;
    } else if (sub >= 4) {
        anim = 0;
        e.home_x = e.x;
        e.home_y = shl16(e.y);
        // ARG 0, 2 or 4 gives k 0, 1 or 2, which selects the state BOMB_APPROACH + 2k and that
        // attack's bob; only k 0 plays the warp sound.
        const auto k = static_cast<std::size_t>(std::min(e.work[ARG] / 2, 2));
        e.routine = static_cast<std::uint16_t>(BOMB_APPROACH + 2 * k);
        e.work[BOB_PHASE] = shl16(d_.attack_bob[k].speed);
        e.work[BOB_SIZE] = d_.attack_bob[k].size;
        if (k == 0) ctx.sounds.push_back(d_.sounds.warp);
    }
    return false;
}

bool Boss2::bomb_approach(Ctx& ctx, Enemy& e, std::uint16_t tick) const {
    e.work[FLAGS] |= FLASHING;
    if (tick % 4 == 0) spark(ctx, e.x, wrap::add32(e.y, d_.spark_y));
    // Until the animation finishes, the boss steps one row per tick toward bombing_height; after
    // that, the run moves 2 units per tick toward the player.
    if ((e.work[FLAGS] & FINISHED) == 0) {
        row_toward(e, d_.bombing_height);
        return true;
    }
    e.work[ARG] = ctx.player_x < e.x ? -2 : 2;
    e.work[SPEED] = d_.strafe_first;
    e.work[SPIN] = d_.strafe_passes;
    e.routine = BOMB_RUN;
    e.work[ANIM] = 0;
    return false;
}

bool Boss2::bomb_run(Ctx& ctx, Enemy& e) const {
    e.work[FLAGS] |= FLASHING;
    const auto speed = static_cast<std::uint32_t>(e.work[SPEED]);
    // SPEED packs a step count in its low byte and a phase in the next byte. While steps remain,
    // the boss moves by ARG; after that, each tick lowers the phase. With a strafe_reload of
    // 0x0610, 16 ticks of movement come first. The bomb drops on the second still tick (phase 5),
    // and the reload comes on the sixth (phase 1), when the last pass hands over to hover.
    const std::uint32_t step = speed & 0xFF;
    const std::uint32_t phase = (speed >> 8) & 0xFF;
    if (step > 0) {
        e.work[SPEED] = static_cast<std::int32_t>((speed & ~0xFFu) | (step - 1));
        e.x = wrap::add32(e.x, e.work[ARG]);
        return true;
    }
    e.work[SPEED] = static_cast<std::int32_t>((speed & ~0xFF00u) | ((phase - 1) & 0xFF) << 8);
    if (phase == 1) {
        // A pass ends: reload, and after the last pass back to the hover.
        e.work[SPEED] = d_.strafe_reload;
        const std::int32_t passes = e.work[SPIN];
        e.work[SPIN] = wrap::sub32(passes, 1);
        if (passes == 1) hover(ctx, e);
    } else if (phase == 5) {
        fire(ctx, d_.bomb, e.x, wrap::add32(e.y, d_.bomb_drop_y), 0, 0);
        ctx.sounds.push_back(d_.sounds.bomb);
        ctx.sounds.push_back(d_.sounds.whistle);
    }
    return true;
}

void Boss2::sweep_start(Ctx& ctx, Enemy& e) const {
    ctx.signals.push_back(play::hits::build(sig::Flag34{}));
    for (std::uint8_t line = 0; line < 4; ++line) ctx.fill_palette(line, d_.fill_colour);
    ctx.signals.push_back(play::hits::build(sig::Toggle33{}));
    e.work[SPEED] = e.work[SPIN] = 0;
    ctx.signals.push_back(play::hits::build(sig::PlaneOffset{0, 0}));
    ctx.sounds.push_back(d_.sounds.sweep);
}

// State 7 and, with `sweep_end`, state 10: they share the sweep's start at
// position 4 and the palette's return below the sweep end.
bool Boss2::gun_approach(Ctx& ctx, Enemy& e, bool sweep_end) const {
    // While shots are in flight, the sweep end keeps ANIM at 0, so it only waves and the return to
    // hover waits for the shots.
    if (sweep_end && shots_in_flight(ctx)) e.work[ANIM] = 0;
    const std::int32_t anim = e.work[ANIM];
    if (anim < 4) {
        if (!sweep_end) return true;
        wave(ctx, e);
        return false;
    }
    if (anim == 4) {
        sweep_start(ctx, e);
        if (sweep_end) wave(ctx, e);
        return false;
    }
    if (anim < d_.sweep_end) {
        ctx.signals.push_back(play::hits::build(sig::Flag34{}));
        fade_palette(ctx, e.health);
    }
    e.work[FLAGS] |= FLASHING;
    const bool finished = (e.work[FLAGS] & FINISHED) != 0;
    if (sweep_end) {
        if (!finished) {
            calm(ctx, e);
        } else {
            ctx.signals.push_back(play::hits::build(sig::PlaneOffsetOff{}));
            hover(ctx, e);
        }
        return false;
    }
    if (finished) {
        // The run starts three gun leads out, with the sign set by the player's side.
        const std::int32_t lead = 3 * d_.gun_lead;
        e.work[ARG] = ctx.player_x < e.x ? -lead : lead;
        e.routine = GUN_RUN;
        e.work[ANIM] = 0;
    }
    wave(ctx, e);
    return false;
}

bool Boss2::gun_run(Ctx& ctx, Enemy& e) const {
    wave(ctx, e);
    if ((e.work[FLAGS] & FINISHED) != 0) {
        e.routine = SWEEP_END;
        e.work[ANIM] = 0;
        return true;
    }
    const std::int32_t anim = e.work[ANIM];
    // ANIM's bit 8 alternates the run. In even blocks, ARG flips sign as each block starts, and
    // the boss eases toward the player's x minus ARG and toward the row player_y minus gun_height.
    // In odd blocks it fires whenever ANIM's low five bits are 0, with the offset and speed
    // mirrored when ARG is negative, and drops a casing.
    if (((anim >> 8) & 1) == 0) {
        if ((anim & 0xFF) == 0) e.work[ARG] = wrap::neg32(e.work[ARG]);
        ease_x(e, wrap::sub32(ctx.player_x, e.work[ARG]));
        row_toward(e, wrap::sub32(ctx.player_y, d_.gun_height));
    } else if ((anim & 0x1F) == 0) {
        ctx.sounds.push_back(d_.sounds.gun);
        const bool left = e.work[ARG] < 0;
        const std::int32_t dx = left ? -d_.bullet_dx : d_.bullet_dx;
        fire(ctx, d_.bullet, wrap::add32(e.x, dx), wrap::add32(e.y, d_.bullet_dy),
             left ? wrap::neg32(d_.bullet_vx) : d_.bullet_vx, d_.bullet_vy);
        casing(ctx, e.x, e.y);
    }
    return true;
}

bool Boss2::dive(Ctx& ctx, Enemy& e) const {
    std::int32_t& anim = e.work[ANIM];
    std::int32_t& arg = e.work[ARG];
    switch ((anim >> 8) & 0xFF) {
    case 0:
        // Stage 0 clears the high byte each tick while following the player's x, so it ends only
        // once animate carries the position past 0x100.
        anim &= 0xFF;
        e.work[FLAGS] |= FLASHING;
        e.flash_timer = 2;
        ease_x(e, ctx.player_x);
        if ((anim & 0xF) == 0) dive_spark(ctx, e.x, e.y);
        return true;
    case 1: {
        anim = 0x100;
        // home_y eases a sixteenth of the 16.16 gap toward dive_depth per tick. Reaching that
        // depth fires the spread at once and starts the spread_delay count, which falls into the
        // climb on the tick it was 1.
        const std::int64_t gap = (std::int64_t{d_.dive_depth} - e.y) * 0x10000 - e.y_fraction;
        e.home_y = low32(std::int64_t{e.home_y} + (gap >> 4));
        if (row(e) < d_.dive_depth) return true;
        arg = d_.spread_delay;
        ctx.sounds.push_back(d_.sounds.dive);
        anim = 0x200;
        spread(ctx, e);
        arg = wrap::sub32(arg, 1);
        return false;
    }
    case 2: {
        anim = 0x200;
        const std::int32_t old = arg;
        if (old == d_.spread_delay) spread(ctx, e);
        arg = wrap::sub32(arg, 1);
        if (old != 1) return true;
        [[fallthrough]];
    }
    case 3:
        anim = 0x300;
        move_row(e, -2);
        if (row(e) >= d_.dive_top) return true;
        ctx.signals.push_back(play::hits::build(sig::Flag34{}));
        ctx.palette_op(PaletteOp::fill_first(0x0B00, 0, 0));
        for (std::uint8_t line = 1; line < 4; ++line) ctx.fill_palette(line, d_.fill_colour);
        arg = d_.dive_rest;
        [[fallthrough]];
    default: {
        anim = 0x400;
        const std::int32_t old = arg;
        arg = wrap::sub32(arg, 1);
        // The rest ends on the tick ARG was 1: a dive_rest of 3 fades on the falling-through tick
        // and the next one, then hovers on the third.
        if (old == 1) {
            hover(ctx, e);
        } else {
            e.work[FLAGS] |= CYCLING_OFF;
            ctx.signals.push_back(play::hits::build(sig::Flag34{}));
            fade_palette(ctx, e.health);
        }
        return true;
    }
    }
}

void Boss2::spread(Ctx& ctx, const Enemy& e) const {
    for (std::size_t k = 0; k < SPREAD_DIRECTIONS.size(); ++k) {
        // Directions are 2048 per turn, halved for the 1024-entry table: 1536 reads index 768, and
        // 0 reads index 0.
        const std::uint32_t i = (SPREAD_DIRECTIONS[k] >> 1) & 0x3FF;
        const std::int64_t speed = d_.spread_speeds[k];
        fire(ctx, d_.shell, e.x, e.y, low32((speed * cosine(ctx, i)) >> 14), low32((speed * sine(ctx, i)) >> 14));
    }
}

bool Boss2::reaction(Ctx& ctx, Enemy& e) const {
    // The first tick after a hit only redraws palettes: the health line shows the health once the
    // boss has been hit, and the other lines take the stage palette back.
    if (e.work[ARG] == 0) {
        const bool untouched = e.health > d_.start_health;
        for (std::uint8_t line = 0; line < 4; ++line) {
            if (!untouched && line == d_.health.line)
                d_.health.show(ctx, e.health);
            else
                ctx.palette_op(PaletteOp::restore_stage(line));
        }
        e.work[ARG] = 1;
        return false;
    }
    ctx.sounds.push_back(e.health % 3 == 1 ? d_.sounds.hit_a : d_.sounds.hit_b);
    burst_pieces(ctx, e.x, e.y);
    const std::uint16_t r = enemies::random::next(ctx.random);
    // The puff lands 0 to 31 units along x, from r's top five bits, and -16 to 15 along y, from
    // bits 3 to 7 of r taken as signed; r of 0x0080 gives 0 and -16.
    puff(ctx, wrap::add32(e.x, r >> 11), wrap::add32(e.y, wrap::asr(wrap::shl32(r, 24), 27)));
    ctx.signals.push_back(play::hits::build(sig::PlaneOffsetOff{}));
    if (e.previous_routine == HOVER)
        next_attack(ctx, e);
    else
        hover(ctx, e);
    // Set after hover, so it replaces hover's flash_timer of 2.
    e.flash_timer = d_.recovery_guard;
    return false;
}

bool Boss2::wreck(Ctx& ctx, Enemy& e, std::uint16_t tick) const {
    ctx.boss.forced_event = HOLD_PLAYER;
    ctx.signals.push_back(play::hits::build(sig::PlaneOffsetOff{}));
    e.flash_timer = 2;
    if ((e.work[FLAGS] & FINISHED) != 0) {
        e.routine = END;
        e.work[ANIM] = 0;
        return false;
    }
    // When ANIM's low byte is 4, the fall starts, with one unit per tick of x speed away from
    // where the player stood at the kill: rightward when the boss's x is at or past it.
    if ((e.work[ANIM] & 0xFF) == 4) {
        ctx.sounds.push_back(d_.sounds.wreck);
        e.ay = d_.wreck_fall;
        e.vx = e.x >= e.work[ARG] ? 0x10000 : -0x10000;
        e.vy = d_.wreck_speed;
    }
    if (e.x < d_.wreck_left || e.x >= d_.wreck_right) {
        e.x = e.x < d_.wreck_left ? d_.wreck_left : d_.wreck_right;
        e.vx = wrap::neg32(e.vx);
    }
    // Each floor hit halves both speeds and reverses vy; once vy lies within ±0x8000 the vertical
    // motion stops, so a vy of 0xE000 becomes -0x7000 and is cleared.
    if (e.y >= d_.wreck_floor) {
        e.y = d_.wreck_floor;
        e.vx = wrap::asr(e.vx, 1);
        e.vy = wrap::neg32(wrap::asr(e.vy, 1));
        if (e.vy >= -0x8000 && e.vy < 0x8000) e.ay = e.vy = 0;
    }
    // While the wreck still moves vertically, it throws puffs within 16 units each way every 4
    // ticks, and debris with its sound every 16 ticks.
    if (e.vy != 0) {
        if (tick % 4 == 0) {
            const std::uint16_t r = enemies::random::next(ctx.random);
            puff(ctx, wrap::add32(e.x, static_cast<std::int32_t>(r & 31) - 16),
                 wrap::add32(e.y, static_cast<std::int32_t>((r >> 8) & 31) - 16));
        }
        if (tick % 16 == 0) {
            ctx.sounds.push_back(d_.sounds.debris);
            burst_pieces(ctx, e.x, e.y);
        }
    }
    return false;
}

void Boss2::end(Ctx& ctx, Enemy& e) const {
    // The player is held as the next substage starts, and the boss dies with mapping 0 and no
    // motion.
    ctx.boss.forced_event = HOLD_PLAYER;
    ctx.next_substage();
    e.state = play::objects::DYING;
    e.lingering = 0;
    e.mapping = 0;
    still(e);
}

}  // namespace bosses::boss2
