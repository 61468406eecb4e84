// What the flyer shows each tick: the hit's colours, the colour cycling of
// lines 2 and 3, its animation and flash frames, its own hit box while it
// flashes, and its effects (exhaust puffs, sparks, warp beams, casings and the
// debris it throws when hit).

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss2/boss2.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/hits.hpp"
#include "play/random.hpp"

namespace bosses::boss2 {

namespace {

using play::hits::PaletteOp;
using play::objects::Effect;
using play::objects::Enemy;
using enemies::ctx::Ctx;

// A moving effect that goes when its life runs out (it never bounces).
constexpr std::uint8_t TIMED = 12;
// Sparks turning about an anchor the boss moves along with it.
constexpr std::uint8_t ANCHORED = 33;
// The mapping whose box is the player's body.
constexpr std::uint16_t PLAYER_BODY = 1;

// Each timed effect is a pushed effect of kind TIMED whose count holds its life, and base becomes
// the art word through wrap::signed16.
Effect timed(std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint16_t base, std::int32_t life) {
    Effect e = Effect::pushed(TIMED);
    e.x = x;
    e.y = y;
    e.mapping = mapping;
    e.art_word = wrap::signed16(base);
    e.count = life;
    return e;
}

}  // namespace

// Only the killed and hurt results change the boss. A kill empties the bar, stops all motion and
// keeps the player's x in ARG, which the wreck compares with the boss's x to pick its fall
// direction. A hurt restarts the animation, clears ARG so the reaction's first tick redraws the
// palettes, and sets the hurt guard.
void Boss2::take_hit(Ctx& ctx, Enemy& e) const {
    const std::uint8_t result = ctx.process_hit(e);
    if (result == play::objects::HIT_KILLED) {
        d_.health.show(ctx, 0);
        e.work[ANIM] = 0;
        e.work[ARG] = ctx.player_x;
        e.vx = e.vy = e.ax = e.ay = 0;
        ctx.sounds.push_back(d_.sounds.destroyed);
    } else if (result == play::objects::HIT_HURT) {
        // The bar shows one below the health before the hit, clamped to 0xFFFF: health 5 after 2
        // damage gives 7 and shows 6.
        const std::uint32_t before = std::min<std::uint32_t>(std::uint32_t{e.health} + e.damage_taken, 0xFFFF);
        d_.health.show(ctx, before == 0 ? 0 : before - 1);
        e.work[ANIM] = 0;
        e.work[ARG] = 0;
        e.flash_timer = d_.hurt_guard;
    }
}

void Boss2::fade_palette(Ctx& ctx, std::uint32_t level) const {
    // Health above start_health means no hit has landed yet, so every line is restored; the int64
    // cast keeps the comparison signed.
    const bool untouched = static_cast<std::int64_t>(level) > d_.start_health;
    for (std::uint8_t line = 0; line < 4; ++line) {
        if (!untouched && line == d_.health.line)
            d_.health.fade(ctx, level);
        else
            ctx.restore_palette(line);
    }
}

void Boss2::cycle_colours(Ctx& ctx, std::uint16_t tick) const {
    ctx.palette_op(PaletteOp::set_colour(static_cast<std::uint16_t>((0u - 8u * tick) & 0xE0u), 2, 9));
    if (tick % 4 != 0) return;
    const std::size_t step = tick >> 2;
    const auto& record = d_.cycle_records[d_.cycle_index[step & 15]];
    const auto& [c1, c2] = d_.cycle_pairs[step & 7];
    std::array<std::uint16_t, 8> eight{};
    std::copy(record.begin(), record.end(), eight.begin());
    eight[7] = c1;
    ctx.palette_op(PaletteOp::set_eight(eight, 3, 5));
    ctx.palette_op(PaletteOp::set_colour(c2, 3, 13));
}

void Boss2::animate(Enemy& e, std::uint16_t tick) const {
    if (e.routine >= ANIMATION_COUNT) return;
    const Animation& a = d_.animations[e.routine];
    // ANIM's low 16 bits are an 8.8 position whose whole part indexes the frames; a position past
    // the last frame restarts at 0 and shows the first frame.
    auto position = static_cast<std::uint32_t>(e.work[ANIM]) & 0xFFFF;
    const std::uint32_t index = position >> 8;
    std::uint8_t frame = a.count == 0 ? 0 : a.frames[0];
    if (index < a.count) {
        frame = a.frames[index];
    } else {
        position = 0;
    }
    position = (position + a.speed) & 0xFFFF;
    e.work[ANIM] = static_cast<std::int32_t>(position);
    // FINISHED follows the advanced position: with 3 frames at speed 0x80, the step from 0x280 to
    // 0x300 sets it while frame 2 is still shown.
    if ((position >> 8) >= a.count)
        e.work[FLAGS] |= FINISHED;
    else
        e.work[FLAGS] &= ~FINISHED;
    const std::uint16_t shown = (e.work[FLAGS] & FLASHING) != 0 ? d_.flash_mappings[tick % 4] : frame;
    e.mapping = static_cast<std::uint16_t>(d_.base_mapping + shown);
}

void Boss2::own_box(const Ctx& ctx, Enemy& e) const {
    // Only a flashing boss keeps its own box, offset by the mapping's box position when that
    // mapping is known.
    if ((e.work[FLAGS] & FLASHING) == 0) {
        e.stored_box.reset();
        return;
    }
    combat::mapping::Box box{0, 0, d_.half_width, d_.half_height};
    if (const auto it = ctx.mappings.find(e.mapping); it != ctx.mappings.end()) {
        box.x = it->second.box_x;
        box.y = it->second.box_y;
    }
    e.stored_box = box;
}

bool Boss2::touching(const Ctx& ctx, const Enemy& e) const {
    // An unknown mapping never touches. The box offset is mirrored in x when facing is nonzero and
    // in y when the art word has bit 0x1000.
    const auto it = ctx.mappings.find(e.mapping);
    if (it == ctx.mappings.end()) return false;
    const combat::mapping::Mapping& m = it->second;
    const bool flipped = e.art_word && (*e.art_word & 0x1000) != 0;
    const combat::mapping::Box body{e.facing != 0 ? wrap::sub32(e.x, m.box_x) : wrap::add32(e.x, m.box_x),
                                    flipped ? wrap::sub32(e.y, m.box_y) : wrap::add32(e.y, m.box_y),
                                    static_cast<std::int32_t>(m.box_half_width),
                                    static_cast<std::int32_t>(m.box_half_height)};
    return body.overlaps(combat::mapping::mapping_hitbox(ctx.mappings, PLAYER_BODY, ctx.player_x, ctx.player_y, false));
}

void Boss2::puff(Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // Puffs, dive sparks and beams start with a count one below their stored life.
    ctx.effects.push_back(timed(x, y, d_.puff.tile, d_.puff.base, wrap::sub32(d_.puff.life, 1)));
}

void Boss2::dive_spark(Ctx& ctx, std::int32_t x, std::int32_t y) const {
    ctx.effects.push_back(timed(x, y, d_.dive_spark.tile, d_.dive_spark.base, wrap::sub32(d_.dive_spark.life, 1)));
}

void Boss2::beam(Ctx& ctx, std::int32_t x, std::int32_t y, bool down) const {
    Effect e = timed(x, y, d_.beam.tile, d_.beam.base, wrap::sub32(d_.beam.life, 1));
    e.vy = down ? d_.beam_speed : wrap::neg32(d_.beam_speed);
    ctx.effects.push_back(e);
}

// The sparks of the bombing approach close in on the boss from a random
// direction while it carries their anchor along.
void Boss2::spark(Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // Unlike the timed effects, count takes the full life, origin keeps the start point, and param
    // takes a fresh random word.
    Effect e = Effect::pushed(ANCHORED);
    e.origin_x = e.x = x;
    e.origin_y = e.y = y;
    e.mapping = d_.spark.tile;
    e.count = d_.spark.life;
    e.param = enemies::random::next(ctx.random);
    e.stage = static_cast<std::uint8_t>(d_.spark_frame);
    ctx.effects.push_back(e);
}

void Boss2::casing(Ctx& ctx, std::int32_t x, std::int32_t y) const {
    Effect e = timed(x, wrap::add32(y, d_.casing_y), d_.casing.tile, 0, d_.casing.life);
    e.vx = d_.casing_vx;
    e.vy = d_.casing_vy;
    e.param = d_.casing_frame;
    ctx.effects.push_back(e);
}

void Boss2::burst_pieces(Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // The random word before each draw picks the tile, and an even one takes the next tile. vx is
    // the sign-extended low byte shifted right 6, giving -2 to 1 units, with 0xC0 giving -0x10000.
    // vy is -4 plus bits 13 and 14.
    for (std::uint32_t n = 0; n < d_.pieces_a; ++n) {
        const std::uint16_t old = ctx.random;
        const std::uint16_t r = enemies::random::next(ctx.random);
        const auto tile = static_cast<std::uint16_t>(d_.piece_a.tile + ((old & 1) == 0 ? 1u : 0u));
        Effect e = timed(x, y, tile, 0, d_.piece_a.life);
        e.vx = wrap::shl32(wrap::asr(static_cast<std::int8_t>(r & 0xFF), 6), 16);
        e.vy = wrap::shl32(-4 + static_cast<std::int32_t>((r >> 13) & 3), 16);
        e.param = d_.piece_a_last;
        ctx.effects.push_back(e);
    }
    // n runs from pieces_b down to 1 and picks motion n % 8, so three pieces use motions 3, 2 and
    // 1.
    for (std::uint32_t n = d_.pieces_b; n >= 1; --n) {
        const std::uint16_t r = enemies::random::next(ctx.random);
        const Motion& m = d_.piece_motion[n % 8];
        const auto frame = static_cast<std::uint16_t>((d_.piece_b_mask & r) + 1u);
        Effect e = timed(x, y, static_cast<std::uint16_t>(d_.piece_mapping + frame), 0, d_.piece_b_frame);
        e.vx = m.vx;
        e.vy = m.vy;
        e.ax = m.ax;
        e.ay = m.ay;
        e.param = d_.piece_b_span;
        ctx.effects.push_back(e);
    }
}

}  // namespace bosses::boss2
