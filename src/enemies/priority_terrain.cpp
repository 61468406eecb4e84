#include "enemies/priority_terrain.hpp"

namespace enemies {

namespace {

namespace t = game::terrain;

// The enemy routines' ceiling test: materials in both sets, that is 1, 3, 4
// and 5 (the first set is tested with 10 and 11 read as empty).
constexpr std::uint16_t CEILING_FOLDED = 0x4C7E;
constexpr std::uint16_t CEILING_RAW = 0xBFBB;

}  // namespace

bool PriorityTerrain::object_solid_at(std::int32_t x, std::int32_t y, bool front) const {
    return t::object_solid(material(x, y), front);
}

bool PriorityTerrain::stands_on(std::int32_t x, std::int32_t y) const { return t::stands(material(x, y)); }

bool PriorityTerrain::blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const {
    return t::blocks(material(x, y), direction);
}

bool PriorityTerrain::blocks_ceiling(std::int32_t x, std::int32_t y) const {
    const std::uint8_t m = material(x, y);
    return t::in_set(CEILING_FOLDED, t::fold(m)) && t::in_set(CEILING_RAW, m);
}

bool PriorityTerrain::clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const {
    return blocks_horizontal(x, y, direction) && material(x, y) != 8;
}

bool PriorityTerrain::hurts(std::int32_t x, std::int32_t y) const { return t::harmful(material(x, y)); }

}  // namespace enemies
