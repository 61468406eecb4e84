/*
 * Implements the context's own services: queuing child objects under the object limit, firing
 * capped hostile shots with a tile from the free list, gating sounds by distance from the camera,
 * wrapping palette and substage requests as signals, looking up tile bases, placing objects that
 * enter from an edge and playing a pending hit result. Each call appends to or edits the lists the
 * context borrows, and the combat update reads them after the tick.
 */
#include "enemies/ctx.hpp"

#include <algorithm>
#include <utility>

#include "base/wrap.hpp"

namespace enemies::ctx {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

// The shots whose tile word comes from the free sprite tiles.
constexpr std::uint16_t FIRST_TILED_SHOT = 859;
constexpr std::uint16_t LAST_TILED_SHOT = 862;
// The code whose queued spawns raise the live mutant count.
constexpr std::uint16_t MUTANT = 0xFC;
// Sounds play for points up to this far right of and below the camera.
constexpr std::uint32_t AUDIBLE = 352;

}  // namespace

// Example: with the camera at (1000, 500), the point (1351, 600) gives differences 351 and 100 and
// is audible; (999, 600) wraps to 0xFFFFFFFF and is not.
bool audible(std::int32_t x, std::int32_t y, std::int32_t camera_x, std::int32_t camera_y) {
    // Unsigned differences: a point left of or above the camera is far away.
    return static_cast<std::uint32_t>(wrap::add32(x, wrap::neg32(camera_x))) < AUDIBLE &&
           static_cast<std::uint32_t>(wrap::add32(y, wrap::neg32(camera_y))) < AUDIBLE;
}

SnapshotEntry SnapshotEntry::of(const Enemy& enemy) {
    return SnapshotEntry{enemy.work, enemy.x, enemy.y, enemy.live(), enemy.facing, enemy.priority};
}

std::uint8_t Ctx::current_priority() const { return current < snapshot.size() ? snapshot[current].priority : 0; }

Child* Ctx::spawn(std::uint16_t code, std::int32_t x, std::int32_t y) {
    // Refused for a code that is not a multiple of 4, for a full budget, or for a code whose index
    // code/4 lies past the shared code table. The budget test is strict, so 11 live objects with 0
    // queued still admit one more child.
    if ((code & 3) != 0 || live_count + children.size() > OBJECT_LIMIT || code / 4u >= shared.codes.size())
        return nullptr;
    // The mutant tally rises when the child is queued, before it exists in the object list.
    if (code == MUTANT) mutant_counts.live = wrap::add8(mutant_counts.live, 1);
    Child child;
    Enemy& e = child.enemy;
    // The child records the spawning object's list index as its parent and starts at home on its
    // spawn point.
    e.parent = current;
    e.x = e.home_x = x;
    e.y = e.home_y = y;
    e.health = static_cast<std::uint16_t>(shared.codes[code / 4u].health + 1u);
    // Children inherit the draw priority of the object that spawns them.
    e.priority = current_priority();
    e.state = play::objects::ACTIVE;
    child.code = code;
    children.push_back(child);
    // The pointer is into the vector, so a later push_back may reallocate it away.
    return &children.back();
}

bool Ctx::shoot_capped(Projectile projectile, std::uint32_t cap) {
    return fire(std::move(projectile), cap, current_priority());
}

bool Ctx::shoot_tiled_capped(Projectile projectile, std::uint16_t art_word, std::uint32_t cap) {
    // The tiled variant takes its priority from bit 15 of the art word, not from the current
    // object: 0x8123 gives priority 1.
    return fire(std::move(projectile), cap, static_cast<std::uint8_t>(art_word >> 15));
}

bool Ctx::fire(Projectile projectile, std::uint32_t cap, std::uint8_t priority) {
    // Shots no longer alive but not yet removed still count.
    std::uint32_t shots = 0;
    // Each projectile adds its hostile value, so non-hostile ones add nothing toward the cap.
    for (const Projectile& p : projectiles) shots += p.hostile;
    // A refused shot takes no tile and leaves the list unchanged.
    if (shots >= cap) return false;
    std::uint16_t tile = 0;
    // Every fired shot pops a free tile when one is left and is marked as holding it. Only
    // mappings 859 to 862 write the tile into their tile word, and with the list empty that word
    // is 0.
    if (!free_tiles.empty()) {
        tile = free_tiles.back();
        free_tiles.pop_back();
    }
    if (projectile.mapping >= FIRST_TILED_SHOT && projectile.mapping <= LAST_TILED_SHOT) projectile.tile = tile;
    projectile.priority = priority;
    projectile.holds_tile = 1;
    projectiles.push_back(std::move(projectile));
    return true;
}

void Ctx::push_projectile_unchecked(Projectile projectile) {
    // Skips the cap and the free-tile list; only the priority is set.
    projectile.priority = current_priority();
    projectiles.push_back(std::move(projectile));
}

void Ctx::effect_sound(std::uint8_t index) {
    // An index past the sound table is dropped without a sound.
    if (index < shared.sound_table.size()) sounds.push_back(shared.sound_table[index]);
}

void Ctx::visible_sound(std::int32_t x, std::int32_t y, std::uint8_t index) {
    if (audible(x, y, camera_x, camera_y)) effect_sound(index);
}

// Substage and palette requests are not applied here; they queue as signals in the borrowed list.
void Ctx::next_substage() { signals.push_back(play::hits::build(play::hits::signals::NextSubstage{})); }

void Ctx::palette_op(const play::hits::PaletteOp& op) {
    signals.push_back(play::hits::build(play::hits::signals::Palette{op}));
}

void Ctx::fade_palette(std::uint8_t line, const play::hits::PaletteOp::Colours& colours) {
    palette_op(play::hits::PaletteOp::step_line(colours, line));
}

void Ctx::fill_palette(std::uint8_t line, std::uint16_t colour) {
    palette_op(play::hits::PaletteOp::fill_line(colour, line));
}

void Ctx::restore_palette(std::uint8_t line) { palette_op(play::hits::PaletteOp::step_to_stage(line)); }

std::uint16_t Ctx::base(std::uint16_t graphics_id) const {
    const auto it = graphics_bases.find(graphics_id);
    return it == graphics_bases.end() ? DEFAULT_BASE : it->second;
}

std::uint16_t Ctx::tile_base(std::uint16_t graphics_id) const {
    // Spawn flag bit 14, shifted left, replaces the base's own bit 15: base 0x8300 gives 0x8300
    // with the flag set and 0x0300 with it clear.
    return static_cast<std::uint16_t>((spawn_flags & 0x4000) << 1 | (base(graphics_id) & 0x7FFF));
}

std::int32_t Ctx::entry_x(std::int32_t x_offset, std::span<const std::uint16_t> mapping_ids, bool mirrored) const {
    // A full 320-pixel window places the object at camera_x plus the offset, without looking at
    // the sprite.
    if (window_right - window_left == 320) return wrap::add32(camera_x, x_offset);
    // The extent starts at 0 on both sides, so it always includes the object's origin; mapping ids
    // not found are skipped.
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    for (const std::uint16_t id : mapping_ids) {
        const auto it = mappings.find(id);
        if (it == mappings.end()) continue;
        for (const rom::SpritePiece& piece : it->second.pieces) {
            const std::int64_t left = piece.x;
            // A piece covers width units of 8 pixels, and mirroring negates and swaps its edges: x
            // = -4 with width 2 spans -4..12, or -12..4 when mirrored.
            const std::int64_t right = left + 8 * std::int64_t{piece.width};
            lo = std::min(lo, mirrored ? -right : left);
            hi = std::max(hi, mirrored ? -left : right);
        }
    }
    // A negative offset enters from the left edge, at least 8 pixels beyond the sprite's right
    // extent. Any other offset enters from the right edge, re-based from 320, at least 8 pixels
    // beyond the left extent. Example: window_right 256, offset 330 and lo -12 give camera_x + 256
    // + max(10, 20) = camera_x + 276.
    const std::int64_t x = x_offset < 0 ? std::int64_t{camera_x} + window_left + std::min<std::int64_t>(x_offset, -8 - hi)
                                        : std::int64_t{camera_x} + window_right + std::max<std::int64_t>(x_offset - 320, 8 - lo);
    // The sum is computed in 64 bits, then wrapped to 32 like the other position arithmetic.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
}

std::uint8_t Ctx::process_hit(Enemy& object) {
    // The pending result is cleared before it is acted on, so each hit plays only once.
    const std::uint8_t r = object.hit_result;
    object.hit_result = play::objects::HIT_NONE;
    switch (r) {
    // Hurt shows a small spark, remembers the running routine, switches to the hit routine and
    // forces the object back to the active state.
    case play::objects::HIT_HURT:
        spark(object, false);
        object.previous_routine = object.routine;
        object.routine = object.hit_routine;
        object.state = play::objects::ACTIVE;
        break;
    // Killed shows a large spark only when the object has sparks, then switches to the kill
    // routine; the state is left as it was.
    case play::objects::HIT_KILLED:
        if (object.sparks != 0) spark(object, true);
        object.previous_routine = object.routine;
        object.routine = object.kill_routine;
        break;
    // Deflected plays the hit sound and a small spark but keeps the routine. Any other value
    // changes nothing and is still returned.
    case play::objects::HIT_DEFLECTED:
        sounds.push_back(shared.hit_sound);
        spark(object, false);
        break;
    default: break;
    }
    return r;
}

}  // namespace enemies::ctx
