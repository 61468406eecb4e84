#pragma once

// What fire can burn: the metatiles of a substage a floor fire spreads over.

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"

namespace stage_objects::hazards {

// At most 8 metatile numbers; none when the substage's index byte is 0.
Result<std::vector<std::uint8_t>> flammable_metatiles(rom::Image image, stage::id::StageId stage);

}  // namespace stage_objects::hazards
