#pragma once

// Runs every stage extractor over one part of a synthetic image, in the order
// the stage loader uses them: sections, stage plan, camera bounds, boss
// planes, scroll model, art, palettes and the plane B maps.

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/content.hpp"
#include "cart/stage/data.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/scroll.hpp"

namespace support::stage {

struct Extracted {
    ::stage::data::StageData data;
    ::stage::content::StagePlan plan;
    ::stage::scroll::ScrollModel scroll;
    ::stage::scroll::CameraBounds bounds;
};

Result<Extracted> extract(rom::Image image, ::stage::id::StageId id);

}  // namespace support::stage
