#pragma once

#include <cstdint>
#include <optional>

#include "cart/terrain.hpp"

namespace enemies {

// The stage terrain as one enemy sees it: which materials are solid depends
// on whether the enemy lives on the front (high-priority) plane or the back
// one. Built on the spot for each behaviour call; the answers come from the
// stage's materials through the cartridge's own sets.
class PriorityTerrain final : public game::terrain::Terrain {
public:
    PriorityTerrain(const game::terrain::Terrain& stage, std::uint8_t plane) : terrain(stage), priority(plane) {}

    const game::terrain::Terrain& terrain;
    // 1 on the front plane.
    std::uint8_t priority;

    std::int32_t width() const override { return terrain.width(); }
    std::int32_t height() const override { return terrain.height(); }
    // Solid on the enemy's own plane.
    bool solid_at(std::int32_t x, std::int32_t y) const override {
        return terrain.object_solid_at(x, y, priority != 0);
    }
    bool object_solid_at(std::int32_t x, std::int32_t y, bool front) const override;
    std::uint8_t material_at(std::int32_t x, std::int32_t y) const override { return terrain.material_at(x, y); }
    std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const override { return terrain.material_at(x, y); }
    // Enemies never see the stage objects.
    bool object_at(std::int32_t, std::int32_t) const override { return false; }
    bool stands_on(std::int32_t x, std::int32_t y) const override;
    bool blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const override;
    bool blocks_ceiling(std::int32_t x, std::int32_t y) const override;
    bool clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const override;
    bool hurts(std::int32_t x, std::int32_t y) const override;
    std::optional<std::uint8_t> metatile_at(std::int32_t, std::int32_t) const override { return 0; }

private:
    std::uint8_t material(std::int32_t x, std::int32_t y) const { return terrain.material_at(x, y) & 0x0F; }
};

}  // namespace enemies
