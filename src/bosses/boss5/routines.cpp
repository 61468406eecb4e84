// The round-5 boss's routines: one step of the fight each tick, chosen by
// the routine number the script sequencer set.

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss5/boss5.hpp"
#include "bosses/boss5/parts.hpp"
#include "bosses/boss5/state.hpp"
#include "enemies/palette.hpp"
#include "enemies/palette.hpp"
#include "enemies/ctx.hpp"
#include "play/random.hpp"

namespace bosses::boss5 {

namespace {

using play::objects::Enemy;
using play::hits::PaletteOp;

// Matches the code register.cpp stores the mech part under, so start's spawns create both parts.
constexpr std::uint16_t PART_CODE = 0x7C;
constexpr std::int32_t UPPER_DROP = 176, LOWER_DROP = 232;
constexpr std::uint8_t MODE_START = 5, MODE_FIGHT = 6;
// Loaded into SHAKE on each landing and each death blast; update counts it down.
constexpr std::int32_t SHAKE_TICKS = 19;
constexpr std::uint8_t BODY_LINE = 1, CHARGE_LINE = 3;
constexpr std::uint8_t FLASH_INDEX = 12;
// The ground the anchor stands on, the hop's rest and the arena's edges.
constexpr std::int32_t GROUND = 208;
constexpr std::int32_t HOP_REST = 60;
constexpr std::int32_t ARENA_LEFT = 64, ARENA_RIGHT = 254;
// Distance from the player, on either side, inside which back_away keeps retreating.
constexpr std::int32_t NEAR = 127;

using work::at;

void mode(enemies::ctx::Ctx& ctx, std::uint8_t m) { ctx.boss.forced_event = m; }

bool inside_arena(std::int32_t x) { return x >= ARENA_LEFT && x <= ARENA_RIGHT; }

// Height of a hop after n + 1 ticks: 2 pixels a tick at first, losing 1/8
// each tick, counted in whole pixels.
std::int32_t hop_height(std::int32_t n) {
    // From tick 24 on the boss is below the ground whatever n is.
    const std::int32_t last = std::min(n, 40);
    // Each term is (16 − k) / 8 rounded down: k = 1..8 add 1, 9..16 add 0 and 17..24 subtract 1,
    // so h is 8 for n = 7..15, 0 at n = 23 and −2 at n = 24; the cap holds the loop to 41 steps.
    std::int32_t h = 0;
    for (std::int32_t k = 1; k <= last + 1; ++k) {
        const std::int32_t t = 16 - k;
        h += t >= 0 ? t / 8 : -((-t + 7) / 8);
    }
    return h;
}

}  // namespace

// c is the count before this tick's increment, so a routine entered with COUNT reset sees c = 0
// first; only death returns true, which tells update to skip placing and drawing because death
// does both itself.
bool Boss5::routine(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const std::int32_t c = at(o, work::COUNT);
    // A hop routine's count is the hop's own (see `hop`).
    const bool hops = o.routine == 44 || o.routine == 64 || o.routine == 104;
    // Hop routines skip this because hop counts and resets COUNT itself.
    if (!hops) at(o, work::COUNT) = wrap::add32(c, 1);
    switch (o.routine) {
    case 0: case 4: start(ctx, o); break;
    case 8: land(ctx, o); break;
    case 12: hold(ctx, o); break;
    case 16: case 24: flash_start(ctx, o); break;
    case 20: case 28: hurt_flash(ctx, o, c); break;
    case 32: case 36: case 48: case 52: case 56: charge(ctx, o, c); break;
    case 40: hop_start(ctx, o); break;
    case 44: hop_column(ctx, o); break;
    case 60: case 100: back_away_start(ctx, o); break;
    case 64: case 104: back_away(ctx, o); break;
    case 68: case 72: case 108: case 112: launch_wait(ctx, o, c); break;
    case 76: wait_start(ctx, o); break;
    case 80: wait_out(ctx, o, c); break;
    case 92: case 96: sparks(ctx, o, c); break;
    case ROUTINE_DEATH: death(ctx, o, c); return true;
    case 132: o.routine = 136; break;
    case 136: choose_next(ctx, o); break;
    // Routines not listed here just move to the script's next step.
    default: advance(o); break;
    }
    return false;
}

void Boss5::land(enemies::ctx::Ctx& ctx, Enemy& o) const {
    ctx.sounds.push_back(landing_sound);
    at(o, work::SHAKE) = SHAKE_TICKS;
    mode(ctx, MODE_FIGHT);
    o.routine = 12;
}

void Boss5::hold(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode(ctx, MODE_FIGHT);
    advance(o);
}

// Moves 16 to 20 or 24 to 28 and restarts COUNT for hurt_flash.
void Boss5::flash_start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode(ctx, MODE_FIGHT);
    o.routine = static_cast<std::uint16_t>(o.routine + 4);
    at(o, work::COUNT) = 0;
}

void Boss5::hurt_flash(enemies::ctx::Ctx& ctx, Enemy& o, std::int32_t c) const {
    mode(ctx, MODE_FIGHT);
    // True at c = 3, 7, ..., 59, giving fifteen palette steps before the advance at c = 59;
    // routine 20 steps one colour and 28 fades the whole line.
    if ((c & 3) == 3) {
        if (o.routine == 20)
            ctx.palette_op(PaletteOp::step_colour(hurt_palette[FLASH_INDEX], BODY_LINE, FLASH_INDEX));
        else
            ctx.fade_palette(BODY_LINE, hurt_palette);
    }
    if (c >= 59) advance(o);
}

void Boss5::hop_start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    at(o, work::HOP_PAUSE) = 0;
    o.routine = 44;
    // The XOR is below 64 only when both shifted positions share every bit from 6 up, which is the
    // 64-pixel column hop_column compares: x = 100 and player x = 120 give 356 ^ 376 = 28, so the
    // column hop is skipped.
    const auto column = static_cast<std::uint32_t>(wrap::add32(o.x, 256)) ^
                        static_cast<std::uint32_t>(wrap::add32(ctx.player_x, 256));
    if (column < 64) advance(o);
}

void Boss5::back_away_start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    // 60 becomes 64 and 100 becomes 104; the advance skips that retreat when the player is already
    // far or the anchor is outside the arena.
    o.routine = static_cast<std::uint16_t>(o.routine + 4);
    const std::int32_t d = wrap::sub32(ctx.player_x, o.x);
    o.facing = d > 0 ? 1 : 0;
    if (d > NEAR || d < -NEAR || !inside_arena(at(o, work::ANCHOR_X))) advance(o);
}

void Boss5::launch_wait(enemies::ctx::Ctx& ctx, Enemy& o, std::int32_t c) const {
    // Only on the first tick; the new sequence number lets the lower part see a repeated LAUNCH as
    // new.
    if (c == 0) at(o, work::LOWER_COMMAND) = next_command(at(o, work::LOWER_COMMAND), LAUNCH);
    o.facing = ctx.player_x > o.x ? 1 : 0;
    if (c >= 226) advance(o);
}

void Boss5::wait_start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode(ctx, MODE_FIGHT);
    o.routine = 80;
    at(o, work::COUNT) = 0;
}

void Boss5::wait_out(enemies::ctx::Ctx& ctx, Enemy& o, std::int32_t c) const {
    mode(ctx, MODE_FIGHT);
    // With a waits entry w, this fires at c = w − 1, so the wait lasts w ticks; the 64-bit sum
    // cannot overflow.
    if (std::int64_t{c} + 1 >= waits[ctx.boss.level & 3u]) advance(o);
}

void Boss5::sparks(enemies::ctx::Ctx& ctx, Enemy& o, std::int32_t c) const {
    // Bursts come at c = 4, 8, ..., 56, fourteen in all.
    if (c % 4 == 0 && c >= 1 && c <= 59) particles(ctx, o.x, o.y, 1);
    if (c > 59) advance(o);
}

void Boss5::choose_next(enemies::ctx::Ctx& ctx, Enemy& o) const {
    // Sets the routine directly and leaves the script step as it was.
    o.routine = choices[enemies::random::next(ctx.random) & 3u];
    at(o, work::COUNT) = 0;
}

void Boss5::start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode(ctx, MODE_START);
    o.health = static_cast<std::uint16_t>(health_minus_one + 1u);
    o.hit_routine = ROUTINE_HIT;
    o.kill_routine = ROUTINE_DEATH;
    o.art_word = turn_word;
    o.stored_box.reset();
    at(o, work::ANCHOR_X) = anchor_start[0];
    at(o, work::ANCHOR_Y) = anchor_start[1];
    for (const std::size_t w : {work::HOP_PAUSE, work::UPPER_COMMAND, work::LOWER_COMMAND, work::HURT_LEVEL, work::FLASH})
        at(o, w) = 0;
    // Must come before the spawns, which use the placed body x.
    place(o);
    const std::int32_t anchor_y = at(o, work::ANCHOR_Y);
    if (enemies::Child* upper = ctx.spawn(PART_CODE, o.x, anchor_y + UPPER_DROP)) upper->enemy.routine = 0;
    if (enemies::Child* lower = ctx.spawn(PART_CODE, o.x, anchor_y + LOWER_DROP))
        lower->enemy.routine = LOWER_ROUTINE;
    o.mapping = body_mappings[0];
    at(o, work::STEP) = 0;
    enter(o);
}

void Boss5::charge(enemies::ctx::Ctx& ctx, Enemy& o, std::int32_t c) const {
    const bool sweeps = o.routine >= 48;
    if (c == 0) {
        at(o, work::SAVED_FACING) = o.facing;
        ctx.sounds.push_back(charge_sound);
        at(o, work::UPPER_COMMAND) = next_command(at(o, work::UPPER_COMMAND), sweeps ? SWEEP : CHARGE);
    }
    if (!sweeps) {
        mode(ctx, MODE_FIGHT);
        if (c > 0 && c % 4 == 0) ctx.fade_palette(CHARGE_LINE, charge_palette);
        if (c >= 60) advance(o);
        return;
    }
    const auto saved = static_cast<std::uint32_t>(at(o, work::SAVED_FACING));
    // From c = 59, facing follows which side of SWEEP_MIDDLE the part's sweep angle lies on,
    // worked out from the saved facing.
    if (c > 58 && c <= 249) {
        const parts::Sweep s = parts::sweep_after(saved, c - 59);
        if (!s.ended) o.facing = s.angle < SWEEP_MIDDLE ? 1 : 0;
    }
    // A sweep that started from facing 0 ends one tick later, at 250.
    if (c >= (saved == 0 ? 250 : 249)) advance(o);
}

bool Boss5::hop(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& pause = at(o, work::HOP_PAUSE);
    if (pause > 0) {
        --pause;
        return false;
    }
    std::int32_t& count = at(o, work::COUNT);
    const std::int32_t h = hop_height(count);
    count = wrap::add32(count, 1);
    // Negative heights clamp to GROUND; a hop spans n = 0..24, and the last of these is the
    // landing tick that resets the count.
    at(o, work::ANCHOR_Y) = GROUND - std::max(h, 0);
    if (h >= 0) return true;
    // Landed: the next hop starts from the ground again after the rest.
    count = 0;
    pause = HOP_REST;
    ctx.sounds.push_back(landing_sound);
    at(o, work::SHAKE) = SHAKE_TICKS;
    if (in_script(o, 1)) rubble_shots(ctx);
    return true;
}

void Boss5::hop_column(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const bool hopping = hop(ctx, o);
    // Shifting by 6 gives 64-pixel columns; the anchor moves one pixel per hopping tick toward the
    // player's column.
    const std::int32_t m = wrap::asr(wrap::add32(o.x, 256), 6);
    const std::int32_t p = wrap::asr(wrap::add32(ctx.player_x, 256), 6);
    if (hopping && m != p) {
        at(o, work::ANCHOR_X) = wrap::add32(at(o, work::ANCHOR_X), p > m ? 1 : -1);
        o.facing = p > m ? 1 : 0;
    }
    // Advances only while resting after a landing, so never in the middle of a hop.
    if (!hopping && m == p) advance(o);
}

void Boss5::back_away(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const std::int32_t d = wrap::sub32(ctx.player_x, o.x);
    const bool far = d > NEAR || d < -NEAR;
    const bool hopping = hop(ctx, o);
    if (hopping) {
        o.facing = d > 0 ? 1 : 0;
        // The bound check comes before the step, so the anchor can end one pixel past an edge,
        // which then halts the retreat.
        if (!far && inside_arena(at(o, work::ANCHOR_X)))
            at(o, work::ANCHOR_X) = wrap::add32(at(o, work::ANCHOR_X), d > 0 ? -1 : 1);
        return;
    }
    if (far || !inside_arena(at(o, work::ANCHOR_X))) advance(o);
}

void Boss5::death(enemies::ctx::Ctx& ctx, Enemy& o, std::int32_t c) const {
    // hits sets COUNT to −1 on the kill, so this first tick only arms the timers and stops motion.
    if (c < 0) {
        o.flash_timer = 30;
        o.timer_b = 180;
        o.vx = o.vy = o.ax = o.ay = 0;
        draw_body(ctx, o);
        return;
    }
    mode(ctx, MODE_FIGHT);
    o.vy = 0;
    const std::uint16_t fraction = o.y_fraction;
    // Adding 0x2000 each tick carries into the anchor y every eighth tick.
    o.y_fraction = static_cast<std::uint16_t>(fraction + 0x2000u);
    if (fraction >= 0xE000) at(o, work::ANCHOR_Y) = wrap::add32(at(o, work::ANCHOR_Y), 1);
    place(o);
    draw_body(ctx, o);
    // c = 7, 15, ..., 127 gives sixteen blasts.
    if (c % 8 == 7 && c < 128) {
        for (const Pair& b : blast_points) {
            play::objects::Effect e = piece(wrap::add32(o.x, b.first), wrap::add32(o.y, b.second + 96));
            e.vy = -0x20000;
            ctx.effects.push_back(e);
        }
        const std::uint16_t p = enemies::random::next(ctx.random);
        const std::uint16_t q = enemies::random::next(ctx.random);
        particles(ctx, wrap::add32(o.x, static_cast<std::int32_t>(p & 0x7Fu) - 64),
                  wrap::add32(o.y, 96 - static_cast<std::int32_t>(q & 0x7Fu)), 4);
        at(o, work::SHAKE) = SHAKE_TICKS;
    }
    if (c == 31 || c == 63 || c == 95) ctx.sounds.push_back(blast_sound);
    if (c == 127) ctx.sounds.push_back(final_sound);
    if (o.flash_timer > 0 && --o.flash_timer != 0) return;
    if (o.timer_b > 0) --o.timer_b;
    // Once flash_timer has run out, timer_b runs from 180 to 0 and fades at 176, 168, ..., 0; the
    // tick it reaches zero ends the fight.
    if (o.timer_b % 8 != 0) return;
    palette::fade_lines(ctx, BODY_LINE, death_palettes);
    if (o.timer_b != 0) return;
    ctx.signals.push_back(play::hits::build(play::hits::signals::MechHands::none()));
    ctx.next_substage();
    o.state = play::objects::DYING;
    o.lingering = 0;
    o.mapping = 0;
    o.vx = o.vy = o.ax = o.ay = 0;
}

}  // namespace bosses::boss5
