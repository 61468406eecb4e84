/*
 * Reads the section records of the stage's round and substage, both turned from one-based to
 * zero-based, and returns the mode word of the record at the stage's zero-based part, failing when
 * the part lies past the list.
 */
#include "combat/spawns.hpp"

#include <fmt/format.h>

#include "cart/stage/sections.hpp"
#include "base/try.hpp"

namespace combat::spawns {

Result<std::uint16_t> mode_flags(rom::Image image, stage::id::StageId stage) {
    const auto list = TRY(stage::sections::sections(image, stage.round - 1u, stage.substage - 1u));
    if (stage.part >= list.size()) return fail(fmt::format("{}: combat part outside recovered sections", stage));
    return list[stage.part].mode;
}

}  // namespace combat::spawns
