#pragma once

// An enemy's hit box. It belongs with the mapping boxes, but the mapping
// module sits in the video layer (the scene draws scenery with it) and cannot
// see the enemy record.

#include "play/objects.hpp"
#include "video/mapping.hpp"

namespace mapping {

// The stored box when the enemy has one, else its mapping's box, placed at
// the enemy: x mirrored when facing, y when `art_word` has bit 12. A mapping
// missing from the map gives the zero box, not moved to the enemy.
Box enemy_hitbox(const Mappings& mappings, const play::objects::Enemy& enemy);

}  // namespace mapping
