#pragma once

#include "cart/terrain.hpp"
#include "combat/stage_objects/object.hpp"

#include <cstdint>
#include <span>

// The terrain the player walks on: a stage terrain with the part's solid stage
// objects (platforms, lifts) laid over it. Only `material_at` and `object_at`
// see the objects; every other query answers from the stage alone.
//
// A template over the stage's type so that the player's movement, which asks
// hundreds of questions a tick, reaches the stage without a second virtual
// call; over the contract itself it works with any terrain.
namespace stage_objects::terrain {

// Whether the object answers queries of the `priority` layer at (x, y): solid,
// on that layer, not a lift the player already stands on, and the point inside
// its box (edges included).
inline bool covers(const Object& object, bool priority, std::int32_t x, std::int32_t y) {
    if (!object.solid || object.layer != priority) return false;
    // A lift the player already stands on is not met again until its flag clears.
    if (object.kind == KIND_LIFT && object.touched) return false;
    const auto within = [](std::int64_t centre, std::int32_t point, std::int32_t half) {
        const std::int64_t d = centre - point;
        return (d < 0 ? -d : d) <= std::int64_t{half};
    };
    return within(std::int64_t{object.x} + object.hitbox[0], x, object.hitbox[2]) &&
           within(std::int64_t{object.y} + object.hitbox[1], y, object.hitbox[3]);
}

// Bit i of the standing mask belongs to record i (the hands are 30 and 31).
constexpr std::uint32_t record_bit(const Object& object) { return std::uint32_t{1} << (object.record & 31u); }

template <class Stage = game::terrain::Terrain>
class ObjectTerrain final : public game::terrain::Terrain {
public:
    ObjectTerrain(const Stage& stage_terrain, std::span<const Object> live, bool on_priority)
        : stage(stage_terrain), objects(live), priority(on_priority) {}

    const Stage& stage;
    std::span<const Object> objects;
    // Bit i: a query met the object made from record i. Only grows; the game
    // hands it to the next stage-object tick as the standing mask.
    mutable std::uint32_t touched = 0;
    // The player's layer: false normal, true priority.
    bool priority;

    std::int32_t width() const override { return stage.width(); }
    std::int32_t height() const override { return stage.height(); }
    bool solid_at(std::int32_t x, std::int32_t y) const override { return stage.solid_at(x, y); }
    bool object_solid_at(std::int32_t x, std::int32_t y, bool layer) const override {
        return stage.object_solid_at(x, y, layer);
    }

    std::uint8_t material_at(std::int32_t x, std::int32_t y) const override {
        const std::uint8_t nibble = stage.material_at(x, y) & 0x0F;
        // $55BE and $5ABE: the stage hides every object where it is solid.
        if (game::terrain::object_solid(nibble, priority)) return nibble;
        const Object* first = nullptr;
        for (const Object& object : objects) {
            if (!covers(object, priority, x, y)) continue;
            if (first == nullptr) {
                first = &object;
                touched |= record_bit(object);
            } else if (object.kind == KIND_TRIGGER) {
                touched |= record_bit(object);
            }
        }
        return first == nullptr ? nibble : static_cast<std::uint8_t>(first->material & 0x0F);
    }

    std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const override {
        return stage.wall_material_at(x, y);
    }

    bool object_at(std::int32_t x, std::int32_t y) const override {
        if (game::terrain::object_solid(stage.material_at(x, y) & 0x0F, priority)) return false;
        for (const Object& object : objects) {
            if (covers(object, priority, x, y)) return true;
        }
        return false;
    }

    bool stands_on(std::int32_t x, std::int32_t y) const override { return stage.stands_on(x, y); }
    bool blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return stage.blocks_horizontal(x, y, direction);
    }
    bool blocks_ceiling(std::int32_t x, std::int32_t y) const override { return stage.blocks_ceiling(x, y); }
    bool clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return stage.clingable(x, y, direction);
    }
    bool hurts(std::int32_t x, std::int32_t y) const override { return stage.hurts(x, y); }
    std::optional<std::uint8_t> metatile_at(std::int32_t x, std::int32_t y) const override {
        return stage.metatile_at(x, y);
    }
};

template <class Stage>
ObjectTerrain(const Stage&, std::span<const Object>, bool) -> ObjectTerrain<Stage>;

}  // namespace stage_objects::terrain
