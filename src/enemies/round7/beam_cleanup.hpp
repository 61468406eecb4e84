#pragma once

// The beam cannon lays its beam again every tick as segment shots living for
// two ticks; before laying the new ones it takes back last tick's. The
// round-7 boss clears its own beam segments the same way.

#include <cstddef>
#include <vector>

#include "play/objects.hpp"

namespace enemies::round7::beam_cannon {

// Removes, keeping the others in order, every projectile owned by the object
// at `owner` whose lifetime is 2.
void remove_segments(std::vector<play::objects::Projectile>& projectiles, std::size_t owner);

}  // namespace enemies::round7::beam_cannon
