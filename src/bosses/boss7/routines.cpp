// The round-7 boss's routines, one step a tick: the drop into the arena, the
// shine, deciding and attacking, the parry, the change into the second
// phase, the teleport, being knocked back, dying and the end.

#include <algorithm>
#include <cstdlib>

#include "base/wrap.hpp"
#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/state.hpp"
#include "enemies/palette.hpp"
#include "enemies/palette.hpp"
#include "enemies/ctx.hpp"
#include "enemies/round7/beam_cleanup.hpp"
#include "play/random.hpp"

namespace bosses::boss7 {

namespace {

using play::objects::Enemy;
using play::hits::PaletteOp;
namespace signals = play::hits::signals;
using work::at;

// The mapping shown once the boss enters CAUGHT.
constexpr std::uint16_t CAUGHT_MAPPING = 760;
// The teleport lands TELEPORT_OFFSET from the player and is clamped to camera_x + 32 .. camera_x +
// 288.
constexpr std::int32_t TELEPORT_OFFSET = 40;
constexpr std::int32_t TELEPORT_LEFT = 32, TELEPORT_RIGHT = 288;
constexpr std::uint8_t SHINE_UP_KIND = 3, SHINE_DOWN_KIND = 7;
constexpr std::uint16_t FINAL_FLAGS = 0x1002, END_FLAGS = 0x1000;
// The white and shine levels are 4-bit fields, so 15 is their top.
constexpr std::uint32_t LEVEL_MAX = 15;

// The player poses the hook's catch puts the player in.
bool caught_pose(const enemies::ctx::Ctx& ctx) {
    // With no pose the player is never caught.
    if (!ctx.pose) return false;
    const std::size_t p = *ctx.pose;
    return p == 41 || p == 42 || p == 43 || p == 46;
}

// level and set_level read and write a 4-bit field of PHASE_BITS at `shift`. set_level keeps the
// other bits and drops any bits of v above the fourth. Example: set_level(o, 12, 5) on 0x0F00
// gives 0x5F00.
std::uint32_t level(const Enemy& o, unsigned shift) { return (work::bits(o, work::PHASE_BITS) >> shift) & 0xFu; }
void set_level(Enemy& o, unsigned shift, std::uint32_t v) {
    const std::uint32_t b = work::bits(o, work::PHASE_BITS) & ~(0xFu << shift);
    work::set_bits(o, work::PHASE_BITS, b | ((v & 0xFu) << shift));
}
// The shifts of the white level and the shine level inside PHASE_BITS.
constexpr unsigned WHITE = 8, SHINE_LEVEL = 12;

}  // namespace

// Sets RESTART, so the first animate in DECIDE plays the current animation word from frame 0.
void Boss7::to_decide(Enemy& o) const {
    o.routine = routine::DECIDE;
    at(o, work::TIMER) = decide_time();
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
}

// Forces event 5 on every call, unless the player is in a caught pose.
void Boss7::mode5(enemies::ctx::Ctx& ctx) const {
    if (!caught_pose(ctx)) ctx.boss.forced_event = 5;
}

// CAUGHT has no method of its own: each tick it only sends the end flags and forces event 6. Any
// routine number not listed runs end.
void Boss7::run_routine(enemies::ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case routine::START: start(ctx, o); break;
    case routine::DROP_IN: drop_in(ctx, o); break;
    case routine::SHINE: shine(ctx, o); break;
    case routine::DECIDE: decide(ctx, o); break;
    case routine::ATTACK: attack(ctx, o); break;
    case routine::PARRY: parry_routine(ctx, o); break;
    case routine::PHASE_CHANGE: phase_change(ctx, o); break;
    case routine::TELEPORT: teleport(ctx, o); break;
    case routine::KNOCKED_BACK: knocked_back(ctx, o); break;
    case routine::DYING: die(ctx, o); break;
    case routine::CAUGHT:
        ctx.signals.push_back(play::hits::build(signals::GameFlags{END_FLAGS}));
        ctx.boss.forced_event = 6;
        break;
    default: end(ctx, o); break;
    }
}

// Clears the whole work area and all motion except ay, places the boss at the camera's y with the
// start gravity, and sets a restarting animation. It holds health at HELD_HEALTH and hands over to
// DROP_IN after this single tick.
void Boss7::start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode5(ctx);
    o.work = {};
    o.vx = o.vy = o.ax = 0;
    o.y = ctx.camera_y;
    o.ay = start_gravity();
    o.home_x = wrap::add32(ctx.camera_x, home_offset());
    work::set_bits(o, work::ANIMATION, static_cast<std::uint32_t>(start_animation()));
    work::set_bits(o, work::FLAGS, flag::RESTART);
    at(o, work::STAMINA) = start_stamina();
    o.mapping = start_mapping();
    o.health = HELD_HEALTH;
    o.routine = routine::DROP_IN;
    ctx.palette_op(PaletteOp::set_line(start_palette, 1));
}

// Waits while vy is nonzero, capping speeds each tick, then plays the landing animation. When that
// ends, it zeroes the shine state and moves to SHINE.
void Boss7::drop_in(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode5(ctx);
    cap_speeds(o);
    if (o.vy != 0) return;
    animate(o);
    if (!ended(o)) return;
    o.routine = routine::SHINE;
    at(o, work::TIMER) = 0;
    at(o, work::SUB) = 0;
    at(o, work::SHINE) = 0;
    at(o, work::TOGGLE) = 0;
    ctx.effect_sound(b<0x331FB>());
}

void Boss7::shine(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& sub = at(o, work::SUB);
    std::int32_t& shine = at(o, work::SHINE);
    std::int32_t& step = at(o, work::SHINE_STEP);
    std::int32_t& timer = at(o, work::TIMER);
    // Checked before the switch, so the backdrop goes out on the same tick as sub-step 2's art
    // signal.
    if (sub == 2) ctx.palette_op(PaletteOp::backdrop(b<0x34E3>()));
    mode5(ctx);
    // Sent every tick with the values from before this tick's update; the up kind is used while
    // sub ≤ 1.
    ctx.signals.push_back(play::hits::build(signals::PlaneWindow{
        sub <= 1 ? SHINE_UP_KIND : SHINE_DOWN_KIND, static_cast<std::uint16_t>(shine), static_cast<std::uint16_t>(step)}));
    // Advances 32 a tick and wraps within 16 bits, e.g. 65504 becomes 0.
    step = static_cast<std::int32_t>(static_cast<std::uint16_t>(step + 32));
    static const PaletteOp::Colours DARK{};
    switch (sub) {
    case 0:
        shine = std::min(shine + 256, 0x7F00);
        // From 0x7D00 the value rises to 0x7E00, and (0x7E00 + 256) / 256 = 127 > 126 moves it to
        // sub-step 1, so the 0x7F00 cap is not reached when rising from 0.
        if ((shine + 256) / 256 > 126) {
            timer = 0;
            sub = 1;
        }
        break;
    case 1: {
        std::int32_t& toggle = at(o, work::TOGGLE);
        // Starting at 0x7E00, the value falls 256 a tick to 0x5000, the first value inside
        // 256..0x50FF, then rises back to 32256 (0x7E00). It swings between those two values.
        if (toggle == 0) {
            shine -= 256;
            if (shine >= 256 && shine <= 0x50FF) toggle = 1;
        } else {
            shine += 256;
            if (shine >= 32256 && shine <= 65279) toggle = 0;
        }
        if ((++timer & 7) == 0) {
            // Level 15 is reached after 15 steps of 8 ticks each, 120 ticks in all.
            const std::uint32_t l = std::min(level(o, SHINE_LEVEL) + 1, LEVEL_MAX);
            set_level(o, SHINE_LEVEL, l);
            ctx.fade_palette(2, DARK);
            ctx.fade_palette(3, DARK);
            if (l >= LEVEL_MAX) sub = 2;
        }
        break;
    }
    case 2:
        ctx.signals.push_back(play::hits::build(signals::BossArt{SHINE_ART}));
        shine = 0;
        timer = 0;
        sub = 3;
        break;
    default:
        if ((++timer & 7) == 0) {
            // The level drops, floored at 0, and the shine ends when the level before this step
            // was 1 or 0.
            const std::uint32_t l = level(o, SHINE_LEVEL);
            set_level(o, SHINE_LEVEL, l == 0 ? 0 : l - 1);
            ctx.restore_palette(2);
            ctx.restore_palette(3);
            if (l <= 1) {
                sub = 0;
                to_decide(o);
            }
        }
        break;
    }
}

// Checks in order each tick: a caught pose sends the boss to CAUGHT with all motion stopped; if
// armed, an allowed lunge starts at once. Otherwise the timer falls by 3 a tick when armed or 1
// when not, and an attack is picked once it goes below 0. Example: armed with timer 5, it goes 2,
// then -1, and the attack starts on the second tick.
void Boss7::decide(enemies::ctx::Ctx& ctx, Enemy& o) const {
    animate(o);
    if (caught_pose(ctx)) {
        face_player(ctx, o);
        o.routine = routine::CAUGHT;
        o.vx = o.vy = o.ax = o.ay = 0;
        o.mapping = CAUGHT_MAPPING;
        return;
    }
    std::uint32_t flags = work::bits(o, work::FLAGS);
    const bool armed = (flags & flag::ARMED) != 0;
    if (armed && lunge_allowed(ctx, o)) {
        lunge(ctx, o);
        return;
    }
    std::int32_t& timer = at(o, work::TIMER);
    timer = wrap::sub32(timer, armed ? 3 : 1);
    if (timer >= 0) return;
    o.routine = routine::ATTACK;
    const std::int64_t d = std::llabs(std::int64_t{ctx.player_x} - o.x);
    // Clears STRUCK and leaves RESTART set.
    flags = (flags & ~(flag::RESTART | flag::STRUCK)) | flag::RESTART;
    work::set_bits(o, work::FLAGS, flags);
    if (d < near_distance()) {
        close_attack(ctx, o);
        return;
    }
    if (armed) {
        // The parity of the value from before the advance picks the attack: odd gives sub-step 8
        // with PENDING, even gives sub-step 16 with its step reset.
        const std::uint16_t before = ctx.random;
        enemies::random::next(ctx.random);
        if ((before & 1u) != 0) {
            at(o, work::SUB) = 8;
            set_animation(o, k<0x332D6>());
            work::set_bits(o, work::FLAGS, flags | flag::PENDING);
        } else {
            at(o, work::SUB) = 16;
            set_animation(o, k<0x332EC>());
            at(o, work::ATTACK_STEP) = 0;
        }
    } else {
        at(o, work::SUB) = 4;
        set_animation(o, k<0x332B4>());
    }
}

// Starts attack sub-step 0 with the near animation facing the player, and dashes only when the
// player is at least far_distance away.
void Boss7::close_attack(enemies::ctx::Ctx& ctx, Enemy& o) const {
    at(o, work::SUB) = 0;
    set_animation(o, near_animation());
    face_player(ctx, o);
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
    if (std::llabs(std::int64_t{ctx.player_x} - o.x) >= far_distance()) dash(ctx, o);
    play_byte(ctx, b<0x3329D>());
}

void Boss7::dash(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    // vx takes dash_speed when the player is left of the boss and its negation otherwise.
    o.vx = ctx.player_x < o.x ? dash_speed : wrap::neg32(dash_speed);
    o.mapping = dash_mapping;
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART | flag::PENDING);
}

bool Boss7::lunge_allowed(const enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // Needs the boss's player flag set and the player closer than lunge_distance.
    return ctx.boss.player_flag != 0 && std::llabs(std::int64_t{ctx.player_x} - o.x) < lunge_distance();
}

void Boss7::lunge(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    face_player(ctx, o);
    o.routine = routine::ATTACK;
    at(o, work::SUB) = 4;
    const std::uint32_t word = work::bits(o, work::ANIMATION);
    // Keeps the current frame index (bits 8..15) and takes the rest of the word from the lunge
    // animation.
    work::set_bits(o, work::ANIMATION, (static_cast<std::uint32_t>(lunge_animation()) & ~0xFF00u) | (word & 0xFF00u));
    std::uint32_t flags = work::bits(o, work::FLAGS) & ~(flag::ENDED | flag::STRUCK);
    // LUNGING is part of IMMUNE, so the lunge starts immune.
    work::set_bits(o, work::FLAGS, flags | flag::RESTART | flag::LUNGING);
    const std::int32_t s = k<0x3446E>();
    o.vx = ctx.player_x < o.x ? wrap::neg32(s) : s;
}

// While the boss is nearly still (|vx| under one whole unit), DEFAULT_PARRY is set and the
// animation has not ended, one mapping plays a sound on its last tick; any other mapping reports a
// strike at 10 ticks left. When the player's pose equals GUARD_POSE, the routine returns before
// zeroing vx, so the boss keeps sliding. Once the animation ends, the parry count (low 4 bits of
// COUNTERS) and DEFAULT_PARRY are cleared.
void Boss7::parry_routine(enemies::ctx::Ctx& ctx, Enemy& o) const {
    animate(o);
    std::uint32_t flags = work::bits(o, work::FLAGS);
    if (std::abs(std::int64_t{o.vx}) < 0x10000 && (flags & flag::DEFAULT_PARRY) != 0 && (flags & flag::ENDED) == 0) {
        if (o.mapping == w<0x33C7C>()) {
            if (ticks_left(o) == 1) play_byte(ctx, b<0x33C8B>());
        } else if (ticks_left(o) == 10) {
            ctx.boss.strike_hit = 1;
            ctx.boss.strike_kind = 0;
        }
    }
    if (ctx.pose == GUARD_POSE) return;
    o.vx = 0;
    if ((flags & flag::ENDED) == 0) return;
    work::set_bits(o, work::COUNTERS, work::bits(o, work::COUNTERS) & ~0xFu);
    work::set_bits(o, work::FLAGS, flags & ~flag::DEFAULT_PARRY);
    to_decide(o);
}

// In sub-step 0, with the retreat unused and the player near, the boss retreats into attack
// sub-step 12. Otherwise, with the player flag clear, it pushes a shadow effect and starts
// whitening; if neither holds, it waits. Sub-step 4 raises the white level every white_step ticks
// until 15. Sub-step 8 lowers it again and ends by starting the EFFECT program. The default step
// waits for STRUCK, then arms the boss and returns to DECIDE.
void Boss7::phase_change(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& sub = at(o, work::SUB);
    std::int32_t& timer = at(o, work::TIMER);
    std::uint32_t flags = work::bits(o, work::FLAGS);
    switch (sub) {
    case 0:
        if ((flags & flag::RETREAT_USED) == 0 && std::llabs(std::int64_t{ctx.player_x} - o.x) < retreat_distance()) {
            face_player(ctx, o);
            o.routine = routine::ATTACK;
            sub = 12;
            set_animation(o, k<0x333A8>());
            work::set_bits(o, work::FLAGS, flags | flag::RESTART | flag::RETREAT_USED);
        } else if (ctx.boss.player_flag == 0) {
            mode5(ctx);
            sub = 4;
            o.mapping = w<0x33D46>();
            play::objects::Effect e = play::objects::Effect::pushed(SHADOW_KIND);
            e.x = e.origin_x = o.x;
            e.y = e.origin_y = o.y;
            e.art_word = 0x2000;
            e.stage = 2;
            e.kind_arg = 1;
            ctx.effects.push_back(e);
            face_player(ctx, o);
            work::set_bits(o, work::FLAGS, flags & ~(flag::SECOND_PHASE | flag::RETREAT_USED));
            timer = white_step();
            ctx.effect_sound(b<0x33D82>());
        }
        break;
    case 4:
        // Counting down before the step means each level change takes white_step ticks.
        if (--timer > 0) break;
        timer = white_step();
        if (level(o, WHITE) < LEVEL_MAX) {
            set_level(o, WHITE, level(o, WHITE) + 1);
            palette::fade_white_lines(ctx, 1, 3);
        }
        if (level(o, WHITE) >= LEVEL_MAX) sub = 8;
        break;
    case 8: {
        if (--timer > 0) break;
        timer = white_step();
        const std::uint32_t l = level(o, WHITE);
        set_level(o, WHITE, l == 0 ? 0 : l - 1);
        ctx.fade_palette(1, flash_palette);
        ctx.restore_palette(2);
        ctx.restore_palette(3);
        if (l > 1) break;
        sub = 12;
        o.mapping = w<0x33E8E>();
        for (play::objects::Effect& e : ctx.effects) {
            // Marks only the first shadow effect found on frame 0.
            if (e.kind == SHADOW_KIND && e.frame == 0) {
                e.flags = static_cast<std::uint16_t>(e.flags | 4u);
                break;
            }
        }
        start_program(o, program::EFFECT, o.x, o.y, false);
        ctx.effect_sound(b<0x33EAC>());
        break;
    }
    default:
        if ((flags & flag::STRUCK) == 0) break;
        work::set_bits(o, work::FLAGS, flags | flag::ARMED);
        work::set_bits(o, work::COUNTERS, work::bits(o, work::COUNTERS) & ~0xFu);
        ctx.signals.push_back(play::hits::build(signals::BossArt{SECOND_PHASE_ART}));
        sub = 0;
        to_decide(o);
        break;
    }
}

// In sub-step 0 the boss waits while the pose is above 63 or the player flag is set, then stops,
// keeps only ARMED and STAMINA_PHASE and reappears by the player. Example: camera_x 0 with
// player_x 10 facing 1 gives -30, clamped to 32.
void Boss7::teleport(enemies::ctx::Ctx& ctx, Enemy& o) const {
    face_player(ctx, o);
    std::int32_t& sub = at(o, work::SUB);
    if (sub == 0) {
        if ((ctx.pose && *ctx.pose > 63) || ctx.boss.player_flag != 0) return;
        o.vx = o.vy = o.ax = o.ay = 0;
        at(o, work::OBJECT_STATE) = 0;
        work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) & (flag::ARMED | flag::STAMINA_PHASE));
        sub = 4;
        o.y = ctx.player_y;
        const std::int32_t x = ctx.player_facing == 0 ? wrap::add32(ctx.player_x, TELEPORT_OFFSET)
                                                      : wrap::sub32(ctx.player_x, TELEPORT_OFFSET);
        o.x = std::clamp(x, wrap::add32(ctx.camera_x, TELEPORT_LEFT), wrap::add32(ctx.camera_x, TELEPORT_RIGHT));
        // Word 16 selects animation 4 with index 0 and 0 ticks left; with RESTART cleared, the
        // first animate goes straight to frame 1.
        work::set_bits(o, work::ANIMATION, 16);
        return;
    }
    animate(o);
    // From 20 ticks left upward, odd ticks hide the boss, so it flickers in.
    if (ticks_left(o) >= 20 && (ticks_left(o) & 1u) != 0) o.mapping = 0;
    if (!ended(o)) return;
    o.routine = routine::ATTACK;
    sub = 0;
    set_animation(o, near_animation());
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
    if (std::llabs(std::int64_t{ctx.player_x} - o.x) >= far_distance()) dash(ctx, o);
    play_byte(ctx, b<0x3329D>());
}

// Counts the timer down first, then waits until vy and ay are both 0. Non-negative stamina returns
// to DECIDE. Negative stamina in the stamina phase starts the immune final attack. Negative
// stamina before it starts PHASE_CHANGE with stamina refilled, and health leaves HELD_HEALTH for
// stamina + 1.
void Boss7::knocked_back(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& timer = at(o, work::TIMER);
    if (timer > 0) {
        --timer;
        return;
    }
    o.mapping = w<0x33FD2>();
    cap_speeds(o);
    if (o.vy != 0 || o.ay != 0) return;
    at(o, work::SUB) = 0;
    at(o, work::ATTACK_STEP) = 0;
    work::set_bits(o, work::COUNTERS, work::bits(o, work::COUNTERS) & ~0xFu);
    o.vx = o.vy = o.ax = o.ay = 0;
    face_player(ctx, o);
    const std::uint32_t flags = work::bits(o, work::FLAGS);
    if (at(o, work::STAMINA) >= 0) {
        to_decide(o);
    } else if ((flags & flag::STAMINA_PHASE) != 0) {
        o.routine = routine::ATTACK;
        at(o, work::SUB) = 20;
        set_animation(o, k<0x34044>());
        work::set_bits(o, work::FLAGS, flags | flag::RESTART | flag::FINAL_ATTACK);
    } else {
        o.routine = routine::PHASE_CHANGE;
        work::set_bits(o, work::FLAGS, flags | flag::SECOND_PHASE | flag::STAMINA_PHASE);
        at(o, work::STAMINA) = k<0x34017>();
        o.health = static_cast<std::uint16_t>(k<0x34017>() + 1);
        o.mapping = frame_base;
    }
}

// Each tick it sends the final flags, and every k<0x34092>() ticks it whitens one level until 15,
// then moves to END. Each tick it also pushes one debris effect per nonzero-duration frame of the
// death animation, all at one random screen spot, each starting after the frames before it.
// Example: durations 4 and 6 give timers {4, 1} and {6, 5}.
void Boss7::die(enemies::ctx::Ctx& ctx, Enemy& o) const {
    ctx.signals.push_back(play::hits::build(signals::GameFlags{FINAL_FLAGS}));
    ctx.boss.forced_event = 6;
    std::int32_t& timer = at(o, work::TIMER);
    if (--timer <= 0) {
        timer = k<0x34092>();
        if (level(o, WHITE) < LEVEL_MAX) {
            set_level(o, WHITE, level(o, WHITE) + 1);
            palette::fade_white_lines(ctx, 1, 3);
        }
        if (level(o, WHITE) >= LEVEL_MAX) {
            o.routine = routine::END;
            timer = 0;
            ctx.effect_sound(b<0x340FF>());
        }
    }
    const std::uint16_t r1 = enemies::random::next(ctx.random);
    const std::uint16_t r2 = enemies::random::next(ctx.random);
    static const Animation none;
    const Animation& a = death_animation() < animations.size() ? animations[death_animation()] : none;
    std::uint32_t total = 0;
    for (const Frame& f : a) {
        if (f.duration == 0) continue;
        play::objects::Effect e = play::objects::Effect::pushed(DEBRIS_KIND);
        e.x = wrap::add32(ctx.camera_x, r1 % 320);
        e.y = wrap::add32(ctx.camera_y, r2 % 224);
        e.mapping = f.mapping;
        e.timers = {f.duration, static_cast<std::uint16_t>(total + 1)};
        e.art_word = 0x2000;
        ctx.effects.push_back(e);
        total += f.duration;
    }
    std::int32_t& toggle = at(o, work::TOGGLE);
    // The count wraps at 256, and the sound plays every 8th tick.
    toggle = static_cast<std::int32_t>(static_cast<std::uint8_t>(toggle + 1));
    if ((toggle & 7) == 0) ctx.effect_sound(b<0x34127>());
}

// Counts the timer up each tick. The substage advances on each tick where bit 7 turns on, e.g. 127
// to 128, which comes 128 ticks after die leaves the timer at 0. It then hides and stops the boss.
void Boss7::end(enemies::ctx::Ctx& ctx, Enemy& o) const {
    ctx.signals.push_back(play::hits::build(signals::GameFlags{END_FLAGS}));
    ctx.boss.forced_event = 6;
    std::int32_t& timer = at(o, work::TIMER);
    const std::int32_t before = timer;
    timer = wrap::add32(timer, 1);
    if ((before & 0x80) != 0 || (timer & 0x80) == 0) return;
    ctx.next_substage();
    o.lingering = 0;
    o.mapping = 0;
    o.vx = o.vy = o.ax = o.ay = 0;
}

}  // namespace bosses::boss7
