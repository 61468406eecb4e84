/*
 * Runs Boss7's ATTACK routine. attack() dispatches on the work word SUB (0 to 24 in steps of 4) to
 * one step function per attack, and unknown values fall back to deciding. The steps share TIMER,
 * ATTACK_STEP, TOGGLE and SHINE_STEP in the work words, along with the flag bits PENDING, ARMED,
 * STRUCK, END_AT_LANDING and LUNGING, which let one step's tick leave a state for the next. Each
 * step drives animation, speeds, sounds, effect programs and shots fired through attack_shot under
 * SHOT_CAP. It hands control back through to_decide, after_alternation, lunge, or the PHASE_CHANGE
 * and DYING routines. step_energy and step_dash_strike run their own sub-phases on ATTACK_STEP
 * with values 0, 4, 8 and 12.
 */
#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/effects.hpp"
#include "bosses/boss7/state.hpp"
#include "enemies/ctx.hpp"
#include "play/random.hpp"

namespace bosses::boss7 {

namespace {

using play::objects::Enemy;
using work::at;

// On the ground means both vertical speed and vertical acceleration are 0.
bool landed(const Enemy& o) { return o.vy == 0 && o.ay == 0; }
bool facing_right(const Enemy& o) { return o.facing != 0; }
// `v`, negated when `negate`.
std::int32_t sign(std::int32_t v, bool negate) { return negate ? wrap::neg32(v) : v; }

// Caps both speeds at 8 pixels a tick while the boss is not rising.
void cap_falling(Enemy& o) {
    // A rising boss keeps its launch speed uncapped; the cap applies only once vy is 0 or more.
    if (o.vy >= 0) Boss7::cap_speeds(o);
}

}  // namespace

void Boss7::play_byte(enemies::ctx::Ctx& ctx, std::uint8_t index) const {
    // Indexes outside sound_bytes play nothing.
    if (index < sound_bytes.size()) ctx.sounds.push_back(sound_bytes[index]);
}

void Boss7::cap_speeds(Enemy& o) {
    constexpr std::int32_t CAP = 0x80000;
    // Each axis is clamped on its own, and its acceleration is zeroed only when it was clamped.
    // For example, vx 0x90000 becomes 0x80000 with ax 0; exactly ±0x80000 is left alone.
    if (o.vx > CAP || o.vx < -CAP) {
        o.vx = o.vx > 0 ? CAP : -CAP;
        o.ax = 0;
    }
    if (o.vy > CAP || o.vy < -CAP) {
        o.vy = o.vy > 0 ? CAP : -CAP;
        o.ay = 0;
    }
}

bool Boss7::attack_shot(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::int32_t vx, std::int32_t vy,
                        std::uint16_t mapping, std::uint8_t flip) const {
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.mapping = mapping;
    p.flip = flip;
    // All four cycle frames are the same mapping, unflipped; the flip is carried by p.flip alone.
    p.frame_cycle = std::array<play::objects::CycleFrame, 4>{
        {{mapping, 0, 0}, {mapping, 0, 0}, {mapping, 0, 0}, {mapping, 0, 0}}};
    p.contact_damage = attack_damage;
    p.param_a = 0x2000;
    p.param_b = 0xFFFF;
    // Returns what shoot_capped reports; the steps in this document ignore it.
    return ctx.shoot_capped(std::move(p), objects::SHOT_CAP);
}

void Boss7::attack(enemies::ctx::Ctx& ctx, Enemy& o) const {
    switch (at(o, work::SUB)) {
    case 0: step_close(ctx, o); break;
    case 4: step_lunge(ctx, o); break;
    case 8: step_dash(ctx, o); break;
    case 12: step_jump(ctx, o); break;
    case 16: step_rising(ctx, o); break;
    case 20: step_energy(ctx, o); break;
    case 24: step_dash_strike(ctx, o); break;
    default: to_decide(o); break;
    }
}

void Boss7::after_alternation(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    at(o, work::ATTACK_STEP) = 0;
    face_player(ctx, o);
    const std::uint32_t c = work::bits(o, work::COUNTERS);
    // Bits 24 to 25 of COUNTERS count the alternation, 0 → 1 → 2 → 3 → 0. A non-zero value goes to
    // the dash strike (SUB 24) and zero to the energy attack (SUB 20), so energy comes every
    // fourth time; for example, stored 3 becomes 0 and picks energy.
    const std::uint32_t alternation = (((c >> 24) & 3u) + 1u) & 3u;
    work::set_bits(o, work::COUNTERS, (c & ~0x3000000u) | (alternation << 24));
    at(o, work::SUB) = alternation != 0 ? 24 : 20;
    set_animation(o, alternation != 0 ? k<0x3437A>() : k<0x3436A>());
}

void Boss7::step_close(enemies::ctx::Ctx& ctx, Enemy& o) const {
    // PENDING here was set by dash(): the boss keeps sliding until the player is nearer than
    // far_distance, then stops.
    if (has(o, flag::PENDING)) {
        if (distance(ctx.player_x, o.x) >= far_distance()) return;
        set_flags(o, 0, flag::PENDING);
        o.vx = 0;
    }
    animate(o);
    // When the close animation ends, the close attack turns into the jump step (SUB 12).
    if (ended(o)) {
        face_player(ctx, o);
        at(o, work::SUB) = 12;
        set_animation(o, k<0x333A8>());
        return;
    }
    // The sword trail starts on the last tick of one frame, only if no program is running. Its x
    // offset is mirrored to the side the boss faces.
    if (last_tick(o, w<0x333B6>()) && !program_running(o)) {
        const std::int32_t dx = sign(k<0x1E49E>(), !facing_right(o));
        start_program(o, program::SWORD_TRAIL, wrap::add32(o.x, dx), wrap::sub32(o.y, k<0x1E4B0>()), false);
    }
    // On this one mapping, the boss is pushed forward at one remaining-tick count and stopped at
    // another.
    if (o.mapping == w<0x333D4>()) {
        if (static_cast<std::int32_t>(ticks_left(o)) == k<0x333DC>()) o.vx = sign(k<0x333E4>(), facing_right(o));
        if (static_cast<std::int32_t>(ticks_left(o)) == k<0x333FC>()) o.vx = 0;
    }
}

void Boss7::step_lunge(enemies::ctx::Ctx& ctx, Enemy& o) const {
    if (has(o, flag::ARMED)) {
        cap_falling(o);
        animate(o);
        if (ended(o)) {
            set_flags(o, 0, flag::LUNGING);
            // Nothing is decided until the boss is back on the ground.
            if (o.vy != 0 || o.ay != 0) return;
            // PENDING marks that the recovery animation has already played. The second time
            // through, all lunge flags are cleared and the boss decides again.
            if (has(o, flag::PENDING)) {
                set_flags(o, 0, flag::END_AT_LANDING | flag::RESTART | flag::PENDING | flag::LUNGING);
                to_decide(o);
            } else {
                face_player(ctx, o);
                set_animation(o, recovery_animation());
                set_flags(o, flag::PENDING);
            }
            return;
        }
        // Only on the first pass, at the last tick of the frame, does the armed lunge hop up, with
        // the sound and weapon 1 set.
        if (!has(o, flag::PENDING) && last_tick(o, w<0x3376C>())) {
            o.vx = 0;
            o.vy = k<0x33780>();
            o.ay = k<0x33788>();
            ctx.effect_sound(b<0x33666>());
            set_flags(o, flag::weapon(1));
        }
        return;
    }
    animate(o);
    if (last_tick(o, w<0x3340E>())) {
        ctx.effect_sound(b<0x3341D>());
        // Fires one more shot than the loaded count, counting down. Indexes above 2 all reuse
        // spawn entry 2, so a count of 4 fires with entries 2, 2, 2, 1, 0.
        for (std::int32_t n = k<0x33425>(); n >= 0; --n) {
            const auto i = static_cast<std::size_t>(std::min(n, 2));
            const SpawnPoint& s = spawn_points[i];
            const auto& pair = pieces_small[i];
            attack_shot(ctx, wrap::add32(o.x, sign(s.first, facing_right(o))), wrap::add32(o.y, s.second),
                        sign(s.third, !facing_right(o)), s.fourth, facing_right(o) ? pair.second : pair.first);
        }
    }
    if (!ended(o)) return;
    face_player(ctx, o);
    // The parity of the random state before the draw picks the next attack: odd goes to the dash
    // (SUB 8) with PENDING set, even to the jump (SUB 12).
    const std::uint16_t before = ctx.random;
    enemies::random::next(ctx.random);
    if ((before & 1u) != 0) {
        at(o, work::SUB) = 8;
        set_animation(o, k<0x3346C>());
        set_flags(o, flag::PENDING);
    } else {
        at(o, work::SUB) = 12;
        set_animation(o, k<0x3347C>());
    }
}

void Boss7::step_dash(enemies::ctx::Ctx& ctx, Enemy& o) const {
    if (has(o, flag::ARMED)) {
        // The armed dash's hold: it stays on this mapping, counting TIMER down, and alternates
        // when TIMER reaches 1 or less.
        if (o.mapping == w<0x337AE>()) {
            std::int32_t& timer = at(o, work::TIMER);
            timer = wrap::sub32(timer, 1);
            if (timer <= 1) after_alternation(ctx, o);
            return;
        }
        animate(o);
        if (ended(o) && has(o, flag::PENDING)) {
            set_flags(o, 0, flag::PENDING);
            play_byte(ctx, b<0x337D3>());
            // If a program is already running, STRUCK is set instead of starting the energy
            // program; the check below then switches at once to the hold mapping with its timer.
            if (program_running(o)) {
                set_flags(o, flag::STRUCK);
            } else {
                start_program(o, program::ENERGY, wrap::add32(o.x, sign(spread[0], facing_right(o))),
                              wrap::add32(o.y, spread[1]), facing_right(o));
            }
        }
        if (has(o, flag::STRUCK)) {
            set_flags(o, 0, flag::STRUCK);
            o.mapping = w<0x337AE>();
            at(o, work::TIMER) = k<0x337FE>();
        }
        return;
    }
    if (has(o, flag::PENDING)) {
        animate(o);
        if (last_tick(o, w<0x33498>())) play_byte(ctx, b<0x334AB>());
        if (!ended(o)) return;
        face_player(ctx, o);
        set_animation(o, k<0x334C4>());
        set_flags(o, 0, flag::PENDING);
        // The dash speed's sign is set from which side the player is on, not from the facing.
        o.vx = sign(k<0x334CA>(), ctx.player_x < o.x);
        return;
    }
    // While waiting, the sprite blinks every other tick through mapping 0 until the player comes
    // within range. Then acceleration starts in the facing direction, and the non-zero ax ends the
    // blinking.
    if (o.ax == 0) {
        std::int32_t& timer = at(o, work::TIMER);
        timer = wrap::add32(timer, 1);
        o.mapping = (timer & 1) != 0 ? w<0x334E4>() : 0;
        if (distance(ctx.player_x, o.x) < k<0x334FE>()) o.ax = sign(k<0x33506>(), facing_right(o));
    }
    animate(o);
    // The unsigned upper 16 bits are 0 only for 0 <= vx < 0x10000, the last sub-pixel of forward
    // speed. The boss then stops, and ax 1 keeps the waiting branch from running again.
    if ((static_cast<std::uint32_t>(o.vx) >> 16) == 0) {
        o.vx = 0;
        o.ax = 1;
    }
    if (o.mapping == w<0x33534>()) o.mapping = (o.x_fraction & 1u) != 0 ? w<0x334E4>() : 0;
    if (!ended(o)) return;
    o.vx = o.vy = o.ax = o.ay = 0;
    to_decide(o);
}

// The jump launches on one frame's last tick, changes speed on another frame, and fires a ring of
// shots near one frame's end. When landing after END_AT_LANDING, it may lunge, change phase or
// decide.
void Boss7::step_jump(enemies::ctx::Ctx& ctx, Enemy& o) const {
    cap_falling(o);
    animate(o);
    const bool armed = has(o, flag::ARMED);
    if (!ended(o) && !has(o, flag::END_AT_LANDING)) {
        const bool right = facing_right(o);
        if (last_tick(o, w<0x3360E>())) {
            const std::int32_t edge = wrap::add32(o.home_x, right ? k<0x33636>() : k<0x33646>());
            const std::int32_t reach = wrap::add32(o.x, sign(k<0x3363A>(), right));
            const std::int32_t v = k<0x33628>();
            // If the far arena edge lies short of where a forward jump would reach, the jump speed
            // is negated.
            o.vx = edge < reach ? wrap::neg32(v) : v;
            o.vy = k<0x33658>();
            o.ay = k<0x33660>();
            ctx.effect_sound(b<0x33666>());
        }
        if (last_tick(o, w<0x33674>())) {
            o.vx = sign(k<0x33684>(), o.vx < 0);
            o.vy = k<0x33696>();
        }
        if (ticks_left(o) == 1 && static_cast<std::int32_t>(frame_index(o) * 2) == k<0x336A2>()) {
            ctx.effect_sound(b<0x336B1>());
            const bool left = ctx.player_x < o.x;
            for (std::int32_t m = k<0x336B9>(); m >= 0; --m) {
                // Shot indexes above 7 reuse spawn and piece entry 7.
                const auto i = static_cast<std::size_t>(std::min(m, 7));
                const SpawnPoint& s = spawn_points[i];
                const std::uint32_t dir = s.third & 0xFFu;
                // The low 6 bits of the direction byte pick a half_turn entry, modulo the table
                // size. Bit 6 decides whether x or y is negated, and fourth is the shift. For
                // example, h (3, -2) with bit 6 clear, the player on the right and shift 2 gives
                // vx 48<<2 = 192 and vy 32<<2 = 128.
                const Pair& h = half_turn.empty() ? Pair{} : half_turn[(dir & 63u) % half_turn.size()];
                const bool bit6 = (dir & 0x40u) != 0;
                const auto shift = static_cast<unsigned>(s.fourth) & 31u;
                const std::int32_t hx = wrap::shl32(h.first, 4), hy = wrap::shl32(h.second, 4);
                const std::int32_t vx = wrap::shl32(sign(sign(hx, bit6), left), shift);
                const std::int32_t vy = wrap::shl32(sign(hy, !bit6), shift);
                const auto& pair = pieces[i];
                attack_shot(ctx, wrap::add32(o.x, sign(s.first, right)), wrap::add32(o.y, s.second), vx, vy,
                            left ? pair.first : pair.second, static_cast<std::uint8_t>(vx < 0 ? 1 : 0));
            }
        }
    }
    // An armed boss waiting to land lunges instead whenever a lunge is allowed.
    if (has(o, flag::END_AT_LANDING) && armed && lunge_allowed(ctx, o)) {
        lunge(ctx, o);
        return;
    }
    // It waits for the animation to end and for vy below 1 pixel a tick with no vertical
    // acceleration.
    if (!ended(o) || o.vy >= 0x10000 || o.ay != 0) return;
    o.vx = 0;
    if (has(o, flag::END_AT_LANDING)) {
        set_flags(o, flag::RESTART, flag::END_AT_LANDING | flag::RESTART);
        // A pass flagged for the second phase enters PHASE_CHANGE at sub-step 0 instead of
        // deciding.
        if (has(o, flag::SECOND_PHASE)) {
            o.routine = routine::PHASE_CHANGE;
            at(o, work::SUB) = 0;
        } else {
            to_decide(o);
        }
        return;
    }
    face_player(ctx, o);
    set_animation(o, recovery_animation());
    set_flags(o, flag::END_AT_LANDING);
}

void Boss7::step_rising(enemies::ctx::Ctx& ctx, Enemy& o) const {
    // Only an armed boss uses this attack; otherwise it decides at once.
    if (!has(o, flag::ARMED)) {
        to_decide(o);
        return;
    }
    animate(o);
    if (at(o, work::ATTACK_STEP) == 0) {
        if (ended(o)) {
            o.mapping = w<0x337AE>();
            // At the end of the wind-up the boss holds this mapping until STRUCK is set, then
            // plays the next animation with weapon 3.
            if (!has(o, flag::STRUCK)) return;
            at(o, work::ATTACK_STEP) = 4;
            set_animation(o, k<0x33864>());
            set_flags(o, flag::weapon(3), flag::STRUCK);
            ctx.effect_sound(b<0x3386A>());
        } else if (ticks_left(o) == 1 && !program_running(o)) {
            set_flags(o, 0, flag::ENDED | flag::STRUCK);
            start_program(o, program::CHAIN, o.x, wrap::sub32(o.y, k<0x1F2D8>()), facing_right(o));
            ctx.effect_sound(b<0x3383E>());
        }
        return;
    }
    if (ended(o)) {
        // The attack ends when STRUCK was set or the chain program has finished.
        if (has(o, flag::STRUCK) || !program_running(o)) after_alternation(ctx, o);
    } else if (o.mapping == w<0x338A2>() && lunge_allowed(ctx, o)) {
        lunge(ctx, o);
    }
}

void Boss7::step_energy(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& step = at(o, work::ATTACK_STEP);
    std::int32_t& timer = at(o, work::TIMER);
    const bool final_attack = has(o, flag::FINAL_ATTACK);
    switch (step) {
    case 0:
        animate(o);
        // Sub-phase 0 hops straight up on one frame's last tick. When the animation ends, the boss
        // hangs in the air for TIMER ticks.
        if (last_tick(o, w<0x3360E>())) {
            o.vy = k<0x3390A>();
            o.ay = k<0x33660>();
            ctx.effect_sound(b<0x33666>());
        }
        if (!ended(o)) return;
        step = 4;
        o.vy = o.ay = 0;
        timer = k<0x338E0>();
        if (!final_attack) {
            ctx.effect_sound(b<0x338ED>());
            // The final attack skips this sound and the cooldown change.
            o.cooldown = o.mapping == w<0x342FA>() ? w<0x34632>() : w<0x34626>();
        }
        return;
    case 4:
        animate(o);
        timer = wrap::sub32(timer, 1);
        if (timer > 1) return;
        // When the hover ends, the mapping moves one frame on. The final attack goes to DYING
        // here; otherwise the energy sequence starts with a new vy.
        o.mapping = static_cast<std::uint16_t>(o.mapping + 1u);
        if (final_attack) {
            o.routine = routine::DYING;
            timer = k<0x3393C>();
            at(o, work::TOGGLE) = 0;
            play_byte(ctx, b<0x33956>());
            ctx.sounds.push_back(sound_events::STOP_COMMAND);
        } else {
            step = 8;
            at(o, work::SHINE_STEP) = 0;
            timer = k<0x33972>();
            o.vy = k<0x33978>();
        }
        return;
    case 8: {
        animate(o);
        std::int32_t& index = at(o, work::SHINE_STEP);
        // Once every sequence entry has been fired, or if the index is out of range, the boss
        // falls under gravity and plays the recovery animation.
        if (index < 0 || static_cast<std::size_t>(index) >= sequence.size()) {
            step = 12;
            o.vy = 0;
            o.ay = k<0x33660>();
            o.mapping = start_mapping();
            set_animation(o, recovery_animation());
            return;
        }
        timer = wrap::sub32(timer, 1);
        if (timer > 0) return;
        timer = k<0x33972>();
        energy(ctx, o.x, o.y, sequence[static_cast<std::size_t>(index)], true);
        ++index;
        std::int32_t& toggle = at(o, work::TOGGLE);
        // The sound plays on every eighth shot, when the count mod 8 is 3. The toggle wraps as a
        // byte, 255 → 0.
        if (toggle % 8 == 3) ctx.effect_sound(b<0x339E9>());
        toggle = static_cast<std::int32_t>(static_cast<std::uint8_t>(toggle + 1));
        return;
    }
    default:
        cap_speeds(o);
        if (!landed(o)) return;
        animate(o);
        if (ended(o)) to_decide(o);
        return;
    }
}

void Boss7::step_dash_strike(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& step = at(o, work::ATTACK_STEP);
    std::int32_t& timer = at(o, work::TIMER);
    switch (step) {
    case 0:
        animate(o);
        if (last_tick(o, w<0x3360E>())) {
            face_player(ctx, o);
            const std::int32_t d = distance(ctx.player_x, o.x);
            std::int32_t time = k<0x33AFE>(), speed = 0, rise = k<0x33B06>();
            // Distance picks one of three timing, speed and rise sets: far, middle, or the default
            // near set with no horizontal speed.
            if (d >= k<0x33AC6>()) {
                time = k<0x33ACC>();
                speed = k<0x33AD2>();
                rise = k<0x33AD8>();
            } else if (d >= k<0x33AE2>()) {
                time = k<0x33AE8>();
                speed = k<0x33AEE>();
                rise = k<0x33AF4>();
            }
            timer = time;
            o.vx = sign(speed, ctx.player_x < o.x);
            o.vy = rise;
            o.ay = k<0x33660>();
            ctx.effect_sound(b<0x33666>());
        }
        if (ended(o)) step = 4;
        return;
    case 4:
        // The timer counts down to 0, with the next animation set at 1 so that it starts as the
        // countdown ends.
        if (timer > 0) {
            if (timer == 1) set_animation(o, k<0x33B42>());
            --timer;
            return;
        }
        animate(o);
        if (!ended(o)) return;
        step = 8;
        o.vx = sign(k<0x33B5C>(), !facing_right(o));
        o.vy = k<0x33B70>();
        set_flags(o, flag::weapon(2));
        return;
    case 8:
        cap_speeds(o);
        animate(o);
        // A strike bounces the boss back with gravity on. Without one, the dive ends once vy is
        // 0xFFFF or less and the boss recovers facing the player.
        if (has(o, flag::STRUCK)) {
            step = 12;
            set_animation(o, k<0x33BA6>());
            o.vx = sign(k<0x33BAC>(), facing_right(o));
            o.vy = k<0x33BC0>();
            o.ay = k<0x33660>();
        } else if (o.vy <= 0xFFFF) {
            step = 16;
            set_animation(o, recovery_animation());
            o.vx = 0;
            face_player(ctx, o);
        }
        return;
    case 12:
        animate(o);
        if (ended(o) && landed(o)) {
            step = 16;
            set_animation(o, recovery_animation());
        }
        return;
    default:
        animate(o);
        if (ended(o)) to_decide(o);
        return;
    }
}

}  // namespace bosses::boss7
