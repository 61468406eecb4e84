/*
 * Loads the vent's directions, looks, puff frames and wreck tables. It then alternates a BLOW
 * phase, which emits a puff every fourth tick, with a PAUSE phase; both lengths come from spawn
 * flags. A step table makes each puff either a harmful projectile or a harmless effect. On every
 * tick, `animate` remaps both kinds of puff by their age through the frame list. When destroyed,
 * the vent sends cell-change signals for its wreck and a small blast.
 */
#include "enemies/round4/vent.hpp"

#include <cstdlib>

#include "base/try.hpp"
#include "play/hits.hpp"
#include "play/hits.hpp"
#include "enemies/round4/sources.hpp"
#include "play/random.hpp"

namespace enemies::round4::vent {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;
constexpr std::uint8_t PIECE = 12;
// A second of ticks.
constexpr std::int32_t SECOND = 60;

// A pointer gives a base holding 16 index bytes, followed by lists spaced 8 bytes apart. An index
// of 2 reads the list at base + 16 + 16.
Result<std::array<std::vector<shared::MetatileEntry>, 16>> wreck_lists(rom::Image image, std::size_t pointer) {
    const std::uint32_t base = TRY(rom::pointer(image, pointer));
    std::array<std::vector<shared::MetatileEntry>, 16> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t index = TRY(rom::byte(image, base + i));
        out[i] = TRY(shared::metatile_list(image, base + 16 + 8 * std::size_t{index}));
    }
    return out;
}

}  // namespace

Result<Vent> Vent::load(rom::Image image) {
    Vent v;
    for (std::size_t k = 0; k < v.directions.size(); ++k) {
        const std::size_t at = 0x16F70 + 6 * k;
        v.directions[k] = {TRY(rom::word(image, at)), TRY(rom::signed_word(image, at + 2)),
                           TRY(rom::signed_word(image, at + 4))};
    }
    for (std::size_t k = 0; k < v.looks.size(); ++k) {
        // Looks 0 to 3 come from 0x16FD8 and looks 4 to 7 from 0x17018, each 4 bytes apart.
        const std::size_t at = (k < 4 ? 0x16FD8 : 0x17018) + 4 * (k % 4);
        v.looks[k] = {TRY(rom::word(image, at)), TRY(rom::word(image, at + 2))};
    }
    for (std::size_t k = 0; k < v.harmful.size(); ++k) v.harmful[k] = TRY(rom::raw_pointer(image, 0x17182 + 6 * k)) == HARMFUL;
    v.frames = TRY(pairs(image, 0x1715E));
    std::uint32_t life = 0;
    // Each frame lasts 4n + 1 ticks. Frames (A, 2) and (B, 3) give a life of 9 + 13 = 22 ticks.
    for (const auto& [mapping, n] : v.frames) life += 4u * static_cast<std::uint32_t>(n) + 1u;
    v.puff_life = static_cast<std::uint16_t>(life);
    v.wreck_a = TRY(wreck_lists(image, 0x17126));
    v.wreck_b = TRY(wreck_lists(image, 0x17138));
    v.damage = TRY(shared::shot_damage(image, 0x0D));
    v.own = TRY(round_sources(image, 4, CODE));
    return v;
}

// For each frame, the count is checked against the ticks left before its span is subtracted. With
// (A, 2) and (B, 3), ages 0 to 8 show A, ages 9 to 21 show B, and age 22 onward returns nothing.
// The 64-bit arithmetic keeps negative counts from wrapping.
std::optional<std::uint16_t> Vent::frame_at(std::uint32_t age) const {
    std::int64_t left = age;
    for (const auto& [mapping, n] : frames) {
        if (4 * std::int64_t{n} >= left) return static_cast<std::uint16_t>(mapping);
        left -= 4 * std::int64_t{n} + 1;
    }
    return std::nullopt;
}

void Vent::activate(ctx::Ctx&, Enemy& o, const play::spawns::Spawn& spawn) const {
    o.state = play::objects::ACTIVE;
    o.work[4] = static_cast<std::int32_t>(spawn.flags | 0x8000u);
}

void Vent::animate(ctx::Ctx& ctx) const {
    // Projectiles are matched by owner. Effects are matched only by kind and param, so each vent's
    // update also remaps pieces from other vents.
    for (Projectile& p : ctx.projectiles)
        if (p.alive != 0 && p.owner == ctx.current)
            if (const auto m = frame_at(p.age)) p.mapping = *m;
    for (Effect& e : ctx.effects)
        if (e.kind == PIECE && e.param == CODE)
            if (const auto m = frame_at(e.ticks)) e.mapping = *m;
}

void Vent::puff(ctx::Ctx& ctx, Enemy& o) const {
    o.work[3] = wrap::add32(o.work[3], 1);
    // The counter advances before it is used, so the harmful table is read at steps 1 to 7 and
    // then 0.
    const auto step = static_cast<std::size_t>(o.work[3] & 7);
    const std::uint32_t k = static_cast<std::uint32_t>(o.work[4]) & 3u;
    const Direction& d = directions[k];
    // A random value from 0 to 15, minus 8, moves the direction's angle by -8 to +7 on a 1024-step
    // circle. The cosine is read a quarter turn (256 steps) further on.
    const std::uint32_t angle = ((random::next(ctx.random) & 0xFu) + d.angle - 8u) & 0x3FFu;
    const std::int32_t s = ctx.shared.sine.values[angle];
    const std::int32_t c = ctx.shared.sine.values[(angle + 256u) & 0x3FFu];
    // The push strength falls between 0x1000 and 0x17FF.
    const auto g = static_cast<std::int32_t>((random::next(ctx.random) & 0x7FFu) | 0x1000u);
    const std::int32_t x = wrap::add32(o.x, d.x_offset);
    const std::int32_t y = wrap::add32(o.y, d.y_offset);
    // The x speed is 16c plus c with its low two bits cleared, so it is about 17 times the cosine.
    const std::int32_t vx = wrap::add32(16 * c, static_cast<std::int32_t>(static_cast<std::uint32_t>(c) & ~3u));
    const std::int32_t vy = 16 * s;
    // The acceleration is one axis at a time, chosen by the same index k that chose the direction.
    const std::array<std::pair<std::int32_t, std::int32_t>, 4> pushes{{{0, -g}, {g, 0}, {0, g}, {-g, 0}}};
    const std::uint16_t first = frames.empty() ? 0 : static_cast<std::uint16_t>(frames.front().first);
    if (harmful[step]) {
        Projectile p = Projectile::enemy_shot();
        p.owner = ctx.current;
        p.x = x;
        p.y = y;
        p.vx = vx;
        p.vy = vy;
        p.ax = pushes[k].first;
        p.ay = pushes[k].second;
        p.lifetime = puff_life;
        p.mapping = first;
        p.contact_damage = damage;
        p.pass_through = 1;
        ctx.shoot_capped(std::move(p), SHOT_CAP);
        return;
    }
    // The piece copies the vent's art bit 15 into its own art word and priority, and uses 0 when
    // the vent has no art word.
    const std::uint8_t front = o.art_word ? static_cast<std::uint8_t>(*o.art_word >> 15) : 0;
    Effect e = Effect::pushed(PIECE);
    e.x = x;
    e.y = y;
    e.vx = vx;
    e.vy = vy;
    e.ax = pushes[k].first;
    e.ay = pushes[k].second;
    e.count = puff_life;
    e.mapping = first;
    e.art_word = wrap::signed16(static_cast<std::uint16_t>(front << 15));
    e.param = CODE;
    e.priority = front;
    ctx.effects.push_back(e);
}

void Vent::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn, const game::terrain::Terrain&) const {
    // A vent more than 96 pixels outside the horizontal window, or exactly at that margin, is
    // marked off screen and does nothing else.
    const std::int64_t from = std::int64_t{ctx.camera_x} + ctx.window_left - 96;
    const std::int64_t to = std::int64_t{ctx.camera_x} + ctx.window_right + 96;
    if (o.x <= from || o.x >= to) {
        o.off_screen = 1;
        return;
    }
    // The vertical test is |camera_y - y + 112| > 255. With camera_y 0 and y 400 that gives 288,
    // so the vent is off screen.
    o.off_screen = std::llabs(std::int64_t{ctx.camera_y} - o.y + 112) > 255 ? 1 : 0;
    if (o.off_screen != 0) return;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    animate(ctx);
    ctx.process_hit(o);
    switch (o.routine) {
    case START: {
        o.hit_routine = HURT;
        o.kill_routine = KILLED;
        o.flash_timer = 0;
        stop(o);
        // Flag bits 4 to 7 set the pause and bits 8 to 11 set the blow, each counted in seconds
        // plus one. A nibble of 2 gives 180 ticks.
        o.work[1] = ((o.work[4] >> 4) & 0xF) * SECOND + SECOND;
        o.work[2] = ((o.work[4] >> 8) & 0xF) * SECOND + SECOND;
        o.work[0] = o.work[2];
        // Vents spawned by this code's own round-4 records use look set 0; all others use set 1.
        const std::size_t set = own.contains(spawn.address) ? 0 : 1;
        const VentLook& look = looks[set * 4 + (static_cast<std::uint32_t>(o.work[4]) & 3u)];
        o.mapping = look.mapping;
        o.facing = bit(look.tile, 11);
        // Look tile bit 11 becomes the facing and is cleared from the art. Spawn flag bit 14 moves
        // up to bit 15.
        o.art_word = static_cast<std::uint16_t>((ctx.spawn_flags & 0x4000u) << 1 | (look.tile & ~0x0800u));
        o.routine = BLOW;
        return;
    }
    case BLOW:
        // This counter was reset at START and rises once a tick, so puffs come on every fourth
        // tick of the phase.
        if ((o.flash_timer & 3) == 0) puff(ctx, o);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.work[0] = o.work[1];
        o.routine = PAUSE;
        return;
    case PAUSE:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.work[0] = o.work[2];
        o.routine = BLOW;
        return;
    case KILLED: {
        // The wreck list is chosen by the same ownership test used for the look, then indexed by
        // the low four flag bits.
        const auto& lists = own.contains(spawn.address) ? wreck_a : wreck_b;
        for (const shared::MetatileEntry& m : lists[static_cast<std::uint32_t>(o.work[4]) & 0xFu])
            ctx.signals.push_back(play::hits::build(play::hits::signals::CellChange{
                wrap::add32(o.x, m.x_offset), wrap::add32(o.y, m.y_offset), m.metatile}));
        ctx.small_blast(o.x, o.y);
        finish(o);
        return;
    }
    default: o.routine = o.previous_routine; return;
    }
}

}  // namespace enemies::round4::vent
