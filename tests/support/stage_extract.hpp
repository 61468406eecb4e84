#pragma once

// Runs every stage extractor over one part of a synthetic image, in the order
// the stage loader uses them: sections, stage plan, camera bounds, boss
// planes, scroll model, art, palettes and the plane B maps.

#include "fatal.hpp"
#include "rom.hpp"
#include "stage/content.hpp"
#include "stage/data.hpp"
#include "stage/id.hpp"
#include "stage/scroll.hpp"

namespace support::stage {

struct Extracted {
    ::stage::data::StageData data;
    ::stage::content::StagePlan plan;
    ::stage::scroll::ScrollModel scroll;
    ::stage::scroll::CameraBounds bounds;
};

Result<Extracted> extract(rom::Image image, ::stage::id::StageId id);

}  // namespace support::stage
