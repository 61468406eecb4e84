/*
 * Runs the Karura as a state machine on the routine word, with its tables and sounds read once by
 * load. Each tick update counts down the hit guard and lets react_to_hit take over on a hurt or
 * kill; otherwise it advances work[0] and has step run the current routine, which may go on to
 * hover, turn, dive, recoil, burst or fall. Most positions are kept as camera offsets in work[4]
 * and work[5], and work[2] packs the hover line and the last-reaction health. orbit and shed push
 * feather effects built from the half-turn table.
 */
#include "enemies/round6/karura.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/random.hpp"

namespace enemies::round6::karura {

namespace {

using play::objects::Effect;
using play::objects::Enemy;

// 1.0 in the 4096ths of Turn; SWOOP and recoil move by ONE - c, which is zero where the cosine is
// whole.
constexpr std::int32_t ONE = 4096;
// The view: 320 pixels wide, its centre column at 160.
constexpr std::int32_t VIEW_WIDTH = 320;
constexpr std::int32_t CENTRE = 160;
// Rows below camera_y where START places the bird; this row also becomes the first hover line.
constexpr std::int32_t START_ROW = 112;
// Ticks of work[1] after a hit; while it is positive, reaction returns PASSES.
constexpr std::int32_t HIT_GUARD = 20;
// Damage since the last reaction that makes the bird recoil.
constexpr std::int32_t REACTION_DAMAGE = 6;
constexpr std::uint16_t HIT_ROUTINE = 128;
constexpr std::uint16_t KILL_ROUTINE = 132;
// Returned by reaction only in SWOOP, HOVER and DIVE.
constexpr std::uint8_t STRIKE_REACTION = 3;
constexpr std::uint8_t END_COMMAND = sound_events::FADE_OUT_COMMAND;
// Picked by the low two bits of a ring_tiles entry.
constexpr std::int16_t ATTRIBUTES[4] = {0x2000, 0x3000, 0x2800, 0x3800};
constexpr std::int16_t FEATHER_ART = 0x2000;
// Effect kinds pushed here; stage-1 PUFF_KIND effects are re-anchored to the bird in every update.
constexpr std::uint8_t RING_KIND = 12;
constexpr std::uint8_t SPARK_KIND = 14;
constexpr std::uint8_t SHED_KIND = 15;
constexpr std::uint8_t PUFF_KIND = 16;
// work[7] runs 0..65 and the angle work[7] / 2 is clamped to 32, so steps 64 and 65 both sit at
// the quarter turn.
constexpr std::int32_t SWOOP_STEPS = 66;
// sub_state counts finished swoops from 0; the bird vanishes once it passes 17, after 18 swoops.
constexpr std::uint8_t LAST_SWOOP = 17;
// Caps vx and vy during the fall.
constexpr std::int32_t FALL_SPEED = 0x80000;
// The bird turns by the half turn's cosines and sines.
constexpr std::uint32_t HALF_TURN = rom::address::HALF_TURN;

// The multiply is done unsigned, so it wraps to the low 32 bits instead of overflowing a signed
// int.
std::int32_t mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// (a · b) >> 12: a distance scaled by a 4096ths factor.
std::int32_t scaled(std::int32_t a, std::int32_t b) { return wrap::asr(mul(a, b), 12); }

// low_half and halves pack two 16-bit values in one word; halves(112, 48) gives 0x00700030, and
// high_half shifts arithmetically, so a negative high part keeps its sign.
std::uint16_t low_half(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); }

std::int32_t high_half(std::int32_t v) { return wrap::asr(v, 16); }

std::int32_t halves(std::int32_t high, std::int32_t low) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | low_half(low));
}

std::int32_t hover_line(const Enemy& o) { return high_half(o.work[2]); }

bool flag(const Enemy& o, std::int32_t bit) { return (o.work[3] & bit) != 0; }

// The sum wraps at 16 bits.
std::uint16_t offset(std::uint16_t base, std::uint32_t n) { return static_cast<std::uint16_t>(base + n); }

void sound(ctx::Ctx& ctx, std::uint8_t command) { ctx.sounds.push_back(command); }

// A new routine, its tick count restarted.
void go(Enemy& o, std::uint16_t routine, std::int32_t ticks = 0) {
    o.routine = routine;
    o.work[0] = ticks;
}

// The next appearance swaps the phase; leaving the hover phase also swaps
// the drift direction and the facing.
void return_to_hover_line(Enemy& o) {
    // RIGHTWARD and the facing flip only when PASS_PHASE was set before the toggle.
    const bool was_passing = flag(o, Karura::PASS_PHASE);
    o.work[3] ^= Karura::PASS_PHASE;
    if (was_passing) {
        o.work[3] ^= Karura::RIGHTWARD;
        o.facing ^= 1u;
    }
    o.mapping = 0;
    // Reappears at the centre column, on the hover line.
    o.work[4] = CENTRE;
    o.y = hover_line(o);
}

}  // namespace

// Examples: i = 100 reads turns[28] with the sine negated; i = 200 masks to 72 and reads turns[56]
// negated; i = 64 reads turns[64] as stored.
Turn turn_at(const Turns& turns, std::uint32_t i) {
    i &= 0x7Fu;
    if (i <= 64) return turns[i];
    const Turn t = turns[128 - i];
    return {t.c, wrap::neg32(t.s)};
}

Result<Karura> Karura::load(rom::Image image) {
    Karura k;
    // 65 pairs of signed words four bytes apart, cosine first.
    for (std::size_t i = 0; i < k.turns.size(); ++i) {
        k.turns[i].c = TRY(rom::signed_word(image, HALF_TURN + 4 * i));
        k.turns[i].s = TRY(rom::signed_word(image, HALF_TURN + 2 + 4 * i));
    }
    k.bob_offsets = TRY(rom::bytes<38>(image, 0x35850));
    k.flap_frames = TRY(rom::bytes<38>(image, 0x35876));
    k.dive_frames = TRY(rom::bytes<109>(image, 0x3589C));
    k.dive_turns = TRY(rom::bytes<108>(image, 0x3590A));
    k.glide_steps = TRY(rom::bytes<114>(image, 0x35976));
    const auto shudder = TRY(rom::bytes<38>(image, 0x359E8));
    // The bytes are read again as signed x offsets.
    for (std::size_t i = 0; i < shudder.size(); ++i) k.death_shudder[i] = static_cast<std::int8_t>(shudder[i]);
    k.ring_frames = TRY(rom::bytes<128>(image, 0x3827C));
    k.ring_tiles = TRY(rom::bytes<128>(image, 0x381FC));
    // 16-bit: a stored $FFFF gives no segments.
    k.segments = static_cast<std::uint16_t>(TRY(rom::word(image, 0x3645C)) + 1u);
    k.appear_sound = TRY(rom::byte(image, 0x5EA6));
    k.flap_sound = TRY(rom::byte(image, 0x5C96));
    k.dive_sound = TRY(rom::byte(image, 0x5C26));
    k.recoil_sound = TRY(rom::byte(image, 0x5FC6));
    k.death_sound = TRY(rom::byte(image, 0x5F96));
    k.end_sound = TRY(rom::byte(image, 0x5AE6));
    k.tile_word = TRY(rom::word(image, 0x34C8E));
    const std::uint16_t set = TRY(rom::word(image, 0x3563C));
    k.segment_palettes = TRY(bosses::palette::HealthPalette::flasher(image, set));
    k.flasher = TRY(bosses::palette::Flasher::load(image));
    k.flash_length = TRY(rom::word(image, 0x35642));
    return k;
}

// PASSES while the guard runs, after a kill, or outside routines 4..20; within them DESCEND and
// TURN also pass.
std::uint8_t Karura::reaction(const Enemy& o) const {
    if (o.work[1] > 0 || flag(o, KILLED) || o.routine < SWOOP || o.routine > DIVE) return PASSES;
    return o.routine == SWOOP || o.routine == HOVER || o.routine == DIVE ? STRIKE_REACTION : PASSES;
}

void Karura::orbit(const Karura& k, std::vector<Effect>& effects, const Enemy& o, std::int32_t n) {
    if (n < 1) return;
    // At most 16 pieces, 8 angle units apart, which is one full circle of the 128-step table.
    const std::int32_t pieces = std::min(n, 16);
    const auto age = static_cast<std::uint32_t>(o.age & 0xFFu);
    // The radius shrinks from 32 to 14 over 16 ticks and starts again.
    const auto u = static_cast<std::int32_t>(32u - (((age & 15u) * 20u) >> 4));
    // The start angle moves 122 units a tick, modulo 256, so the ring spins.
    std::uint32_t angle = (age * 122u) & 0xFFu;
    for (std::int32_t j = 0; j < pieces; ++j, angle = (angle + 8u) & 0xFFu) {
        // Masking with 0x7E keeps the index even and below 128, which suits both turn_at and the
        // 128-entry ring tables.
        const std::uint32_t p = angle & 0x7Eu;
        const Turn t = turn_at(k.turns, p);
        Effect e = Effect::pushed(RING_KIND);
        e.x = wrap::add32(o.x, scaled(t.c, u));
        // The ring is centred 40 rows above the bird, and a positive sine lowers y.
        e.y = wrap::sub32(wrap::sub32(o.y, 40), scaled(t.s, u));
        e.count = 1;
        e.mapping = offset(k.mapping_base, k.ring_frames[p]);
        e.art_word = ATTRIBUTES[k.ring_tiles[p] & 3u];
        effects.push_back(e);
    }
}

void Karura::shed(const Turns& turns, const karura_fx::Rules& rules, std::vector<Effect>& effects, const Enemy& o,
                  std::int32_t n) {
    if (n < 1) return;
    // n = 4 gives step 4 and angle slots 15, 11, 7, 3; n = 16 uses all 16 slots. The loop guard
    // keeps the slot at 0 or above.
    const std::int32_t step = 16 / n;
    for (std::int32_t j = 0; j < n && 15 - j * step >= 0; ++j) {
        const std::uint8_t d = rules.shed_angles[static_cast<std::size_t>(15 - j * step)];
        const Turn t = turn_at(turns, d);
        std::int32_t ox = 0, oy = 0;
        if (o.routine == DESCEND) {
            // While descending, feathers start 40 pixels to one side, chosen by the angle, and 16
            // rows higher.
            ox = d <= 31 ? 40 : -40;
            oy = 16;
        }
        Effect e = Effect::pushed(SHED_KIND);
        e.x = wrap::add32(o.x, ox);
        e.y = wrap::sub32(wrap::sub32(o.y, 32), oy);
        // The cosine times 64 has its low 16 bits cleared; the sine is scaled by 96 or 128 by
        // angle bit 2, cleared the same way and negated.
        e.vx = static_cast<std::int32_t>(static_cast<std::uint32_t>(wrap::shl32(t.c, 6)) & 0xFFFF0000u);
        e.vy = wrap::neg32(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(mul(t.s, (d & 4) != 0 ? 96 : 128)) & 0xFFFF0000u));
        e.ay = static_cast<std::int32_t>(rules.shed_gravity);
        e.art_word = FEATHER_ART;
        effects.push_back(e);
    }
}

void Karura::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                    const game::terrain::Terrain& terrain) const {
    // The guard reaches zero and stops there.
    if (o.work[1] > 0) o.work[1] -= 1;
    const std::uint8_t result = ctx.process_hit(o);
    // A reaction takes over the tick: work[0] and the routine step wait for the next tick.
    if (!react_to_hit(ctx, o, result)) {
        o.work[0] = wrap::add32(o.work[0], 1);
        step(ctx, o, terrain);
    }
    // Stage-1 puffs ride with the bird at their stored offsets; stage-0 puffs stay where they were
    // pushed.
    for (Effect& e : ctx.effects) {
        if (e.kind != PUFF_KIND || e.stage != 1) continue;
        e.x = wrap::add32(e.origin_x, o.x);
        e.y = wrap::add32(e.origin_y, o.y);
    }
    // The flasher is given the work[9] counter and the segments left, with a negative count read
    // as zero.
    flasher.step(ctx, o.work[9], segment_palettes, static_cast<std::uint32_t>(std::max(o.work[8], 0)));
    // While the bird shows mapping 0 it gets the fixed box {0, -40, 8, 8}; any other mapping
    // clears it.
    if (o.mapping == 0)
        o.stored_box = combat::mapping::Box{0, -40, 8, 8};
    else
        o.stored_box.reset();
}

bool Karura::react_to_hit(ctx::Ctx& ctx, Enemy& o, std::uint8_t result) const {
    using play::objects::HIT_HURT;
    using play::objects::HIT_KILLED;
    // Any other result leaves the routine to run as usual.
    if (result != HIT_HURT && result != HIT_KILLED) return false;
    o.routine = o.previous_routine;
    o.work[1] = HIT_GUARD;
    // A hurt during the passes restores health to the value held in work[2], so that damage never
    // counts, and the bird vanishes at its column with a full ring.
    if (o.routine == SWOOP && result == HIT_HURT) {
        // A strike during the passes only drives the bird away.
        o.health = low_half(o.work[2]);
        sound(ctx, appear_sound);
        o.mapping = 0;
        o.work[4] = wrap::sub32(o.x, ctx.camera_x);
        go(o, VANISH, 1);
        orbit(*this, ctx.effects, o, 16);
        return true;
    }
    o.work[9] = flash_length;
    // Health lost since the last reaction, at least 0. Example: last 24, health 20 gives 4, which
    // is below 6, so the routine goes on; health 18 gives 6, and the bird recoils.
    const std::int32_t since = std::max(std::int32_t{low_half(o.work[2])} - std::int32_t{o.health}, 0);
    if (result == HIT_HURT && since < REACTION_DAMAGE) return false;

    // Records the new health in the low half and keeps the hover line in the high half.
    o.work[2] = halves(high_half(o.work[2]), o.health);
    // One segment fewer, never below zero.
    o.work[8] = std::max(o.work[8] - 1, 0);
    if (result == HIT_KILLED) o.work[3] |= KILLED;
    o.mapping = offset(mapping_base, 8);
    // Thrown up and away from the player.
    o.vx = ctx.player_x >= o.x ? -0x20000 : 0x20000;
    o.vy = -0x40000;
    o.ay = 0x5000;
    // Two falling feathers, each sent left or right by the low random bit.
    for (int k = 0; k < 2; ++k) {
        const std::uint16_t r = random::next(ctx.random);
        Effect e = Effect::pushed(RING_KIND);
        e.x = o.x;
        e.y = wrap::sub32(o.y, 32);
        e.vx = (r & 1u) == 0 ? -0x10000 : 0x10000;
        e.vy = 0x40000;
        e.ay = 0x3000;
        e.count = 90;
        e.mapping = offset(mapping_base, 19);
        e.art_word = FEATHER_ART;
        ctx.effects.push_back(e);
    }
    go(o, RECOIL, 1);
    return true;
}

// Kept whole: one short case per routine word, in the order of the cartridge's
// jump table.
void Karura::step(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    // After go(o, X) inside step, the next update raises work[0] to 1, so g is 0 on a routine's
    // first full tick and f counts the ticks spent in it.
    const std::int32_t g = wrap::sub32(o.work[0], 1);
    const std::int32_t f = o.work[0];
    switch (o.routine) {
    case START: {
        stop(o);
        o.x = wrap::add32(ctx.camera_x, CENTRE);
        o.y = wrap::add32(ctx.camera_y, START_ROW);
        // Six health per segment, with at least four segments counted: segments 2 gives 24 and
        // segments 10 gives 60.
        o.health = static_cast<std::uint16_t>(6u * std::max<std::uint32_t>(segments, 4u));
        o.work[2] = halves(o.y, o.health);
        o.work[8] = segments == 0 ? 0 : segments - 1;
        // The first appearance is in the pass phase and lasts 176 ticks; later ones last 128.
        o.work[3] = PASS_PHASE | LONG_APPEARANCE;
        o.work[4] = CENTRE;
        o.hit_routine = HIT_ROUTINE;
        o.kill_routine = KILL_ROUTINE;
        o.mapping = 0;
        o.art_word = tile_word;
        sound(ctx, appear_sound);
        go(o, APPEAR);
        return;
    }
    case APPEAR: {
        o.x = wrap::add32(ctx.camera_x, o.work[4]);
        // The ring gains a piece every 7 ticks: g = 6 gives none and g = 112 gives 16.
        orbit(*this, ctx.effects, o, g / 7);
        if (f < (flag(o, LONG_APPEARANCE) ? 176 : 128)) return;
        o.work[3] &= ~LONG_APPEARANCE;
        if (flag(o, PASS_PHASE)) {
            o.work[3] &= ~(LOW_TARGET | LONG_APPEARANCE);
            o.work[7] = 0;
            o.sub_state = 0;
            go(o, SWOOP);
            choose_swoop(ctx, o);
        } else {
            go(o, DESCEND);
        }
        return;
    }
    case SWOOP: {
        o.mapping = 0;
        // x moves by across·(1 − cos) and y by down·sin, so both reach their full travel at the
        // quarter turn.
        const Turn t = turn_at(turns, static_cast<std::uint32_t>(std::clamp(o.work[7] / 2, 0, 32)));
        const std::int32_t across = high_half(o.work[6]);
        // The vertical travel is the signed low half.
        const std::int32_t down = static_cast<std::int16_t>(low_half(o.work[6]));
        o.x = wrap::add32(wrap::add32(ctx.camera_x, o.work[4]), scaled(across, ONE - t.c));
        o.y = wrap::add32(wrap::add32(ctx.camera_y, o.work[5]), scaled(down, t.s));
        orbit(*this, ctx.effects, o, 16);
        o.work[7] = wrap::add32(o.work[7], 1);
        if (o.work[7] < SWOOP_STEPS) return;
        o.sub_state = static_cast<std::uint8_t>(o.sub_state + 1u);
        if (o.sub_state <= LAST_SWOOP) {
            choose_swoop(ctx, o);
            return;
        }
        sound(ctx, appear_sound);
        o.mapping = 0;
        // Vanishes at the column it reached.
        o.work[4] = wrap::sub32(o.x, ctx.camera_x);
        go(o, VANISH);
        return;
    }
    case VANISH:
        o.x = wrap::add32(ctx.camera_x, o.work[4]);
        // The ring loses a piece every 4 ticks, from 16 at g = 0 to none at g = 64; the routine
        // lasts until f reaches 104.
        orbit(*this, ctx.effects, o, 16 - g / 4);
        if (f <= 103) return;
        sound(ctx, appear_sound);
        return_to_hover_line(o);
        go(o, APPEAR);
        return;
    case DESCEND:
        o.x = wrap::add32(ctx.camera_x, o.work[4]);
        // The bird is hidden in its ring until g = 48, shows frame 3 until g = 64, then shows
        // frame 4, sheds four feathers once at g = 64, and hovers from f = 94.
        if (g < 64) {
            o.mapping = g < 48 ? 0 : offset(mapping_base, 3);
            orbit(*this, ctx.effects, o, 16);
            return;
        }
        o.mapping = offset(mapping_base, 4);
        if (g == 64) shed(turns, ctx.shared.karura_rules, ctx.effects, o, 4);
        if (f >= 94) {
            o.work[7] = 0;
            go(o, HOVER);
        }
        return;
    case HOVER: hover(ctx, o); return;
    case TURN: turn(ctx, o); return;
    case DIVE: dive(ctx, o); return;
    case RECOIL: recoil(ctx, o); return;
    case BURST: burst(ctx, o); return;
    case FALL: fall(ctx, o, terrain); return;
    // An unknown routine word falls back to hovering.
    default: go(o, HOVER); return;
    }
}

void Karura::choose_swoop(ctx::Ctx& ctx, Enemy& o) const {
    const std::int32_t a = wrap::sub32(o.x, ctx.camera_x);
    bool right = false;
    std::int32_t span = 0;
    // Near the left edge the swoop goes right and near the right edge it goes left; in the middle
    // a random bit picks. Example: a = 60 goes right with span 260.
    if (a <= 79) {
        right = true;
        span = std::max(wrap::sub32(VIEW_WIDTH, a), 1);
    } else if (a >= 240) {
        span = a;
    } else {
        right = (random::next(ctx.random) & 1u) != 0;
        span = right ? VIEW_WIDTH - a : a;
    }
    const std::uint16_t r = ctx.random;
    // m is taken from a value derived from the seed r, reduced modulo span; ctx.random is then
    // replaced by after(r, 2), and the row offset t is taken from it.
    const auto m = static_cast<std::int32_t>(random::after(r) % static_cast<std::uint32_t>(span));
    ctx.random = random::after(r, 2);
    std::int32_t t = ctx.random % 80;
    // LOW_TARGET toggles on each swoop, so the end row alternates between 120 + t and 120 − t
    // below the camera.
    if (flag(o, LOW_TARGET)) t = -t;
    o.work[3] ^= LOW_TARGET;
    const std::int32_t row = wrap::sub32(o.y, ctx.camera_y);
    o.work[4] = a;
    o.work[5] = row;
    // The packed high half is the signed horizontal travel; the low half is the vertical travel
    // needed to reach the target row from the current row.
    o.work[6] = halves(right ? m : -m, wrap::sub32(t + 120, row));
    o.work[7] = 0;
}

void Karura::hover(ctx::Ctx& ctx, Enemy& o) const {
    const std::size_t i = static_cast<std::uint32_t>(o.work[7]) % bob_offsets.size();
    std::int32_t l = o.work[4];
    bool edge = false;
    if (flag(o, RIGHTWARD)) {
        // The bird drifts a pixel a tick until it passes column 214 going right or drops below 96
        // going left, then holds there.
        edge = l > 214;
        if (!edge) l = wrap::add32(l, 1);
    } else {
        edge = l < 96;
        if (!edge) l = wrap::sub32(l, 1);
    }
    o.work[4] = l;
    o.x = wrap::add32(ctx.camera_x, l);
    // bob_offsets stores twice the bob, so it is halved here.
    o.y = wrap::add32(hover_line(o), bob_offsets[i] >> 1);
    o.mapping = offset(mapping_base, flap_frames[i]);
    if (i == 20) {
        sound(ctx, flap_sound);
    } else if (edge && i == 22 && wrap::sub32(ctx.player_y, o.y) > 40) {
        // The turn starts at angle 0 going right and 64 going left.
        o.work[6] = flag(o, RIGHTWARD) ? 0 : 64;
        go(o, TURN);
        return;
    }
    // The cycle index wraps to 0 after 38 steps.
    o.work[7] = i + 1 == bob_offsets.size() ? 0 : static_cast<std::int32_t>(i + 1);
}

void Karura::turn(ctx::Ctx& ctx, Enemy& o) const {
    const bool rightward = flag(o, RIGHTWARD);
    // The angle moves 2 units a tick; turn_at masks it, so going below zero wraps to the top of
    // the table.
    o.work[6] = wrap::add32(o.work[6], rightward ? -2 : 2);
    const Turn t = turn_at(turns, static_cast<std::uint32_t>(o.work[6]));
    // The bird circles a pivot at column 234 or 76, 20 pixels across and 60 rows high, centred 20
    // rows below the hover line.
    o.x = wrap::add32(wrap::add32(ctx.camera_x, rightward ? 234 : 76), scaled(t.c, 20));
    o.y = wrap::add32(wrap::sub32(hover_line(o), scaled(t.s, 60)), 20);
    const std::int32_t g = wrap::sub32(o.work[0], 1);
    if (g == 16) {
        o.mapping = offset(mapping_base, 2);
        return;
    }
    if (o.work[0] < 32) return;
    // Dive target: the player's column clamped to 74..236, and the depth from 40 rows above the
    // player, or 32 when the player is not lower than that.
    o.work[4] = std::clamp(wrap::sub32(ctx.player_x, ctx.camera_x), 74, 236);
    const std::int32_t depth = wrap::sub32(wrap::sub32(ctx.player_y, o.y), 40);
    o.work[5] = depth > 0 ? depth : 32;
    o.work[6] = rightward ? 0 : 64;
    o.work[7] = 0;
    go(o, DIVE);
}

void Karura::dive(ctx::Ctx& ctx, Enemy& o) const {
    const std::int32_t k = o.work[7];
    // After 109 frames the bird hovers again from the column it reached.
    if (k < 0 || static_cast<std::size_t>(k) >= dive_frames.size()) {
        o.work[4] = wrap::sub32(o.x, ctx.camera_x);
        o.work[7] = 0;
        go(o, HOVER);
        return;
    }
    const auto at = static_cast<std::size_t>(k);
    const Turn t = turn_at(turns, static_cast<std::uint32_t>(o.work[6]));
    // Past angle 31 the reach spans from the anchor back to column 56; otherwise it spans forward
    // to 254.
    const std::int32_t reach = o.work[6] > 31 ? wrap::sub32(o.work[4], 56) : wrap::sub32(254, o.work[4]);
    o.x = wrap::add32(wrap::add32(ctx.camera_x, o.work[4]), scaled(t.c, reach));
    // From step 32 the bird stops taking the extra 20 rows from the line and adds them to the
    // depth instead.
    const std::int32_t depth = wrap::add32(o.work[5], k > 31 ? 20 : 0);
    o.y = wrap::add32(wrap::add32(hover_line(o), k < 32 ? 20 : 0), scaled(t.s, depth));
    o.mapping = offset(mapping_base, dive_frames[at]);
    if (k == 32) sound(ctx, dive_sound);
    if (k == 55 || k == 87) sound(ctx, flap_sound);
    // dive_turns has one entry fewer than dive_frames, so the last frame adds no turn.
    const std::int32_t step = at < dive_turns.size() ? dive_turns[at] : 0;
    o.work[6] = wrap::add32(o.work[6], flag(o, RIGHTWARD) ? step : -step);
    o.work[7] = k + 1;
}

void Karura::recoil(ctx::Ctx& ctx, Enemy& o) const {
    const std::int32_t g = wrap::sub32(o.work[0], 1);
    // For 35 ticks the bird is flung; at g = 34 it halts and records its position as the start of
    // the glide.
    if (g < 35) {
        if (g == 10) sound(ctx, recoil_sound);
        if (g == 34) {
            stop(o);
            o.work[4] = o.x;
            o.work[5] = o.y;
        }
        return;
    }
    const bool killed = flag(o, KILLED);
    // The glide lasts 114 ticks, or 228 after a kill.
    const auto length = static_cast<std::int32_t>(glide_steps.size()) * (killed ? 2 : 1);
    const std::int32_t gliding = g - 35;
    const Turn t = turn_at(turns, static_cast<std::uint32_t>(gliding * 64 / std::max(length, 1)));
    // w eases from 0 to 4096 as the angle goes from 0 to 64, so the bird glides from the recorded
    // point to the centre column on the hover line.
    const std::int32_t w = (ONE - t.c) / 2;
    o.x = wrap::add32(o.work[4], scaled(wrap::sub32(wrap::add32(ctx.camera_x, CENTRE), o.work[4]), w));
    o.y = wrap::add32(o.work[5], scaled(wrap::sub32(hover_line(o), o.work[5]), w));
    const auto m = static_cast<std::size_t>(gliding % 38);
    o.mapping = offset(mapping_base, flap_frames[m]);
    if (m == 20) sound(ctx, flap_sound);
    if (killed) {
        // A killed bird shudders sideways, one table entry every two ticks, then bursts.
        o.x = wrap::add32(o.x, death_shudder[static_cast<std::size_t>((gliding >> 1) % 38)]);
        if (g - 34 >= length) go(o, BURST);
        return;
    }
    // A bird that is only hurt blinks on odd ticks and then reappears.
    if ((g & 1) != 0) o.mapping = 0;
    if (g - 34 >= length) {
        sound(ctx, appear_sound);
        return_to_hover_line(o);
        go(o, APPEAR);
    }
}

void Karura::burst(ctx::Ctx& ctx, Enemy& o) const {
    const karura_fx::Rules& rules = ctx.shared.karura_rules;
    o.mapping = offset(mapping_base, 3);
    sound(ctx, death_sound);
    // Seven sparks, one per spray angle, taken from the last angle to the first.
    for (std::size_t j = rules.spray_angles.size(); j-- > 0;) {
        const Turn t = turn_at(turns, rules.spray_angles[j]);
        Effect e = Effect::pushed(SPARK_KIND);
        e.x = o.x;
        e.y = wrap::sub32(o.y, 32);
        e.vx = mul(48, t.c);
        e.vy = mul(-64, t.s);
        e.ay = static_cast<std::int32_t>(rules.spray_gravity);
        ctx.effects.push_back(e);
    }
    // The fade-out command follows the death sound in the same tick.
    sound(ctx, END_COMMAND);
    go(o, FALL);
}

void Karura::fall(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    const std::int32_t g = wrap::sub32(o.work[0], 1);
    // At g = 9 the bird hides, sheds 16 feathers, sets the spread to 32 and starts its fall with
    // ay = 0x1000.
    if (g == 9) {
        o.mapping = 0;
        o.work[10] = 32;
        shed(turns, ctx.shared.karura_rules, ctx.effects, o, 16);
        o.ay = 0x1000;
        return;
    }
    if (g == 54) sound(ctx, end_sound);
    if (o.ay != 0) {
        // The spread grows by 8 a tick and wraps at 256.
        o.work[10] = (o.work[10] + 8) & 0xFF;
        const std::uint16_t r = ctx.random;
        ctx.random = random::after(r, 3);
        const std::int32_t spread = o.work[10];
        // The x offset runs from −spread to nearly +spread. Example: spread 40 and random byte 200
        // give (8000 >> 7) − 40 = 22.
        const std::int32_t ox = ((spread * static_cast<std::int32_t>(random::after(r) & 0xFFu)) >> 7) - spread;
        // Setting every bit above the low six makes the y offset range from −64 to −1, above the
        // bird.
        const auto oy = static_cast<std::int32_t>((std::uint32_t{random::after(r, 2)} >> 2) | ~std::uint32_t{0x3F});
        Effect e = Effect::pushed(PUFF_KIND);
        e.origin_x = ox;
        e.origin_y = oy;
        e.x = wrap::add32(o.x, ox);
        e.y = wrap::add32(o.y, oy);
        e.stage = static_cast<std::uint8_t>(ctx.random & 1u);
        ctx.effects.push_back(e);
        o.vx = std::clamp(o.vx, -FALL_SPEED, FALL_SPEED);
        o.vy = std::clamp(o.vy, -FALL_SPEED, FALL_SPEED);
        // The bird halts when it meets solid terrain.
        if (terrain.solid_at(o.x, o.y)) stop(o);
    }
    // After 265 ticks of falling the stage moves on to the next substage and the bird is finished.
    if (o.work[0] > 265) {
        ctx.next_substage();
        finish(o);
    }
}

}  // namespace enemies::round6::karura
