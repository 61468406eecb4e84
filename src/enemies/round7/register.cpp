/*
 * Registers round 7's six enemy kinds in the roster under their codes, each built from constants
 * read out of the cartridge image.
 */
#include "enemies/round7/register.hpp"

#include "base/try.hpp"
#include "enemies/round7/battery.hpp"
#include "enemies/round7/beam_cannon.hpp"
#include "enemies/round7/crawler.hpp"
#include "enemies/round7/flyer.hpp"
#include "enemies/round7/launcher.hpp"
#include "enemies/round7/turret.hpp"

namespace enemies::round7 {

// A failing load ends the registration; the kinds added before it stay.
Result<void> register_kinds(rom::Image image, Roster& roster) {
    // The flyer is built by its own read and added with add_kind; the other five go through
    // add_loaded with their type and code.
    TRY(add_kind(roster, flyer::Flyer::CODE, flyer::Flyer::read(image)));
    TRY(add_loaded<crawler::Crawler>(roster, image, crawler::Crawler::CODE));
    TRY(add_loaded<turret::Turret>(roster, image, turret::Turret::CODE));
    TRY(add_loaded<beam_cannon::BeamCannon>(roster, image, beam_cannon::BeamCannon::CODE));
    TRY(add_loaded<launcher::Launcher>(roster, image, launcher::Launcher::CODE));
    TRY(add_loaded<battery::Battery>(roster, image, battery::Battery::CODE));
    return {};
}

}  // namespace enemies::round7
