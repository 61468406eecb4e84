// Drawing the stage objects' share of the sprite layers. Every list is drawn
// from its last element to its first.

#include <iterator>

#include "combat/combat.hpp"
#include "combat/stage_objects.hpp"

namespace stage_objects {

namespace {

// Falling debris shows this mapping on the back layers until it is touched.
constexpr std::uint16_t FALLING_DEBRIS_MAPPING = 248;

// Painter holds what every draw call shares, so each list's lambda passes only the entry's own
// mapping, position and flags; world positions become screen positions by subtracting the camera.
struct Painter {
    render::Frame& frame;
    const combat::Combat& combat;
    const render::Lines& palettes;
    std::span<const render::Tile> tiles;
    std::int32_t camera_x;
    std::int32_t camera_y;

    void draw(std::uint16_t mapping, std::int32_t x, std::int32_t y, std::uint8_t priority = 0,
              std::uint16_t art = 0, bool mirror = false) const {
        // Mapping 0 means nothing to show and returns before the high-sprite mark is touched; a
        // flashing bomb, whose mapping is 0 on odd timer ticks, draws nothing on those ticks.
        if (mapping == 0) return;
        // The mark is set from each sprite's own priority, so a priority-1 sprite's mark never
        // carries over to the next plain one.
        frame.mark_high_sprites(priority != 0);
        combat.draw_mapping(frame, palettes, tiles, mapping, art, x - camera_x, y - camera_y, mirror, false);
    }
};

template <class List, class Draw>
void backwards(const List& list, Draw&& draw) {
    // Reverse iterators give the last-to-first order that every list here is drawn in.
    for (auto it = std::rbegin(list); it != std::rend(list); ++it) draw(*it);
}

}  // namespace

void draw_sprites(render::Frame& frame, const combat::Combat& combat, const render::Lines& palettes,
                  std::span<const render::Tile> tiles, std::int32_t camera_x, std::int32_t camera_y,
                  std::span<const Sprite> sprites) {
    const Painter paint{frame, combat, palettes, tiles, camera_x, camera_y};
    // The walk starts at the span's end and stops at the first sprite with priority 2, so that
    // sprite and every sprite before it stay undrawn; bit 0 of flip picks mirroring.
    for (auto it = sprites.rbegin(); it != sprites.rend() && it->priority != 2; ++it)
        paint.draw(it->mapping, it->x, it->y, it->priority, it->art, (it->flip & 1u) != 0);
    // Cleared afterwards so that whatever is drawn next is not left marked high.
    frame.mark_high_sprites(false);
}

void StageObjects::draw_list(render::Frame& frame, const combat::Combat& combat, std::uint8_t layer,
                             const render::Lines& palettes, std::span<const render::Tile> tiles,
                             std::int32_t camera_x, std::int32_t camera_y) const {
    const Painter paint{frame, combat, palettes, tiles, camera_x, camera_y};
    // Layers 0 and 1 draw the same lists; layers 2, 3, 5 and 8 draw nothing here but still clear
    // the mark; every layer from 9 up draws the rooms' overlay.
    switch (layer) {
    case 0:
    case 1:
        backwards(objects, [&](const Object& o) {
            // Falling debris in state 0 also shows here with its fixed mapping; its own mapping is
            // drawn on layer 6, like every other object that is not a laser.
            if (o.kind == KIND_FALLING_DEBRIS && o.state == 0) paint.draw(FALLING_DEBRIS_MAPPING, o.x, o.y);
        });
        backwards(debris, [&](const debris::Debris& d) { paint.draw(d.mapping, d.x, d.y); });
        backwards(floor_fires, [&](const hazards::FloorFire& f) { paint.draw(f.mapping, f.x, f.y); });
        backwards(particles, [&](const debris::DeviceParticle& p) { paint.draw(p.mapping, p.x, p.y); });
        backwards(smoke, [&](const debris::BarrelSmoke& puff) {
            // Smoke shows only on even steps, at priority 1.
            if (puff.step % 2 == 0) paint.draw(puff.mapping, puff.x, puff.y, 1);
        });
        draw_rooms(frame, combat, palettes, tiles, camera_x, camera_y, false);
        break;
    case 4:
        backwards(bombs, [&](const hazards::Bomb& b) { paint.draw(b.mapping, b.x, b.y); });
        backwards(flames, [&](const hazards::Flame& f) { paint.draw(f.mapping, f.x, f.y, 0, 0, f.flipped); });
        backwards(bursts, [&](const debris::BarrelBurst& b) { paint.draw(b.mapping, b.x, b.y); });
        break;
    case 6:
        backwards(objects, [&](const Object& o) {
            if (o.kind != KIND_LASER) paint.draw(o.mapping, o.x, o.y, o.layer ? 1 : 0);
        });
        break;
    case 7:
        backwards(pickups, [&](const play::pickups::Pickup& p) { paint.draw(p.mapping, p.x, p.y, p.layer); });
        break;
    default:
        if (layer >= 9) draw_rooms(frame, combat, palettes, tiles, camera_x, camera_y, true);
        break;
    }
    frame.mark_high_sprites(false);
}

void StageObjects::draw_rooms(render::Frame& frame, const combat::Combat& combat, const render::Lines& palettes,
                              std::span<const render::Tile> tiles, std::int32_t camera_x, std::int32_t camera_y,
                              bool overlay) const {
    for (const Object& o : objects) {
        if (!o.room) continue;
        // One buffer serves every room, so it is emptied first; otherwise the previous room's
        // sprites would be drawn again.
        sprite_room_.clear();
        if (overlay)
            laser::overlay_sprites(*o.room, laser, camera_x, camera_y, sprite_room_);
        else
            laser::room_sprites(*o.room, laser, camera_x, camera_y, sprite_room_);
        // Drawn through draw_sprites, so a priority-2 sprite ends that room's list.
        draw_sprites(frame, combat, palettes, tiles, camera_x, camera_y, sprite_room_);
    }
}

}  // namespace stage_objects
