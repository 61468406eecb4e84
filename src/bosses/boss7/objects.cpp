/*
 * Builds the enemy shots the boss pushes, steps its animation word, and finds the height of a
 * parry. Attached pieces all start from one template with a two-tick lifetime. attach_behind and
 * attach then set param_a, and attach also sets the mirroring. energy aims a shot from an
 * energy-table entry through the half-turn table. Every shot goes out through shoot_capped under
 * SHOT_CAP. animate moves the ANIMATION and FLAGS work words on by one tick, and parry picks the
 * nearest shot point on the current priority layer.
 */
#include "bosses/boss7/objects.hpp"

#include <algorithm>
#include <cstdlib>

#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/work.hpp"
#include "base/wrap.hpp"

namespace bosses::boss7 {

namespace objects {

namespace {

// The template shared by the pieces: owned by the current enemy, carrying its link and damage,
// with param_b 2 and a lifetime of ATTACHED_LIFETIME.
combat::objects::Projectile piece(const enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y,
                                  std::uint16_t mapping, std::uint32_t link, std::uint8_t damage) {
    combat::objects::Projectile p = combat::objects::Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = x;
    p.y = y;
    p.mapping = mapping;
    p.link = link;
    p.contact_damage = damage;
    p.param_b = 2;
    p.lifetime = ATTACHED_LIFETIME;
    return p;
}

}  // namespace

// Sets param_a to 0x2000 on top of the template and returns shoot_capped's result.
bool attach_behind(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping,
                   std::uint32_t link, std::uint8_t damage) {
    combat::objects::Projectile p = piece(ctx, x, y, mapping, link, damage);
    p.param_a = 0x2000;
    return ctx.shoot_capped(std::move(p), SHOT_CAP);
}

bool attach(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint32_t link,
            std::uint16_t param, bool mirrored, std::uint8_t damage) {
    // Mirroring is marked twice: bit 16 of the link here, and the whole part of vx below.
    combat::objects::Projectile p = piece(ctx, x, y, mapping, mirrored ? link | 0x10000u : link, damage);
    p.param_a = param;
    // The velocity's whole part only marks the mirroring; the piece does not move.
    p.vx = mirrored ? static_cast<std::int32_t>(0xFFFF0000u) : 0;
    return ctx.shoot_capped(std::move(p), SHOT_CAP);
}

}  // namespace objects

namespace {

// Returned for animation numbers with no loaded entry, so callers always get a valid reference.
const Animation EMPTY;

}  // namespace

const Animation& Boss7::animation(std::uint32_t word) const {
    // The number is bits 2..7 of the word; for example, word 0x0C selects animation 3.
    const std::size_t n = (word >> 2) & 63u;
    return n < animations.size() ? animations[n] : EMPTY;
}

// Moves the animation on by one tick. RESTART clears itself and ENDED, then shows frame 0, or sets
// ENDED at once if the animation is empty. Otherwise, unless ENDED is set, the ticks-left byte
// counts down. At 1 the next frame shows, and after the last frame ENDED is set while the last
// mapping stays on screen.
void Boss7::animate(combat::objects::Enemy& o) const {
    std::uint32_t flags = work::bits(o, work::FLAGS);
    std::uint32_t word = work::bits(o, work::ANIMATION);
    const Animation& a = animation(word);
    // Writes the index into bits 8..15 and the frame's duration into bits 16..23, and keeps the
    // animation number and the low bits.
    const auto show = [&](std::size_t index) {
        o.mapping = a[index].mapping;
        word = (word & 0xFF0000FFu) | (static_cast<std::uint32_t>(index & 0xFFu) << 8) |
               (static_cast<std::uint32_t>(a[index].duration & 0xFFu) << 16);
    };
    if ((flags & flag::RESTART) != 0) {
        flags &= ~(flag::RESTART | flag::ENDED);
        if (a.empty()) flags |= flag::ENDED;
        else show(0);
    } else if ((flags & flag::ENDED) == 0) {
        // Example: for word 0x00030208 the ticks go from 3 to 2 on the same frame; once the ticks
        // reach 1, frame 2 gives way to frame 3.
        const std::uint32_t ticks = (word >> 16) & 0xFFu;
        if (ticks > 1) {
            word = (word & 0xFF00FFFFu) | ((ticks - 1) << 16);
        } else {
            const std::size_t next = ((word >> 8) & 0xFFu) + 1;
            if (next < a.size()) show(next);
            else flags |= flag::ENDED;
        }
    }
    // Both words are written back only here, so changes made by `show` reach the object at this
    // point.
    work::set_bits(o, work::FLAGS, flags);
    work::set_bits(o, work::ANIMATION, word);
}

// Direction byte d: its low 6 bits pick a half_turn entry (taken modulo the table size), bit 6
// swaps which component is negated, and d > 96 flips the sprite. Both components are multiplied by
// 128 (a shift by 4, then by 3). Example: entry (3, 5) with d = 0 gives vx = 384 and vy = -640.
void Boss7::energy(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint32_t entry, bool raise) const {
    // An out-of-range entry or an empty half-turn table pushes nothing.
    if (entry >= ENERGY_ENTRIES || half_turn.empty()) return;
    const EnergyEntry& e = energy_table[entry];
    const std::uint32_t d = e.direction;
    const Pair& h = half_turn[(d & 63u) % half_turn.size()];
    const bool bit6 = (d & 0x40u) != 0;
    const bool flipped = d > 96;
    const std::int32_t hx = wrap::shl32(h.first, 4);
    const std::int32_t hy = wrap::shl32(h.second, 4);
    combat::objects::Projectile p = combat::objects::Projectile::enemy_shot();
    p.owner = ctx.current;
    p.vx = wrap::shl32(bit6 ? wrap::neg32(hx) : hx, 3);
    p.vy = wrap::shl32(bit6 ? hy : wrap::neg32(hy), 3);
    p.x = x;
    p.y = raise ? wrap::sub32(y, k<0x1F1EC>()) : y;
    p.mapping = e.mapping;
    const auto f = static_cast<std::uint8_t>(flipped ? 1 : 0);
    const auto second = static_cast<std::uint16_t>(e.mapping + 5u);
    // The four-frame cycle alternates between the mapping and mapping + 5, all with the same flip.
    p.frame_cycle = std::array<combat::objects::CycleFrame, 4>{
        {{e.mapping, f, 0}, {second, f, 0}, {e.mapping, f, 0}, {second, f, 0}}};
    // Flipped when exactly one of these holds: the shot moves left, or the direction is over 96.
    p.flip = static_cast<std::uint8_t>((p.vx < 0) != flipped ? 1 : 0);
    p.contact_damage = energy_shot_damage;
    p.param_a = 0x2000;
    p.param_b = 0xFFFF;
    // The result of shoot_capped is not used, so a shot refused at the cap is dropped without
    // notice.
    ctx.shoot_capped(std::move(p), objects::SHOT_CAP);
}

// Returns the y of the shot point nearest the boss by |dx| + |dy| among points on the current
// priority layer. On a tie the first point found wins, and with no such point the result is
// player_y minus 27.
std::int32_t Boss7::parry(const enemies::ctx::Ctx& ctx, const combat::objects::Enemy& o) const {
    // Outside the snapshot the layer is 0.
    const std::uint8_t want = ctx.current_priority();
    const enemies::ctx::ShotPoint* best = nullptr;
    std::int64_t best_d = 0;
    for (const enemies::ctx::ShotPoint& p : ctx.shot_points) {
        if (p.priority != want) continue;
        // 64-bit differences keep two int32 coordinates from overflowing.
        const std::int64_t d = std::llabs(std::int64_t{p.x} - o.x) + std::llabs(std::int64_t{p.y} - o.y);
        if (best == nullptr || d < best_d) {
            best = &p;
            best_d = d;
        }
    }
    return best != nullptr ? best->y : wrap::sub32(ctx.player_y, 27);
}

}  // namespace bosses::boss7
