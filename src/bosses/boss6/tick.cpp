// The doorway figure's tick: the decoy check, falling debris, the hit flash
// and hits, its projectiles' programs, the attack check, the routine, the
// stored box and the decoy.

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "base/wrap.hpp"
#include "bosses/boss6/boss6.hpp"
#include "bosses/boss6/state.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/hits.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/hits.hpp"
#include "play/random.hpp"

namespace bosses::boss6 {

namespace {

using play::objects::BreakEffect;
using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
using enemies::ctx::Ctx;
using wrap::add32;
using wrap::sub32;

// Ticks a shot-down decoy keeps fading. decoy() reads the count before lowering it and clears the
// station when it reaches 0, so the copy is drawn at counts 20 to 2 (19 ticks) and hidden on the
// odd ones, 19 down to 3 (9 ticks).
constexpr std::int32_t DECOY_FADE_TICKS = 20;
// debris() raises DEBRIS_COUNT each eligible tick and drops one piece when it reaches 32, then
// restarts from 0, so pieces fall once every 32 ticks.
constexpr std::int32_t DEBRIS_PERIOD = 32;
constexpr std::uint16_t DEBRIS_MAPPING = 747;
constexpr std::uint8_t DEBRIS_KIND = 19;
// Guard ticks set after a first-phase hurt that leaves health above phase_health; GUARD_TICKS
// covers the other hurt and kill cases. While GUARD is above 0, hit() returns 0 and the NEEDLES
// and ROCKS attack checks are skipped.
constexpr std::int32_t FIRST_GUARD = 25;
constexpr std::int32_t GUARD_TICKS = 20;

// Back to the routine a hit interrupted, its count kept; a hit while
// standing pauses instead.
void resume(Enemy& o) {
    // A hit interrupted while standing goes to PAUSE with its count restarted. Any other routine
    // gets its number back with COUNT untouched, so it continues from the tick where the hit
    // stopped it.
    if (o.previous_routine == STAND) {
        o.routine = PAUSE;
        word(o, work::COUNT) = 0;
        return;
    }
    o.routine = o.previous_routine;
}

}  // namespace

std::string Boss6::label(std::uint16_t) const { return fmt::format("Boss6 ${:05X}", ROUTINE); }

std::uint8_t Boss6::hit(const Enemy& o) const {
    // Nothing can be hit while the mapping is 0 (nothing drawn) or while a guard is running.
    if (o.mapping == 0 || o.work[work::GUARD] > 0) return 0;
    // In the first phase (step 0 or 1), only STAND and NEEDLES can be hit, and both answer 3. The
    // switch below holds only from phase 2 on.
    if (o.step <= 1) return o.routine == STAND || o.routine == NEEDLES ? 3 : 0;
    switch (o.routine) {
    case STAND:
    case ROCKS:
    case LEAP:
    case PAUSE: return 3;
    case NEEDLES: return 2;
    default: return 0;
    }
}

std::uint8_t Boss6::hit_by(const Enemy& o, std::uint16_t, std::uint8_t) const { return hit(o); }

// The order matters: the decoy check reads the projectile and DECOY_OPEN that decoy() left at the
// end of the last tick, so it must run before decoy() rebuilds them.
void Boss6::update(Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    // A decoy that was open last tick and is no longer standing was shot down.
    const bool standing = std::any_of(ctx.projectiles.begin(), ctx.projectiles.end(), [&](const Projectile& p) {
        // The decoy is recognised as a live projectile of this object whose lifetime is DECOY.
        return p.owner == ctx.current && p.lifetime == DECOY && p.alive != 0;
    });
    // Fading starts only if the decoy was open last tick and its station is still set. A station
    // of -1 means no decoy, so nothing restarts the fade.
    if (!standing && word(o, work::DECOY_OPEN) == 1 && word(o, work::DECOY_STATION) >= 0)
        word(o, work::DECOY_FADE) = DECOY_FADE_TICKS;
    // Cleared each tick; decoy() sets it again only when it draws an open decoy.
    word(o, work::DECOY_OPEN) = 0;
    clean_up(ctx);

    debris(ctx, o);
    // The flash level is 3 throughout the first phase. Later it is (health - 1) >> 2, with 0 at
    // zero health. For example, health 9 gives 2 and health 4 gives 0.
    const std::uint32_t level = first_phase(o) ? 3u : o.health == 0 ? 0u : (o.health - 1u) >> 2;
    palette::Flasher{flash_colours}.step(ctx, word(o, work::FLASH), health_palette, level);
    hits(ctx, o);
    // Counted down after hits(), so a guard that hits() has just set already loses one tick on
    // this same tick.
    if (word(o, work::GUARD) > 0) --word(o, work::GUARD);
    programs(ctx, o);

    // t is the count before this tick's increment and is what run_routine receives; n is the count
    // after it.
    const std::int32_t t = word(o, work::COUNT);
    const std::int32_t n = add32(t, 1);
    word(o, work::COUNT) = n;

    const bool first = first_phase(o);
    const bool guarded = word(o, work::GUARD) != 0;
    // The attack box is tested only in these poses. STAND counts for its first 31 ticks only,
    // NEEDLES only in phase 1, and ROCKS only in phase 2; NEEDLES and ROCKS are also skipped under
    // guard.
    if ((o.routine == STAND && n < 32) || (o.routine == NEEDLES && first && !guarded) ||
        (o.routine == ROCKS && !first && !guarded) || ((o.routine == LEAP || o.routine == PAUSE) && !first))
        attack_check(ctx, o);

    // Standing ends when the count reaches 32. In phase 2 the facing flips and the first turn
    // frame is shown; in phase 1 the base mapping is shown. Both then go to VANISH with the count
    // reset.
    if (o.routine == STAND && n >= 32) {
        if (!first) flip(o.facing);
        o.mapping = first ? base_mapping : turn_frames.front();
        go(o, VANISH);
    } else {
        run_routine(ctx, o, terrain, t);
    }
    // Stored after the routine so the box matches the mapping this tick's routine has chosen.
    store_box(ctx, o);
    decoy(ctx, o);
}

void Boss6::hits(Ctx& ctx, Enemy& o) const {
    const std::uint8_t r = ctx.process_hit(o);
    // Every hit result other than none or deflected restarts the flash.
    if (r != play::objects::HIT_NONE && r != play::objects::HIT_DEFLECTED) word(o, work::FLASH) = flash_ticks;
    const bool first = first_phase(o);
    // A killing hit in phase 1 clears the decoy station and blinks out. In phase 2 it goes back to
    // the interrupted routine.
    if (o.routine == FATAL && r == play::objects::HIT_KILLED) {
        word(o, work::BEATEN) = 1;
        word(o, work::GUARD) = GUARD_TICKS;
        if (first) {
            word(o, work::DECOY_STATION) = -1;
            go(o, BLINK_OUT);
        } else {
            resume(o);
        }
    } else if (o.routine == HURT && r == play::objects::HIT_HURT) {
        if (first) {
            word(o, work::DECOY_STATION) = -1;
            // A first-phase hurt that leaves health above phase_health recoils under the longer
            // guard. Otherwise the boss blinks out.
            if (o.health > phase_health) {
                word(o, work::GUARD) = FIRST_GUARD;
                go(o, RECOIL);
            } else {
                go(o, BLINK_OUT);
            }
        } else {
            word(o, work::GUARD) = GUARD_TICKS;
            resume(o);
        }
    }
}

void Boss6::debris(Ctx& ctx, Enemy& o) const {
    // Debris falls only from step 2 on, and not during INTERLUDE or once BEATEN is set; the period
    // counter is also frozen then.
    if (o.routine == INTERLUDE || word(o, work::BEATEN) != 0 || o.step < 2) return;
    if (++word(o, work::DEBRIS_COUNT) != DEBRIS_PERIOD) return;
    word(o, work::DEBRIS_COUNT) = 0;
    // Three draws in a fixed order advance the shared random state. r2 places the piece 0 to 319
    // pixels right of the camera, r1's low bit picks one of two fall speeds, and r3's low bit
    // picks the flags value.
    const std::uint16_t r1 = enemies::random::next(ctx.random);
    const std::uint16_t r2 = enemies::random::next(ctx.random);
    const std::uint16_t r3 = enemies::random::next(ctx.random);
    Effect e = effect(DEBRIS_KIND);
    e.x = e.origin_x = add32(ctx.camera_x, r2 % 320);
    e.y = e.origin_y = ctx.camera_y;
    e.vy = (r1 & 1u) != 0 ? 0xA000 : 0x14000;
    e.mapping = DEBRIS_MAPPING;
    e.art_word = 0x4000;
    e.flags = (r3 & 1u) != 0 ? 0x40 : 0;
    ctx.effects.push_back(e);
}

void Boss6::attack_check(Ctx& ctx, const Enemy& o) const {
    const auto found = ctx.mappings.find(o.mapping);
    // Skipped when the mapping has no entry, when another object already met the attack box this
    // tick, or when there is no attack box.
    if (found == ctx.mappings.end() || ctx.boss.attack_met != 0 || !ctx.boss.attack_box) return;
    const combat::mapping::Mapping& m = found->second;
    // The box centre is mirrored about x by facing, and about y when art word bit 0x1000 is set.
    // The vertical offset is box_y - 16, and LEAP adds 16 to the half-height.
    const std::int32_t cx = o.facing != 0 ? sub32(o.x, m.box_x) : add32(o.x, m.box_x);
    const bool flipped = o.art_word && (*o.art_word & 0x1000) != 0;
    const std::int32_t oy = sub32(m.box_y, 16);
    const std::int32_t cy = flipped ? sub32(o.y, oy) : add32(o.y, oy);
    const std::int64_t hw = m.box_half_width;
    const std::int64_t hh = std::int64_t{m.box_half_height} + (o.routine == LEAP ? 16 : 0);
    const combat::mapping::Box& a = *ctx.boss.attack_box;
    // This is a strict overlap test on each axis. For example, a.x 100, cx 120, hw 8 and
    // a.half_width 15 give 20 < 23, which overlaps; touching edges do not.
    if (std::llabs(std::int64_t{a.x} - cx) < hw + a.half_width && std::llabs(std::int64_t{a.y} - cy) < hh + a.half_height) {
        ctx.boss.attack_met = 1;
        ctx.boss.attack_mark = 1;
    }
}

void Boss6::store_box(const Ctx& ctx, Enemy& o) const {
    const auto found = ctx.mappings.find(o.mapping);
    if (found == ctx.mappings.end()) {
        // An unknown mapping leaves no stored box at all, rather than a zero one.
        o.stored_box.reset();
        return;
    }
    const combat::mapping::Mapping& m = found->second;
    // This is the same box attack_check uses, but unmirrored: it is stored relative to the object
    // with box_x as given.
    o.stored_box = combat::mapping::Box{m.box_x, sub32(m.box_y, 16), static_cast<std::int32_t>(m.box_half_width),
                                        static_cast<std::int32_t>(m.box_half_height) + (o.routine == LEAP ? 16 : 0)};
}

void Boss6::decoy(Ctx& ctx, Enemy& o) const {
    const std::int32_t s = word(o, work::DECOY_STATION);
    // The decoy exists only in phase 1, outside BLINK_OUT, while the station is 0 or more. Its
    // position is the station offset from the camera.
    if (!first_phase(o) || o.routine == BLINK_OUT || s < 0) return;
    std::int32_t y = add32(ctx.camera_y, station(s).second);
    const std::int32_t count = word(o, work::COUNT);
    // During ENTRY the decoy starts rise_ticks pixels low and rises one pixel a tick. For example,
    // rise_ticks 30 at count 10 puts it 20 pixels below its station.
    if (o.routine == ENTRY && count <= rise_ticks) y = add32(y, sub32(rise_ticks, count));
    // With mapping 0 nothing is drawn, the fade is not counted, and DECOY_OPEN stays at the 0
    // update() wrote.
    if (o.mapping == 0) return;
    const std::int32_t x = add32(ctx.camera_x, station(s).first);
    std::int32_t& fade = word(o, work::DECOY_FADE);
    const std::int32_t fading = fade;
    bool open = false;
    // A fading decoy is never open. When its count runs out, the station is cleared and nothing is
    // pushed.
    if (fade > 0) {
        if (--fade == 0) {
            word(o, work::DECOY_STATION) = -1;
            return;
        }
    } else {
        open = o.routine == STAND || o.routine == NEEDLES;
    }
    word(o, work::DECOY_OPEN) = open ? 1 : 0;

    const std::uint8_t mirror = word(o, work::DECOY_FACING) != 0 ? 1 : 0;
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = x;
    p.y = y;
    p.mapping = o.mapping;
    p.facing = mirror;
    play::objects::CycleFrame frame{o.mapping, mirror, 0};
    // All four cycle frames repeat the boss's current mapping and mirror, so the decoy shows the
    // boss's current frame.
    p.frame_cycle = std::array<play::objects::CycleFrame, 4>{frame, frame, frame, frame};
    p.box_mode = 2;
    const auto found = ctx.mappings.find(o.mapping);
    if (found != ctx.mappings.end()) {
        const combat::mapping::Mapping& m = found->second;
        // Mirroring negates box_x; otherwise this box matches store_box.
        p.box = combat::mapping::Box{mirror != 0 ? wrap::neg32(m.box_x) : m.box_x, sub32(m.box_y, 16),
                                     static_cast<std::int32_t>(m.box_half_width),
                                     static_cast<std::int32_t>(m.box_half_height) + (o.routine == LEAP ? 16 : 0)};
    }
    p.art_word = 0x2000;
    p.lifetime = DECOY;
    p.hostile = 1;
    p.contact_damage = 1;
    p.contact = 0;
    p.pass_through = 1;
    // Whether the decoy is open decides both its bounced flag and whether it breaks into a piece.
    p.bounced = open ? 0 : 1;
    p.no_contact = 1;
    p.break_effect.tag = open ? BreakEffect::PIECE : BreakEffect::NONE;
    // Hidden on odd fade counts, which makes the fading decoy blink.
    p.hidden = fading > 0 && fading % 2 == 1 ? 1 : 0;
    // A new decoy projectile is pushed on each tick it is drawn; the check at the top of update()
    // looks for it on the next tick.
    ctx.push_projectile_unchecked(std::move(p));
}

}  // namespace bosses::boss6
