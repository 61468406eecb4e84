/*
 * Registers round 6's kinds: two spike kinds from one loader, in FLOOR and WAITING modes under
 * codes 0x8C and 0x90, then the runner, dart trap and Karura under their own codes.
 */
#include "enemies/round6/register.hpp"

#include "base/try.hpp"
#include "enemies/round6/dart_trap.hpp"
#include "enemies/round6/karura.hpp"
#include "enemies/round6/runner.hpp"
#include "enemies/round6/spike.hpp"

namespace enemies::round6 {

Result<void> register_kinds(rom::Image image, Roster& roster) {
    TRY(add_kind(roster, 0x8C, spike::Spike::load(image, spike::Spike::FLOOR)));
    TRY(add_kind(roster, 0x90, spike::Spike::load(image, spike::Spike::WAITING)));
    TRY(add_loaded<runner::Runner>(roster, image, runner::Runner::CODE));
    TRY(add_loaded<dart_trap::DartTrap>(roster, image, dart_trap::DartTrap::CODE));
    TRY(add_loaded<karura::Karura>(roster, image, karura::Karura::CODE));
    return {};
}

}  // namespace enemies::round6
