#pragma once

#include "game/terrain.hpp"
#include "stage_objects.hpp"

#include <cstdint>
#include <span>

// The terrain the player walks on: a stage terrain with the part's solid stage
// objects (platforms, lifts) laid over it. Only `material_at` and `object_at`
// see the objects; every other query answers from the stage alone.
namespace stage_objects::terrain {

class ObjectTerrain final : public game::terrain::Terrain {
public:
    ObjectTerrain(const game::terrain::Terrain& stage, std::span<const Object> objects, bool priority)
        : stage(stage), objects(objects), priority(priority) {}

    const game::terrain::Terrain& stage;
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
    std::uint8_t material_at(std::int32_t x, std::int32_t y) const override;
    std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const override {
        return stage.wall_material_at(x, y);
    }
    bool object_at(std::int32_t x, std::int32_t y) const override;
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

    // Whether `object` takes part in the queries of this layer at (x, y); the
    // box edges count as inside.
    bool covers(const Object& object, std::int32_t x, std::int32_t y) const;

private:
    bool stage_solid(std::int32_t x, std::int32_t y, std::uint8_t& nibble) const;
};

}  // namespace stage_objects::terrain
