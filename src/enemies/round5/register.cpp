/*
 * Registers the round 5 commando and grenadier kinds in the roster, each loaded from the cartridge
 * image and filed under its own CODE.
 */
#include "enemies/round5/register.hpp"

#include "base/try.hpp"
#include "enemies/round5/commando.hpp"
#include "enemies/round5/grenadier.hpp"

namespace enemies::round5 {

Result<void> register_kinds(rom::Image image, Roster& roster) {
    TRY(add_loaded<commando::Commando>(roster, image, commando::Commando::CODE));
    TRY(add_loaded<grenadier::Grenadier>(roster, image, grenadier::Grenadier::CODE));
    return {};
}

}  // namespace enemies::round5
