#pragma once

// What combat reads of a stage part's section record.

#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"

namespace combat::spawns {

// The section mode word of the part: bit 12 ($1000) marks a boss part.
Result<std::uint16_t> mode_flags(rom::Image image, stage::id::StageId stage);

}  // namespace combat::spawns
