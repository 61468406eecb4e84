/*
 * Tests whether the player's body, a 16-pixel-wide column of the 56 rows just above the feet line,
 * overlaps any full-block wall material on the stage.
 */
#include "movement/material.hpp"
#include "movement/player.hpp"

namespace movement::player {

using material::Material;

bool Player::occupied(const game::terrain::Terrain& stage, std::int32_t x, std::int32_t y) {
    for (std::int32_t py = y - 56; py <= y - 1; ++py) {
        for (std::int32_t px = x - 8; px <= x + 7; ++px) {
            if (Material::full_block(Material::normalise(stage.wall_material_at(px, py)))) return true;
        }
    }
    return false;
}

}  // namespace movement::player
