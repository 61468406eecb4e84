/*
 * Builds the round-5 boss's behaviour and its mech part's behaviour from the ROM image; TRY hands
 * a failed load back as the Result before anything is stored.
 */
#include <memory>

#include "base/try.hpp"
#include "bosses/boss5/boss5.hpp"
#include "bosses/boss5/parts.hpp"

namespace bosses::boss5 {

namespace {

constexpr std::uint16_t MECH_PART_CODE = 0x7C;

}  // namespace

Result<enemies::SharedBehavior> fight(rom::Image image) {
    return std::make_shared<const Boss5>(TRY(Boss5::load(image)));
}

Result<void> register_parts(rom::Image image, enemies::Roster& roster) {
    roster.add(MECH_PART_CODE, std::make_shared<const parts::MechPart>(TRY(parts::MechPart::load(image))));
    return {};
}

}  // namespace bosses::boss5
