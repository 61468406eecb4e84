// The doorway figure's routines, one step a tick: rising into the first
// doorway, vanishing and moving to the next, appearing and attacking from it,
// the interlude between the phases, and the death.

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss6/boss6.hpp"
#include "bosses/boss6/state.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/hits.hpp"
#include "play/random.hpp"

namespace bosses::boss6 {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using enemies::ctx::Ctx;
using wrap::add32;
using wrap::sub32;

constexpr std::uint16_t DUST_MAPPING = 731;
constexpr std::uint8_t DUST_KIND = 12;
constexpr std::int32_t DUST_PERIOD = 16;
constexpr std::uint8_t PIECE_KIND = 1;
constexpr std::uint8_t BODY_LINE = 1;
constexpr std::uint8_t SCENE_LINE = 3;
constexpr std::uint8_t STAND_MODE = 5;
constexpr std::uint8_t DEATH_MODE = 6;
constexpr std::uint8_t END_SOUND = sound_events::FADE_OUT_COMMAND;
constexpr std::int32_t LEAP_HEIGHT = 72;
constexpr std::int32_t LEAP_VY = -0x60000;
// The screen y where the second-phase climb stops rising.
constexpr std::int32_t CLIMB_TOP = 208;
constexpr std::int32_t INTERLUDE_DROP = 120;
constexpr Colours BLACK{};
// Rows of the choice table by the player's x on screen, halves by y.
constexpr std::int32_t LEFT_COLUMN = 112;
constexpr std::int32_t RIGHT_COLUMN = 208;
constexpr std::int32_t LOWER_HALF = 111;
constexpr std::size_t CHOICE_ROW = 10;
constexpr std::size_t LOWER_HALF_OFFSET = 5;
constexpr std::uint8_t FACES_PLAYER = 0xFF;

// The player's attack codes during which the interlude leaves the boss mode
// byte alone.
bool player_attacking(const Ctx& ctx) {
    // With no action the player counts as not attacking, and only codes 41, 42, 43 and 46 count as
    // attacking.
    if (!ctx.boss.action) return false;
    const std::uint16_t a = *ctx.boss.action;
    return a == 41 || a == 42 || a == 43 || a == 46;
}

// Queues a plane signal that sets one doorway's picture frame. Both values truncate to a byte.
void door(Ctx& ctx, std::int32_t doorway, std::int32_t frame) {
    ctx.signals.push_back(play::hits::build(play::hits::signals::PlaneDoor{
        static_cast<std::uint8_t>(doorway), static_cast<std::uint8_t>(frame)}));
}

// Negative or past-the-end ticks yield `past` instead of reading outside the list.
std::uint16_t frame_at(const std::vector<std::uint16_t>& list, std::int32_t t, std::uint16_t past) {
    return t >= 0 && static_cast<std::size_t>(t) < list.size() ? list[static_cast<std::size_t>(t)] : past;
}

std::int32_t length(const std::vector<std::uint16_t>& list) { return static_cast<std::int32_t>(list.size()); }

}  // namespace

const Pair& Boss6::station(std::int32_t s) const {
    return stations[static_cast<std::size_t>(std::clamp<std::int32_t>(s, 0, STATION_COUNT - 1))];
}

bool Boss6::faces_right(const enemies::ctx::Ctx& ctx, std::int32_t s) const {
    const std::uint8_t rule = station_facing[static_cast<std::size_t>(std::clamp<std::int32_t>(s, 0, STATION_COUNT - 1))];
    if (rule == FACES_PLAYER) return ctx.player_x >= wrap::add32(ctx.camera_x, station(s).first);
    return rule == 1;
}

// This uses the same row and half rule as the boss6.cpp copy, with picks taken from the shared
// random stream. Each call advances that stream, and to_doorway calls it twice in the first phase.
std::uint8_t Boss6::choose(enemies::ctx::Ctx& ctx, std::int32_t previous) const {
    const std::int32_t sx = wrap::sub32(ctx.player_x, ctx.camera_x);
    const std::size_t row = sx < LEFT_COLUMN ? 1 : sx < RIGHT_COLUMN ? 0 : 2;
    const std::size_t half = wrap::sub32(ctx.player_y, ctx.camera_y) > LOWER_HALF ? LOWER_HALF_OFFSET : 0;
    const std::size_t k = enemies::random::next(ctx.random) % 5u;
    const std::size_t at = CHOICE_ROW * row + half;
    const std::uint8_t choice = choices[at + k];
    if (choice == previous) return choices[at + (k + 1) % 5];
    return choice;
}

void Boss6::sound(Ctx& ctx, std::size_t i) const { ctx.sounds.push_back(sounds[i]); }

// Acts only on ticks 0, 8, …, 40, giving frames f = 0..5. When opening, a right-facing door runs
// 1,2,3,4,5,0 and a left one runs 5,4,3,2,1,0; closing swaps the two sequences. In the first phase
// the decoy's door follows too, if it has a station.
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

// Any unknown routine code falls back to STAND.
void Boss6::run_routine(Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain, std::int32_t t) const {
    switch (o.routine) {
    case SETUP: setup(ctx, o); return;
    case ENTRY: entry(ctx, o, t); return;
    case VANISH: vanish(ctx, o, t); return;
    case MOVE: to_doorway(ctx, o, t); return;
    case APPEAR: appear(ctx, o, t); return;
    case NEEDLES: needling(ctx, o, t); return;
    case STAND: stand(ctx, o); return;
    case CLIMB: climb(ctx, o, t); return;
    case ROCKS: throwing(ctx, o, t); return;
    case LEAP: leap(ctx, o, terrain, t); return;
    case PAUSE: pause(ctx, o, t); return;
    case EXPLODE: explode(ctx, o, t); return;
    case CRUMBLE: crumble(ctx, o, t); return;
    case INTERLUDE: interlude(ctx, o, t); return;
    case BLINK_OUT: blink_out(ctx, o, t); return;
    case RECOIL: recoil(ctx, o, t); return;
    default: go(o, STAND); return;
    }
}

// Full health is health_base on top of phase_health. The boss starts in doorway 3, offset by
// rise_ticks in y, with the decoy in 5. PREVIOUS is -1, which no byte choice can equal, so the
// first pick excludes nothing.
void Boss6::setup(Ctx& ctx, Enemy& o) const {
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
}

// For the first rise_ticks ticks, y moves from the doorway's y plus rise_ticks by rise_speed per
// tick. The product is taken in unsigned form so it wraps instead of overflowing. After that, the
// rise frames play and VANISH follows.
void Boss6::entry(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    ctx.boss.forced_event = STAND_MODE;
    // The first tick matched is 42, which sets palette 8; each step of eight ticks lowers the
    // palette by one until tick 106 sets palette 0.
    if (t >= 35 && t % 8 == 2) {
        const std::int32_t k = std::max(8 - (t - 35) / 8, 0);
        ctx.palette_op(play::hits::PaletteOp::set_line(entry_palettes[static_cast<std::size_t>(k)], SCENE_LINE));
    }
    if (t < rise_ticks) {
        o.y = add32(add32(add32(ctx.camera_y, station(word(o, work::STATION)).second), rise_ticks),
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(rise_speed)));
        return;
    }
    const std::int32_t d = sub32(t, rise_ticks);
    if (d == 30) sound(ctx, 0);
    if (d >= length(rise_frames))
        go(o, VANISH);
    else
        o.mapping = rise_frames[static_cast<std::size_t>(d)];
}

// Tick 0 flips both facings in the first phase, plays sound 1 and shows each door's first frame: 5
// when facing right, else 1. Later ticks close the doors through doorways. The body fades and
// shows turn frames for 24 ticks, then goes blank. MOVE follows after 43 ticks in the first phase
// or 48 in the second.
void Boss6::vanish(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    const bool first = first_phase(o);
    if (t < 24) ctx.fade_palette(BODY_LINE, BLACK);
    if (t == 0) {
        if (first) {
            flip(o.facing);
            flip(word(o, work::DECOY_FACING));
        }
        sound(ctx, 1);
        door(ctx, word(o, work::STATION), o.facing != 0 ? 5 : 1);
        if (first && word(o, work::DECOY_STATION) >= 0)
            door(ctx, word(o, work::DECOY_STATION), word(o, work::DECOY_FACING) != 0 ? 5 : 1);
    } else {
        doorways(ctx, o, t, false);
    }
    o.mapping = t < 24 ? frame_at(turn_frames, t, 0) : 0;
    if (first ? (t == 23 || t == 38) : (t == 24 || t == 39)) sound(ctx, 3);
    if (n == (first ? 43 : 48)) go(o, MOVE);
}

// The body stays blank for 63 ticks. On the 64th the next doorway is chosen, and it is always
// doorway 1 once BEATEN is set. In the first phase a second pick places the decoy; that pick
// avoids the boss's doorway only once.
void Boss6::to_doorway(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    const bool first = first_phase(o);
    o.mapping = 0;
    if (n != 64) return;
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
}

void Boss6::appear(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    const bool first = first_phase(o);
    // Doors open over ticks 0..40 while the body stays blank for 16 ticks; the emerge frames
    // follow.
    doorways(ctx, o, t, true);
    if (!first && t >= 16)
        health_palette.fade(ctx, o.health == 0 ? 0u : (o.health - 1u) >> 2);
    if (t == 0)
        for (int i = 0; i < (first ? 3 : 1); ++i) sound(ctx, 1);
    // Once beaten, each tick throws one piece up to 16 either side of x and up to 63 above y.
    if (word(o, work::BEATEN) != 0) {
        const std::uint16_t r1 = enemies::random::next(ctx.random);
        const std::uint16_t r2 = enemies::random::next(ctx.random);
        Effect e = effect(PIECE_KIND);
        e.x = sub32(add32(o.x, r1 % 32), 16);
        e.y = sub32(o.y, r2 % 64);
        e.vy = -0x8000;
        ctx.effects.push_back(e);
    }
    o.mapping = t < 16 ? 0 : frame_at(emerge_frames, t - 16, base_mapping);
    // The routine ends after 16 plus the emerge length. The first phase goes to NEEDLES; a beaten
    // boss goes to EXPLODE; otherwise the doorway's next_routines entry is taken, with the station
    // clamped to 0..5.
    if (n != 16 + length(emerge_frames)) return;
    if (first) {
        go(o, NEEDLES);
    } else if (word(o, work::BEATEN) != 0) {
        sound(ctx, 4);
        go(o, EXPLODE);
    } else {
        go(o, next_routines[static_cast<std::size_t>(std::clamp<std::int32_t>(word(o, work::STATION), 0, 5))]);
    }
}

void Boss6::needling(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    const bool first = first_phase(o);
    if (t == 0) sound(ctx, 0);
    o.mapping = frame_at(needle_frames, t, base_mapping);
    // The second phase fires needle_plan[0..7] at ticks 0, 5, …, 35. The first phase fires one
    // aimed fan at tick 24 from the boss and one from the decoy's doorway point.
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
}

// Only resets the frame in the first phase; this routine has no exit of its own.
void Boss6::stand(Ctx&, Enemy& o) const {
    const bool first = first_phase(o);
    if (first) o.mapping = base_mapping;
}

// Until RISEN is set, y climbs one pixel a tick and t is unused. Reaching screen y 208 snaps y
// there, zeroes COUNT and sets RISEN. After that, t drives the rise frames, with sound 0 at tick
// 29, then a turn and VANISH.
void Boss6::climb(Ctx& ctx, Enemy& o, std::int32_t t) const {
    if (word(o, work::RISEN) == 0) {
        o.y = sub32(o.y, 1);
        if (sub32(o.y, ctx.camera_y) <= CLIMB_TOP) {
            o.y = add32(ctx.camera_y, CLIMB_TOP);
            word(o, work::COUNT) = 0;
            word(o, work::RISEN) = 1;
        }
        return;
    }
    if (t == 29) sound(ctx, 0);
    if (t >= length(rise_frames)) {
        o.mapping = turn_frames.front();
        flip(o.facing);
        go(o, VANISH);
    } else {
        o.mapping = rise_frames[static_cast<std::size_t>(t)];
    }
}

void Boss6::throwing(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    o.mapping = frame_at(throw_frames, t, base_mapping);
    // Rocks are thrown once, at tick 31 of the throw animation.
    if (t == 31) throw_rocks(ctx, o);
    if (n == length(throw_frames)) {
        o.mapping = base_mapping;
        go(o, STAND);
    }
}

void Boss6::pause(Ctx&, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    // After 60 ticks the boss turns and vanishes.
    if (n != 60) return;
    flip(o.facing);
    o.mapping = turn_frames.front();
    go(o, VANISH);
}

// Each tick spawns two pieces, the second one mirrored, at a blast offset that cycles with t.
// Their origin is the hitbox corner when a stored box or known mapping exists, else 16 above the
// object. Sound 2 plays every 15 ticks, and CRUMBLE follows after 120 ticks.
void Boss6::explode(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    ctx.boss.forced_event = DEATH_MODE;
    if (n % 15 == 0) sound(ctx, 2);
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
}

void Boss6::crumble(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    ctx.boss.forced_event = DEATH_MODE;
    // At tick 40 a five-by-four grid of pieces is spawned, spaced 12 across and 10 down, starting
    // 24 left and 48 above, with alternating facings, together with the fade-out command.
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
    // After 180 ticks the next substage starts and the object is marked dying with all motion
    // stopped.
    if (n == 180) {
        ctx.next_substage();
        o.state = play::objects::DYING;
        o.lingering = 0;
        o.mapping = 0;
        o.vx = o.vy = o.ax = o.ay = 0;
    }
}

void Boss6::interlude(Ctx& ctx, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    if (!player_attacking(ctx)) ctx.boss.forced_event = STAND_MODE;
    o.mapping = 0;
    // On every fourth tick both lines fade toward black until tick 52, and from tick 262 the scene
    // line fades toward the death colours.
    if (n % 4 == 0) {
        if (t < 52) {
            ctx.fade_palette(BODY_LINE, BLACK);
            ctx.fade_palette(SCENE_LINE, BLACK);
        }
        if (t > 261) ctx.fade_palette(SCENE_LINE, death_colours);
    }
    if (t == 102) sound(ctx, 8);
    // After 314 ticks the second phase begins: step 2, health reset to phase_health unless already
    // beaten, and the boss placed 120 below doorway 4. RISEN is cleared so CLIMB starts by rising.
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
}

void Boss6::blink_out(Ctx&, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    // The body alternates between its base frame and blank on each tick for 128 ticks.
    o.mapping = t % 2 == 0 ? base_mapping : 0;
    if (n == 128) {
        o.mapping = 0;
        go(o, INTERLUDE);
    }
}

void Boss6::recoil(Ctx&, Enemy& o, std::int32_t t) const {
    const std::int32_t n = add32(t, 1);
    if (n == 20) go(o, VANISH);
}

void Boss6::leap(Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain, std::int32_t t) const {
    // Tick 0 sets gravity, moves right from doorway 0 and left from any other doorway, launches
    // upward and raises the spikes.
    if (t == 0) {
        o.ay = 0x6000;
        o.vx = word(o, work::STATION) == 0 ? 0x18000 : -0x18000;
        o.vy = LEAP_VY;
        raise_spikes(ctx, o);
    }
    const std::int32_t sx = sub32(o.x, ctx.camera_x);
    // Horizontal speed stops past screen x 255 when moving right or below 64 when moving left.
    if ((sx > 255 && o.vx > 0) || (sx < 64 && o.vx < 0)) o.vx = 0;
    const bool high = sub32(o.y, ctx.camera_y) < LEAP_HEIGHT;
    o.mapping = static_cast<std::uint16_t>(base_mapping + (high ? 2 : 1));
    // While high, every sixteenth tick drops a dust effect thrown left or right according to the
    // random draw's low bit.
    if (high && ++word(o, work::DUST_COUNT) == DUST_PERIOD) {
        word(o, work::DUST_COUNT) = 0;
        const std::uint16_t r = enemies::random::next(ctx.random);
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
    // Landing is checked only while falling after tick 0. Solid terrain or reaching the doorway's
    // floor y stops the fall, snapping either to the floor or down to a multiple of 8.
    if (t < 1 || o.vy < 0) return;
    const std::int32_t ground = add32(ctx.camera_y, station(word(o, work::STATION)).second);
    if (!terrain.object_solid_at(o.x, o.y, o.priority != 0) && o.y < ground) return;
    o.y = o.y >= ground ? ground : static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~7u);
    // While vx is nonzero the boss bounces again. Once stopped at an edge, doorway 0 becomes 2,
    // any other doorway becomes 0, and the boss stands.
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

}  // namespace bosses::boss6
