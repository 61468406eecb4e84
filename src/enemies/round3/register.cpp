/*
 * Loads the seven round-3 enemy kinds from the cartridge image into the roster, each under its
 * enemy code, and TRY returns at the first load that fails.
 */
#include "enemies/round3/register.hpp"

#include "base/try.hpp"
#include "enemies/round3/collapse.hpp"
#include "enemies/round3/crawler.hpp"
#include "enemies/round3/flier.hpp"
#include "enemies/round3/grabber.hpp"
#include "enemies/round3/mutant.hpp"
#include "enemies/round3/spitter.hpp"
#include "enemies/round3/tank.hpp"

namespace enemies::round3 {

// In the cartridge's order: a failing load leaves the kinds before it stored.
Result<void> register_kinds(rom::Image image, Roster& roster) {
    // Each code here matches the kind's own constant where it is shown: 0x98 is Spitter::CODE,
    // 0xA4 is Tank::CODE, and 0xFC is the code the tank spawns as a mutant.
    TRY(add_loaded<flier::Flier>(roster, image, 0x64));
    TRY(add_loaded<spitter::Spitter>(roster, image, 0x98));
    TRY(add_loaded<tank::Tank>(roster, image, 0xA4));
    TRY(add_loaded<crawler::Crawler>(roster, image, 0xA8));
    TRY(add_loaded<collapse::Collapse>(roster, image, 0xC0));
    TRY(add_loaded<grabber::Grabber>(roster, image, 0xCC));
    TRY(add_loaded<mutant::Mutant>(roster, image, 0xFC));
    return {};
}

}  // namespace enemies::round3
