#pragma once

#include "movement/material.hpp"
#include "movement/player.hpp"

namespace movement::player {

// The head line sits 57 pixels above the feet; the hands reach 8 to the left
// and 7 to the right of centre.
template <class T>
void Player::lift(const T& terrain, std::int32_t n) {
    using material::Material;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t px = pixel(x);
        const std::int32_t head = pixel(y) - 57;
        for (const std::int32_t hx : {px, px - 8, px + 7}) {
            if (Material::full_block(Material::normalise(terrain.material_at(hx, head)))) return;
        }
        y = wrap_add(y, -256);
    }
}

}  // namespace movement::player
