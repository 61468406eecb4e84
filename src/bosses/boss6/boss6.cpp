/*
 * Holds the boss's shared helpers: its label, the hit values that gate damage by routine and
 * phase, doorway lookups and facing, the random choice of the next doorway, and the needle fans.
 * aimed_fan turns the player's offset into one of sixteen directions and hands it to needles.
 * needles spawns up to four projectiles through the capped push and stops at the first one that is
 * refused. clean_up removes the boss's decoy projectiles by their lifetime code. Each helper reads
 * only the loaded tables and the context it is given.
 */
#include "bosses/boss6/boss6.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "base/wrap.hpp"
#include "bosses/boss6/tick.hpp"

namespace bosses::boss6 {

namespace {

using combat::objects::Enemy;
using combat::objects::Projectile;

constexpr std::uint32_t NEEDLE_FANS = 4;
constexpr std::int32_t NEEDLE_RISE = 46;
// Rows of the choice table by the player's x on screen, halves by y.
constexpr std::int32_t LEFT_COLUMN = 112;
constexpr std::int32_t RIGHT_COLUMN = 208;
constexpr std::int32_t LOWER_HALF = 111;
constexpr std::size_t CHOICE_ROW = 10;
constexpr std::size_t LOWER_HALF_OFFSET = 5;
constexpr std::uint8_t FACES_PLAYER = 0xFF;

std::int16_t low16(std::int32_t v) { return wrap::signed16(static_cast<std::uint16_t>(v)); }

}  // namespace

std::string Boss6::label(std::uint16_t) const { return fmt::format("Boss6 ${:05X}", ROUTINE); }

// No hit counts while the mapping is blank or the guard word is positive. While step is at most 1
// (setup sets 1, the interlude raises it to 2), only STAND and NEEDLES take a value of 3. Later,
// NEEDLES gives 2 and the other attack routines give 3.
std::uint8_t Boss6::hit(const Enemy& o) const {
    if (o.mapping == 0 || o.work[work::GUARD] > 0) return 0;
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

// The attack code and damage are ignored, so the answer depends only on the object's routine,
// step, mapping and guard.
std::uint8_t Boss6::hit_by(const Enemy& o, std::uint16_t, std::uint8_t) const { return hit(o); }

// Out-of-range stations clamp to the ends: -1 reads station 0 and 9 reads station 5.
const Pair& Boss6::station(std::int32_t s) const {
    return stations[static_cast<std::size_t>(std::clamp<std::int32_t>(s, 0, STATION_COUNT - 1))];
}

bool Boss6::faces_right(const enemies::ctx::Ctx& ctx, std::int32_t s) const {
    const std::uint8_t rule = station_facing[static_cast<std::size_t>(std::clamp<std::int32_t>(s, 0, STATION_COUNT - 1))];
    // A facing byte of 0xFF means face the player: the result is true when the player is at or
    // right of the doorway's world x. Otherwise 1 means right and any other value means left.
    if (rule == FACES_PLAYER) return ctx.player_x >= wrap::add32(ctx.camera_x, station(s).first);
    return rule == 1;
}

// Screen x picks a row of ten bytes: below 112 is row 1, 112..207 is row 0, and 208 and up is row
// 2. A screen y above 111 adds 5 to select the row's second five. Example: a player at screen
// (150, 120) gives at = 5, and k = 2 reads byte 7. If byte 7 equals previous, byte 8 is returned,
// unchecked.
std::uint8_t Boss6::choose(enemies::ctx::Ctx& ctx, std::int32_t previous) const {
    const std::int32_t sx = wrap::sub32(ctx.player_x, ctx.camera_x);
    const std::size_t row = sx < LEFT_COLUMN ? 1 : sx < RIGHT_COLUMN ? 0 : 2;
    const std::size_t half = wrap::sub32(ctx.player_y, ctx.camera_y) > LOWER_HALF ? LOWER_HALF_OFFSET : 0;
    const std::size_t k = draw(ctx) % 5u;
    const std::size_t at = CHOICE_ROW * row + half;
    const std::uint8_t choice = choices[at + k];
    if (choice == previous) return choices[at + (k + 1) % 5];
    return choice;
}

void Boss6::needles(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint8_t direction) const {
    // Each of the eight directions in a half reads every eighth half-turn pair. If the table is
    // too short, the unit vector (0x10000, 0) is used instead.
    const std::size_t index = (direction & 7u) * 8u;
    std::int32_t a = 0x10000;
    std::int32_t b = 0;
    if (index < half_turn.size()) {
        a = wrap::shl32(half_turn[index].first, 4);
        b = wrap::shl32(half_turn[index].second, 4);
    }
    // Bit 3 negates the x part and otherwise the y part, so directions 8..15 mirror 0..7.
    if ((direction & 8u) != 0)
        a = wrap::neg32(a);
    else
        b = wrap::neg32(b);
    // Velocity is the table pair shifted left by 4 and then by 3, 128 times in all.
    const std::int32_t vx = wrap::shl32(a, 3);
    const std::int32_t vy = wrap::shl32(b, 3);
    // The spawn point lies three times the pair's bits above bit 13 ahead of (x, y), truncated to
    // 16 bits, and is then raised 46.
    const std::int32_t px = wrap::add32(x, 3 * std::int32_t{low16(wrap::asr(a, 13))});
    const std::int32_t py = wrap::sub32(wrap::add32(y, 3 * std::int32_t{low16(wrap::asr(b, 13))}), NEEDLE_RISE);
    const std::size_t d = direction & 15u;
    const std::uint8_t flags = needle_flags[d];
    // Offsets are read in reverse, so the last needle uses needle_offsets[0] and is the only one
    // with the break sound.
    for (std::uint32_t i = 0; i < NEEDLE_FANS; ++i) {
        const Pair& offset = needle_offsets[NEEDLE_FANS - 1 - i];
        Projectile p = Projectile::enemy_shot();
        p.owner = ctx.current;
        p.x = wrap::add32(px, offset.first);
        p.y = wrap::add32(py, offset.second);
        p.vx = vx;
        p.vy = vy;
        p.mapping = needle_mappings[d];
        p.contact_damage = needle_damage;
        p.art_word = (flags & 1u) != 0 ? 0x3000 : 0x2000;
        // The facing uses the flags' bit 1, inverted when the needle flies left.
        p.facing = (((flags & 2u) != 0) != (vx < 0)) ? 1 : 0;
        p.lifetime = NEEDLE_LIFE;
        p.hostile = 1;
        if (i == NEEDLE_FANS - 1) p.break_sound = {1, sounds[7]};
        // When a push is refused, the fan ends and the remaining needles are never made.
        if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
    }
}

void Boss6::clean_up(enemies::ctx::Ctx& ctx) {
    // Only projectiles whose owner is this object (the current index, as set in needles) and whose
    // lifetime is DECOY are erased.
    std::erase_if(ctx.projectiles,
                  [&](const Projectile& p) { return p.owner == ctx.current && p.lifetime == DECOY; });
}

void Boss6::aimed_fan(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // The aim runs from 24 above the source to 16 above the player, as 16-bit differences.
    const std::int16_t dx = low16(wrap::sub32(ctx.player_x, x));
    const std::int16_t dy = low16(wrap::sub32(wrap::sub32(ctx.player_y, 16), wrap::sub32(y, 24)));
    std::int32_t angle = 0;
    // Straight vertical aim is angle 32. A zero dy with nonzero dx leaves angle 0.
    if (dx == 0) {
        angle = 32;
    } else if (dy != 0) {
        // The ratio is 16·|dy|/|dx|. Example: dx = 40, dy = -20 gives 8, which is looked up in
        // slopes if below SLOPE_COUNT. Steeper ratios step through the fixed angles 27..31.
        const std::uint32_t over = static_cast<std::uint32_t>(std::abs(std::int32_t{dy})) * 16u;
        const std::uint32_t under = static_cast<std::uint32_t>(std::abs(std::int32_t{dx}));
        // An overflowing divide leaves the dividend's low word.
        const std::uint32_t ratio = over / under > 0xFFFF ? over & 0xFFFFu : over / under;
        angle = ratio < SLOPE_COUNT ? slopes[ratio]
              : ratio < 81          ? 27
              : ratio < 108         ? 28
              : ratio < 163         ? 29
              : ratio < 256         ? 30
                                    : 31;
    }
    // The 0..32 angle is folded by quadrant into a signed 256-step turn. Example: dx = 0 with dy <
    // 0 gives a = 32 and direction 32>>3 = 4. With dy ≥ 0 it gives -160, and (-160>>3) & 15 = 12.
    std::int32_t a = 0;
    if (dy < 0)
        a = dx < 0 ? 64 - angle : angle;
    else
        a = dx < 0 ? angle + 64 : -128 - angle;
    needles(ctx, x, y, static_cast<std::uint8_t>(wrap::asr(a, 3) & 15));
}

}  // namespace bosses::boss6
