/*
 * Loads the part behaviour's tables and runs both boss parts each tick, reading everything about
 * the boss from its snapshot entry. update drops a part whose parent is gone, pins it to the
 * parent and sends it to upper or lower by routine number. The upper part counts ticks since the
 * parent's command word last changed, animates charge and phase, and during a sweep fires beams
 * along an angle that sweep_after recomputes from the tick count. The lower part creates held
 * shots on a launch command, releases and aims them by delay, then emits sparkles, trails, impacts
 * and the hands' signal. Per-part state lives in the object's work slots, and each part acts only
 * on projectiles it owns.
 */
#include "bosses/boss5/parts.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "bosses/boss5/boss5.hpp"
#include "bosses/boss5/state.hpp"

namespace bosses::boss5::parts {

namespace {

// Key that ends a frame list.
constexpr std::uint16_t TERMINATOR = 0xFFFF;

}  // namespace

// Pairs are 4 bytes: a key word, then a mapping word. The key is checked first, so a terminator
// needs only its key readable. The mapping is read before the cap check, so an unreadable 16th
// mapping reports a read failure rather than the cap.
Result<FrameList> timed(rom::Image image, std::uint32_t address) {
    FrameList out;
    for (std::size_t k = 0;; ++k) {
        const std::size_t at = address + 4 * k;
        const std::uint16_t key = TRY(rom::word(image, at));
        if (key == TERMINATOR) return out;
        const std::uint16_t mapping = TRY(rom::word(image, at + 2));
        if (k == MAX_TIMED_PAIRS) return fail("unterminated animation list");
        out.push_back(Frame{key, mapping});
    }
}

// sweep_frames is a fixed six pairs with no terminator. Each launch point is a 6-byte record with
// delay at +0, dx at +2 and dy at +4, unlike the struct's field order.
Result<MechPart> MechPart::load(rom::Image image) {
    MechPart m;
    for (std::size_t k = 0; k < m.sweep_frames.size(); ++k) {
        m.sweep_frames[k].key = TRY(rom::word(image, SWEEP_FRAMES + 4 * k));
        m.sweep_frames[k].mapping = TRY(rom::word(image, SWEEP_FRAMES + 4 * k + 2));
    }
    m.idle_mapping = TRY(rom::word(image, IDLE_MAPPING));
    m.charge_frames = TRY(timed(image, CHARGE_FRAMES));
    m.phase_frames = TRY(timed(image, PHASE_FRAMES));
    m.beam_frames = TRY(timed(image, BEAM_FRAMES));
    m.sweep_sound = TRY(rom::byte(image, SWEEP_SOUND));
    m.phase_sound = TRY(rom::byte(image, PHASE_SOUND));
    for (std::size_t k = 0; k < m.launch_points.size(); ++k) {
        LaunchPoint& p = m.launch_points[k];
        p.dx = TRY(rom::signed_word(image, LAUNCH_POINTS[k] + 2u));
        p.delay = TRY(rom::word(image, LAUNCH_POINTS[k]));
        p.dy = TRY(rom::signed_word(image, LAUNCH_POINTS[k] + 4u));
    }
    m.slopes = TRY(bosses::slopes(image));
    m.half_turn = TRY(bosses::half_turn(image));
    m.launch_sound = TRY(rom::byte(image, LAUNCH_SOUND));
    for (std::size_t k = 0; k < m.turn_words.size(); ++k) m.turn_words[k] = TRY(rom::word(image, TURN_WORDS[k]));
    m.beam_flags = TRY(rom::word(image, BEAM_FLAGS));
    m.shot_flags = TRY(rom::word(image, SHOT_FLAGS));
    return m;
}

std::string MechPart::label(std::uint16_t) const { return "Enemy7C $30FAC (Boss5 parts)"; }

// Replays the sweep from angle 256, phase 0 on every call, so the cost grows with steps and no
// state is kept. Facing 0 steps by -4: steps 1..47 reach angle 68, and step 48 would hit 64, so
// phase turns 1 with the angle left at 68. Phase 1 then climbs to 444 and turns 2 at step 143.
// Phase 2 walks toward SWEEP_MIDDLE and ends on 252 or the middle.
Sweep sweep_after(std::uint32_t facing, std::int32_t steps) {
    const std::int32_t d = facing == 0 ? -4 : 4;
    const std::int32_t far = facing == 0 ? 64 : 448;
    const std::int32_t back = facing == 0 ? 448 : 64;
    Sweep s;
    for (std::int32_t k = 0; k < steps; ++k) {
        if (s.phase == 0) {
            if (s.angle + d == far) s.phase = 1;
            else s.angle += d;
        } else if (s.phase == 1) {
            if (s.angle - d == back) s.phase = 2;
            else s.angle -= d;
        } else if (s.angle == 252 || s.angle == SWEEP_MIDDLE) {
            s.ended = true;
            return s;
        } else {
            s.angle += s.angle <= SWEEP_MIDDLE ? 4 : -4;
        }
    }
    return s;
}

// Linear scan for the first key at or above value. With keys 10 and 20, values 0..10 give the
// first mapping, 11..20 the second and 21 or more give otherwise.
std::uint16_t lookup(std::span<const Frame> frames, std::uint32_t value, std::uint16_t otherwise) {
    for (const Frame& f : frames)
        if (f.key >= value) return f.mapping;
    return otherwise;
}

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
using enemies::ctx::SnapshotEntry;

// The parent's priority byte that removes its parts.
constexpr std::uint8_t PARENT_GONE = 2;
// How far below the parent the lower part sits.
constexpr std::int32_t LOWER_DROP = 56;
// Beams leave this far above the parent's y.
constexpr std::int32_t BEAM_RAISE = 32;
// A beam whose y reaches this line is removed and leaves a debris piece.
constexpr std::int32_t BEAM_FLOOR = 456;
// A shot at or past this x counts as an impact.
constexpr std::int32_t ARENA_EDGE = 448;
constexpr std::uint32_t SHOT_CAP = 16;
constexpr std::uint16_t BEAM_PARAM_A = 0x4000, BEAM_PARAM_B = 46;
constexpr std::uint16_t HELD_PARAM_A = 0x4000, HELD_PARAM_B = 0xFFFF;
constexpr std::uint16_t TRAIL_MAPPING = 0x368;
constexpr std::uint8_t IMPACT_SOUND = 18;
constexpr std::size_t IMPACT_SPARKS = 4;
// Charge, trail and impact points of one tick; the shot cap keeps them far below this.
constexpr std::size_t MAX_POINTS = 32;

using work::at;

// a and b carry a trail's param_a and param_b; charge and impact points leave them zero.
struct Point {
    std::int32_t x = 0, y = 0;
    std::uint16_t a = 0, b = 0;
};

struct Points {
    std::array<Point, MAX_POINTS> items{};
    std::size_t size = 0;
    // Points past MAX_POINTS are dropped without error.
    void add(const Point& p) {
        if (size < items.size()) items[size++] = p;
    }
    std::span<const Point> all() const { return {items.data(), size}; }
};

// ctx.current is the object whose tick is running, so each part touches only its own live
// projectiles.
bool owned(const enemies::ctx::Ctx& ctx, const Projectile& p) { return p.owner == ctx.current && p.alive != 0; }

}  // namespace

// A part is orphaned when it has no parent index, the index is past the snapshot, the parent's
// priority is PARENT_GONE or the parent is not live. It then dies with no mapping and no motion.
// Otherwise it is moved onto the parent every tick before its own work runs.
void MechPart::update(enemies::ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                      const game::terrain::Terrain& terrain) const {
    const bool orphan = !o.parent || *o.parent >= ctx.snapshot.size() ||
                        ctx.snapshot[*o.parent].priority == PARENT_GONE || !ctx.snapshot[*o.parent].live;
    if (orphan) {
        o.state = play::objects::DYING;
        o.lingering = 0;
        o.mapping = 0;
        o.vx = o.vy = o.ax = o.ay = 0;
        return;
    }
    const SnapshotEntry& parent = ctx.snapshot[*o.parent];
    const bool is_upper = o.routine < LOWER_ROUTINE;
    o.art_word = turn_words[is_upper ? 0 : 1];
    o.x = parent.x;
    o.y = is_upper ? parent.y : wrap::add32(parent.y, LOWER_DROP);
    if (is_upper) upper(ctx, o, parent);
    else lower(ctx, o, parent, terrain);
}

// n is the tick count before this tick's increment, so the first tick of a new command sees 0. A
// change of the command word latches the parent's facing into PART_FACING, so the sweep keeps its
// direction if the boss turns.
void MechPart::upper(enemies::ctx::Ctx& ctx, Enemy& o, const SnapshotEntry& parent) const {
    const std::int32_t word = parent.work[work::UPPER_COMMAND];
    const auto command = static_cast<std::uint32_t>(word) & 0xFu;
    std::int32_t n = at(o, work::COMMAND_COUNT);
    if (word != at(o, work::SEEN_COMMAND)) {
        at(o, work::PART_FACING) = parent.facing;
        at(o, work::SEEN_COMMAND) = word;
        n = 0;
    }
    at(o, work::COMMAND_COUNT) = wrap::add32(n, 1);
    // Sweep ticks after 60 take this shortcut until end_sweep sets phase 3. Once ended, later
    // ticks of the same command fall to the switch, where n past 249 keeps the idle mapping.
    if (at(o, work::SWEEP_PHASE) < 3 && n > 60 && command == SWEEP) {
        if (n > 249) end_sweep(o);
        else sweep_step(ctx, o, parent, n - 59);
    } else {
        o.facing = parent.facing;
        const auto un = static_cast<std::uint32_t>(n);
        switch (command) {
        // Charge animation for the first 60 ticks, then idle.
        case CHARGE: o.mapping = n < 60 ? lookup(charge_frames, un, idle_mapping) : idle_mapping; break;
        case SWEEP:
            if (n < 59) {
                o.mapping = lookup(charge_frames, un, idle_mapping);
            } else if (n == 59) {
                at(o, work::SWEEP_ANGLE) = SWEEP_MIDDLE;
                at(o, work::SWEEP_PHASE) = 0;
                ctx.sounds.push_back(sweep_sound);
                sweep_step(ctx, o, parent, 0);
            } else if (n <= 249) {
                sweep_step(ctx, o, parent, n - 59);
            } else {
                end_sweep(o);
            }
            break;
        case PHASE_CHANGE:
            // The phase sound plays only on the command's first tick, which shows the list's first
            // frame; later ticks look the frame up by n.
            if (n == 0) {
                ctx.sounds.push_back(phase_sound);
                o.mapping = phase_frames.empty() ? 0 : phase_frames.front().mapping;
            } else {
                o.mapping = lookup(phase_frames, un, 0);
            }
            break;
        default: o.mapping = idle_mapping; break;
        }
    }
    // Runs every upper tick whatever the command, so beams already fired keep animating and dying
    // after the sweep ends.
    beams(ctx);
}

void MechPart::end_sweep(Enemy& o) const {
    at(o, work::SWEEP_PHASE) = 3;
    o.mapping = idle_mapping;
}

void MechPart::sweep_step(enemies::ctx::Ctx& ctx, Enemy& o, const SnapshotEntry& parent, std::int32_t steps) const {
    // The sweep is rebuilt from the tick count and the latched facing, not from the angle stored
    // last tick.
    const Sweep s = sweep_after(static_cast<std::uint32_t>(at(o, work::PART_FACING)), steps);
    if (s.ended) {
        end_sweep(o);
        return;
    }
    at(o, work::SWEEP_ANGLE) = s.angle;
    // Phase 1 is stored as 0, so SWEEP_PHASE records only whether the sweep is on its way back.
    at(o, work::SWEEP_PHASE) = s.phase == 2 ? 2 : 0;
    o.mapping = lookup(sweep_frames, static_cast<std::uint32_t>(s.angle), idle_mapping);
    o.facing = s.angle < SWEEP_MIDDLE ? 1 : 0;
    if (s.phase >= 2) return;
    // BEAM_COUNT rises once per call outside the back phase, and a beam leaves when it is a
    // multiple of 4, so every fourth step fires.
    std::int32_t& beams_fired = at(o, work::BEAM_COUNT);
    if (beams_fired % 4 == 0) {
        const auto& sine = ctx.shared.sine.values;
        const std::int32_t i = sine[static_cast<std::size_t>(s.angle) & 0x3FFu];
        const std::int32_t j = sine[static_cast<std::size_t>(s.angle + 256) & 0x3FFu];
        Projectile p = Projectile::enemy_shot();
        p.owner = ctx.current;
        p.x = parent.x;
        p.y = wrap::sub32(parent.y, BEAM_RAISE);
        // j is the sine a quarter turn ahead of the angle. For j = 64, vx = 5 × (256 + 16) = 1360.
        p.vx = 5 * (4 * j + wrap::asr(j, 2));
        p.vy = 15 * i;
        p.boss_tag = TAG_BEAM;
        p.param_a = BEAM_PARAM_A;
        p.param_b = BEAM_PARAM_B;
        p.contact_damage = beam_damage;
        ctx.shoot_tiled_capped(std::move(p), beam_flags, SHOT_CAP);
    }
    beams_fired = wrap::add32(beams_fired, 1);
}

// Covers every live projectile the upper part owns. A beam takes the first frame whose key is at
// least its age and dies once its age passes the last key.
void MechPart::beams(enemies::ctx::Ctx& ctx) const {
    for (Projectile& p : ctx.projectiles) {
        if (!owned(ctx, p)) continue;
        const auto frame =
            std::find_if(beam_frames.begin(), beam_frames.end(), [&](const Frame& f) { return f.key >= p.age; });
        if (frame == beam_frames.end()) p.alive = 0;
        else p.mapping = frame->mapping;
        // The floor test runs even for a beam that just expired; the debris piece starts 8 pixels
        // lower and moves upward.
        if (p.y >= BEAM_FLOOR) {
            p.alive = 0;
            play::objects::Effect e = piece(p.x, wrap::add32(p.y, 8));
            e.vy = -0x4000;
            e.count = 4;
            ctx.effects.push_back(e);
        }
    }
}

// The lower part's tick: a new launch command pushes the held shots; each
// held shot waits at its launch point until its delay is up and is then
// aimed and let go; the tick's charge sparkles, trails and impacts follow,
// and last the hands' signal. Kept whole: the stages share the hold point and
// the points the pass over the shots gathers.
void MechPart::lower(enemies::ctx::Ctx& ctx, Enemy& o, const SnapshotEntry& parent,
                     const game::terrain::Terrain& terrain) const {
    const std::int32_t word = parent.work[work::LOWER_COMMAND];
    o.mapping = 0;
    o.facing = parent.facing;
    // The shots wait two pixels toward the side the boss faces.
    const std::int32_t hold_x = wrap::add32(parent.x, (parent.facing & 1u) != 0 ? 2 : -2);
    if (word != at(o, work::SEEN_COMMAND)) {
        at(o, work::PART_FACING) = parent.facing;
        at(o, work::SEEN_COMMAND) = word;
        at(o, work::COMMAND_COUNT) = 0;
        // Only a change to a LAUNCH command creates shots: one per launch point. The point's index
        // goes in the high byte of phase and the low byte stays 0, which the impact test reads.
        if ((static_cast<std::uint32_t>(word) & 0xFu) == LAUNCH) {
            for (std::size_t k = 0; k < launch_points.size(); ++k) {
                Projectile p = Projectile::enemy_shot();
                p.owner = ctx.current;
                p.x = wrap::add32(hold_x, launch_points[k].dx);
                p.y = wrap::add32(o.y, launch_points[k].dy);
                p.mapping = shot_mappings[0];
                p.boss_tag = TAG_HELD;
                p.phase = static_cast<std::uint16_t>(k << 8);
                p.param_a = HELD_PARAM_A;
                p.param_b = HELD_PARAM_B;
                p.bounce = 1;
                ctx.shoot_tiled_capped(std::move(p), shot_flags, SHOT_CAP);
            }
        }
    }

    std::size_t launches = 0;
    Points charges, trails, impacts;
    for (Projectile& p : ctx.projectiles) {
        if (!owned(ctx, p) || (p.boss_tag != TAG_HELD && p.boss_tag != TAG_LAUNCHED)) continue;
        const std::size_t k = p.phase >> 8;
        // A shot whose phase names no launch point is skipped and left unchanged.
        if (k >= launch_points.size()) continue;
        const LaunchPoint& r = launch_points[k];
        // The second mapping shows on ages 2, 5, 8 and so on.
        p.mapping = shot_mappings[p.age % 3 == 2 ? 1 : 0];
        if (p.boss_tag == TAG_HELD) {
            p.x = wrap::add32(hold_x, r.dx);
            p.y = wrap::add32(o.y, r.dy);
            // Sparkles while (delay - age) is a multiple of 8. With delay 40 that gives ages 0, 8,
            // 16, 24 and 32.
            if ((static_cast<std::uint16_t>(r.delay - p.age) & 7u) == 0) charges.add({p.x, p.y});
            // Held while age + 1 is below delay, so delay 40 releases at age 39, and delay 0 or 1
            // releases on the first pass.
            if (std::uint32_t{p.age} + 1 < r.delay) continue;
            aim(ctx, p);
            p.ax = p.ay = 0;
            p.param_a = 0;
            p.contact_damage = shot_damage;
            p.bounce = 0;
            p.launch_age = p.age;
            ++launches;
        }
        // A trail point is left every 4 ticks from the release tick on; held shots never get here.
        if ((static_cast<std::uint16_t>(p.age - p.launch_age) & 3u) == 0) trails.add({p.x, p.y, p.param_a, p.param_b});
        // A shot dies when its phase low byte is set, when it reaches ARENA_EDGE or when it is
        // inside solid terrain.
        if ((p.phase & 0xFFu) != 0 || p.x >= ARENA_EDGE || terrain.solid_at(p.x, p.y)) {
            p.alive = 0;
            impacts.add({p.x, p.y});
        }
        p.boss_tag = TAG_LAUNCHED;
    }

    for (std::size_t k = 0; k < launches; ++k) ctx.sounds.push_back(launch_sound);
    // Effects and sounds are emitted after the pass, so the projectile loop only gathers points.
    // charge_sparkle may add nothing, so only an effect it actually appended is retagged.
    for (const Point& c : charges.all()) {
        const std::size_t before = ctx.effects.size();
        ctx.charge_sparkle(c.x, c.y, 0);
        if (ctx.effects.size() == before) continue;
        play::objects::Effect& e = ctx.effects.back();
        e.kind = SPARK_KIND;
        e.stage = 1;
        e.priority = 1;
    }
    for (const Point& t : trails.all()) {
        play::objects::Effect e = piece(t.x, t.y);
        e.timers = {t.a, t.b};
        e.mapping = TRAIL_MAPPING;
        e.flags = 1;
        ctx.effects.push_back(e);
    }
    for (const Point& i : impacts.all()) {
        ctx.visible_sound(i.x, i.y, IMPACT_SOUND);
        particles(ctx, i.x, i.y, IMPACT_SPARKS);
    }

    const std::int32_t y = wrap::sub32(o.y, 8);
    // Facing 0 puts the hands at x + 72 and x - 56; facing 1 mirrors them to x - 72 and x + 56,
    // both 8 above the part.
    const std::int32_t ahead = o.facing == 0 ? shot_offsets[0] : -shot_offsets[0];
    const std::int32_t behind = o.facing == 0 ? shot_offsets[1] : -shot_offsets[1];
    ctx.signals.push_back(play::hits::build(play::hits::signals::MechHands::at(
        {wrap::add32(o.x, ahead), y, wrap::add32(o.x, behind), y})));
}

// Points a held shot at the player's middle through the slope and half-turn
// tables, in the cartridge's 16-bit arithmetic.
void MechPart::aim(const enemies::ctx::Ctx& ctx, Projectile& shot) const {
    // All differences are taken in 16 bits, aimed 16 above the player's y. A shot level with the
    // target keeps a at 0 and one straight above or below gets 32. Otherwise t = 16·|dy|/|dx|
    // indexes slopes, with ranges beyond the table: dy 100 and dx 10 give t 160, which maps to 29
    // if 160 lies past the table.
    const auto sx = static_cast<std::uint16_t>(shot.x), sy = static_cast<std::uint16_t>(shot.y);
    const auto tx = static_cast<std::uint16_t>(ctx.player_x);
    const auto ty = static_cast<std::uint16_t>(wrap::sub32(ctx.player_y, 16));
    std::uint32_t a = 0;
    if (tx == sx) {
        a = 32;
    } else if (ty != sy) {
        const auto dy = static_cast<std::uint16_t>(std::abs(static_cast<std::int16_t>(ty - sy)));
        const auto dx = static_cast<std::uint16_t>(std::abs(static_cast<std::int16_t>(tx - sx)));
        const std::uint32_t scaled = std::uint32_t{dy} * 16u;
        const std::uint32_t q = scaled / dx;
        const std::uint32_t t = q > 0xFFFF ? (scaled & 0xFFF0u) : q;
        a = t < slopes.size() ? slopes[t] : t <= 80 ? 27 : t <= 107 ? 28 : t <= 162 ? 29 : t <= 255 ? 30 : 31;
    }
    const bool above = static_cast<std::int16_t>(ty - sy) < 0;
    const bool left = static_cast<std::int16_t>(tx - sx) < 0;
    // Quadrants: target above and right uses a, above and left 64 - a, below and left a + 64,
    // below and right 128 - a. Bit 64 of d flips the x sign of the half_turn entry, scaled by 64.
    const auto d = static_cast<std::uint8_t>(above ? (left ? 64 - a : a) : (left ? a + 64 : 0x80u - a));
    const Pair& h = half_turn[d & 63u];
    const std::int32_t hx = h.first * 64, hy = h.second * 64;
    if ((d & 64u) != 0) {
        shot.vx = -hx;
        shot.vy = hy;
    } else {
        shot.vx = hx;
        shot.vy = -hy;
    }
}

}  // namespace bosses::boss5::parts
