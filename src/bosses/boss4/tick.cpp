// The gunboat's tick: the prologue (raster palette, hits, body contact, the
// shots' water contact and steering), one step of its routine and the
// epilogue (sway, pickups, splashes, the hull's plane scroll, the bow wave,
// the parts and the hit mode).

#include <algorithm>

#include <fmt/format.h>

#include "base/wrap.hpp"
#include "bosses/boss4/boss4.hpp"
#include "bosses/contact.hpp"

namespace bosses::boss4 {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
using play::hits::PaletteOp;
namespace signals = play::hits::signals;

// Upper bound on the body's x after the sway is added, so the swaying body never goes past x =
// 432.
constexpr std::int32_t X_CAP = 432;
// Pose bit table used by contact: bit p is tested for poses 0 to 62, pose 63 is never counted and
// any pose above 63 always is.
constexpr std::uint64_t POSE_MASK = 0x40404E0040000000ull;

// Work-area slots are read and written through these helpers, indexed by the work:: constants.
std::int32_t& at(Enemy& o, std::size_t w) { return o.work[w]; }
std::int32_t at(const Enemy& o, std::size_t w) { return o.work[w]; }

// One axis of the sway: the phase moves by the speed byte, the position is
// home plus the amplitude times the sine of the phase.
std::int32_t sway(const enemies::ctx::Ctx& ctx, std::int32_t& value, std::int32_t& phase, std::int32_t home,
                  std::int32_t factor) {
    // The value packs two signed bytes: the high byte is the phase speed and the low byte the
    // amplitude.
    const auto v = static_cast<std::uint32_t>(value);
    // The phase wraps at 16 bits, so it can run forever without overflow.
    phase = static_cast<std::int32_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(phase) +
                                                                  static_cast<std::uint32_t>(sign8(v >> 8))));
    // Halving the phase and masking to 10 bits means the sine lookup repeats every 2048 phase
    // units.
    const std::int32_t s = ctx.shared.sine.values[(static_cast<std::uint32_t>(phase) >> 1) & 0x3FF];
    // The product is shifted right by 14 with sign kept. For example, amplitude 32 with factor 2
    // gives 64 times the sine, shifted down by 14.
    return wrap::add32(home, wrap::asr(sign8(v) * factor * s, 14));
}

// Fills a 48-word raster block. The first 28 words hold h and the last 20 hold v, each stored high
// byte first.
void push_raster(enemies::ctx::Ctx& ctx, std::int32_t h, std::int32_t v) {
    signals::PlaneRaster r;
    const auto put = [&](std::size_t k, std::int32_t value) {
        r.block[2 * k] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> 8) & 0xFF);
        r.block[2 * k + 1] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF);
    };
    for (std::size_t k = 0; k < 28; ++k) put(k, h);
    for (std::size_t k = 28; k < 48; ++k) put(k, v);
    // Each call queues one new signal; nothing replaces an earlier one.
    ctx.signals.push_back(play::hits::build(r));
}

}  // namespace

// A shot counts as this boss's only when it has an owner and that owner is the object now being
// updated.
bool owned(const enemies::ctx::Ctx& ctx, const Projectile& p) { return p.owner && *p.owner == ctx.current; }

// Kills only this boss's shots whose missile id lies in the steered range, bounds included. Other
// shots keep flying.
void retire_steered(enemies::ctx::Ctx& ctx) {
    for (Projectile& p : ctx.projectiles)
        if (owned(ctx, p) && p.missile_id >= STEERED_FIRST && p.missile_id <= STEERED_LAST) p.alive = 0;
}

// Checks every hostile shot whose alive bit 0 is set, whoever owns it.
bool shots_out(const enemies::ctx::Ctx& ctx) {
    return std::any_of(ctx.projectiles.begin(), ctx.projectiles.end(),
                       [](const Projectile& p) { return p.hostile != 0 && (p.alive & 1u) != 0; });
}

std::string Boss4::label(std::uint16_t) const { return fmt::format("Boss4 ${:05X}", ROUTINE); }

void Boss4::activate(enemies::ctx::Ctx&, Enemy& o, const play::spawns::Spawn&) const {
    o.state = play::objects::ACTIVE;
}

// Returns 0 outside the fight's active routines (0, 44 and 132 up). While a part is the target but
// no part box was set, it returns 2. It returns 1 while the flash counter runs. In modes 0 and 3
// at routine 48 it returns 2, and otherwise 3.
std::uint8_t Boss4::hit(const Enemy& o) const {
    const std::uint16_t r = o.routine;
    const std::uint8_t m = o.step;
    if (r == 0 || r == 44 || r > 131) return 0;
    if ((m == 1 || m == 2) && at(o, work::BOX_FROM_PART) == 0) return 2;
    if (at(o, work::FLASH) > 0) return 1;
    if ((m == 0 || m == 3) && r == 48) return 2;
    return 3;
}

std::uint8_t Boss4::hit_by(const Enemy& o, std::uint16_t, std::uint8_t) const { return hit(o); }

void Boss4::update(enemies::ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                   const game::terrain::Terrain&) const {
    // Runs first each tick so the split palette is set before any hit flash changes a line.
    reload_colours(ctx, o);
    // The fight's first tick. Health is held at $4000 until the last hit mode;
    // the hit pool counts the damage.
    if (o.routine == 0) {
        // Holding health at $4000 lets hits() read one tick's damage as $4000 minus whatever
        // health process_hit leaves.
        o.health = 0x4000;
        o.art_word = o.art_word.value_or(0);
    }
    hits(ctx, o);
    // The tick count the pickups are timed by.
    o.timer_b = static_cast<std::uint16_t>(o.timer_b + 1u);
    // Body contact runs after hits, so a kill this tick (routine set to 132) already switches the
    // body's contact off.
    body_contact(ctx, o);
    steer_shots(ctx);
    routine(ctx, o);
    // When the epilogue is skipped, its effects must be removed, or they would be left with
    // nothing moving them.
    if (epilogue_runs(o)) {
        epilogue(ctx, o);
    } else {
        // The launcher pieces and the parts go with the epilogue that moves them.
        std::erase_if(ctx.effects, [](const Effect& e) { return e.kind == 34 || e.kind == 35 || e.kind == 37; });
    }
    // A hit's flash state lasts one tick.
    if (o.state == play::objects::FLASHING) o.state = play::objects::ACTIVE;
}

// Routine 136 turns the split off; every other routine turns it on again each tick.
void Boss4::reload_colours(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // Func_02EF80 reloads the colours part-way down the frame until the wreck
    // fades out.
    if (o.routine != 136)
        ctx.palette_op(PaletteOp::split_on(cram.colours, cram.lines, cram.line));
    else
        ctx.palette_op(PaletteOp::split_off());
}

void Boss4::body_contact(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    if (o.routine == 0 || o.routine == 44 || o.routine >= 132) return;
    // Routines below 48 use the first box and damage value, and later routines use the second.
    const Split& box = splits[o.routine < 48 ? 0 : 1];
    contact(ctx, wrap::add32(o.x, box.b3), wrap::add32(o.y, box.b2), static_cast<std::int32_t>(box.b1),
            static_cast<std::int32_t>(box.b0), o.y, o.routine < 48 ? damage_2f22f : damage_2f237);
}

// Runs in every state except WAITING and DYING. WAITING runs it when lingering is nonzero, and
// DYING only when lingering's bit 0 is set.
bool Boss4::epilogue_runs(const Enemy& o) {
    return (o.state != play::objects::WAITING && o.state != play::objects::DYING) ||
           (o.state == play::objects::WAITING && o.lingering != 0) ||
           (o.state == play::objects::DYING && (o.lingering & 1u) != 0);
}

void Boss4::hits(enemies::ctx::Ctx& ctx, Enemy& o) const {
    // Both routines must be set before process_hit, which may move the boss to them.
    o.hit_routine = o.routine;
    o.kill_routine = 132;
    const std::uint8_t m = o.step;
    const std::int32_t p = at(o, work::POOL);
    // The mode and pool were read before this call because the hit may change them.
    const std::uint8_t r = ctx.process_hit(o);
    if (r == play::objects::HIT_KILLED) {
        at(o, work::DRIFT) = 4;
        at(o, work::TIMER) = 0;
        at(o, work::SWAY_X) = 0;
        at(o, work::SWAY_Y) = 0;
        o.home_x = o.x;
        o.home_y = o.y;
        retire_steered(ctx);
        return;
    }
    if (r != play::objects::HIT_HURT) return;
    // Full is the health written at the end of the last call. In mode 3 with a pool of 9, full is
    // 10. If health drops to 7, d is 3 and the pool falls to 6.
    const std::int32_t full = m == 3 ? static_cast<std::uint16_t>(std::max(p + 1, 1)) : 0x4000;
    const std::int32_t d = std::max(full - std::int32_t{o.health}, 0);
    if (m == 1 || m == 2) {
        ctx.palette_op(PaletteOp::fill_line(WHITE, 3));
        // Mode 1 damages part 1 and mode 2 damages part 0.
        if (Effect* part = parts::part(ctx.effects, m == 1 ? 1 : 0)) {
            const auto art = static_cast<std::uint16_t>(part->art_word);
            // Sets bits 13 and 14 of the art word to 10 for the flash. Once the count goes below
            // zero, both bits are cleared.
            part->art_word = wrap::signed16(static_cast<std::uint16_t>((art & ~0x6000u) | 0x4000u));
            part_flash(*part) = 4;
            part->count = wrap::sub32(part->count, d);
            if (part->count < 0)
                part->art_word = wrap::signed16(static_cast<std::uint16_t>(art & ~0x6000u));
        }
    } else {
        at(o, work::FLASH) = 4;
        ctx.palette_op(PaletteOp::fill_line(WHITE, 1));
        std::int32_t& pool = at(o, work::POOL);
        pool = wrap::sub32(pool, d);
        if (m == 3) {
            // Only the pool's low byte picks the burn stage.
            const std::int32_t low = pool & 0xFF;
            std::size_t stage = 0;
            while (stage < parts.burns.size() && low >= parts.burns[stage].threshold) ++stage;
            // The stage is the first burn whose threshold is above the low byte. If the low byte
            // passes every threshold, no part burns.
            Effect* part = stage < parts.burns.size() ? parts::part(ctx.effects, stage + 4) : nullptr;
            // State bit 2 marks a part as already burnt, so each part's map signal and explosion
            // happen once.
            if (part != nullptr && (part_state(*part) & 4u) == 0) {
                part_state(*part) = static_cast<std::uint16_t>(part_state(*part) | 4u);
                ctx.signals.push_back(play::hits::build(
                    signals::PlaneByteMap{static_cast<std::int32_t>(parts.burns[stage].table)}));
                const std::int32_t ex = wrap::add32(o.x, part->origin_x), ey = wrap::add32(o.y, part->origin_y);
                explode_with(ctx, ex, ey, parts.moveq_bytes[1]);
            }
        } else if (m == 0 && pool < 0) {
            // The pool has run out in mode 0: the palettes are restored, the body is fixed where
            // it stands with no sway, and routine 44 starts with a timer of 512.
            restore_hit_palette(ctx);
            ctx.palette_op(PaletteOp::restore_stage(2));
            ctx.palette_op(PaletteOp::restore_stage(3));
            o.home_x = o.x;
            o.home_y = o.y;
            at(o, work::SWAY_X) = 0;
            at(o, work::SWAY_Y) = 0;
            o.routine = 44;
            at(o, work::TIMER) = 512;
        }
    }
    // Health is rewritten for the next tick's damage sum. In mode 3 it is the pool plus one, at
    // least 1, cut to 16 bits.
    o.health = o.step == 3 ? static_cast<std::uint16_t>(std::max(at(o, work::POOL) + 1, 1)) : 0x4000;
}

void Boss4::explode_with(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint8_t sound) const {
    enemies::shared::ExplosionSpec spec = ctx.shared.explosion;
    // A sound index past the table leaves the spec's sound as it is.
    const bool plays = sound < ctx.shared.sound_table.size();
    if (plays) spec.sound = ctx.shared.sound_table[sound];
    ctx.explode(x, y, spec);
    // With no valid sound, the last entry of the sound queue is dropped after the explosion.
    if (!plays) ctx.sounds.pop_back();
}

void Boss4::contact(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::int32_t half_width,
                    std::int32_t half_height, std::int32_t tested_y, std::uint8_t damage) const {
    // Once the boss has struck, no more contact tests run until struck is cleared.
    if (ctx.boss.struck != 0 || !ctx.player_box) return;
    // 64-bit differences keep the overlap test from overflowing near the edges of the coordinate
    // range.
    const std::int64_t dx = std::int64_t{ctx.player_x} - x, dy = std::int64_t{ctx.player_y} - y;
    if (!(std::llabs(dx) < std::int64_t{half_width} + ctx.player_box->half_width &&
          std::llabs(dy) < std::int64_t{half_height} + ctx.player_box->half_height))
        return;
    bool posed = false;
    if (ctx.pose) {
        const std::size_t p = *ctx.pose;
        posed = (p <= 62 && ((POSE_MASK >> p) & 1u) != 0) || p > 63;
    }
    // The player is struck when in a listed pose, or when the tested y, read as unsigned 16 bits,
    // is below the limit. Otherwise the result is a clash.
    if (posed || static_cast<std::uint16_t>(tested_y) < ctx.boss.strike_y_limit) {
        strike(ctx, damage, x);
    } else {
        ctx.boss.clash = 1;
        // A signed random byte shifted right by 6 gives a clash value from -2 to 1.
        ctx.boss.clash_value = wrap::asr(sign8(ctx.random), 6);
    }
}

void Boss4::strike(enemies::ctx::Ctx& ctx, std::uint8_t damage, std::int32_t from_x) {
    contact::strike(ctx, damage, false, from_x);
    // Setting struck makes any later contact test return early.
    ctx.boss.struck = 1;
}

// Order matters: the sway moves the body before the launcher, hull scroll, bow wave and part boxes
// read its position.
void Boss4::epilogue(enemies::ctx::Ctx& ctx, Enemy& o) const {
    body_flash(ctx, o);
    sway_body(ctx, o);
    drop_pickup(ctx, o);
    splash_step(ctx, o);
    place_launcher(ctx, o);
    scroll_hull(ctx, o);
    carry_bow_wave(ctx, o);
    step_parts(ctx, o);
    hit_mode_step(ctx, o);
    mark_off_screen(ctx, o);
}

void Boss4::body_flash(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::int32_t& flash = at(o, work::FLASH);
    // Only modes 0 and 3 flashed the body's own line, so only they restore it here.
    if (flash > 0 && --flash == 0 && (o.step == 0 || o.step == 3)) restore_hit_palette(ctx);
}

void Boss4::sway_body(const enemies::ctx::Ctx& ctx, Enemy& o) {
    // X uses twice the amplitude factor of Y, and only X is capped.
    o.x = std::min(sway(ctx, at(o, work::SWAY_X), at(o, work::SWAY_X_PHASE), o.home_x, 2), X_CAP);
    o.y = sway(ctx, at(o, work::SWAY_Y), at(o, work::SWAY_Y_PHASE), o.home_y, 1);
}

void Boss4::drop_pickup(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // One every 512 ticks, at one of four heights by turns.
    if ((o.timer_b & 0x1FFu) != 0) return;
    signals::Pickup pickup;
    // X is fixed. Y steps through four entries: at timer_b 1024, (1024 >> 9) & 3 is 2, which picks
    // signed_words[13].
    pickup.x = signed_words[10];
    pickup.y = signed_words[11 + ((o.timer_b >> 9) & 3u)];
    pickup.value = parts.shifted_36208;
    pickup.type = bytes[0];
    ctx.signals.push_back(play::hits::build(pickup));
}

void Boss4::scroll_hull(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // The hull is drawn on plane A: its row scroll and vertical scroll follow the body.
    const parts::Pair& hull = hull_offsets[o.step == 0 ? 0 : 1];
    // The horizontal value is body x minus the hull offset and the camera x. The vertical value is
    // the hull offset plus the camera y minus body y.
    push_raster(ctx, wrap::sub32(wrap::sub32(o.x, hull.first), ctx.camera_x),
                wrap::sub32(wrap::add32(hull.second, ctx.camera_y), o.y));
}

void Boss4::carry_bow_wave(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // The bow wave rides with the body.
    const Split& wave = effects.bow_wave;
    for (Projectile& p : ctx.projectiles) {
        if (!owned(ctx, p) || p.alive == 0 || p.motion_kind != 2) continue;
        // Only shots whose motion equals the bow-wave box in every one of its four values are
        // carried.
        if (p.motion != std::array<std::int32_t, 4>{wave.b3, wave.b2, static_cast<std::int32_t>(wave.b1),
                                                     static_cast<std::int32_t>(wave.b0)})
            continue;
        // Each tick the x moves by the body's x less a fixed offset, and the y snaps to the
        // body's.
        p.x = wrap::add32(p.x, wrap::sub32(o.x, effects.signed_words[3]));
        p.y = o.y;
    }
}

void Boss4::mark_off_screen(const enemies::ctx::Ctx& ctx, Enemy& o) {
    // The visible band reaches 96 past each window edge. Vertically the body counts as seen while
    // the camera y minus body y plus 112 stays within 255.
    const std::int64_t left = std::int64_t{ctx.camera_x} + ctx.window_left - 96;
    const std::int64_t right = std::int64_t{ctx.camera_x} + ctx.window_right + 96;
    const bool seen = o.x >= left && o.x < right && std::llabs(std::int64_t{ctx.camera_y} - o.y + 112) <= 255;
    o.off_screen = seen ? 0 : 1;
}

void Boss4::hit_mode_step(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const auto destroyed = [&](std::size_t i) {
        const Effect* p = parts::part_ref(ctx.effects, i);
        return p == nullptr || (p->flags & DESTROYED) != 0;
    };
    // A missing part counts as destroyed, so modes 1, 2 and 3 can all be passed in one tick.
    if (o.step == 1 && destroyed(1)) o.step = 2;
    if (o.step == 2 && destroyed(0)) {
        o.step = 3;
        // Entering mode 3 refills the pool from the byte table and clears any flash.
        at(o, work::POOL) = bytes[2];
        o.health = static_cast<std::uint16_t>(at(o, work::POOL) + 1);
        at(o, work::FLASH) = 0;
    }
    const auto body_box = [&](const Split& s) {
        o.stored_box = combat::mapping::Box{s.b3, s.b2, static_cast<std::int32_t>(s.b1), static_cast<std::int32_t>(s.b0)};
    };
    // Cleared first so the flag is set only when a part box is actually stored below.
    at(o, work::BOX_FROM_PART) = 0;
    if (o.step == 0 || o.step == 3) {
        body_box(splits[o.step == 0 ? 0 : 1]);
        return;
    }
    // In modes 1 and 2 the second body box is the fallback when the part isn't exposed.
    body_box(splits[1]);
    const std::size_t target = o.step == 1 ? 1 : 0;
    Effect* part = parts::part(ctx.effects, target);
    if (part == nullptr) return;
    at(o, work::POOL) = part->count;
    // Part 0 with role 16 is exposed only while its state is below 16 and part 1 is gone. A role
    // 12 part is exposed only when its state is exactly 4.
    const bool exposed = (target == 0 && part->role == 16 && part_state(*part) < 16 && destroyed(1)) ||
                         (part->role == 12 && part_state(*part) == 4);
    if (!exposed || part->count < 0) return;
    const auto it = ctx.mappings.find(part->mapping);
    std::int32_t ox = 0, oy = 0, hw = 0, hh = 0;
    if (it != ctx.mappings.end()) {
        ox = it->second.box_x;
        oy = it->second.box_y;
        hw = static_cast<std::int32_t>(it->second.box_half_width);
        hh = static_cast<std::int32_t>(it->second.box_half_height);
    }
    // A facing part mirrors the box's x offset, and art word bit 12 mirrors its y offset.
    if (part->facing != 0) ox = -ox;
    if ((static_cast<std::uint16_t>(part->art_word) & 0x1000u) != 0) oy = -oy;
    // Role 16 parts keep their mapped offset but use the fixed head size.
    if (part->role == 16) {
        hw = parts.head_half_width;
        hh = parts.head_half_height;
    }
    // The box is stored relative to the body, so it follows the sway.
    o.stored_box = combat::mapping::Box{wrap::add32(wrap::sub32(part->x, o.x), ox),
                                        wrap::add32(wrap::sub32(part->y, o.y), oy), hw, hh};
    at(o, work::BOX_FROM_PART) = 1;
    // Copying the part's flash makes hit() report the flash while that part blinks.
    at(o, work::FLASH) = part_flash(*part);
}

}  // namespace bosses::boss4
