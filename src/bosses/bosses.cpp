#include "bosses/bosses.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "combat/spawns.hpp"

namespace bosses {

// The boss parts arrive with their bosses; until then codes 0x78 and 0x7C
// stay unported.
Result<void> register_parts(rom::Image, enemies::Roster&) { return {}; }

// The mode word is read so that a part outside the sections fails as it
// will with the bosses; no part has a boss until the boss records are read.
Result<std::optional<BossRecord>> record(rom::Image image, stage::id::StageId stage) {
    TRY(combat::spawns::mode_flags(image, stage));
    return std::nullopt;
}

Result<enemies::SharedBehavior> fight(rom::Image, std::uint32_t round_index) {
    return fail(fmt::format("no boss handler for round index {}", round_index));
}

}  // namespace bosses
