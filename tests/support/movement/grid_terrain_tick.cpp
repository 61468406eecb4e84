// The player tick over the test grid, and over stage objects laid on it:
// compiled once here for every suite and benchmark that moves a player there.

#include "combat/stage_objects/terrain.hpp"
#include "game/movement/player/tick.hpp"
#include "support/movement/grid_terrain.hpp"

namespace movement::player {

template void Player::tick_with(std::uint16_t, std::uint16_t, const support::GridTerrain&, const HitReport&,
                                game::GameHooks&);
template void Player::tick_with(std::uint16_t, std::uint16_t,
                                const stage_objects::terrain::ObjectTerrain<support::GridTerrain>&, const HitReport&,
                                game::GameHooks&);

}  // namespace movement::player
