#include "bosses/boss5/register.hpp"

#include <memory>

#include "base/try.hpp"
#include "bosses/boss5/parts.hpp"

namespace bosses::boss5 {

namespace {

constexpr std::uint16_t MECH_PART_CODE = 0x7C;

}  // namespace

Result<void> register_parts(rom::Image image, enemies::Roster& roster) {
    roster.add(MECH_PART_CODE, std::make_shared<const parts::MechPart>(TRY(parts::MechPart::load(image))));
    return {};
}

}  // namespace bosses::boss5
