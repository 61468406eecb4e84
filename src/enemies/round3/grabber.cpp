/*
 * Runs a lurking enemy that rises to grab the player and holds on until the player escapes. update
 * runs step repeatedly in one tick for as long as step reports a hand-over, up to 16 times. step
 * handles the start and the wind-up itself and passes the lurk routines to lurk and the grab
 * routines to hold. grab stores the player's offset in work[3] and work[4]; pull closes that
 * offset one step per call and moves the player, through ctx and a PlacePlayer signal; escape
 * counts button presses in work[1]. work[1] also picks the animation frame, so the wind-up, the
 * decay while rising and the escape count all show on screen.
 */
#include "enemies/round3/grabber.hpp"

#include <algorithm>

#include "base/try.hpp"

namespace enemies::round3::grabber {

namespace {

using play::objects::Enemy;

constexpr std::uint32_t ESCAPE_BUTTONS = 0x1F;  // Left, Right, Up, Down, Jump
// While holding, the first GRACE ticks with a pressed button are swallowed before any of them
// counts toward escape.
constexpr std::int32_t GRACE = 3;

// Moves a value one unit toward zero: 3 becomes 2, -2 becomes -1, and 0 stays 0.
constexpr std::int32_t toward_zero(std::int32_t v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }

}  // namespace

Result<Grabber> Grabber::load(rom::Image image) {
    Grabber g;
    g.base_mapping = TRY(rom::word(image, 0x19CE8));
    g.death_routine = TRY(rom::word(image, 0x19D16));
    g.hurt_routine = TRY(rom::word(image, 0x19D1C));
    g.notice_range = TRY(read::word(image, 0x19D64));
    g.rise_sound = TRY(rom::byte(image, 0x19D6D));
    const std::uint32_t high = TRY(rom::word(image, 0x19D76));
    const std::uint32_t low = TRY(rom::word(image, 0x19D78));
    // High word first, read as signed: 0xFFFE and 0x8000 make 0xFFFE8000, which is -0x18000.
    g.rise_speed = static_cast<std::int32_t>(high << 16 | low);
    g.lift_offset = TRY(read::signed_word(image, 0x19D9C));
    g.top_wait = TRY(read::word(image, 0x19DB6));
    g.sink_speed = TRY(read::long_value(image, 0x19DEC));
    g.pull_speed = TRY(read::long_value(image, 0x19E38));
    g.hold_speed = TRY(read::long_value(image, 0x19E76));
    g.release_wait = TRY(read::word(image, 0x19EC0));
    g.grab_x_range = TRY(read::word(image, 0x19F0A));
    g.grab_y_range = TRY(read::word(image, 0x19F22));
    g.escape_count = TRY(rom::byte(image, 0x19FB5));
    g.escape_decay_mask = TRY(rom::word(image, 0x19FE6));
    g.hold_marker_mask = TRY(rom::word(image, 0x1A03E));
    return g;
}

bool Grabber::immune(const ctx::Ctx& ctx) {
    // With no pose known, the player can always be grabbed.
    if (!ctx.pose) return false;
    switch (*ctx.pose) {
    case 30: case 41: case 42: case 43: case 46: case 54: case 62: return true;
    default: return false;
    }
}

bool Grabber::grab(const ctx::Ctx& ctx, Enemy& o) const {
    if (immune(ctx)) return false;
    // Both axes must be strictly inside range. y is measured from the grab point o.y +
    // lift_offset, not from the grabber's own y.
    if (distance(ctx.player_x, o.x) >= grab_x_range) return false;
    const std::int32_t top = add(o.y, lift_offset);
    if (distance(top, ctx.player_y) >= grab_y_range) return false;
    // Enemy-minus-player offsets, which pull then closes by one unit per axis per tick.
    o.work[3] = add(o.x, wrap::neg32(ctx.player_x));
    o.work[4] = add(top, wrap::neg32(ctx.player_y));
    o.routine = PULL;
    return true;
}

void Grabber::pull(std::int32_t lift_offset, ctx::Ctx& ctx, Enemy& o) {
    o.work[3] = toward_zero(o.work[3]);
    o.work[4] = toward_zero(o.work[4]);
    // The player's new place is the grab point minus the remaining offset; once both offsets reach
    // 0, the player sits exactly at (o.x, o.y + lift_offset).
    const std::int32_t x = add(o.x, wrap::neg32(o.work[3]));
    const std::int32_t y = add(add(o.y, lift_offset), wrap::neg32(o.work[4]));
    if (ctx.player_box) {
        // The box moves by the same amount the aim point moves, so it keeps its place relative to
        // the player.
        ctx.player_box->x = add(ctx.player_box->x, add(x, wrap::neg32(ctx.aim_x)));
        ctx.player_box->y = add(ctx.player_box->y, add(y, wrap::neg32(ctx.aim_y)));
    }
    ctx.player_x = ctx.aim_x = x;
    ctx.player_y = ctx.aim_y = y;
    ctx.signals.push_back(play::hits::build(play::hits::signals::PlacePlayer{x, y}));
}

bool Grabber::escape(std::int32_t escape_count, std::uint16_t decay_mask, std::uint32_t buttons, Enemy& o) {
    // The decay is applied before the button check: with a mask of 7, the counter loses one every
    // eighth tick whether or not anything is pressed.
    if ((o.flash_timer & decay_mask) == 0 && o.work[1] > 0) --o.work[1];
    if ((buttons & ESCAPE_BUTTONS) == 0) return false;
    if (o.work[5] > 0) {
        --o.work[5];
        return false;
    }
    // After the grace is used up, each tick with any of the five buttons set adds one, and the
    // player is free once the count reaches escape_count.
    o.work[1] = add(o.work[1], 1);
    return o.work[1] >= escape_count;
}

bool Grabber::step(ctx::Ctx& ctx, Enemy& o) const {
    // Taken from home y in work[0], so the top does not move while the grabber rises or sinks.
    const std::int32_t top = add(o.work[0], lift_offset);
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        o.kill_routine = death_routine;
        o.hit_routine = hurt_routine;
        o.work[0] = o.y;
        // Zeroed so the wind-up counts up from 0.
        o.work[1] = 0;
        o.routine = WIND_UP;
        return true;
    case WIND_UP:
    case REWIND:
        // Counts work[1] up to escape_count, which also steps the animation frame. It returns
        // false, so WAIT first runs on the next tick.
        o.work[1] = add(o.work[1], 1);
        if (o.work[1] >= escape_count) o.routine = WAIT;
        return false;
    case WAIT:
    case RISE:
    case RISING:
    case TOP:
    case SINK:
    case SINKING:
        return lurk(ctx, o, top);
    case PULL:
    case PULLING:
    case HOLDING:
    case RESTING:
        return hold(ctx, o, top);
    default:
        // Any other routine word ends here: the death routine bursts and is finished, and anything
        // else, such as the hurt routine, goes back to previous_routine.
        if (o.routine == death_routine) {
            ctx.burst(o.x, o.y);
            finish(o);
        } else {
            o.routine = o.previous_routine;
        }
        return false;
    }
}

bool Grabber::lurk(ctx::Ctx& ctx, Enemy& o, std::int32_t top) const {
    switch (o.routine) {
    case WAIT:
        // Pins y back to home if it has drifted past it while waiting.
        if (o.work[0] < o.y) {
            o.y = o.work[0];
            o.vy = 0;
        }
        if (distance(ctx.player_x, o.x) >= notice_range) return false;
        o.routine = RISE;
        return true;
    case RISE:
        ctx.visible_sound(o.x, o.y, rise_sound);
        o.vy = rise_speed;
        o.routine = RISING;
        return true;
    case RISING:
        if (grab(ctx, o)) return false;
        // The counter decays only on even ticks, so the frame winds back down while rising.
        if ((o.flash_timer & 1) == 0 && o.work[1] > 0) --o.work[1];
        if (o.y >= top) return false;
        o.y = top;
        o.vy = 0;
        o.work[2] = top_wait;
        o.routine = TOP;
        return true;
    case TOP:
        if (grab(ctx, o)) return false;
        // Only a near player keeps it at the top, for top_wait+1 ticks; once the player moves away
        // it sinks at once.
        if (distance(ctx.player_x, o.x) < notice_range) {
            o.work[2] = count_down(o.work[2]);
            if (o.work[2] >= 0) return false;
        }
        o.routine = SINK;
        return true;
    case SINK:
        o.vy = sink_speed;
        o.routine = SINKING;
        return true;
    default:
        if (grab(ctx, o)) return false;
        // Having sunk past home, it snaps back to home and winds up again before it can wait.
        if (o.y > o.work[0]) {
            o.y = o.work[0];
            o.vy = 0;
            o.routine = REWIND;
        }
        return false;
    }
}

bool Grabber::hold(ctx::Ctx& ctx, Enemy& o, std::int32_t top) const {
    switch (o.routine) {
    case PULL:
        o.vy = pull_speed;
        o.routine = PULLING;
        return true;
    case PULLING:
        // The counter climbs during the pull but never beyond escape_count.
        o.work[1] = std::min(add(o.work[1], 1), escape_count);
        pull(lift_offset, ctx, o);
        // Returns true, so HOLDING runs in the same tick the pull closes.
        if (o.work[3] == 0 && o.work[4] == 0) {
            o.vy = hold_speed;
            o.work[5] = GRACE;
            o.routine = HOLDING;
            return true;
        }
        if (o.y < top) {
            o.y = top;
            o.vy = 0;
        }
        return false;
    case HOLDING:
        // The button bits are the high half of context_word. An immune pose frees the player too.
        // RESTING then lasts release_wait ticks: a value of 3 counts 2, 1, 0 and -1.
        if (immune(ctx) || escape(escape_count, escape_decay_mask, ctx.context_word >> 16, o)) {
            o.routine = RESTING;
            o.work[2] = release_wait - 1;
            return false;
        }
        pull(lift_offset, ctx, o);
        // Set only on ticks where flash_timer & hold_marker_mask is 0.
        if ((o.flash_timer & hold_marker_mask) == 0) ctx.marker = HOLD_MARKER;
        if (o.y > o.work[0]) {
            o.y = o.work[0];
            o.vy = 0;
        }
        return false;
    default:
        o.work[2] = count_down(o.work[2]);
        if (o.work[2] < 0) o.routine = WAIT;
        return false;
    }
}

void Grabber::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // An off-screen grabber is frozen entirely (no frame and no timer change) unless it is in
    // routine 0x24.
    if (o.off_screen != 0 && o.routine != OFF_SCREEN_RUNS) return;
    // For example, a work[1] of 10 shows frame base_mapping + 2.
    o.mapping = static_cast<std::uint16_t>(base_mapping + (o.work[1] & 7));
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // A hit skips the routine step for this tick. If the hit set the death routine, the grabber
    // bursts at once.
    if (ctx.process_hit(o) != play::objects::HIT_NONE) {
        if (o.routine == death_routine) {
            ctx.burst(o.x, o.y);
            finish(o);
        }
        return;
    }
    // Each hand-over moves forward through the routine table, so a tick ends
    // after a few; the bound only guards against a routine word that loops.
    for (int hand_overs = 0; hand_overs < 16 && step(ctx, o); ++hand_overs) {
    }
}

}  // namespace enemies::round3::grabber
