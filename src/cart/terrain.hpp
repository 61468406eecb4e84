#pragma once

#include <cstdint>
#include <optional>

// The one way movement code asks a stage what lies at a pixel. Coordinates are
// stage pixels (x to the right, y downwards, origin at the stage's top-left).
// Every query is total: a point outside the stage is empty (false, material 0,
// no metatile). Callers hold a terrain by const reference; implementations that
// record what was touched (the stage objects' terrain) do so in mutable state.
namespace game::terrain {

class Terrain {
public:
    virtual ~Terrain() = default;

    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
    // Solid for the player and for general movement.
    virtual bool solid_at(std::int32_t x, std::int32_t y) const = 0;
    // Solid for an object on the given priority layer.
    virtual bool object_solid_at(std::int32_t x, std::int32_t y, bool priority) const = 0;
    // The collision material 0..15, solid stage objects included; 0 is empty.
    virtual std::uint8_t material_at(std::int32_t x, std::int32_t y) const = 0;
    // The material the wall probes see: the stage's own, objects ignored.
    virtual std::uint8_t wall_material_at(std::int32_t x, std::int32_t y) const = 0;
    virtual bool object_at(std::int32_t x, std::int32_t y) const = 0;
    virtual bool stands_on(std::int32_t x, std::int32_t y) const = 0;
    // Only the sign of `direction` matters: > 0 moving right, < 0 moving left.
    virtual bool blocks_horizontal(std::int32_t x, std::int32_t y, std::int32_t direction) const = 0;
    virtual bool blocks_ceiling(std::int32_t x, std::int32_t y) const = 0;
    virtual bool clingable(std::int32_t x, std::int32_t y, std::int32_t direction) const = 0;
    virtual bool hurts(std::int32_t x, std::int32_t y) const = 0;
    // The metatile number of the 16x16 cell at the point.
    virtual std::optional<std::uint8_t> metatile_at(std::int32_t x, std::int32_t y) const = 0;

protected:
    Terrain() = default;
    Terrain(const Terrain&) = default;
    Terrain& operator=(const Terrain&) = default;
};

// The material sets every terrain answers with, as the cartridge keeps them:
// bit n set means material n belongs to the set.
inline constexpr std::uint16_t SOLID = 0x55BE;           // 1 2 3 4 5 7 8 10 12 14
inline constexpr std::uint16_t SOLID_PRIORITY = 0x5ABE;  // 1 2 3 4 5 7 9 11 12 14
inline constexpr std::uint16_t STANDABLE = 0x5DBE;       // 1 2 3 4 5 7 8 12 14 (tested folded, so 10 and 11 never count)
inline constexpr std::uint16_t BLOCKS = 0x013A;          // 1 3 4 5 8
inline constexpr std::uint16_t CEILING = 0x003A;         // 1 3 4 5
inline constexpr std::uint16_t CLINGABLE = 0x003A;       // 1 3 4 5
inline constexpr std::uint8_t HARMFUL = 5;
inline constexpr std::uint8_t WALL_RIGHT_ONLY = 9;       // blocks and clings only moving right
inline constexpr std::uint8_t WALL_LEFT_ONLY = 13;       // blocks and clings only moving left

constexpr bool in_set(std::uint16_t set, std::uint8_t material) {
    return material < 16 && ((static_cast<unsigned>(set) >> material) & 1u) != 0;
}

// Materials 10 and 11 are solid for objects but read as empty for standing,
// walls and clinging.
constexpr std::uint8_t fold(std::uint8_t material) {
    material &= 0x0F;
    return (material == 10 || material == 11) ? 0 : material;
}

// The answers of the queries for a point whose material is `m`, shared by every
// terrain so that the sets live in one place.
constexpr bool solid(std::uint8_t m) { return in_set(SOLID, m); }
constexpr bool object_solid(std::uint8_t m, bool priority) {
    return in_set(priority ? SOLID_PRIORITY : SOLID, m);
}
constexpr bool stands(std::uint8_t m) { return in_set(STANDABLE, fold(m)); }
constexpr bool blocks(std::uint8_t m, std::int32_t direction) {
    const std::uint8_t f = fold(m);
    return in_set(BLOCKS, f) || (f == WALL_RIGHT_ONLY && direction > 0) ||
           (f == WALL_LEFT_ONLY && direction < 0);
}
constexpr bool ceiling(std::uint8_t m) { return in_set(CEILING, m); }
constexpr bool clings(std::uint8_t m, std::int32_t direction) {
    const std::uint8_t f = fold(m);
    return in_set(CLINGABLE, f) || (f == WALL_RIGHT_ONLY && direction > 0) ||
           (f == WALL_LEFT_ONLY && direction < 0);
}
constexpr bool harmful(std::uint8_t m) { return m == HARMFUL; }

}  // namespace game::terrain
