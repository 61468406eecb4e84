#pragma once

#include <cstdint>
#include <optional>

#include "cart/terrain.hpp"

namespace enemies {

// The terrain one enemy sees: another terrain, asked about solid ground on the
// enemy's own priority layer (bit 14 of its spawn word) whatever layer the
// behaviour names, since the cartridge picks the collision set per object.
class PriorityTerrain final : public game::terrain::Terrain {
public:
    PriorityTerrain(const game::terrain::Terrain& stage, bool on_priority) : terrain(stage), priority(on_priority) {}

    const game::terrain::Terrain& terrain;
    bool priority;

    std::int32_t width() const override { return terrain.width(); }
    std::int32_t height() const override { return terrain.height(); }
    bool solid_at(std::int32_t x, std::int32_t y) const override { return terrain.solid_at(x, y); }
    bool object_solid_at(std::int32_t x, std::int32_t y, bool) const override {
        return terrain.object_solid_at(x, y, priority);
    }
    std::uint8_t material_at(std::int32_t x, std::int32_t y) const override { return terrain.material_at(x, y); }
    std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const override {
        return terrain.wall_material_at(x, y);
    }
    bool object_at(std::int32_t x, std::int32_t y) const override { return terrain.object_at(x, y); }
    bool stands_on(std::int32_t x, std::int32_t y) const override { return terrain.stands_on(x, y); }
    bool blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return terrain.blocks_horizontal(x, y, direction);
    }
    bool blocks_ceiling(std::int32_t x, std::int32_t y) const override { return terrain.blocks_ceiling(x, y); }
    bool clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const override {
        return terrain.clingable(x, y, direction);
    }
    bool hurts(std::int32_t x, std::int32_t y) const override { return terrain.hurts(x, y); }
    std::optional<std::uint8_t> metatile_at(std::int32_t x, std::int32_t y) const override {
        return terrain.metatile_at(x, y);
    }
};

}  // namespace enemies
