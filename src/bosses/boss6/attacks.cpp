// The doorway figure's attacks: needle fans, plain and aimed, the rocks it
// throws and their flight, and the floor spikes of its leap.

#include "bosses/boss6/boss6.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/wrap.hpp"
#include "bosses/boss6/state.hpp"

namespace bosses::boss6 {

namespace {

using play::objects::BreakEffect;
using play::objects::Enemy;
using play::objects::Projectile;
using enemies::ctx::Ctx;
using wrap::add32;
using wrap::sub32;

// Shots per needles call, taken from needle_offsets starting with the last entry.
constexpr std::uint32_t NEEDLE_FANS = 4;
constexpr std::int32_t NEEDLE_RISE = 46;
// Rocks come to rest this far above the boss's y, whether they were thrown at rest or rose there.
constexpr std::int32_t ROCK_LIFT = 160;
// Caps the age packed into a stopped rock's lifetime, which keeps that lifetime inside the range
// programs tests.
constexpr std::int32_t AGE_CAP = 1000;
constexpr std::int32_t HOMING_SPEED = 4;
constexpr std::array<std::int32_t, 3> HOMING_WAITS = {60, 1, 30};
// Spikes start at camera y + 288 and move 10 a tick toward camera y + 216, reaching it on the
// eighth tick; they get SPIKE_DROP once 38 ticks have passed.
constexpr std::int32_t SPIKE_START = 288;
constexpr std::int32_t SPIKE_TOP = 216;
constexpr std::int32_t SPIKE_STEP = 10;
constexpr std::int32_t SPIKE_DROP_AGE = 38;
constexpr std::int32_t SPIKE_DROP = 0x12000;

std::int16_t low16(std::int32_t v) { return wrap::signed16(static_cast<std::uint16_t>(v)); }

// The homing speed on one axis over the other, 16.16, at most just under 1.
std::int32_t ratio(std::int64_t part, std::int64_t whole) {
    // Callers pass part < whole, so the result stays below 65536: ay = 1 and ax = 2 give 0x8000.
    return static_cast<std::int32_t>(std::min<std::int64_t>(part * 65536 / whole, 0xFFFF));
}

// Aims at 16 above the player: the longer axis gets 1.0 and the other its share, both multiplied
// by 4, so dx = −100 and dy = 50 give vx = −0x40000 and vy = 0x20000. Equal axes keep 1.0 each, so
// diagonal flight is faster; dx = 0 moves only on y.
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

void Boss6::needles(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint8_t direction) const {
    // The low three bits pick every eighth half_turn entry, and bit 3 chooses which component is
    // negated; an index out of range falls back to (0x10000, 0).
    const std::size_t index = (direction & 7u) * 8u;
    std::int32_t a = 0x10000;
    std::int32_t b = 0;
    if (index < half_turn.size()) {
        a = wrap::shl32(half_turn[index].first, 4);
        b = wrap::shl32(half_turn[index].second, 4);
    }
    if ((direction & 8u) != 0)
        a = wrap::neg32(a);
    else
        b = wrap::neg32(b);
    const std::int32_t vx = wrap::shl32(a, 3);
    const std::int32_t vy = wrap::shl32(b, 3);
    const std::int32_t px = wrap::add32(x, 3 * std::int32_t{low16(wrap::asr(a, 13))});
    const std::int32_t py = wrap::sub32(wrap::add32(y, 3 * std::int32_t{low16(wrap::asr(b, 13))}), NEEDLE_RISE);
    const std::size_t d = direction & 15u;
    const std::uint8_t flags = needle_flags[d];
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
        // Flags bit 0 picks the art word; bit 1 flips the facing relative to leftward flight.
        p.art_word = (flags & 1u) != 0 ? 0x3000 : 0x2000;
        p.facing = (((flags & 2u) != 0) != (vx < 0)) ? 1 : 0;
        p.lifetime = NEEDLE_LIFE;
        p.hostile = 1;
        // Only the last needle fired carries the break sound.
        if (i == NEEDLE_FANS - 1) p.break_sound = {1, sounds[7]};
        // Once the shot cap refuses one needle, the remaining needles are not fired.
        if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
    }
}

void Boss6::clean_up(enemies::ctx::Ctx& ctx) {
    std::erase_if(ctx.projectiles,
                  [&](const Projectile& p) { return p.owner == ctx.current && p.lifetime == DECOY; });
}

void Boss6::aimed_fan(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    const std::int16_t dx = low16(wrap::sub32(ctx.player_x, x));
    const std::int16_t dy = low16(wrap::sub32(wrap::sub32(ctx.player_y, 16), wrap::sub32(y, 24)));
    // angle runs from 0 to 32 by slope, taken from the table for shallow ratios and from the
    // thresholds for steep ones; a full turn is 128 and the direction is a / 8 mod 16, so dx = 0
    // with dy < 0 gives a = 32 and direction 4, and dx = 0 with dy > 0 gives a = −160 and
    // direction 12.
    std::int32_t angle = 0;
    if (dx == 0) {
        angle = 32;
    } else if (dy != 0) {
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
    std::int32_t a = 0;
    if (dy < 0)
        a = dx < 0 ? 64 - angle : angle;
    else
        a = dx < 0 ? angle + 64 : -128 - angle;
    needles(ctx, x, y, static_cast<std::uint8_t>(wrap::asr(a, 3) & 15));
}

void Boss6::programs(Ctx& ctx, const Enemy& o) const {
    std::size_t homing = 0;
    for (Projectile& p : ctx.projectiles) {
        if (p.alive == 0 || p.owner != ctx.current) continue;
        const std::uint16_t life = p.lifetime;
        const std::uint16_t age = p.age;
        if (std::find(needle_mappings.begin(), needle_mappings.end(), p.mapping) != needle_mappings.end()) {
            const std::int32_t sy = sub32(p.y, ctx.camera_y);
            // Needles with a screen y from 104 to 127 have stopped cleared.
            if (sy >= 104 && sy <= 127) p.stopped = 0;
        }
        // Rocks change frame every second tick of age.
        const std::uint16_t frame = rock_frames[(age >> 1) % rock_frames.size()];
        if (life >= RISING_ROCK && life <= RISING_ROCK + 2) {
            p.mapping = frame;
            // This is the y the rock would have next tick, in 16.16; once it reaches the lift
            // height, compared as 16-bit values, the rock snaps there and its lifetime gains 3 ×
            // age + 3000.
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
            // life − STOPPED_ROCK is read back as 3k + j, where k is the age at which the rock
            // stopped and j is the rock's index.
            const std::uint32_t c = life - STOPPED_ROCK;
            const std::uint32_t k = c / 3;
            const std::uint32_t j = c % 3;
            p.mapping = frame;
            if (age == k + 1) {
                // At age k + 1, rocks 0, 1 and 2 drift at −1, 0 and +1 pixel a tick; at age k + 70
                // they halt.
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
            // m is the spike's wait; the spike moves from age m until vy is set, which happens
            // when d reaches 38.
            if (age >= m && p.vy == 0) {
                p.fx = 1;
                const auto d = static_cast<std::uint16_t>(age - m);
                p.y = std::max(add32(ctx.camera_y, SPIKE_TOP), sub32(add32(ctx.camera_y, SPIKE_START), SPIKE_STEP * d));
                if (d >= SPIKE_DROP_AGE) p.vy = SPIKE_DROP;
            }
        }
    }
    // Two sounds for each rock that started homing this tick.
    for (std::size_t i = 0; i < homing; ++i) {
        ctx.sounds.push_back(sounds[6]);
        ctx.sounds.push_back(sounds[5]);
    }
}

void Boss6::throw_rocks(Ctx& ctx, const Enemy& o) const {
    const std::int32_t dir = o.facing != 0 ? 1 : -1;
    // True only when the low 16 bits of o.y lie in 57..159, where o.y − 160 wraps below zero; the
    // rocks then start at the lift height instead of rising.
    const bool stopped = static_cast<std::uint16_t>(sub32(o.y, ROCK_LIFT)) >= static_cast<std::uint16_t>(sub32(o.y, 57));
    for (std::uint16_t j = 0; j < 3; ++j) {
        Projectile p = Projectile::enemy_shot();
        p.owner = ctx.current;
        p.x = add32(o.x, 32 * dir);
        if (stopped) {
            p.y = sub32(o.y, ROCK_LIFT);
            // Lifetime STOPPED_ROCK + j makes k = 0 in programs.
            p.lifetime = static_cast<std::uint16_t>(STOPPED_ROCK + j);
        } else {
            p.y = sub32(o.y, 56);
            // Rising rocks move 2 pixels a tick away from the facing side, with a negative y
            // acceleration.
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

void Boss6::raise_spikes(Ctx& ctx, const Enemy& o) const {
    // The first station waits 20 ticks when facing is nonzero and 120 otherwise, so the spikes
    // rise in order from one side.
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
        // A refusal from the cap is ignored, and the later spikes are still tried.
        ctx.shoot_capped(std::move(p), SHOT_CAP);
    }
}

}  // namespace bosses::boss6
