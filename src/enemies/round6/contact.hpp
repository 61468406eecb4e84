#pragma once

// Round 6's own body-contact test, which its runner asks while it falls.

#include "play/objects.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round6 {

// Whether the object's box overlaps the player's: mapping 1 placed at the
// player, against the object's stored box or mapping box (mirrored by
// `facing` and by `art_word` bit 12).
bool touches_player(const ctx::Ctx& ctx, const play::objects::Enemy& object);

}  // namespace enemies::round6
