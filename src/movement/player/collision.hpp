#pragma once

#include "movement/material.hpp"
#include "movement/player.hpp"

#include <optional>

namespace movement::player {

namespace collision {

enum class Foot { Floor, Mud, Nothing };

// One foot probe. A full block whose stage cell right above is also a full
// block is the side of a wall, not floor, unless a solid object is there.
// Floor answers at once; mud is remembered and probing goes on.
template <class T>
Foot probe_foot(const T& terrain, std::int32_t x, std::int32_t y, std::uint8_t& m) {
    using material::Material;
    m = Material::normalise(terrain.material_at(x, y));
    if (m == 2 || m == 14) return Foot::Floor;
    if (Material::full_block(m)) {
        const bool wall_side = !terrain.object_at(x, y) &&
                               Material::full_block(Material::normalise(terrain.wall_material_at(x, y - 1)));
        return wall_side ? Foot::Nothing : Foot::Floor;
    }
    if (Material::mud(m)) return Foot::Mud;
    return Material::stand(m) ? Foot::Floor : Foot::Nothing;
}

}  // namespace collision

template <class T>
collision::FloorContact Player::floor_contact(const T& terrain, std::int32_t x, std::int32_t y) {
    using collision::Foot;
    using material::Material;
    std::optional<std::int32_t> mud;
    const std::uint8_t m = Material::normalise(terrain.material_at(x, y));
    if (Material::stand(m)) {
        if (!Material::mud(m)) return {true, x, m};
        mud = x;
    }
    for (const std::int32_t foot : {x - 14, x + 14}) {
        std::uint8_t mf = 0;
        switch (collision::probe_foot(terrain, foot, y, mf)) {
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

}  // namespace movement::player
