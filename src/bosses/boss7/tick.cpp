// The round-7 boss's tick: the beam segments taken back, the prologue (the
// arena's bounds, strikes, pending hits, the player's special moves, the
// guard), one routine, its attached-object program, weapons and shadows,
// and the after-images of a fast attack.

#include <algorithm>
#include <cstdlib>

#include "base/wrap.hpp"
#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/state.hpp"
#include "enemies/ctx.hpp"
#include "enemies/round7/beam_cleanup.hpp"

namespace bosses::boss7 {

namespace {

using play::objects::Enemy;
namespace signals = play::hits::signals;
using work::at;

}  // namespace

// Each tick `update` takes back the beam segments, runs `prologue` once the routine has left
// START, then runs the routine, the attached-object program, the weapons and the shadows, and last
// adds after-images and holds health. `prologue` keeps the boss inside the arena and reports its
// strike on the player. It then consumes the hit that `hit` and `hit_by` answered, reacts to the
// player's special poses, runs the guard and counts down the COUNTERS byte timers. The work words
// FLAGS, COUNTERS, STAMINA and GUARD_TIME carry the fight between ticks. Outside the stamina phase
// every hit drains STAMINA rather than health.
std::string Boss7::label(std::uint16_t) const { return "Boss7 $33102"; }

void Boss7::activate(enemies::ctx::Ctx&, Enemy& o, const play::spawns::Spawn&) const {
    o.state = play::objects::ACTIVE;
}

std::uint8_t Boss7::hit(const Enemy& o) const {
    // Any FLAGS bit in the 0x500 mask makes the boss immune in every routine.
    if ((work::bits(o, work::FLAGS) & 0x500u) != 0) return 0;
    switch (o.routine) {
    case routine::DECIDE:
    case routine::PARRY: return 2;
    case routine::ATTACK:
        // Two attack mappings answer like DECIDE and PARRY. Other attack frames answer 1 in the
        // second phase and 3 before it.
        if (o.mapping == w<0x342FA>() || o.mapping == w<0x34302>()) return 2;
        return (work::bits(o, work::FLAGS) & flag::SECOND_PHASE) != 0 ? 1 : 3;
    default: return 0;
    }
}

std::uint8_t Boss7::hit_by(const Enemy& o, std::uint16_t, std::uint8_t) const { return hit(o); }

void Boss7::dying(enemies::ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                  const game::terrain::Terrain& terrain) const {
    // A dying boss runs the full tick, so its routine and weapons keep going.
    update(ctx, o, spawn, terrain);
}

void Boss7::update(enemies::ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                   const game::terrain::Terrain& terrain) const {
    enemies::round7::beam_cannon::remove_segments(ctx.projectiles, ctx.current);
    // In START no clamping, hit handling or guard runs.
    if (o.routine != routine::START) prologue(ctx, o, terrain);
    run_routine(ctx, o);
    run_program(ctx, o);
    weapons(ctx, o);
    shadows(ctx, o);
    // Abs is taken in 64 bits, so an `INT32_MIN` speed cannot overflow. A fast attack leaves an
    // image on ages 0, 3, 6 and so on, and none on ages 1 and 2.
    if (o.routine == routine::ATTACK && std::abs(std::int64_t{o.vx}) >= 0x80000 && o.age % 3 == 0) {
        play::objects::Effect e = play::objects::Effect::pushed(AFTER_IMAGE_KIND);
        e.x = o.x;
        e.y = o.y;
        e.mapping = o.mapping;
        // The effect update counts an after-image's life down in `count`.
        e.count = 6;
        e.art_word = 0x2000;
        e.facing = o.facing;
        ctx.effects.push_back(e);
    }
    // Health goes back to HELD_HEALTH each tick, so `pending_hit` can read the last hit's damage
    // as HELD_HEALTH minus health.
    if ((work::bits(o, work::FLAGS) & flag::STAMINA_PHASE) == 0 && o.live()) o.health = HELD_HEALTH;
}

void Boss7::prologue(enemies::ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    // If the right edge wraps below home_x, the upper bound becomes home_x. That keeps `clamp`'s
    // lo <= hi rule and pins the boss at home_x.
    const std::int32_t right = wrap::add32(o.home_x, arena_width());
    if (o.x < o.home_x || o.x > right) {
        o.x = std::clamp(o.x, o.home_x, std::max(o.home_x, right));
        o.vx = 0;
        o.ax = 0;
    }
    if (terrain.solid_at(o.x, o.y)) {
        // Clearing the low three bits snaps y down to a multiple of 8, for example 0x13 becomes
        // 0x10.
        o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~7u);
        o.vy = 0;
        o.ay = 0;
    }
    // The strike is tested before the pending hit, on the position after the clamp.
    strike_test(ctx, o);
    pending_hit(ctx, o);
    const std::uint32_t flags = work::bits(o, work::FLAGS);
    const bool fighting = o.routine == routine::DECIDE || o.routine == routine::ATTACK || o.routine == routine::PARRY;
    // Pose 66 is excluded. A reacting boss teleports if it stands in object-solid terrain, and
    // otherwise loses 8 stamina and is knocked back.
    if (fighting && (flags & flag::SECOND_PHASE) == 0 && ctx.pose && (*ctx.pose == 65 || *ctx.pose >= 67)) {
        if (terrain.object_solid_at(o.x, o.y, o.priority != 0)) {
            o.routine = routine::TELEPORT;
            at(o, work::SUB) = 0;
            // Only the animation's low byte changes.
            work::set_bits(o, work::ANIMATION, (work::bits(o, work::ANIMATION) & ~0xFFu) | 16u);
            work::set_bits(o, work::FLAGS, flags | flag::RESTART);
            o.mapping = 0;
        } else {
            at(o, work::STAMINA) = wrap::sub32(at(o, work::STAMINA), 8);
            face_player(ctx, o);
            knock_back(ctx, o);
        }
    }
    guard(ctx, o, terrain);
    // Bits 8-15 (hit streak window) and 16-23 (clank cooldown) each count down by one per tick and
    // stop at zero. For example, 0x020300 becomes 0x010200.
    std::uint32_t c = work::bits(o, work::COUNTERS);
    if ((c & 0xFF00u) != 0) c -= 0x100u;
    if ((c & 0xFF0000u) != 0) c -= 0x10000u;
    work::set_bits(o, work::COUNTERS, c);
}

void Boss7::strike_test(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    const std::uint32_t flags = work::bits(o, work::FLAGS);
    // Only the first overlap in a tick is reported, because `strike_hit` stays set.
    if ((flags & flag::IMMUNE) != 0 || o.routine == routine::PHASE_CHANGE) return;
    if (o.routine == routine::ATTACK && (flags & flag::ARMED) != 0) {
        if (at(o, work::SUB) == 4) return;
        const Animation& a = animation(static_cast<std::uint32_t>(k<0x33B42>()));
        // An armed attack does not strike on the last two frames of that animation, nor when SUB
        // is 4. An empty animation skips this frame test.
        if (!a.empty() && (o.mapping == a.back().mapping || o.mapping == static_cast<std::uint16_t>(a.back().mapping - 1u)))
            return;
    }
    if (o.state == play::objects::WAITING) return;
    // A dying boss strikes only while bit 0 of lingering is set.
    if (o.state == play::objects::DYING && (o.lingering & 1u) == 0) return;
    if (ctx.boss.strike_hit != 0 || !ctx.boss.attack_box) return;
    const combat::mapping::Box box = combat::mapping::mapping_hitbox(ctx.mappings, o.mapping, o.x, o.y, o.facing != 0);
    if (!box.overlaps(*ctx.boss.attack_box)) return;
    const bool parrying = o.mapping == static_cast<std::uint16_t>(parry_mapping() + 1u) ||
                          o.mapping == static_cast<std::uint16_t>(parry_mapping() + 2u);
    // Kind 2 marks a strike made from the two frames after `parry_mapping()`.
    ctx.boss.strike_hit = 1;
    ctx.boss.strike_kind = parrying ? 2 : 1;
}

void Boss7::pending_hit(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const std::uint8_t answer = o.hit_result;
    if (answer == play::objects::HIT_NONE) return;
    // The result is cleared so the hit is handled once. A flashing boss becomes active again.
    o.hit_result = play::objects::HIT_NONE;
    if (o.state == play::objects::FLASHING) o.state = play::objects::ACTIVE;
    std::uint32_t flags = work::bits(o, work::FLAGS);
    std::uint32_t c = work::bits(o, work::COUNTERS);
    if (answer == play::objects::HIT_DEFLECTED) {
        if (o.routine == routine::DECIDE) face_player(ctx, o);
        // The clank sparks and sounds only when its cooldown is zero, then reloads it, so a rapid
        // series of deflections clanks once per cooldown.
        if ((c & 0xFF0000u) == 0) {
            c |= (static_cast<std::uint32_t>(clank_cooldown()) & 0xFFu) << 16;
            ctx.spark(o, false);
            ctx.effect_sound(b<0x3439F>());
        }
        if ((o.routine == routine::DECIDE || o.routine == routine::PARRY) && (flags & flag::DEFAULT_PARRY) == 0) {
            o.routine = routine::PARRY;
            face_player(ctx, o);
            at(o, work::GUARD_TIME) = 30;
            // The parry tally in bits 0-3 counts deflections from marked poses, and a missing pose
            // is read as pose 20. Two marked deflections in a row give 0+1=1, which selects a
            // height animation, and then 1+1=2, which plays the default parry and sets
            // DEFAULT_PARRY. DEFAULT_PARRY closes this branch.
            const std::uint32_t n = marked(ctx.pose.value_or(20)) ? 1 : 0;
            const std::uint32_t old = c & 0xFu;
            c = (c & ~0xFu) | ((old + n) & 0xFu);
            if (n + old < 2) {
                // The 16-bit difference picks one of two animations against a threshold. A
                // negative difference wraps large and picks the second.
                const auto height = static_cast<std::uint16_t>(static_cast<std::uint32_t>(o.y) -
                                                               static_cast<std::uint32_t>(parry(ctx, o)));
                const std::int32_t a = height < static_cast<std::uint32_t>(k<0x342D2>()) ? k<0x342C4>() : k<0x342D8>();
                work::set_bits(o, work::ANIMATION, static_cast<std::uint32_t>(a));
                flags |= flag::RESTART;
            } else {
                work::set_bits(o, work::ANIMATION, static_cast<std::uint32_t>(k<0x342B6>()));
                flags |= flag::DEFAULT_PARRY | flag::RESTART;
                play_byte(ctx, b<0x342BB>());
            }
        }
        work::set_bits(o, work::FLAGS, flags);
        work::set_bits(o, work::COUNTERS, c);
        return;
    }
    const bool stamina_phase = (flags & flag::STAMINA_PHASE) != 0;
    // With HELD_HEALTH at 100 and health at 97 after the hit, d is 3 outside the stamina phase.
    const std::int32_t d = stamina_phase ? wrap::add32(wrap::sub32(at(o, work::STAMINA), o.health), 1)
                                         : static_cast<std::int32_t>(HELD_HEALTH) - o.health;
    at(o, work::GUARD_TIME) = 15;
    o.cooldown = o.mapping == w<0x342FA>() ? w<0x34632>() : w<0x34626>();
    // In the stamina phase STAMINA follows health minus one. The second phase leaves it untouched.
    // A negative d takes nothing.
    if ((flags & flag::SECOND_PHASE) == 0)
        at(o, work::STAMINA) = stamina_phase ? std::int32_t{o.health} - 1
                                             : wrap::sub32(at(o, work::STAMINA), std::max(d, 0));
    // The streak in bits 4-7 grows only while the window in bits 8-15 is still open, and otherwise
    // restarts at 1. It is capped at 15, and the window is reloaded on every hit. For example,
    // with the window open and a streak of 2, the streak becomes 3.
    std::uint32_t hits = (c & 0xFF00u) != 0 ? ((c >> 4) & 0xFu) + 1 : 1;
    hits = std::min<std::uint32_t>(hits, 15);
    c = (c & ~0xFFF0u) | (hits << 4) | ((static_cast<std::uint32_t>(k<0x3459F>()) & 0xFFu) << 8);
    work::set_bits(o, work::COUNTERS, c);
    if (at(o, work::STAMINA) < 0 || static_cast<std::int32_t>(hits) >= k<0x345B9>()) {
        face_player(ctx, o);
        knock_back(ctx, o);
    }
}

// Poses beyond the table and byte values other than 1 are never marked.
bool Boss7::marked(std::size_t pose) const { return pose < reactions.size() && reactions[pose] == 1; }

void Boss7::guard(enemies::ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    std::int32_t& guard = at(o, work::GUARD_TIME);
    if (guard <= 0 || o.cooldown != 0) return;
    const std::int64_t d = std::llabs(std::int64_t{ctx.player_x} - o.x);
    // The guard pose within 128 pixels keeps GUARD_TIME at 1, so it never expires. Beyond that
    // range the guard ends. Any other pose counts it down by one per tick.
    if (ctx.pose == GUARD_POSE) {
        if (d < 128) {
            guard = 1;
            if (d < 112) push_test(ctx, terrain);
        } else {
            guard = 0;
        }
    } else {
        --guard;
    }
    if (marked(ctx.pose.value_or(1)) && d < 111) push_test(ctx, terrain);
}

void Boss7::push_test(enemies::ctx::Ctx& ctx, const game::terrain::Terrain& terrain) const {
    // The probe sits half the attack box's width plus 2 to the boss's side of the reference x,
    // using 15 without a box. Object-solid terrain there, one pixel above, blocks the shove.
    const std::int32_t half = ctx.boss.attack_box ? ctx.boss.attack_box->half_width : 15;
    const std::int32_t reach = wrap::add32(half, 2);
    const bool side = ctx.boss.side != 0;
    const std::int32_t x = side ? wrap::add32(ctx.boss.reference_x, reach) : wrap::sub32(ctx.boss.reference_x, reach);
    if (terrain.object_solid_at(x, wrap::sub32(ctx.boss.reference_y, 1), ctx.current_priority() != 0)) return;
    ctx.signals.push_back(play::hits::build(signals::ShovePlayer{side ? 2 : -2}));
}

void Boss7::face_player(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    // When the x values are equal, the boss faces 1.
    o.facing = ctx.player_x >= o.x ? 1 : 0;
}

void Boss7::knock_back(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    o.routine = routine::KNOCKED_BACK;
    const std::int32_t s = k<0x345D0>();
    // The boss is thrown away from the player: with the player to its left, vx is +s.
    o.vx = ctx.player_x < o.x ? s : wrap::neg32(s);
    o.vy = k<0x345E4>();
    o.ay = k<0x33660>();
    o.ax = 0;
    at(o, work::TIMER) = k<0x345F6>();
}

}  // namespace bosses::boss7
