// The doorway figure's tick: the decoy check, falling debris, the hit flash
// and hits, its projectiles' programs, the attack check, the routine, the
// stored box and the decoy.

#include <algorithm>
#include <cstdlib>

#include "base/wrap.hpp"
#include "bosses/boss6/boss6.hpp"
#include "bosses/boss6/tick.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/hits.hpp"

namespace bosses::boss6 {

namespace {

using combat::objects::BreakEffect;
using combat::objects::Effect;
using combat::objects::Enemy;
using combat::objects::Projectile;
using enemies::ctx::Ctx;
using wrap::add32;
using wrap::sub32;

constexpr std::int32_t DECOY_FADE_TICKS = 20;
constexpr std::int32_t DEBRIS_PERIOD = 32;
constexpr std::uint16_t DEBRIS_MAPPING = 747;
constexpr std::uint8_t DEBRIS_KIND = 19;
constexpr std::uint16_t DUST_MAPPING = 731;
constexpr std::uint8_t DUST_KIND = 12;
constexpr std::int32_t DUST_PERIOD = 16;
constexpr std::uint8_t PIECE_KIND = 1;
constexpr std::uint8_t BODY_LINE = 1;
constexpr std::uint8_t SCENE_LINE = 3;
constexpr std::uint8_t STAND_MODE = 5;
constexpr std::uint8_t DEATH_MODE = 6;
constexpr std::uint8_t END_SOUND = 0xFC;
constexpr std::int32_t FIRST_GUARD = 25;
constexpr std::int32_t GUARD_TICKS = 20;
constexpr std::int32_t ROCK_LIFT = 160;
constexpr std::int32_t AGE_CAP = 1000;
constexpr std::int32_t HOMING_SPEED = 4;
constexpr std::array<std::int32_t, 3> HOMING_WAITS = {60, 1, 30};
constexpr std::int32_t SPIKE_START = 288;
constexpr std::int32_t SPIKE_TOP = 216;
constexpr std::int32_t SPIKE_STEP = 10;
constexpr std::int32_t SPIKE_DROP_AGE = 38;
constexpr std::int32_t SPIKE_DROP = 0x12000;
constexpr std::int32_t LEAP_HEIGHT = 72;
constexpr std::int32_t LEAP_VY = -0x60000;
constexpr std::int32_t CLIMB_TOP = 208;
constexpr std::int32_t INTERLUDE_DROP = 120;
constexpr Colours BLACK{};

// An effect as the boss pushes it: the byte after the kind is 1.
Effect effect(std::uint8_t kind) {
    Effect e = Effect::pushed(kind);
    e.kind_arg = 1;
    return e;
}

// The player's attack codes during which the interlude leaves the boss mode
// byte alone.
bool player_attacking(const Ctx& ctx) {
    if (!ctx.boss.action) return false;
    const std::uint16_t a = *ctx.boss.action;
    return a == 41 || a == 42 || a == 43 || a == 46;
}

void door(Ctx& ctx, std::int32_t doorway, std::int32_t frame) {
    ctx.signals.push_back(combat::hits::build(combat::hits::signals::PlaneDoor{
        static_cast<std::uint8_t>(doorway), static_cast<std::uint8_t>(frame)}));
}

// Back to the routine a hit interrupted, its count kept; a hit while
// standing pauses instead.
void resume(Enemy& o) {
    if (o.previous_routine == STAND) {
        o.routine = PAUSE;
        word(o, work::COUNT) = 0;
        return;
    }
    o.routine = o.previous_routine;
}

void go(Enemy& o, std::uint16_t routine) {
    o.routine = routine;
    word(o, work::COUNT) = 0;
}

void flip(std::uint8_t& facing) { facing = facing != 0 ? 0 : 1; }
void flip(std::int32_t& facing) { facing = facing != 0 ? 0 : 1; }

std::uint16_t frame_at(const std::vector<std::uint16_t>& list, std::int32_t t, std::uint16_t past) {
    return t >= 0 && static_cast<std::size_t>(t) < list.size() ? list[static_cast<std::size_t>(t)] : past;
}

std::int32_t length(const std::vector<std::uint16_t>& list) { return static_cast<std::int32_t>(list.size()); }

// The homing speed on one axis over the other, 16.16, at most just under 1.
std::int32_t ratio(std::int64_t part, std::int64_t whole) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(part * 65536 / whole, 0xFFFF));
}

void home(Projectile& p, const Ctx& ctx) {
    const std::int32_t dx = sub32(ctx.player_x, p.x);
    const std::int32_t dy = sub32(sub32(ctx.player_y, 16), p.y);
    const std::int64_t ax = std::llabs(std::int64_t{dx});
    const std::int64_t ay = std::llabs(std::int64_t{dy});
    std::int32_t sx = 0x10000;
    std::int32_t sy = 0x10000;
    if (dx == 0)
        sx = 0;
    else if (dy == 0)
        sy = 0;
    else if (ax > ay)
        sy = ratio(ay, ax);
    else if (ax < ay)
        sx = ratio(ax, ay);
    p.vx = HOMING_SPEED * (dx < 0 ? -sx : sx);
    p.vy = HOMING_SPEED * (dy < 0 ? -sy : sy);
    p.ax = p.ay = 0;
    p.fx = p.fy = 0;
}

}  // namespace

void Boss6::update(Ctx& ctx, Enemy& o, const combat::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    // A decoy that was open last tick and is no longer standing was shot down.
    const bool standing = std::any_of(ctx.projectiles.begin(), ctx.projectiles.end(), [&](const Projectile& p) {
        return p.owner == ctx.current && p.lifetime == DECOY && p.alive != 0;
    });
    if (!standing && word(o, work::DECOY_OPEN) == 1 && word(o, work::DECOY_STATION) >= 0)
        word(o, work::DECOY_FADE) = DECOY_FADE_TICKS;
    word(o, work::DECOY_OPEN) = 0;
    clean_up(ctx);

    debris(ctx, o);
    const std::uint32_t level = first_phase(o) ? 3u : o.health == 0 ? 0u : (o.health - 1u) >> 2;
    palette::Flasher{flash_colours}.step(ctx, word(o, work::FLASH), health_palette, level);
    hits(ctx, o);
    if (word(o, work::GUARD) > 0) --word(o, work::GUARD);
    programs(ctx, o);

    const std::int32_t t = word(o, work::COUNT);
    const std::int32_t n = add32(t, 1);
    word(o, work::COUNT) = n;

    const bool first = first_phase(o);
    const bool guarded = word(o, work::GUARD) != 0;
    if ((o.routine == STAND && n < 32) || (o.routine == NEEDLES && first && !guarded) ||
        (o.routine == ROCKS && !first && !guarded) || ((o.routine == LEAP || o.routine == PAUSE) && !first))
        attack_check(ctx, o);

    if (o.routine == STAND && n >= 32) {
        if (!first) flip(o.facing);
        o.mapping = first ? base_mapping : turn_frames.front();
        go(o, VANISH);
    } else {
        run_routine(ctx, o, terrain, t);
    }
    store_box(ctx, o);
    decoy(ctx, o);
}

void Boss6::hits(Ctx& ctx, Enemy& o) const {
    const std::uint8_t r = ctx.process_hit(o);
    if (r != combat::objects::HIT_NONE && r != combat::objects::HIT_DEFLECTED) word(o, work::FLASH) = flash_ticks;
    const bool first = first_phase(o);
    if (o.routine == FATAL && r == combat::objects::HIT_KILLED) {
        word(o, work::BEATEN) = 1;
        word(o, work::GUARD) = GUARD_TICKS;
        if (first) {
            word(o, work::DECOY_STATION) = -1;
            go(o, BLINK_OUT);
        } else {
            resume(o);
        }
    } else if (o.routine == HURT && r == combat::objects::HIT_HURT) {
        if (first) {
            word(o, work::DECOY_STATION) = -1;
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
    if (o.routine == INTERLUDE || word(o, work::BEATEN) != 0 || o.step < 2) return;
    if (++word(o, work::DEBRIS_COUNT) != DEBRIS_PERIOD) return;
    word(o, work::DEBRIS_COUNT) = 0;
    const std::uint16_t r1 = draw(ctx);
    const std::uint16_t r2 = draw(ctx);
    const std::uint16_t r3 = draw(ctx);
    Effect e = effect(DEBRIS_KIND);
    e.x = e.origin_x = add32(ctx.camera_x, r2 % 320);
    e.y = e.origin_y = ctx.camera_y;
    e.vy = (r1 & 1u) != 0 ? 0xA000 : 0x14000;
    e.mapping = DEBRIS_MAPPING;
    e.art_word = 0x4000;
    e.flags = (r3 & 1u) != 0 ? 0x40 : 0;
    ctx.effects.push_back(e);
}

void Boss6::programs(Ctx& ctx, const Enemy& o) const {
    std::size_t homing = 0;
    for (Projectile& p : ctx.projectiles) {
        if (p.alive == 0 || p.owner != ctx.current) continue;
        const std::uint16_t life = p.lifetime;
        const std::uint16_t age = p.age;
        if (std::find(needle_mappings.begin(), needle_mappings.end(), p.mapping) != needle_mappings.end()) {
            const std::int32_t sy = sub32(p.y, ctx.camera_y);
            if (sy >= 104 && sy <= 127) p.stopped = 0;
        }
        const std::uint16_t frame = rock_frames[(age >> 1) % rock_frames.size()];
        if (life >= RISING_ROCK && life <= RISING_ROCK + 2) {
            p.mapping = frame;
            const auto next = static_cast<std::uint32_t>(p.y) * 65536u + p.fy + static_cast<std::uint32_t>(p.vy) +
                              static_cast<std::uint32_t>(p.ay);
            const auto top = static_cast<std::uint16_t>(sub32(o.y, ROCK_LIFT));
            if (top >= static_cast<std::uint16_t>(next >> 16)) {
                p.y = sub32(o.y, ROCK_LIFT);
                p.vx = p.vy = p.ax = p.ay = 0;
                p.fx = p.fy = 0;
                const std::uint32_t k = std::min<std::uint32_t>(age, AGE_CAP);
                p.lifetime = static_cast<std::uint16_t>(life + 3u * k + 3000u);
            }
        } else if (life >= STOPPED_ROCK && life <= STOPPED_ROCK + 3 * AGE_CAP + 2) {
            const std::uint32_t c = life - STOPPED_ROCK;
            const std::uint32_t k = c / 3;
            const std::uint32_t j = c % 3;
            p.mapping = frame;
            if (age == k + 1) {
                p.vx = (static_cast<std::int32_t>(j) - 1) * 0x10000;
                p.vy = p.ax = p.ay = 0;
                p.fx = 1;
                p.fy = 0;
            } else if (age == k + 70) {
                p.vx = p.vy = p.ax = p.ay = 0;
                p.fx = 1;
                p.fy = 0;
            } else if (age == static_cast<std::uint16_t>(k + static_cast<std::uint32_t>(HOMING_WAITS[j]) + 71)) {
                home(p, ctx);
                ++homing;
            }
        } else if (life >= SPIKE && p.mapping == spike_mapping) {
            const std::uint32_t m = life - SPIKE;
            if (age >= m && p.vy == 0) {
                p.fx = 1;
                const auto d = static_cast<std::uint16_t>(age - m);
                p.y = std::max(add32(ctx.camera_y, SPIKE_TOP), sub32(add32(ctx.camera_y, SPIKE_START), SPIKE_STEP * d));
                if (d >= SPIKE_DROP_AGE) p.vy = SPIKE_DROP;
            }
        }
    }
    for (std::size_t i = 0; i < homing; ++i) {
        ctx.sounds.push_back(sounds[6]);
        ctx.sounds.push_back(sounds[5]);
    }
}

void Boss6::attack_check(Ctx& ctx, const Enemy& o) const {
    const auto found = ctx.mappings.find(o.mapping);
    if (found == ctx.mappings.end() || ctx.boss.attack_met != 0 || !ctx.boss.attack_box) return;
    const combat::mapping::Mapping& m = found->second;
    const std::int32_t cx = o.facing != 0 ? sub32(o.x, m.box_x) : add32(o.x, m.box_x);
    const bool flipped = o.art_word && (*o.art_word & 0x1000) != 0;
    const std::int32_t oy = sub32(m.box_y, 16);
    const std::int32_t cy = flipped ? sub32(o.y, oy) : add32(o.y, oy);
    const std::int64_t hw = m.box_half_width;
    const std::int64_t hh = std::int64_t{m.box_half_height} + (o.routine == LEAP ? 16 : 0);
    const combat::mapping::Box& a = *ctx.boss.attack_box;
    if (std::llabs(std::int64_t{a.x} - cx) < hw + a.half_width && std::llabs(std::int64_t{a.y} - cy) < hh + a.half_height) {
        ctx.boss.attack_met = 1;
        ctx.boss.attack_mark = 1;
    }
}

void Boss6::doorways(Ctx& ctx, const Enemy& o, std::int32_t t, bool opening) const {
    if (t % 8 != 0 || t < 0 || t > 40) return;
    const std::int32_t f = t / 8;
    auto frame = [&](bool right) {
        if (opening) return right ? (f + 1) % 6 : 5 - f;
        return right ? 5 - f : (f + 1) % 6;
    };
    door(ctx, o.work[work::STATION], frame(o.facing != 0));
    if (first_phase(o) && o.work[work::DECOY_STATION] >= 0)
        door(ctx, o.work[work::DECOY_STATION], frame(o.work[work::DECOY_FACING] != 0));
}

void Boss6::run_routine(Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    const bool first = first_phase(o);
    const auto sound = [&](std::size_t i) { ctx.sounds.push_back(sounds[i]); };
    switch (o.routine) {
    case SETUP: {
        o.step = 1;
        o.health = static_cast<std::uint16_t>(health_base + phase_health);
        o.hit_routine = HURT;
        o.kill_routine = FATAL;
        o.stored_box.reset();
        o.vx = o.vy = o.ax = o.ay = 0;
        word(o, work::STATION) = 3;
        word(o, work::DECOY_STATION) = 5;
        word(o, work::BEATEN) = 0;
        word(o, work::PREVIOUS) = -1;
        word(o, work::DECOY_FACING) = 0;
        word(o, work::DECOY_FADE) = 0;
        ctx.fill_palette(BODY_LINE, 0);
        o.x = add32(ctx.camera_x, station(3).first);
        o.y = add32(add32(ctx.camera_y, station(3).second), rise_ticks);
        o.facing = 1;
        o.mapping = base_mapping;
        go(o, ENTRY);
        break;
    }
    case ENTRY: {
        ctx.boss.forced_event = STAND_MODE;
        if (t >= 35 && t % 8 == 2) {
            const std::int32_t k = std::max(8 - (t - 35) / 8, 0);
            ctx.palette_op(combat::hits::PaletteOp::set_line(entry_palettes[static_cast<std::size_t>(k)], SCENE_LINE));
        }
        if (t < rise_ticks) {
            o.y = add32(add32(add32(ctx.camera_y, station(word(o, work::STATION)).second), rise_ticks),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(rise_speed)));
            break;
        }
        const std::int32_t d = sub32(t, rise_ticks);
        if (d == 30) sound(0);
        if (d >= length(rise_frames))
            go(o, VANISH);
        else
            o.mapping = rise_frames[static_cast<std::size_t>(d)];
        break;
    }
    case VANISH: {
        if (t < 24) ctx.fade_palette(BODY_LINE, BLACK);
        if (t == 0) {
            if (first) {
                flip(o.facing);
                flip(word(o, work::DECOY_FACING));
            }
            sound(1);
            door(ctx, word(o, work::STATION), o.facing != 0 ? 5 : 1);
            if (first && word(o, work::DECOY_STATION) >= 0)
                door(ctx, word(o, work::DECOY_STATION), word(o, work::DECOY_FACING) != 0 ? 5 : 1);
        } else {
            doorways(ctx, o, t, false);
        }
        o.mapping = t < 24 ? frame_at(turn_frames, t, 0) : 0;
        if (first ? (t == 23 || t == 38) : (t == 24 || t == 39)) sound(3);
        if (n == (first ? 43 : 48)) go(o, MOVE);
        break;
    }
    case MOVE: {
        o.mapping = 0;
        if (n != 64) break;
        const std::uint8_t choice = word(o, work::BEATEN) != 0 ? 1 : choose(ctx, word(o, work::PREVIOUS));
        word(o, work::STATION) = word(o, work::PREVIOUS) = choice;
        if (first) {
            const std::uint8_t second = choose(ctx, choice);
            word(o, work::DECOY_STATION) = second;
            word(o, work::DECOY_FADE) = 0;
            word(o, work::DECOY_FACING) = faces_right(ctx, second) ? 1 : 0;
        }
        o.x = add32(ctx.camera_x, station(choice).first);
        o.y = add32(ctx.camera_y, station(choice).second);
        o.facing = faces_right(ctx, choice) ? 1 : 0;
        go(o, APPEAR);
        break;
    }
    case APPEAR: {
        doorways(ctx, o, t, true);
        if (!first && t >= 16)
            health_palette.fade(ctx, o.health == 0 ? 0u : (o.health - 1u) >> 2);
        if (t == 0)
            for (int i = 0; i < (first ? 3 : 1); ++i) sound(1);
        if (word(o, work::BEATEN) != 0) {
            const std::uint16_t r1 = draw(ctx);
            const std::uint16_t r2 = draw(ctx);
            Effect e = effect(PIECE_KIND);
            e.x = sub32(add32(o.x, r1 % 32), 16);
            e.y = sub32(o.y, r2 % 64);
            e.vy = -0x8000;
            ctx.effects.push_back(e);
        }
        o.mapping = t < 16 ? 0 : frame_at(emerge_frames, t - 16, base_mapping);
        if (n != 16 + length(emerge_frames)) break;
        if (first) {
            go(o, NEEDLES);
        } else if (word(o, work::BEATEN) != 0) {
            sound(4);
            go(o, EXPLODE);
        } else {
            go(o, next_routines[static_cast<std::size_t>(std::clamp<std::int32_t>(word(o, work::STATION), 0, 5))]);
        }
        break;
    }
    case NEEDLES: {
        if (t == 0) sound(0);
        o.mapping = frame_at(needle_frames, t, base_mapping);
        if (!first && t >= 0 && t % 5 == 0 && t <= 35) {
            needles(ctx, o.x, o.y, needle_plan[static_cast<std::size_t>(t / 5)]);
        } else if (first && t == 24) {
            aimed_fan(ctx, o.x, o.y);
            const std::int32_t s = word(o, work::DECOY_STATION);
            if (s >= 0) aimed_fan(ctx, add32(ctx.camera_x, station(s).first), add32(ctx.camera_y, station(s).second));
        }
        if (n == length(needle_frames)) {
            o.mapping = base_mapping;
            go(o, STAND);
        }
        break;
    }
    case STAND:
        if (first) o.mapping = base_mapping;
        break;
    case CLIMB: {
        if (word(o, work::RISEN) == 0) {
            o.y = sub32(o.y, 1);
            if (sub32(o.y, ctx.camera_y) <= CLIMB_TOP) {
                o.y = add32(ctx.camera_y, CLIMB_TOP);
                word(o, work::COUNT) = 0;
                word(o, work::RISEN) = 1;
            }
            break;
        }
        if (t == 29) sound(0);
        if (t >= length(rise_frames)) {
            o.mapping = turn_frames.front();
            flip(o.facing);
            go(o, VANISH);
        } else {
            o.mapping = rise_frames[static_cast<std::size_t>(t)];
        }
        break;
    }
    case ROCKS: {
        o.mapping = frame_at(throw_frames, t, base_mapping);
        if (t == 31) throw_rocks(ctx, o);
        if (n == length(throw_frames)) {
            o.mapping = base_mapping;
            go(o, STAND);
        }
        break;
    }
    case LEAP: leap(ctx, o, terrain, t); break;
    case PAUSE: {
        if (n != 60) break;
        flip(o.facing);
        o.mapping = turn_frames.front();
        go(o, VANISH);
        break;
    }
    case EXPLODE: {
        ctx.boss.forced_event = DEATH_MODE;
        if (n % 15 == 0) sound(2);
        const bool boxed = o.stored_box || ctx.mappings.contains(o.mapping);
        const combat::mapping::Box box = combat::mapping::enemy_hitbox(ctx.mappings, o);
        const Pair& offset = blast_offsets[static_cast<std::uint32_t>(t) % blast_offsets.size()];
        Effect e = effect(PIECE_KIND);
        e.x = add32(boxed ? box.x : o.x, offset.first);
        e.y = add32(boxed ? box.y : sub32(o.y, 16), offset.second);
        e.vy = -0x10000;
        ctx.effects.push_back(e);
        e.facing = 1;
        ctx.effects.push_back(e);
        if (n == 120) {
            o.mapping = 0;
            go(o, CRUMBLE);
        }
        break;
    }
    case CRUMBLE: {
        ctx.boss.forced_event = DEATH_MODE;
        if (t == 40) {
            const std::uint16_t mapping = ctx.boss.debris_mappings.empty() ? 0 : ctx.boss.debris_mappings.front();
            for (std::int32_t k = 0; k < 20; ++k) {
                Effect e = effect(PIECE_KIND);
                e.x = add32(sub32(o.x, 24), 12 * (k % 5));
                e.y = add32(sub32(o.y, 48), 10 * (k / 5));
                e.mapping = mapping;
                e.facing = k % 2 == 1 ? 1 : 0;
                ctx.effects.push_back(e);
            }
            ctx.sounds.push_back(END_SOUND);
        }
        if (n == 180) {
            ctx.next_substage();
            o.state = combat::objects::DYING;
            o.lingering = 0;
            o.mapping = 0;
            o.vx = o.vy = o.ax = o.ay = 0;
        }
        break;
    }
    case INTERLUDE: {
        if (!player_attacking(ctx)) ctx.boss.forced_event = STAND_MODE;
        o.mapping = 0;
        if (n % 4 == 0) {
            if (t < 52) {
                ctx.fade_palette(BODY_LINE, BLACK);
                ctx.fade_palette(SCENE_LINE, BLACK);
            }
            if (t > 261) ctx.fade_palette(SCENE_LINE, death_colours);
        }
        if (t == 102) sound(8);
        if (n == 314) {
            health_palette.show(ctx, 3);
            o.step = 2;
            if (word(o, work::BEATEN) == 0) o.health = phase_health;
            word(o, work::STATION) = 4;
            word(o, work::PREVIOUS) = -1;
            o.x = add32(ctx.camera_x, station(4).first);
            o.y = add32(add32(ctx.camera_y, station(4).second), INTERLUDE_DROP);
            o.mapping = rise_frames.front();
            go(o, CLIMB);
            word(o, work::RISEN) = 0;
        }
        break;
    }
    case BLINK_OUT: {
        o.mapping = t % 2 == 0 ? base_mapping : 0;
        if (n == 128) {
            o.mapping = 0;
            go(o, INTERLUDE);
        }
        break;
    }
    case RECOIL:
        if (n == 20) go(o, VANISH);
        break;
    default: go(o, STAND); break;
    }
}

void Boss6::throw_rocks(Ctx& ctx, const Enemy& o) const {
    const std::int32_t dir = o.facing != 0 ? 1 : -1;
    const bool stopped = static_cast<std::uint16_t>(sub32(o.y, ROCK_LIFT)) >= static_cast<std::uint16_t>(sub32(o.y, 57));
    for (std::uint16_t j = 0; j < 3; ++j) {
        Projectile p = Projectile::enemy_shot();
        p.owner = ctx.current;
        p.x = add32(o.x, 32 * dir);
        if (stopped) {
            p.y = sub32(o.y, ROCK_LIFT);
            p.lifetime = static_cast<std::uint16_t>(STOPPED_ROCK + j);
        } else {
            p.y = sub32(o.y, 56);
            p.vx = -dir * 0x20000;
            p.ay = -0x2000;
            p.lifetime = static_cast<std::uint16_t>(RISING_ROCK + j);
        }
        p.mapping = rock_frames.front();
        p.art_word = 0x4000;
        p.contact_damage = rock_damage;
        p.hostile = 1;
        p.break_effect.tag = BreakEffect::NONE;
        if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
        ctx.sounds.push_back(sounds[5]);
    }
}

void Boss6::leap(Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain, std::int32_t t) const {
    if (t == 0) {
        o.ay = 0x6000;
        o.vx = word(o, work::STATION) == 0 ? 0x18000 : -0x18000;
        o.vy = LEAP_VY;
        const std::array<std::uint16_t, 3> waits =
            o.facing != 0 ? std::array<std::uint16_t, 3>{20, 70, 120} : std::array<std::uint16_t, 3>{120, 70, 20};
        for (std::size_t i = 0; i < waits.size(); ++i) {
            Projectile p = Projectile::enemy_shot();
            p.owner = ctx.current;
            p.x = add32(ctx.camera_x, stations[i].first);
            p.y = add32(ctx.camera_y, SPIKE_START);
            p.lifetime = static_cast<std::uint16_t>(SPIKE + waits[i]);
            p.mapping = spike_mapping;
            p.contact_damage = spike_damage;
            p.art_word = 0x2000;
            p.hostile = 1;
            p.pass_through = 1;
            p.break_effect.tag = BreakEffect::NONE;
            ctx.shoot_capped(std::move(p), SHOT_CAP);
        }
    }
    const std::int32_t sx = sub32(o.x, ctx.camera_x);
    if ((sx > 255 && o.vx > 0) || (sx < 64 && o.vx < 0)) o.vx = 0;
    const bool high = sub32(o.y, ctx.camera_y) < LEAP_HEIGHT;
    o.mapping = static_cast<std::uint16_t>(base_mapping + (high ? 2 : 1));
    if (high && ++word(o, work::DUST_COUNT) == DUST_PERIOD) {
        word(o, work::DUST_COUNT) = 0;
        const std::uint16_t r = draw(ctx);
        Effect e = effect(DUST_KIND);
        e.x = o.x;
        e.y = sub32(o.y, 24);
        e.vx = (r & 1u) != 0 ? -0x40000 : 0x40000;
        e.vy = -0x80000;
        e.ay = 0x3000;
        e.count = 80;
        e.mapping = DUST_MAPPING;
        e.art_word = 0x4000;
        ctx.effects.push_back(e);
    }
    if (t < 1 || o.vy < 0) return;
    const std::int32_t ground = add32(ctx.camera_y, station(word(o, work::STATION)).second);
    if (!terrain.object_solid_at(o.x, o.y, o.priority != 0) && o.y < ground) return;
    o.y = o.y >= ground ? ground : static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~7u);
    if (o.vx != 0) {
        o.vy = LEAP_VY;
        return;
    }
    o.vx = o.vy = o.ax = o.ay = 0;
    word(o, work::STATION) = word(o, work::STATION) == 0 ? 2 : 0;
    flip(o.facing);
    o.mapping = base_mapping;
    go(o, STAND);
}

void Boss6::store_box(const Ctx& ctx, Enemy& o) const {
    const auto found = ctx.mappings.find(o.mapping);
    if (found == ctx.mappings.end()) {
        o.stored_box.reset();
        return;
    }
    const combat::mapping::Mapping& m = found->second;
    o.stored_box = combat::mapping::Box{m.box_x, sub32(m.box_y, 16), static_cast<std::int32_t>(m.box_half_width),
                                        static_cast<std::int32_t>(m.box_half_height) + (o.routine == LEAP ? 16 : 0)};
}

void Boss6::decoy(Ctx& ctx, Enemy& o) const {
    const std::int32_t s = word(o, work::DECOY_STATION);
    if (!first_phase(o) || o.routine == BLINK_OUT || s < 0) return;
    std::int32_t y = add32(ctx.camera_y, station(s).second);
    const std::int32_t count = word(o, work::COUNT);
    if (o.routine == ENTRY && count <= rise_ticks) y = add32(y, sub32(rise_ticks, count));
    if (o.mapping == 0) return;
    const std::int32_t x = add32(ctx.camera_x, station(s).first);
    std::int32_t& fade = word(o, work::DECOY_FADE);
    const std::int32_t fading = fade;
    bool open = false;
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
    combat::objects::CycleFrame frame{o.mapping, mirror, 0};
    p.frame_cycle = std::array<combat::objects::CycleFrame, 4>{frame, frame, frame, frame};
    p.box_mode = 2;
    const auto found = ctx.mappings.find(o.mapping);
    if (found != ctx.mappings.end()) {
        const combat::mapping::Mapping& m = found->second;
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
    p.bounced = open ? 0 : 1;
    p.no_contact = 1;
    p.break_effect.tag = open ? BreakEffect::PIECE : BreakEffect::NONE;
    p.hidden = fading > 0 && fading % 2 == 1 ? 1 : 0;
    ctx.push_projectile_unchecked(std::move(p));
}

}  // namespace bosses::boss6
