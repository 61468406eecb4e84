/*
 * Runs the stage extractors over one part of an image and gathers what they return into one
 * `Extracted`. Each step goes through `TRY`, so the result holds either every piece or the error
 * of the first step that failed. The section list comes first because the part count, the mode
 * flags and the section itself feed the later steps.
 */
#include "support/cart/stage_extract.hpp"

#include <fmt/format.h>

#include "cart/stage/planes.hpp"
#include "cart/stage/sections.hpp"
#include "base/try.hpp"

namespace support::stage {

Result<Extracted> extract(rom::Image image, ::stage::id::StageId id) {
    Extracted out;
    auto& data = out.data;
    // The id's round and substage count from 1, and the section lookup counts from 0, hence the `-
    // 1u`.
    const auto sections = TRY(::stage::sections::sections(image, id.round - 1u, id.substage - 1u));
    // `part` counts from 0, so it must be below the section count; for example, a substage with 2
    // sections accepts parts 0 and 1.
    if (id.part >= sections.size()) return fail(fmt::format("{}: substage has {} parts", id, sections.size()));
    data.stage = id;
    data.parts = sections.size();
    data.section = sections[id.part];
    data.mode_flags = data.section.mode;
    // Bit 0 of the section's flags chooses vertical orientation; when it is clear, the orientation
    // is horizontal.
    data.orientation = (data.section.flags & 1) != 0 ? ::stage::data::Orientation::Vertical
                                                     : ::stage::data::Orientation::Horizontal;
    out.plan = TRY(::stage::content::stage_plan(image, id, data.mode_flags));
    out.bounds = TRY(::stage::scroll::CameraBounds::for_section(image, data.section));
    data.boss_planes = TRY(::stage::planes::BossPlanes::load(image, id.round, id.substage));
    out.scroll = TRY(::stage::scroll::scroll_model(image, id));
    TRY(data.load_art(image));
    TRY(data.load_palettes(image));
    data.plane_b.routine = TRY(::stage::id::stage_routines(image, id.round - 1u, id.substage - 1u)).plane_b;
    data.plane_b.description = out.plan.plane_b_note;
    // The plane B maps are loaded and applied to the table in the order the plan lists them, and
    // each map is kept in `maps` after it is applied.
    for (const auto& source : out.plan.plane_b_sources) {
        auto map = TRY(::stage::planes::PlaneMap::load(image, source.address, static_cast<::stage::planes::MapData>(source.kind)));
        TRY(map.apply(data.plane_b.table));
        data.plane_b.maps.push_back(std::move(map));
    }
    return out;
}

}  // namespace support::stage
