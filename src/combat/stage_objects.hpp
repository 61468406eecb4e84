#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/terrain.hpp"
#include "play/hits.hpp"
#include "combat/stage_objects/debris.hpp"
#include "combat/stage_objects/hazards.hpp"
#include "combat/stage_objects/laser.hpp"
#include "combat/stage_objects/object.hpp"
#include "play/pickups.hpp"
#include "combat/stage_objects/records.hpp"
#include "combat/stage_objects/sprite.hpp"
#include "combat/stage_objects/tables.hpp"
#include "combat/weapons.hpp"
#include "video/render.hpp"

namespace combat {
struct Combat;
}
namespace movement::player {
struct Player;
}

// The interactive objects of a stage part: the placed objects built from the
// part's records (platforms, lifts, item boxes), the pickups and what the
// objects throw off (bombs, flames, floor fires, debris).
namespace stage_objects {

namespace pass {
struct Pass;
}

// What the game hands to a tick.
struct TickContext {
    combat::Combat& combat;
    movement::player::Player& player;
    const game::terrain::Terrain& terrain;
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    std::uint64_t anim_phase = 0;  // the frame of the stage's tile animation
    std::uint32_t standing = 0;    // bit i: the player touched record i's object
};

// What one tick tells the game.
struct ObjectEvents {
    struct Taken {
        std::int32_t x = 0;
        std::uint8_t kind = 0;
        std::int32_t y = 0;
        friend bool operator==(const Taken&, const Taken&) = default;
    };
    struct Burned {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint8_t metatile = 0;
        friend bool operator==(const Burned&, const Burned&) = default;
    };
    std::vector<std::uint8_t> sounds;
    std::vector<std::uint8_t> collected;
    std::vector<Taken> pickups_taken;
    std::vector<Burned> burned;
    std::vector<play::hits::PaletteOp> palette_ops;
    std::uint16_t trigger = 0;
    std::uint16_t trigger_param = 0;
    bool lift_started = false;
    bool crushed = false;
    bool mounted_hit = false;
    friend bool operator==(const ObjectEvents&, const ObjectEvents&) = default;
};

// Draws `sprites` from the last to the first, up to one of priority 2.
void draw_sprites(render::Frame& frame, const combat::Combat& combat, const render::Lines& palettes,
                  std::span<const render::Tile> tiles, std::int32_t camera_x, std::int32_t camera_y,
                  std::span<const Sprite> sprites);

class StageObjects {
public:
    std::vector<records::Record> records;
    std::vector<Object> objects;
    std::vector<play::pickups::Pickup> pickups;
    std::vector<hazards::Bomb> bombs;
    std::vector<hazards::Flame> flames;
    std::vector<hazards::FloorFire> floor_fires;
    std::vector<std::uint8_t> flammable;
    std::vector<debris::Debris> debris;
    std::vector<debris::DeviceParticle> particles;
    std::vector<debris::BarrelSmoke> smoke;
    std::vector<debris::BarrelBurst> bursts;
    tables::Tables tables;
    std::uint64_t ticks = 0;
    std::uint32_t spawned = 0;  // bit i: record i became an object
    laser::Constants laser;
    bool shuriken_pickups_off = false;
    bool boss_part = false;
    stage::id::StageId stage;

    static Result<StageObjects> load(rom::Image image, stage::id::StageId stage);
    // Prepares the objects for another part of the substage: true when only
    // the records were replaced, false when everything was loaded afresh. On
    // failure nothing changes.
    Result<bool> enter_part(rom::Image image, stage::id::StageId stage);
    ObjectEvents tick(const TickContext& context);
    // Three flames at a burst; the explosion sounds when it is near the view.
    void ignite(std::int32_t x, std::int32_t y, std::uint8_t layer, std::int32_t camera_x, std::int32_t camera_y,
                ObjectEvents& events);
    // The mechanical hands at (x1, y1) and (x2, y2), or none.
    void place_mech_hands(const std::optional<std::array<std::int32_t, 4>>& hands, combat::Combat& combat);
    void draw_list(render::Frame& frame, const combat::Combat& combat, std::uint8_t layer,
                   const render::Lines& palettes, std::span<const render::Tile> tiles, std::int32_t camera_x,
                   std::int32_t camera_y) const;
    std::string report() const;

private:
    // The tick's lists of the player's attacks and of the ones spent on an
    // object, kept between ticks so that a tick allocates nothing.
    std::vector<combat::weapons::attacks::PlayerAttack> attack_room_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spent_room_;
    // What a laser room's update made, and the sprites of a room being drawn.
    laser::Outputs laser_out_;
    mutable std::vector<Sprite> sprite_room_;

    // Records near the view become objects.
    void activate(pass::Pass& pass);
    // Record `index` as a new object, or none when it does not activate.
    std::optional<Object> build(std::size_t index, const pass::Pass& pass) const;
    // Every laser room's sprites of layers 0 and 1, or its overlay.
    void draw_rooms(render::Frame& frame, const combat::Combat& combat, const render::Lines& palettes,
                    std::span<const render::Tile> tiles, std::int32_t camera_x, std::int32_t camera_y,
                    bool overlay) const;
    // A laser object's update: whether it stays.
    bool update_laser(pass::Pass& pass, Object& o);
    // One object's update: whether it stays.
    bool update(pass::Pass& pass, Object& o);
};

}  // namespace stage_objects
