// The Hydra's routines, one step a tick, and the script sequencer that picks
// the next: resting, the head attack, the lunge, the drool and return, the
// hurt pause, the wait, the breath, and dying.

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss3/boss3.hpp"
#include "bosses/boss3/state.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss3 {

namespace {

using play::objects::Enemy;

// Advances the Hydra's current routine one step per tick on its HydraState. Most routines hand
// over to next once their condition is met. next reads bytes from the script chosen by the
// cursor's top two bits and sets the new routine with its starting values. REST and THROW may
// chain straight on to the following byte within the same call, up to MAX_TAKEN bytes.
// THROW_CUE_TICKS seeds the countdown that common turns into plane cues.
constexpr std::uint8_t THROW_CUE_TICKS = 47;
constexpr std::int32_t DROOL_DX = 64;
constexpr std::uint8_t SCRIPT_END = 0x80;
constexpr std::uint16_t CURSOR_INDEX = 0x3FFF;
constexpr std::size_t MAX_TAKEN = 16;

}  // namespace

// Returns false only from dying_step once the Hydra has removed itself, and update then stops the
// tick.
bool Hydra::routine(enemies::ctx::Ctx& ctx, Enemy& o, HydraState& s, std::uint32_t h) const {
    switch (o.routine) {
    case REST:
        // The body slides left one pixel a tick until it is at or left of rest_x, then takes the
        // next scripted step.
        if (s.body_x <= rest_x)
            next(ctx, o, s);
        else
            s.body_x = plus_pixels(s.body_x, -1);
        break;
    case HEAD_ATTACK:
        // head_step clears attack when the head gets back to rest, and that ends this routine.
        if (!s.attack) next(ctx, o, s);
        break;
    case LUNGE:
        // The body falls faster each tick by lunge_gravity while drool drips from its x plus
        // DROOL_DX.
        drool(ctx, s.drool_timer, o.x, DROOL_DX);
        s.body_y = wrap::add32(s.body_y, s.fall_speed);
        s.fall_speed = wrap::add32(s.fall_speed, lunge_gravity);
        // On landing, the whole-pixel x snaps to lunge_land_x and its fraction is kept.
        if (s.body_y >= lunge_floor) {
            s.body_x = with_whole(s.body_x, lunge_land_x);
            next(ctx, o, s);
        } else {
            s.body_x = wrap::add32(s.body_x, wrap::shl32(s.pace, 4));
        }
        break;
    case DROOL_RETURN: {
        // The count is sampled before drool decrements it. The body stays put until the count was
        // already negative on entry.
        const std::int32_t d = s.drool_timer;
        drool(ctx, s.drool_timer, o.x, DROOL_DX);
        if (d >= 0) break;
        // The body rises a pixel a tick to rise_y, drifting right toward rest_x on the way. Once
        // high enough it moves right until it reaches rest_x, then takes the next step.
        if (s.body_y > rise_y) {
            s.body_y = plus_pixels(s.body_y, -1);
            if (whole(s.body_x) < whole(rest_x)) s.body_x = plus_pixels(s.body_x, 1);
        } else if (whole(s.body_x) >= whole(rest_x)) {
            next(ctx, o, s);
        } else {
            s.body_x = plus_pixels(s.body_x, 1);
        }
        break;
    }
    case HURT:
        // hurt_timer counts down once. The hurt sound plays on the tick it reaches zero, and the
        // timer then stays at 0.
        if (s.hurt_timer > 0) {
            --s.hurt_timer;
            if (s.hurt_timer == 0) ctx.sounds.push_back(sound_hurt);
        }
        // The pause lasts until head_step clears attack. Returning to WAIT sets pace to 1, so the
        // wait ends on the next tick, and the health palette is shown again.
        if (!s.attack) {
            o.routine = o.previous_routine;
            if (o.routine == WAIT) {
                s.pace = 1;
                health_palette.show(ctx, h);
            }
        }
        break;
    case DYING: return dying_step(ctx, o, s);
    case WAIT:
        // Set by next to wait_by_level − 1. Example: a level value of 5 gives pace 4, which
        // reaches 0 on the fourth tick and moves on.
        s.pace = wrap::add32(s.pace, -1);
        if (s.pace < 1) next(ctx, o, s);
        break;
    case BREATH:
        // Drifts left to rest_x until mouth_step clears breathe after cooling.
        if (s.body_x >= rest_x) s.body_x = plus_pixels(s.body_x, -1);
        if (!s.breathe) next(ctx, o, s);
        break;
    default: break;
    }
    return true;
}

bool Hydra::dying_step(enemies::ctx::Ctx& ctx, Enemy& o, HydraState& s) const {
    ctx.boss.forced_event = 6;
    // First phase: the body rises toward rise_y while drooling, and the drool and fall sounds
    // start on the tick the count goes negative. strikes set the count to kill_drool.
    if (s.drool_timer >= 0) {
        if (s.body_y > rise_y) s.body_y = plus_pixels(s.body_y, -1);
        drool(ctx, s.drool_timer, o.x, DROOL_DX);
        if (s.drool_timer < 0) {
            ctx.effect_sound(sound_drool);
            ctx.sounds.push_back(sound_fall);
        }
    }
    // Second phase: the body sinks a pixel a tick plus a shake offset. Once it is below
    // lunge_floor, the next substage starts and the plane is filled. The state is then stored,
    // because update returns before its own store, and the object is removed.
    if (s.drool_timer < 0) {
        if (s.body_y > lunge_floor) {
            ctx.next_substage();
            plane_fill(ctx, 0x40, 0x40, 0xE000);
            s.store(o);
            o.state = play::objects::DYING;
            o.lingering = 0;
            o.mapping = 0;
            o.vx = o.vy = o.ax = o.ay = 0;
            return false;
        }
        s.body_y = plus_pixels(s.body_y, 1);
        // shake rises by 2 each tick, so (shake >> 1) & 7 walks the 8 death_shake pairs one per
        // tick and loops every 8 ticks.
        const Pair& shake = death_shake[(s.shake >> 1) & 7u];
        s.body_x = plus_pixels(s.body_x, shake.first);
        s.body_y = plus_pixels(s.body_y, shake.second);
        s.shake = wrap::add8(s.shake, 2);
        drool(ctx, s.drool_timer, o.x, DROOL_DX);
    }
    return true;
}

void Hydra::next(enemies::ctx::Ctx& ctx, Enemy& o, HydraState& s) const {
    // The cap stops a script made only of REST and THROW bytes from looping forever within one
    // call.
    for (std::size_t taken = 0; taken < MAX_TAKEN; ++taken) {
        // The top two bits of the 16-bit cursor pick the script, and the low 14 bits the index
        // into it.
        const std::vector<std::uint8_t>& from = scripts[s.cursor >> 14];
        const std::size_t index = s.cursor & CURSOR_INDEX;
        std::uint8_t b = 0;
        // A byte with bit 7 set, or an index past the end, ends the script.
        if (index < from.size() && (from[index] & SCRIPT_END) == 0) {
            b = from[index];
            s.cursor = static_cast<std::uint16_t>(s.cursor + 1u);
        } else {
            // Off the end, or at its end byte: script A again.
            s.cursor = 0;
            // If script A is empty or starts with an end byte, the cursor is left at 0 and the
            // routine unchanged.
            if (scripts[0].empty() || (scripts[0][0] & SCRIPT_END) != 0) return;
            b = scripts[0][0];
            s.cursor = 1;
        }
        // On the last pass more is false, so REST and THROW return instead of chaining.
        const bool more = taken < MAX_TAKEN - 1;
        switch (b) {
        case 0:
        case 4:
            o.routine = REST;
            // REST chains on when the body is already at rest_x, because its routine would only
            // call next again.
            if (s.body_x <= rest_x && more) continue;
            return;
        case 8:
            o.routine = THROW;
            ctx.effect_sound(sound_throw);
            s.throw_timer = THROW_CUE_TICKS;
            throw_pieces(ctx, o);
            if (more) continue;
            return;
        case 12:
            o.routine = HEAD_ATTACK;
            s.attack = true;
            return;
        case 16:
            o.routine = LUNGE;
            // The drool length depends on the level, which level() clamps to 3.
            s.drool_timer = static_cast<std::int32_t>(drool_by_level[level(ctx)]);
            s.pace = lunge_vx;
            s.fall_speed = lunge_gravity;
            drool(ctx, s.drool_timer, o.x, DROOL_DX);
            ctx.effect_sound(sound_drool);
            return;
        case 20: {
            o.routine = DROOL_RETURN;
            s.drool_timer = static_cast<std::int32_t>(drool_by_level[level(ctx)]);
            // The target is chase_back pixels behind the player, replaced by chase_min if
            // negative, and no further right than rest_x. It is stored relative to the camera.
            // Example: player 300, chase_back 100, rest 160 gives 160 − camera_x.
            std::int32_t t = wrap::sub32(ctx.player_x, chase_back);
            if (t < 0) t = static_cast<std::int32_t>(chase_min);
            s.body_x = with_whole(s.body_x, wrap::sub32(std::min(whole(rest_x), t), ctx.camera_x));
            ctx.effect_sound(sound_drool);
            drool(ctx, s.drool_timer, o.x, DROOL_DX);
            return;
        }
        case 32:
            o.routine = WAIT;
            s.pace = wrap::add32(static_cast<std::int32_t>(wait_by_level[level(ctx)]), -1);
            return;
        case 36:
            o.routine = BREATH;
            s.breathe = true;
            return;
        default: return;
        }
    }
}

}  // namespace bosses::boss3
