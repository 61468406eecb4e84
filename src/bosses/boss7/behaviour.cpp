/*
 * Drives Boss7 each tick and holds its non-attack routines. update() removes beam segments, runs
 * prologue (arena clamp, ground snap, strike report, hit handling, pose reactions, guard, counter
 * decay), then the routine, program, weapons and shadows. Outside the stamina phase health is put
 * back to HELD_HEALTH every tick, so damage is read as the drop below it and charged to the
 * STAMINA work word. The routines run START → DROP_IN → SHINE → DECIDE, then ATTACK, PARRY,
 * TELEPORT and KNOCKED_BACK, with PHASE_CHANGE, DYING, END and CAUGHT later. COUNTERS packs 4-bit
 * parry and hit counts, an 8-bit hit window, an 8-bit clank cooldown and a 2-bit alternation;
 * PHASE_BITS holds two 4-bit fade levels.
 */
#include <algorithm>
#include <cstdlib>

#include "base/wrap.hpp"
#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/common.hpp"
#include "bosses/boss7/work.hpp"
#include "enemies/palette.hpp"
#include "enemies/ctx.hpp"
#include "enemies/round7/beam_cleanup.hpp"

namespace bosses::boss7 {

namespace {

using combat::objects::Enemy;
using combat::hits::PaletteOp;
namespace signals = combat::hits::signals;
using work::at;

// Health is rewritten to this each tick until the stamina phase, so pending_hit can measure a hit
// as HELD_HEALTH minus health.
constexpr std::uint16_t HELD_HEALTH = 0x4000;
constexpr std::uint16_t CAUGHT_MAPPING = 760;
constexpr std::int32_t TELEPORT_OFFSET = 40;
constexpr std::int32_t TELEPORT_LEFT = 32, TELEPORT_RIGHT = 288;
constexpr std::uint8_t SHINE_UP_KIND = 3, SHINE_DOWN_KIND = 7;
constexpr std::uint16_t FINAL_FLAGS = 0x1002, END_FLAGS = 0x1000;
constexpr std::uint32_t LEVEL_MAX = 15;
constexpr std::uint8_t GUARD_POSE = 29;

// The player poses the hook's catch puts the player in.
bool caught_pose(const enemies::ctx::Ctx& ctx) {
    // With no pose known, the player is never taken as caught.
    if (!ctx.pose) return false;
    const std::size_t p = *ctx.pose;
    return p == 41 || p == 42 || p == 43 || p == 46;
}

// Fade levels are 4-bit fields of PHASE_BITS at shifts 8 and 12. set_level keeps only 4 bits, so a
// value of 17 is stored as 1.
std::uint32_t level(const Enemy& o, unsigned shift) { return (work::bits(o, work::PHASE_BITS) >> shift) & 0xFu; }
void set_level(Enemy& o, unsigned shift, std::uint32_t v) {
    const std::uint32_t b = work::bits(o, work::PHASE_BITS) & ~(0xFu << shift);
    work::set_bits(o, work::PHASE_BITS, b | ((v & 0xFu) << shift));
}
constexpr unsigned WHITE = 8, SHINE_LEVEL = 12;

}  // namespace

std::string Boss7::label(std::uint16_t) const { return "Boss7 $33102"; }

void Boss7::activate(enemies::ctx::Ctx&, Enemy& o, const combat::spawns::Spawn&) const {
    o.state = combat::objects::ACTIVE;
}

std::uint8_t Boss7::hit(const Enemy& o) const {
    // While either FLAGS bit in 0x500 is set, the boss cannot be hit in any routine.
    if ((work::bits(o, work::FLAGS) & 0x500u) != 0) return 0;
    switch (o.routine) {
    case routine::DECIDE:
    case routine::PARRY: return 2;
    case routine::ATTACK:
        // In ATTACK these two mappings answer 2 in both phases; other mappings answer 1 in the
        // second phase and 3 before it.
        if (o.mapping == w<0x342FA>() || o.mapping == w<0x34302>()) return 2;
        return (work::bits(o, work::FLAGS) & flag::SECOND_PHASE) != 0 ? 1 : 3;
    default: return 0;
    }
}

std::uint8_t Boss7::hit_by(const Enemy& o, std::uint16_t, std::uint8_t) const { return hit(o); }

void Boss7::dying(enemies::ctx::Ctx& ctx, Enemy& o, const combat::spawns::Spawn& spawn,
                  const game::terrain::Terrain& terrain) const {
    // Dying runs the same tick as update.
    update(ctx, o, spawn, terrain);
}

void Boss7::update(enemies::ctx::Ctx& ctx, Enemy& o, const combat::spawns::Spawn&,
                   const game::terrain::Terrain& terrain) const {
    enemies::round7::beam_cannon::remove_segments(ctx.projectiles, ctx.current);
    // START skips the prologue so that start() can first clear the work words.
    if (o.routine != routine::START) prologue(ctx, o, terrain);
    run_routine(ctx, o);
    run_program(ctx, o);
    weapons(ctx, o);
    shadows(ctx, o);
    // An after-image is dropped every third tick of age while attacking at 8 pixels a tick or more
    // in either direction.
    if (o.routine == routine::ATTACK && std::abs(std::int64_t{o.vx}) >= 0x80000 && o.age % 3 == 0) {
        combat::objects::Effect e = combat::objects::Effect::pushed(AFTER_IMAGE_KIND);
        e.x = o.x;
        e.y = o.y;
        e.mapping = o.mapping;
        // The effect update counts an after-image's life down in `count`.
        e.count = 6;
        e.art_word = 0x2000;
        e.facing = o.facing;
        ctx.effects.push_back(e);
    }
    if ((work::bits(o, work::FLAGS) & flag::STAMINA_PHASE) == 0 && o.live()) o.health = HELD_HEALTH;
}

void Boss7::prologue(enemies::ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    const std::int32_t right = wrap::add32(o.home_x, arena_width());
    if (o.x < o.home_x || o.x > right) {
        // x is clamped into [home_x, home_x + arena_width], and its speed and acceleration are
        // zeroed. max() keeps the range valid if the width is negative. For example, home 100,
        // width 200 and x 350 give 300.
        o.x = std::clamp(o.x, o.home_x, std::max(o.home_x, right));
        o.vx = 0;
        o.ax = 0;
    }
    if (terrain.solid_at(o.x, o.y)) {
        // The boss is snapped down to a multiple of 8 inside solid ground, so y 0x7D becomes 0x78.
        o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~7u);
        o.vy = 0;
        o.ay = 0;
    }
    strike_test(ctx, o);
    pending_hit(ctx, o);
    const std::uint32_t flags = work::bits(o, work::FLAGS);
    const bool fighting = o.routine == routine::DECIDE || o.routine == routine::ATTACK || o.routine == routine::PARRY;
    // In the first phase, while deciding, attacking or parrying, player poses 65 or 67 and up make
    // the boss teleport when it stands inside object-solid terrain. Otherwise they cost 8 stamina
    // and knock it back.
    if (fighting && (flags & flag::SECOND_PHASE) == 0 && ctx.pose && (*ctx.pose == 65 || *ctx.pose >= 67)) {
        if (terrain.object_solid_at(o.x, o.y, o.priority != 0)) {
            o.routine = routine::TELEPORT;
            at(o, work::SUB) = 0;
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
    // The hit window (bits 8 to 15) and clank cooldown (bits 16 to 23) each drop by one a tick
    // until they reach 0.
    std::uint32_t c = work::bits(o, work::COUNTERS);
    if ((c & 0xFF00u) != 0) c -= 0x100u;
    if ((c & 0xFF0000u) != 0) c -= 0x10000u;
    work::set_bits(o, work::COUNTERS, c);
}

void Boss7::strike_test(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    const std::uint32_t flags = work::bits(o, work::FLAGS);
    // No strike is reported while immune, during PHASE_CHANGE, during the armed lunge, or on the
    // last two frames of that animation.
    if ((flags & flag::IMMUNE) != 0 || o.routine == routine::PHASE_CHANGE) return;
    if (o.routine == routine::ATTACK && (flags & flag::ARMED) != 0) {
        if (at(o, work::SUB) == 4) return;
        const Animation& a = animation(static_cast<std::uint32_t>(k<0x33B42>()));
        if (!a.empty() && (o.mapping == a.back().mapping || o.mapping == static_cast<std::uint16_t>(a.back().mapping - 1u)))
            return;
    }
    if (o.state == combat::objects::WAITING) return;
    if (o.state == combat::objects::DYING && (o.lingering & 1u) == 0) return;
    // Only the first reporter of a tick counts, since strike_hit is already set after that.
    if (ctx.boss.strike_hit != 0 || !ctx.boss.attack_box) return;
    const combat::mapping::Box box = combat::mapping::mapping_hitbox(ctx.mappings, o.mapping, o.x, o.y, o.facing != 0);
    if (!box.overlaps(*ctx.boss.attack_box)) return;
    const bool parrying = o.mapping == static_cast<std::uint16_t>(parry_mapping() + 1u) ||
                          o.mapping == static_cast<std::uint16_t>(parry_mapping() + 2u);
    ctx.boss.strike_hit = 1;
    // Overlapping on the parry mapping's second or third frame reports kind 2; any other mapping
    // reports kind 1.
    ctx.boss.strike_kind = parrying ? 2 : 1;
}

void Boss7::pending_hit(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const std::uint8_t answer = o.hit_result;
    // Each stored hit result is handled once and then cleared.
    if (answer == combat::objects::HIT_NONE) return;
    o.hit_result = combat::objects::HIT_NONE;
    if (o.state == combat::objects::FLASHING) o.state = combat::objects::ACTIVE;
    std::uint32_t flags = work::bits(o, work::FLAGS);
    std::uint32_t c = work::bits(o, work::COUNTERS);
    if (answer == combat::objects::HIT_DEFLECTED) {
        if (o.routine == routine::DECIDE) face_player(ctx, o);
        // The clank spark and sound play only when the cooldown field is 0, and reload it.
        if ((c & 0xFF0000u) == 0) {
            c |= (static_cast<std::uint32_t>(clank_cooldown()) & 0xFFu) << 16;
            ctx.spark(o, false);
            ctx.effect_sound(b<0x3439F>());
        }
        if ((o.routine == routine::DECIDE || o.routine == routine::PARRY) && (flags & flag::DEFAULT_PARRY) == 0) {
            o.routine = routine::PARRY;
            face_player(ctx, o);
            at(o, work::GUARD_TIME) = 30;
            // A marked pose adds 1 to the 4-bit parry count; a missing pose is looked up as pose
            // 20. Below 2, the animation is chosen by height; from 2 on, the default parry with
            // its sound is used.
            const std::uint32_t n = marked(ctx.pose.value_or(20)) ? 1 : 0;
            const std::uint32_t old = c & 0xFu;
            c = (c & ~0xFu) | ((old + n) & 0xFu);
            if (n + old < 2) {
                // The height is y minus parry()'s result, cut to 16 unsigned bits before the
                // compare.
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
    // The damage taken is measured here. Outside the stamina phase it is HELD_HEALTH - health, so
    // 0x4000 → 0x3FFA is 6. In the stamina phase STAMINA is kept at health - 1, so stamina -
    // health + 1 is again the health lost.
    const std::int32_t d = stamina_phase ? wrap::add32(wrap::sub32(at(o, work::STAMINA), o.health), 1)
                                         : static_cast<std::int32_t>(HELD_HEALTH) - o.health;
    at(o, work::GUARD_TIME) = 15;
    o.cooldown = o.mapping == w<0x342FA>() ? w<0x34632>() : w<0x34626>();
    // Stamina falls only before the second phase; negative damage is treated as 0.
    if ((flags & flag::SECOND_PHASE) == 0)
        at(o, work::STAMINA) = stamina_phase ? std::int32_t{o.health} - 1
                                             : wrap::sub32(at(o, work::STAMINA), std::max(d, 0));
    // Hits inside the open window add to the count, and otherwise it restarts at 1. The count is
    // capped at 15, and each hit reloads the window.
    std::uint32_t hits = (c & 0xFF00u) != 0 ? ((c >> 4) & 0xFu) + 1 : 1;
    hits = std::min<std::uint32_t>(hits, 15);
    c = (c & ~0xFFF0u) | (hits << 4) | ((static_cast<std::uint32_t>(k<0x3459F>()) & 0xFFu) << 8);
    work::set_bits(o, work::COUNTERS, c);
    // The boss is knocked back when stamina goes below 0 or the hit count reaches the threshold.
    if (at(o, work::STAMINA) < 0 || static_cast<std::int32_t>(hits) >= k<0x345B9>()) {
        face_player(ctx, o);
        knock_back(ctx, o);
    }
}

bool Boss7::marked(std::size_t pose) const { return pose < reactions.size() && reactions[pose] == 1; }

void Boss7::guard(enemies::ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    std::int32_t& guard = at(o, work::GUARD_TIME);
    // Nothing happens while GUARD_TIME is 0 or less, or while the cooldown runs.
    if (guard <= 0 || o.cooldown != 0) return;
    const std::int64_t d = std::llabs(std::int64_t{ctx.player_x} - o.x);
    // In GUARD_POSE the timer is held at 1 within 128 pixels (with a push test under 112) and
    // dropped to 0 farther away; any other pose counts it down. A missing pose never equals
    // GUARD_POSE.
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
    // A marked pose within 111 pixels also tests a push; a missing pose is looked up as pose 1.
    if (marked(ctx.pose.value_or(1)) && d < 111) push_test(ctx, terrain);
}

void Boss7::push_test(enemies::ctx::Ctx& ctx, const game::terrain::Terrain& terrain) const {
    // The probe sits half the attack box width plus 2 pixels beyond the reference x, on the side
    // given by side. With no box the half-width is 15, so the probe is 17 pixels out.
    const std::int32_t half = ctx.boss.attack_box ? ctx.boss.attack_box->half_width : 15;
    const std::int32_t reach = wrap::add32(half, 2);
    const bool side = ctx.boss.side != 0;
    const std::int32_t x = side ? wrap::add32(ctx.boss.reference_x, reach) : wrap::sub32(ctx.boss.reference_x, reach);
    // If terrain blocks the probe one pixel above the reference y, no shove is sent.
    if (terrain.object_solid_at(x, wrap::sub32(ctx.boss.reference_y, 1), ctx.current_priority() != 0)) return;
    ctx.signals.push_back(combat::hits::build(signals::ShovePlayer{side ? 2 : -2}));
}

void Boss7::face_player(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    // A player at the same x counts as on the right.
    o.facing = ctx.player_x >= o.x ? 1 : 0;
}

void Boss7::knock_back(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    o.routine = routine::KNOCKED_BACK;
    const std::int32_t s = k<0x345D0>();
    // The knock-back speed's sign depends on which side the player is on; the delay is loaded into
    // TIMER.
    o.vx = ctx.player_x < o.x ? s : wrap::neg32(s);
    o.vy = k<0x345E4>();
    o.ay = k<0x33660>();
    o.ax = 0;
    at(o, work::TIMER) = k<0x345F6>();
}

void Boss7::to_decide(Enemy& o) const {
    o.routine = routine::DECIDE;
    // TIMER starts at decide_time, and RESTART is set.
    at(o, work::TIMER) = decide_time();
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
}

void Boss7::mode5(enemies::ctx::Ctx& ctx) const {
    // Event 5 is forced on each call unless the player is in a caught pose.
    if (!caught_pose(ctx)) ctx.boss.forced_event = 5;
}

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
        // For as long as CAUGHT lasts, END_FLAGS and event 6 are sent every tick.
        ctx.signals.push_back(combat::hits::build(signals::GameFlags{END_FLAGS}));
        ctx.boss.forced_event = 6;
        break;
    // Every routine number not listed falls through to end().
    default: end(ctx, o); break;
    }
}

void Boss7::start(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode5(ctx);
    // All work words are cleared before anything is loaded into them.
    o.work = {};
    o.vx = o.vy = o.ax = 0;
    // The boss starts at the camera's top, with gravity set and home_x placed from the camera's x.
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

void Boss7::drop_in(enemies::ctx::Ctx& ctx, Enemy& o) const {
    mode5(ctx);
    cap_speeds(o);
    // The animation does not move until the drop has stopped.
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
    if (sub == 2) ctx.palette_op(PaletteOp::backdrop(b<0x34E3>()));
    mode5(ctx);
    // A window signal is sent each tick: the up kind for sub-steps 0 and 1, the down kind after
    // that. step advances 32 a tick and wraps at 16 bits.
    ctx.signals.push_back(combat::hits::build(signals::PlaneWindow{
        sub <= 1 ? SHINE_UP_KIND : SHINE_DOWN_KIND, static_cast<std::uint16_t>(shine), static_cast<std::uint16_t>(step)}));
    step = static_cast<std::int32_t>(static_cast<std::uint16_t>(step + 32));
    static const PaletteOp::Colours DARK{};
    switch (sub) {
    case 0:
        // shine rises 256 a tick. Sub-step 1 starts once shine reaches 0x7E00, 126 ticks from 0.
        shine = std::min(shine + 256, 0x7F00);
        if ((shine + 256) / 256 > 126) {
            timer = 0;
            sub = 1;
        }
        break;
    case 1: {
        // shine swings back and forth, each bound range flipping the direction.
        std::int32_t& toggle = at(o, work::TOGGLE);
        if (toggle == 0) {
            shine -= 256;
            if (shine >= 256 && shine <= 0x50FF) toggle = 1;
        } else {
            shine += 256;
            if (shine >= 32256 && shine <= 65279) toggle = 0;
        }
        if ((++timer & 7) == 0) {
            const std::uint32_t l = std::min(level(o, SHINE_LEVEL) + 1, LEVEL_MAX);
            set_level(o, SHINE_LEVEL, l);
            ctx.fade_palette(2, DARK);
            ctx.fade_palette(3, DARK);
            if (l >= LEVEL_MAX) sub = 2;
        }
        break;
    }
    case 2:
        // Sub-step 2 lasts one tick: it swaps the art and resets shine and the timer.
        ctx.signals.push_back(combat::hits::build(signals::BossArt{SHINE_ART}));
        shine = 0;
        timer = 0;
        sub = 3;
        break;
    default:
        if ((++timer & 7) == 0) {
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

void Boss7::decide(enemies::ctx::Ctx& ctx, Enemy& o) const {
    animate(o);
    // A caught player freezes the boss in CAUGHT at once.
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
    // An armed boss counts down three times as fast; the attack starts once TIMER goes below 0.
    timer = wrap::sub32(timer, armed ? 3 : 1);
    if (timer >= 0) return;
    o.routine = routine::ATTACK;
    const std::int64_t d = std::llabs(std::int64_t{ctx.player_x} - o.x);
    // The net effect is that STRUCK is cleared and RESTART is set.
    flags = (flags & ~(flag::RESTART | flag::STRUCK)) | flag::RESTART;
    work::set_bits(o, work::FLAGS, flags);
    // Near the player the boss always attacks at close range. Otherwise, armed, the random state's
    // parity picks the dash (SUB 8) or the rising attack (SUB 16); unarmed, it uses SUB 4.
    if (d < near_distance()) {
        close_attack(ctx, o);
        return;
    }
    if (armed) {
        const std::uint16_t before = ctx.random;
        draw(ctx.random);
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

void Boss7::close_attack(enemies::ctx::Ctx& ctx, Enemy& o) const {
    at(o, work::SUB) = 0;
    set_animation(o, near_animation());
    face_player(ctx, o);
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
    // From far_distance or more, the close attack begins with a dash.
    if (std::llabs(std::int64_t{ctx.player_x} - o.x) >= far_distance()) dash(ctx, o);
    play_byte(ctx, b<0x3329D>());
}

void Boss7::dash(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    // The sign of dash_speed is flipped when the player is on the right.
    o.vx = ctx.player_x < o.x ? dash_speed : wrap::neg32(dash_speed);
    o.mapping = dash_mapping;
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART | flag::PENDING);
}

bool Boss7::lunge_allowed(const enemies::ctx::Ctx& ctx, const Enemy& o) const {
    return ctx.boss.player_flag != 0 && std::llabs(std::int64_t{ctx.player_x} - o.x) < lunge_distance();
}

void Boss7::lunge(const enemies::ctx::Ctx& ctx, Enemy& o) const {
    face_player(ctx, o);
    o.routine = routine::ATTACK;
    at(o, work::SUB) = 4;
    const std::uint32_t word = work::bits(o, work::ANIMATION);
    // The animation word keeps its current bits 8 to 15 and takes the rest from lunge_animation.
    work::set_bits(o, work::ANIMATION, (static_cast<std::uint32_t>(lunge_animation()) & ~0xFF00u) | (word & 0xFF00u));
    std::uint32_t flags = work::bits(o, work::FLAGS) & ~(flag::ENDED | flag::STRUCK);
    work::set_bits(o, work::FLAGS, flags | flag::RESTART | flag::LUNGING);
    const std::int32_t s = k<0x3446E>();
    o.vx = ctx.player_x < o.x ? wrap::neg32(s) : s;
}

void Boss7::parry_routine(enemies::ctx::Ctx& ctx, Enemy& o) const {
    animate(o);
    std::uint32_t flags = work::bits(o, work::FLAGS);
    // While nearly still (under 1 pixel a tick) in an unfinished default parry, one mapping plays
    // a sound with 1 tick left. Any other mapping reports a strike of kind 0 with 10 ticks left.
    if (std::abs(std::int64_t{o.vx}) < 0x10000 && (flags & flag::DEFAULT_PARRY) != 0 && (flags & flag::ENDED) == 0) {
        if (o.mapping == w<0x33C7C>()) {
            if (ticks_left(o) == 1) play_byte(ctx, b<0x33C8B>());
        } else if (ticks_left(o) == 10) {
            ctx.boss.strike_hit = 1;
            ctx.boss.strike_kind = 0;
        }
    }
    // While the player holds GUARD_POSE, the parry keeps its speed and does not end.
    if (ctx.pose == GUARD_POSE) return;
    o.vx = 0;
    if ((flags & flag::ENDED) == 0) return;
    // Finishing the parry clears the parry count and the default-parry flag.
    work::set_bits(o, work::COUNTERS, work::bits(o, work::COUNTERS) & ~0xFu);
    work::set_bits(o, work::FLAGS, flags & ~flag::DEFAULT_PARRY);
    to_decide(o);
}

void Boss7::phase_change(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& sub = at(o, work::SUB);
    std::int32_t& timer = at(o, work::TIMER);
    std::uint32_t flags = work::bits(o, work::FLAGS);
    switch (sub) {
    case 0:
        // Sub-step 0 first tries the single retreat jump when the player is close. Otherwise it
        // waits until player_flag is 0, then leaves a shadow, clears SECOND_PHASE and
        // RETREAT_USED, and starts fading to white.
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
            combat::objects::Effect e = combat::objects::Effect::pushed(SHADOW_KIND);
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
        // Every white_step ticks the white level rises by one until 15; line fades are applied
        // only while it is still below 15.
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
        for (combat::objects::Effect& e : ctx.effects) {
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
        // The last sub-step waits for STRUCK, then arms the boss, clears the parry count and swaps
        // to the second-phase art.
        if ((flags & flag::STRUCK) == 0) break;
        work::set_bits(o, work::FLAGS, flags | flag::ARMED);
        work::set_bits(o, work::COUNTERS, work::bits(o, work::COUNTERS) & ~0xFu);
        ctx.signals.push_back(combat::hits::build(signals::BossArt{SECOND_PHASE_ART}));
        sub = 0;
        to_decide(o);
        break;
    }
}

void Boss7::teleport(enemies::ctx::Ctx& ctx, Enemy& o) const {
    face_player(ctx, o);
    std::int32_t& sub = at(o, work::SUB);
    if (sub == 0) {
        // The teleport waits while the pose is above 63 or player_flag is set.
        if ((ctx.pose && *ctx.pose > 63) || ctx.boss.player_flag != 0) return;
        o.vx = o.vy = o.ax = o.ay = 0;
        at(o, work::OBJECT_STATE) = 0;
        // Only the ARMED and STAMINA_PHASE flags survive the teleport.
        work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) & (flag::ARMED | flag::STAMINA_PHASE));
        sub = 4;
        o.y = ctx.player_y;
        // The boss appears 40 pixels from the player on the side chosen by player_facing, clamped
        // 32 to 288 pixels from the camera's left.
        const std::int32_t x = ctx.player_facing == 0 ? wrap::add32(ctx.player_x, TELEPORT_OFFSET)
                                                      : wrap::sub32(ctx.player_x, TELEPORT_OFFSET);
        o.x = std::clamp(x, wrap::add32(ctx.camera_x, TELEPORT_LEFT), wrap::add32(ctx.camera_x, TELEPORT_RIGHT));
        work::set_bits(o, work::ANIMATION, 16);
        return;
    }
    animate(o);
    // While 20 or more ticks are left, the sprite disappears on odd counts, so it blinks in.
    if (ticks_left(o) >= 20 && (ticks_left(o) & 1u) != 0) o.mapping = 0;
    if (!ended(o)) return;
    o.routine = routine::ATTACK;
    sub = 0;
    set_animation(o, near_animation());
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
    if (std::llabs(std::int64_t{ctx.player_x} - o.x) >= far_distance()) dash(ctx, o);
    play_byte(ctx, b<0x3329D>());
}

void Boss7::knocked_back(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& timer = at(o, work::TIMER);
    // The knock-back first waits out TIMER, then falls with capped speed until it lands.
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
    // On landing, stamina of 0 or more means deciding again. In the stamina phase the final energy
    // attack follows. Otherwise the second phase starts, with health set to stamina + 1 so the
    // stamina-phase damage measure holds.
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

void Boss7::die(enemies::ctx::Ctx& ctx, Enemy& o) const {
    ctx.signals.push_back(combat::hits::build(signals::GameFlags{FINAL_FLAGS}));
    ctx.boss.forced_event = 6;
    std::int32_t& timer = at(o, work::TIMER);
    // Every k<0x34092>() ticks the white level rises; at 15 the routine becomes END.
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
    // Both draws are taken every tick, so all of a tick's debris shares one random spot within 320
    // by 224 of the camera.
    const std::uint16_t r1 = draw(ctx.random);
    const std::uint16_t r2 = draw(ctx.random);
    static const Animation none;
    const Animation& a = death_animation() < animations.size() ? animations[death_animation()] : none;
    std::uint32_t total = 0;
    for (const Frame& f : a) {
        // Zero-length frames are skipped and add nothing to the start offsets. For example,
        // durations 4 and 6 give timers {4, 1} and {6, 5}.
        if (f.duration == 0) continue;
        combat::objects::Effect e = combat::objects::Effect::pushed(DEBRIS_KIND);
        e.x = wrap::add32(ctx.camera_x, r1 % 320);
        e.y = wrap::add32(ctx.camera_y, r2 % 224);
        e.mapping = f.mapping;
        e.timers = {f.duration, static_cast<std::uint16_t>(total + 1)};
        e.art_word = 0x2000;
        ctx.effects.push_back(e);
        total += f.duration;
    }
    std::int32_t& toggle = at(o, work::TOGGLE);
    toggle = static_cast<std::int32_t>(static_cast<std::uint8_t>(toggle + 1));
    // The death sound plays every eighth tick as the byte toggle wraps.
    if ((toggle & 7) == 0) ctx.effect_sound(b<0x34127>());
}

void Boss7::end(enemies::ctx::Ctx& ctx, Enemy& o) const {
    ctx.signals.push_back(combat::hits::build(signals::GameFlags{END_FLAGS}));
    ctx.boss.forced_event = 6;
    std::int32_t& timer = at(o, work::TIMER);
    const std::int32_t before = timer;
    timer = wrap::add32(timer, 1);
    // The next substage starts only on the tick bit 7 of TIMER turns on, such as 127 → 128 — 128
    // ticks from 0 and every 256 ticks after that.
    if ((before & 0x80) != 0 || (timer & 0x80) == 0) return;
    ctx.next_substage();
    o.lingering = 0;
    o.mapping = 0;
    o.vx = o.vy = o.ax = o.ay = 0;
}

}  // namespace bosses::boss7
