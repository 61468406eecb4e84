// The gunboat's routines, one step a tick: the first hull's entry, cannon,
// missiles, ram and charge; the sinking; the second hull's rise and its
// cycles of shelling, volleys, bombing, strafing and the spread; dying.

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss4/boss4.hpp"
#include "play/random.hpp"

namespace bosses::boss4 {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::hits::PaletteOp;

// Written to ctx.boss.forced_event on every tick of the sinking, the wreck drift and the fade-out.
constexpr std::uint8_t BOSS_MODE = 6;

// Adds n times the sign of the distance while the value differs from v.
void toward(std::int32_t& value, std::int32_t v, std::int32_t n) {
    // With n of 2 the value can step over v: from 335 toward 336 it goes to 337 and then 335, so
    // charge_line_up snaps to 336 first.
    if (value < v) value = wrap::add32(value, n);
    else if (value > v) value = wrap::sub32(value, n);
}

// A sway written as speed, amplitude and phase.
void set_sway(std::int32_t& sway, std::int32_t& phase, const ByteByteWord& from) {
    // high goes to bits 8-15 and next to bits 0-7, the low byte that amplitude() reads: high 8 and
    // next 8 give 0x0808, as first_entry writes.
    sway = static_cast<std::int32_t>(((static_cast<std::uint32_t>(from.high) & 0xFFu) << 8) |
                                     (static_cast<std::uint32_t>(from.next) & 0xFFu));
    phase = static_cast<std::int32_t>(from.low);
}

std::int32_t amplitude(std::int32_t sway) { return sign8(static_cast<std::uint32_t>(sway)); }

void set_amplitude(std::int32_t& sway, std::int32_t a) {
    // Replaces the low byte and keeps bits 8-15, so 0x0C30 with 31 gives 0x0C1F.
    sway = static_cast<std::int32_t>((static_cast<std::uint32_t>(sway) & 0xFF00u) | (static_cast<std::uint32_t>(a) & 0xFFu));
}

void set_colours(enemies::ctx::Ctx& ctx, const std::uint16_t* words) {
    for (std::uint8_t k = 0; k < 4; ++k) ctx.palette_op(PaletteOp::set_colour(words[k], 3, static_cast<std::uint8_t>(12 + k)));
}

void go(Enemy& o, std::uint16_t routine) { o.routine = routine; }

bool destroyed(const enemies::ctx::Ctx& ctx, std::size_t i) {
    // A missing part counts as destroyed.
    const Effect* p = parts::part_ref(ctx.effects, i);
    return p == nullptr || (p->flags & DESTROYED) != 0;
}

}  // namespace

void Boss4::routine(enemies::ctx::Ctx& ctx, Enemy& o) const {
    // Runs one step per tick, keyed on routine and numbered in fours; unlisted numbers do nothing.
    // The forwarding cases (28, 72, 76, 84, 96) spend one tick before the next routine runs.
    switch (o.routine) {
    case 0: install_first_hull(ctx, o); return;
    case 4: first_entry(ctx, o); return;
    case 8: advance(ctx, o); return;
    case 12: cannon_run(ctx, o); return;
    case 16: back_off(ctx, o); return;
    case 20: missile_volley(ctx, o); return;
    case 24: ram(ctx, o); return;
    case 28: go(o, 32); return;
    case 32: charge_line_up(ctx, o); return;
    case 36: charge_run(ctx, o); return;
    case 40: charge_return(ctx, o); return;
    case 44: first_hull_sinks(ctx, o); return;
    case 48: second_hull_rise(ctx, o); return;
    case 52: shelling_start(ctx, o); return;
    case 56: shelling(ctx, o); return;
    case 60: shelling_end(ctx, o); return;
    case 64: volley(ctx, o, 1, 68); return;
    case 68: bombing_approach(ctx, o); return;
    case 72: case 76: go(o, 80); return;
    case 80: volley(ctx, o, 2, 92); return;
    case 84: go(o, 88); return;
    case 88: bombing(ctx, o); return;
    case 92: bombing_retreat(ctx, o); return;
    case 96: go(o, 100); return;
    case 100: reach_approach(ctx, o); return;
    case 104: reach(ctx, o); return;
    case 116: case 120: strafe_ready(ctx, o); return;
    case 108: strafe_approach(ctx, o); return;
    case 112: strafing(ctx, o); return;
    case 124: spread_approach(ctx, o); return;
    case 128: spread_step(ctx, o); return;
    case 132: wreck_drift(ctx, o); return;
    case 136: fade_out(ctx, o); return;
    default: return;
    }
}

bool Boss4::approach_list(enemies::ctx::Ctx& ctx, std::size_t k) const {
    return approach(ctx.effects, parts.offsets[k], parts.offsets[k].size());
}

// The timer drops 8 a tick, so its low byte is zero every 32 ticks; then t>>8 picks the slot, with
// 3 and 4 skipped and 5-7 mapped to 0-2. From 1808 (0x710), launches come at 0x700, 0x600, 0x500,
// 0x200, 0x100 and 0x000, into slots 2, 1, 0, 2, 1, 0. At zero it waits until the shots are gone,
// then goes to next.
void Boss4::volley(enemies::ctx::Ctx& ctx, Enemy& o, std::size_t group, std::uint16_t next) const {
    std::int32_t& t = o.work[work::TIMER];
    if (t != 0) {
        t = wrap::sub32(t, 8);
        if ((t & 0xFF) != 0) return;
        const std::int32_t w = t >> 8;
        if (w == 3 || w == 4) return;
        const std::int32_t i = w > 4 ? w - 5 : w;
        launch_missile(ctx, o, group, static_cast<std::size_t>(std::clamp(i, 0, 2)));
        return;
    }
    if (shots_out(ctx)) return;
    go(o, next);
}

// Part 1 starts shielded; only charge_run lifts the shield.
void Boss4::install_first_hull(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& phase = o.work[work::PHASE];
    std::int32_t& sway_x = o.work[work::SWAY_X];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    draw_hull(ctx, HULL_A);
    build_parts(ctx, o, parts.hull);
    if (Effect* p = parts::part(ctx.effects, 1)) p->flags = static_cast<std::uint16_t>(p->flags | SHIELDED);
    o.step = 0;
    o.work[work::POOL] = bytes[1];
    o.home_x = signed_words[0];
    o.home_y = signed_words[1];
    set_sway(sway_x, o.work[work::SWAY_X_PHASE], byte_byte_words[0]);
    set_sway(sway_y, o.work[work::SWAY_Y_PHASE], byte_byte_words[1]);
    t = signed_words[4];
    phase = 0;
    ctx.effect_sound(bytes[3]);
    go(o, 4);
}

void Boss4::first_entry(enemies::ctx::Ctx&, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& phase = o.work[work::PHASE];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    // Once the y sway's phase reaches 1536, home_y moves halfway to the current y and the sway
    // speeds up; phase keeps this to a single time.
    if (phase == 0 && o.work[work::SWAY_Y_PHASE] >= 1536) {
        o.home_y = wrap::add32(o.y, wrap::sub32(o.home_y, o.y) / 2);
        sway_y = 12 * 256 + 48;
        phase = 1;
    }
    t = wrap::sub32(t, 1);
    // When the timer runs out, the hull settles where it is with a small sway and starts
    // advancing.
    if (t == 0) {
        o.home_y = o.y;
        sway_y = 8 * 256 + 8;
        o.work[work::SWAY_Y_PHASE] = 0;
        go(o, 8);
    }
}

void Boss4::advance(enemies::ctx::Ctx&, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& phase = o.work[work::PHASE];
    // Two units a tick until home_x reaches 320 or more, then a 0x400 cannon burst.
    if (o.home_x < 320) {
        o.home_x += 2;
        return;
    }
    t = 0x400;
    phase = 1;
    go(o, 12);
}

void Boss4::cannon_run(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& phase = o.work[work::PHASE];
    const std::int32_t old = t;
    // In burst mode the timer drops 16 a tick and fires at every old value with low byte 0x10
    // except 0x10 itself, that is 0x310, 0x210 and 0x110: three shots. After the first burst
    // (phase 1), home_y sinks for 31 ticks; a second burst (phase -1) then leads to back_off with
    // 32 ticks.
    if (phase != 0) {
        t = wrap::sub32(t, 16);
        if (old != 16 && (old & 0xFF) == 16) cannon(ctx, o);
        if (old == 16) {
            t = 32;
            if (phase < 0) {
                go(o, 16);
            } else {
                t = 31;
                phase = 0;
                o.home_y += 1;
            }
        }
    } else {
        t = wrap::sub32(t, 1);
        o.home_y += 1;
        if (old == 1) {
            t = 0x400;
            phase = -1;
        }
    }
}

// 32 ticks of -2 and -1 move the hull back 64 and up 32, then the missile volley starts with 528.
void Boss4::back_off(enemies::ctx::Ctx&, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    const std::int32_t old = t;
    t = wrap::sub32(t, 1);
    o.home_x -= 2;
    o.home_y -= 1;
    if (old == 1) {
        t = 528;
        go(o, 20);
    }
}

void Boss4::missile_volley(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& sway_x = o.work[work::SWAY_X];
    if (t != 0) {
        const std::int32_t old = t;
        t = wrap::sub32(t, 8);
        // From 528 (0x210), the old values 0x208, 0x108 and 0x008 fire slots 2, 1 and 0.
        if ((old & 0xFF) == 8) launch_missile(ctx, o, 0, static_cast<std::size_t>(std::clamp((old - 8) >> 8, 0, 2)));
        return;
    }
    if (shots_out(ctx)) return;
    // Once the shots are gone, a random bit chooses another advance or a ram; both start with 512
    // on the timer.
    if ((enemies::random::next(ctx.random) & 1u) != 0) {
        go(o, 8);
    } else {
        sway_x = 32;
        ctx.effect_sound(sounds[9]);
        go(o, 24);
    }
    t = 512;
}

void Boss4::ram(enemies::ctx::Ctx&, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& sway_x = o.work[work::SWAY_X];
    std::int32_t& ph = o.work[work::SWAY_X_PHASE];
    // The timer stays at 512 while the wind-up adds 4 to the phase each tick; past 511 the wind-up
    // pulls home_x back 126 and sets the timer to 256. The lunge then runs 32 ticks at -2 up to
    // phase 1024 and 56 ticks at +2 up to 1920, after which the hull settles where it is.
    if (t < 512) {
        o.home_x += ph < 1024 ? -2 : 2;
        ph = (ph + 16) & 0xFFFF;
        if (ph > 1919) {
            o.home_x = o.x;
            sway_x = 0;
            go(o, 32);
        }
    } else {
        ph = (ph + 4) & 0xFFFF;
        if (ph > 511) {
            sway_x = 95;
            ph = 512;
            o.home_x -= 126;
            t = 256;
        }
    }
}

void Boss4::charge_line_up(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    // Snapping within 1 lets the two-unit steps land on 336 exactly.
    if (std::abs(336 - o.home_x) <= 1) o.home_x = 336;
    toward(o.home_x, 336, 2);
    if (o.home_x != 336) return;
    ctx.palette_op(PaletteOp::set_colour(WHITE, 3, 1));
    set_colours(ctx, effects.charge_words.data());
    t = 128;
    ctx.effect_sound(sounds[10]);
    go(o, 36);
}

void Boss4::charge_run(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    // During the charge, part 1 loses its shield and slides toward moveqs[0].
    if (Effect* p = parts::part(ctx.effects, 1)) {
        p->flags = static_cast<std::uint16_t>(p->flags & ~SHIELDED);
        toward(p->origin_x, parts.moveqs[0], 1);
    }
    const std::int32_t old = t;
    t = wrap::sub32(t, 1);
    if (old == 1) {
        charge_end_step(ctx, o);
        t = 40;
        go(o, 40);
    } else if (t >= effects.signed_words[0] && (t & effects.signed_words[1]) == 0) {
        steam(ctx, o);
    } else if (Effect* p3 = parts::part(ctx.effects, 3); p3 != nullptr && (old == 5 || old == 9)) {
        if (old == 5) {
            p3->mapping = parts.words[2];
        } else {
            p3->mapping = parts.words[1];
            p3->origin_y = parts.signed_words[12];
        }
    }
}

void Boss4::charge_return(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    if (t > 0) {
        t -= 1;
        charge_flash(ctx, o);
        return;
    }
    // After the 40 flash ticks, part 1 slides back to moveqs[1] and is shielded again, and a
    // random bit picks another charge or an advance.
    if (Effect* p = parts::part(ctx.effects, 1); p != nullptr && p->origin_x != parts.moveqs[1]) {
        toward(p->origin_x, parts.moveqs[1], 1);
        return;
    }
    if (Effect* p = parts::part(ctx.effects, 1)) p->flags = static_cast<std::uint16_t>(p->flags | SHIELDED);
    go(o, (enemies::random::next(ctx.random) & 1u) != 0 ? 32 : 8);
}

void Boss4::first_hull_sinks(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& phase = o.work[work::PHASE];
    std::int32_t& sway_x = o.work[work::SWAY_X];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    ctx.boss.forced_event = BOSS_MODE;
    const std::int32_t old = t;
    t = wrap::sub32(t, 1);
    // While the timer lasts, the hull sinks with smoke on odd ticks (only while its signed
    // low-word y is under 496), debris every 8 ticks and plumes; every other pair of ticks it
    // drops by 1 and its x jitters by an xor of 0-3.
    if (old >= 2) {
        if (static_cast<std::int16_t>(o.y & 0xFFFF) < 496 && (old & 1) != 0) {
            smoke(ctx, o, 0);
            if ((t & 0xE) == 0) ctx.effect_sound(sounds[7]);
        }
        if ((t & 7) == 0) debris(ctx, o);
        plumes_step(ctx, o);
        if ((t & 2) == 0) {
            o.home_y += 1;
            o.home_x ^= (ctx.random >> 8) & 3;
        }
        return;
    }
    // Once the timer is out, the second hull's art and parts replace the first's, part 8 (if
    // present) is set to state 4, step becomes 1, and the rise begins with 80 ticks.
    draw_hull(ctx, HULL_B);
    build_parts(ctx, o, parts.second_hull);
    if (Effect* p = parts::part(ctx.effects, 8)) part_state(*p) = 4;
    retire_steered(ctx);
    o.step = 1;
    o.work[work::POOL] = parts.signed_words[3];
    o.home_x = signed_words[2];
    o.home_y = signed_words[3];
    set_sway(sway_x, o.work[work::SWAY_X_PHASE], byte_byte_words[2]);
    set_sway(sway_y, o.work[work::SWAY_Y_PHASE], byte_byte_words[3]);
    t = 0;
    phase = 80;
    ctx.effect_sound(bytes[3]);
    ctx.palette_op(PaletteOp::fill_line(WHITE, 3));
    go(o, 48);
}

void Boss4::second_hull_rise(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& phase = o.work[work::PHASE];
    std::int32_t& sway_x = o.work[work::SWAY_X];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    // Here TIMER counts stages in fours, not time.
    switch (t) {
    case 0:
        // 80 ticks at -2 raise the hull 160 units, and then part 0's rise starts.
        phase -= 1;
        o.home_y -= 2;
        if (phase == 0) {
            start_rise(ctx, o, 0);
            t = 4;
        }
        return;
    case 4:
    case 8: {
        Effect* p = parts::part(ctx.effects, t == 4 ? 0 : 1);
        const std::uint16_t s = p != nullptr ? part_state(*p) : 0;
        // The hull bobs with the rising part: up every fourth tick while the part goes up (state
        // 8), and down every other tick while it comes back (state 12).
        if (s == 8 && (o.timer_b & 3u) == 0) o.home_y -= 1;
        if (s == 12 && (o.timer_b & 1u) == 0) o.home_y += 1;
        // A rise that is back at rest starts part 1's rise (after part 0's) and moves to the next
        // stage.
        if (s == 0) {
            ctx.sounds.push_back(voice);
            if (t == 4) start_rise(ctx, o, 1);
            t += 4;
        }
        return;
    }
    case 12:
        if (approach(ctx.effects, parts.pose, 2)) return;
        if (Effect* p = parts::part(ctx.effects, 0)) {
            // Part 0 becomes a reaching arm with count intro_hand_over, and part 1 becomes a
            // target part.
            p->role = 16;
            p->count = intro_hand_over;
        }
        if (Effect* p = parts::part(ctx.effects, 1)) p->role = 12;
        ctx.effect_sound(bytes[4]);
        t = 16;
        return;
    case 16: {
        // The || runs the four-part pose only once the three-part pose reports that nothing moved.
        if (approach(ctx.effects, parts.pose, 3) || approach(ctx.effects, parts.pose, 4)) return;
        t = 20;
        return;
    }
    case 20: {
        const std::int32_t ax = amplitude(sway_x), ay = amplitude(sway_y);
        if (ax < 8) set_amplitude(sway_x, ax + 1);
        if (ay < 32) set_amplitude(sway_y, ay + 1);
        if (o.home_y != 320) o.home_y -= 1;
        // The stage ends when the sway amplitudes reach 8 and 32 and home_y reaches 320.
        if (amplitude(sway_x) == 8 && amplitude(sway_y) == 32 && o.home_y == 320) t = 24;
        return;
    }
    default: {
        const bool odd = (enemies::random::next(ctx.random) & 1u) != 0;
        // Step 1, set by the sinking, leads to shelling, step 3 leads to bombing, and step 2 leads
        // to a reach or a strafe at random.
        go(o, o.step == 2 ? (odd ? 100 : 116) : o.step == 3 ? 68 : 52);
        return;
    }
    }
}

void Boss4::shelling_start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    if (shots_out(ctx)) return;
    // The pose moves before the home_y step, so both move in the same tick, and both must be
    // finished before the voice plays.
    const bool moved = approach_list(ctx, 0);
    toward(o.home_y, 336, 2);
    if (moved || o.home_y != 336) return;
    ctx.sounds.push_back(voice);
    t = 544;
    go(o, 56);
}

void Boss4::shelling(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    t = wrap::sub32(t, 1);
    const std::int32_t low = t & 0xFF;
    // From 544 (0x220), shells fire at low bytes 0x1C and 0x10 in each 256 block, and at low byte
    // 0 the timer jumps ahead, so 0x200 becomes (0x200|0xA0)-256 = 0x1A0. That gives three pairs
    // of shells before zero ends the routine with 64 ticks of shelling_end.
    if (t == 0) {
        t = 64;
        go(o, 60);
    } else if (low == 16 || low == 28) {
        Effect* p = parts::part(ctx.effects, 1);
        // Part 1 recoils by signed_words[11] and neg_2e65e with each shell; if it is not in state
        // 4, the shelling ends at once.
        if (p != nullptr && part_state(*p) == 4) {
            p->origin_x = wrap::add32(p->origin_x, parts.signed_words[11]);
            p->origin_y = wrap::add32(p->origin_y, parts.neg_2e65e);
            shell2(ctx, o);
        } else {
            t = 64;
            go(o, 60);
        }
    } else {
        // Between shots, bit 7 of t+64 chooses pose 1 or pose 0.
        const bool second = ((t + 64) & 0x80) != 0;
        if (low == 0) t = (t | 0xA0) - 256;
        approach_list(ctx, second ? 1 : 0);
    }
}

void Boss4::shelling_end(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& sway_x = o.work[work::SWAY_X];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    // Both amplitudes drop together while the x amplitude is nonzero.
    if (amplitude(sway_x) != 0) {
        set_amplitude(sway_x, amplitude(sway_x) - 1);
        set_amplitude(sway_y, amplitude(sway_y) - 1);
    }
    toward(o.home_y, 352, 2);
    // Pose 2 replaces pose 1 once part 1 is destroyed, and the 64-tick count runs only after the
    // pose is reached.
    if (approach_list(ctx, destroyed(ctx, 1) ? 2 : 1)) return;
    const std::int32_t old = t;
    t = wrap::sub32(t, 1);
    if (old == 1) {
        t = 1808;
        go(o, 64);
    }
}

void Boss4::bombing_approach(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    // Each condition returns until it is met, in this order: no shots out, home_y at 448, the pose
    // (4 if part 1 is gone, else 3), home_x at 64, and a y amplitude of 32.
    if (shots_out(ctx)) return;
    if (o.home_y < 448) {
        o.home_y += 1;
        return;
    }
    if (approach_list(ctx, destroyed(ctx, 1) ? 4 : 3)) return;
    if (o.home_x > 64) {
        o.home_x -= 3;
        return;
    }
    {
        std::int32_t ay = amplitude(sway_y);
        toward(ay, 32, 1);
        set_amplitude(sway_y, ay);
        if (ay != 32) return;
    }
    sway_y = 8 * 256 + 32;
    t = 1808;
    go(o, 72);
}

void Boss4::bombing(enemies::ctx::Ctx& ctx, Enemy& o) const {
    toward(o.home_x, 256, 1);
    toward(o.home_y, 304, 1);
    bombs(ctx, o);
    // Bombs fall every tick while home moves one unit per axis toward (256, 304).
    if (o.home_x == 256 && o.home_y == 304) go(o, 68);
}

void Boss4::bombing_retreat(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    if (approach_list(ctx, destroyed(ctx, 1) ? 2 : 1)) return;
    if (o.home_y > 320) {
        o.home_y -= 2;
        return;
    }
    if (o.home_x < 256) {
        o.home_x += 2;
        bombs(ctx, o);
        return;
    }
    // 32 ticks for spread_approach to count down.
    t = 32;
    go(o, 124);
}

void Boss4::reach_approach(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& sway_x = o.work[work::SWAY_X];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    if (o.home_x != 304) o.home_x += 1;
    if (o.home_y != 320) o.home_y -= 1;
    if (amplitude(sway_x) != 0) set_amplitude(sway_x, amplitude(sway_x) - 1);
    if (amplitude(sway_y) > 15) set_amplitude(sway_y, amplitude(sway_y) - 1);
    // All four conditions must hold before the reach pose runs, and a destroyed part 0 skips the
    // pose.
    if (amplitude(sway_x) != 0 || amplitude(sway_y) > 15 || o.home_x != 304 || o.home_y != 320) return;
    if (!destroyed(ctx, 0) && approach_list(ctx, 5)) return;
    t = 320;
    go(o, 104);
}

void Boss4::reach(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    t = wrap::sub32(t, 1);
    // If destroyed is false, part 0 exists, so p below is not null.
    if (!destroyed(ctx, 0) && t != 0) {
        Effect* p = parts::part(ctx.effects, 0);
        // Counting down from 320, the low byte is zero only at 256, when a resting part 0 is
        // snapped to offsets[6][0] and set to reach (state 4).
        if ((t & 0xFF) == 0 && part_state(*p) == 0 && !parts.offsets[6].empty()) {
            p->origin_x = parts.offsets[6][0].first;
            p->origin_y = parts.offsets[6][0].second;
            part_state(*p) = 4;
            ctx.effect_sound(parts.moveq_bytes[2]);
        }
        // Pose 6 runs during the low 32 ticks of each 256.
        if ((t & 0xFF) <= 31) approach_list(ctx, 6);
        return;
    }
    t = 128;
    go(o, 108);
}

void Boss4::strafe_ready(enemies::ctx::Ctx&, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    t = 128;
    go(o, 108);
}

void Boss4::strafe_approach(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    if (o.home_y > 319) {
        o.home_y -= 1;
        return;
    }
    if (approach_list(ctx, 7)) return;
    const std::int32_t old = t;
    t = wrap::sub32(t, 1);
    // After the pose, the hull moves right 3 a tick for 128 ticks, cut short if part 0 is
    // destroyed.
    if (old == 1 || destroyed(ctx, 0)) {
        t = 192;
        go(o, 112);
    } else {
        o.home_x += 3;
    }
}

void Boss4::strafing(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    t = wrap::sub32(t, 1);
    if (t == 0) {
        t = 128;
        go(o, 84);
        return;
    }
    Effect* p = parts::part(ctx.effects, 0);
    // The strafe pauses while part 0 is busy; a missing part 0 does not pause it.
    if (p != nullptr && part_state(*p) != 0) return;
    if ((t & 3) == 0) strafe(ctx, o);
    if ((t & 1) == 0) {
        if (Effect* q = parts::part(ctx.effects, 0)) {
            // Alternate ticks xor part 0's offset by 2 and 1, which shakes it.
            q->origin_x ^= 2;
            q->origin_y ^= 1;
        }
    }
    o.home_x -= 3;
}

void Boss4::spread_approach(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    std::int32_t& sway_y = o.work[work::SWAY_Y];
    if (shots_out(ctx)) return;
    if (o.home_y < 416) {
        o.home_y += 1;
        return;
    }
    // After reaching 416, the y amplitude drops toward 15 while bombing_retreat's 32 ticks run
    // out.
    if (amplitude(sway_y) > 15) set_amplitude(sway_y, amplitude(sway_y) - 1);
    const std::int32_t old = t;
    t = wrap::sub32(t, 1);
    if (old == 1) {
        t = 256;
        ctx.effect_sound(sounds[5]);
        start_spread_charge(ctx, o);
        go(o, 128);
    }
}

void Boss4::wreck_drift(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    ctx.boss.forced_event = BOSS_MODE;
    t = wrap::sub32(t, 1);
    if (o.home_x < -72) {
        ctx.palette_op(PaletteOp::fill_line(WHITE, 2));
        t = 128;
        go(o, 136);
        return;
    }
    // DRIFT drops by one every 16 ticks, so the drift to the left keeps growing.
    o.home_x = wrap::add32(o.home_x, o.work[work::DRIFT]);
    if ((t & 7) == 0) {
        const std::uint16_t r = enemies::random::next(ctx.random);
        explode_with(ctx, wrap::add32(o.x, wrap::asr(sign8(r), 1)), o.y, sounds[8]);
    }
    if ((t & 15) == 0) {
        o.work[work::DRIFT] -= 1;
        o.home_y += 1;
    }
    if ((t & 3) == 0) smoke(ctx, o, 0);
}

void Boss4::fade_out(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& t = o.work[work::TIMER];
    ctx.boss.forced_event = BOSS_MODE;
    t = wrap::sub32(t, 1);
    // Every 8 ticks the palette takes one step toward stage 2.
    if ((t & 7) == 0) ctx.palette_op(PaletteOp::step_to_stage(2));
    // At zero the steered effects are retired, the next substage begins and the hull stops moving.
    if (t <= 0) {
        retire_steered(ctx);
        ctx.next_substage();
        o.lingering = 0;
        o.vx = o.vy = o.ax = o.ay = 0;
    }
}

}  // namespace bosses::boss4
