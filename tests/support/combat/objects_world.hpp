#pragma once

// A part's stage objects on the test grid with a player standing in for the
// game's: the combat state of `combat_part::Part`, the stage-object tables of
// the default build, and records added one by one. Ticks pass the camera, the
// animation phase and the standing mask the way the game does.

#include <cstdint>

#include "combat/stage_objects.hpp"
#include "movement/player.hpp"
#include "support/combat/combat_part.hpp"

namespace support::objects_world {

struct World {
    combat_part::Part part;
    movement::player::Player player{160, 200};
    stage_objects::StageObjects objects;
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    std::uint64_t anim_phase = 0;

    // Stage 1-1 part 0, no records, the default build's tables and laser
    // constants, with sound index i playing command $9D + i.
    World();

    ::combat::Combat& combat() { return part.c; }
    // Adds a record at (x, y) whose window spans 100 pixels about it; its index.
    std::size_t record(std::uint16_t kind, std::int32_t x, std::int32_t y, std::uint16_t param = 0);
    // A mapping with no pieces and the given box, as the combat state keeps it.
    void boxed_mapping(std::uint16_t id, std::int32_t x, std::int32_t y, std::uint32_t half_width,
                       std::uint32_t half_height);
    // The player's feet at pixel (x, y), in 24.8.
    void put(std::int32_t x, std::int32_t y);
    std::int32_t px() const { return movement::player::pixel(player.x); }
    std::int32_t py() const { return movement::player::pixel(player.y); }
    // One tick with the player standing on the objects of the records in `standing`.
    stage_objects::ObjectEvents tick(std::uint32_t standing = 0);
    // The live object made from record `index`, or null.
    stage_objects::Object* object(std::size_t index);
};

// The command sound index n plays in a world.
constexpr std::uint8_t sound(std::size_t n) { return static_cast<std::uint8_t>(0x9D + n); }

// Bit of record `index` in the standing mask.
constexpr std::uint32_t on(std::size_t index) { return std::uint32_t{1} << index; }

}  // namespace support::objects_world
