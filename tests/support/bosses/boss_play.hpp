#pragma once

// What the boss play tests change in their copies of the "game" preset's
// image where its boxes cannot reach a boss: some are empty and some lie out
// of reach. The preset stays as it is.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cart/stage/id.hpp"

namespace support::boss_play {

using Image = std::vector<std::uint8_t>;

// The box header of sprite mapping `id`, which the image must hold.
void set_box(Image& image, std::uint16_t id, std::int8_t x, std::int8_t y, std::uint8_t half_width,
             std::uint8_t half_height);

// The "game" preset's image with a body box on the player's frames (the
// preset's have no width, so nothing touches the player) and the contact
// strike's mapping, which the preset leaves out, placed where a boss's melee
// strike meets that body. Frames whose mappings are also the sword's boxes
// keep theirs. The release checksum is left to the caller's last change.
Image game_image_with_a_body();

// The boss part of round `round` in the preset's stages.
::stage::id::StageId boss_part(std::uint8_t round);

// A wall of the floor's metatile in 16-pixel column `column` of the boss
// arena of round `round`, from row `top` down to the floor. The stored layout
// is rewritten in its own place; throws when its runs would not fit there.
void raise_wall(Image& image, std::uint8_t round, std::size_t column, std::size_t top);

}  // namespace support::boss_play
