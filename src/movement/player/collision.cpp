#include "movement/material.hpp"
#include "movement/player.hpp"

#include <optional>

namespace movement::player {

using material::Material;

namespace {

std::uint8_t read(const game::terrain::Terrain& terrain, std::int32_t x, std::int32_t y) {
    return Material::normalise(terrain.material_at(x, y));
}

// A full block at the foot whose stage cell right above is also a full block is
// the side of a wall, not floor; a solid object there always counts.
bool wall_side(const game::terrain::Terrain& terrain, std::int32_t x, std::int32_t y) {
    return !terrain.object_at(x, y) &&
           Material::full_block(Material::normalise(terrain.wall_material_at(x, y - 1)));
}

enum class Foot { Floor, Mud, Nothing };

// One foot probe: Floor answers at once, Mud is remembered and probing goes on.
Foot probe_foot(const game::terrain::Terrain& terrain, std::int32_t x, std::int32_t y, std::uint8_t& m) {
    m = read(terrain, x, y);
    if (m == 2 || m == 14) return Foot::Floor;
    if (Material::full_block(m)) return wall_side(terrain, x, y) ? Foot::Nothing : Foot::Floor;
    if (Material::mud(m)) return Foot::Mud;
    return Material::stand(m) ? Foot::Floor : Foot::Nothing;
}

}  // namespace

collision::FloorContact Player::floor_contact(const game::terrain::Terrain& terrain, std::int32_t x,
                                              std::int32_t y) {
    std::optional<std::int32_t> mud;
    const std::uint8_t m = read(terrain, x, y);
    if (Material::stand(m)) {
        if (!Material::mud(m)) return {true, x, m};
        mud = x;
    }
    for (const std::int32_t foot : {x - 14, x + 14}) {
        std::uint8_t mf = 0;
        switch (probe_foot(terrain, foot, y, mf)) {
        case Foot::Floor:
            return {true, foot, mf};
        case Foot::Mud:
            // Mud under the left foot is remembered; under the right it answers.
            if (foot > x) return {true, foot, mf};
            mud = foot;
            break;
        case Foot::Nothing:
            break;
        }
    }
    if (mud) return {true, *mud, 12};
    return {};
}

bool Player::occupied(const game::terrain::Terrain& stage, std::int32_t x, std::int32_t y) {
    for (std::int32_t py = y - 56; py <= y - 1; ++py) {
        for (std::int32_t px = x - 8; px <= x + 7; ++px) {
            if (Material::full_block(Material::normalise(stage.wall_material_at(px, py)))) return true;
        }
    }
    return false;
}

}  // namespace movement::player
