/*
 * Registers every round-4 kind in the roster. The mines are loaded first and copied into each kind
 * that throws or settles them: the guard, the flotsam, the squadron and both jets. The first load
 * or add that fails stops registration and returns its error.
 */
#include "enemies/round4/register.hpp"

#include "base/try.hpp"
#include "enemies/round4/circler.hpp"
#include "enemies/round4/flamer.hpp"
#include "enemies/round4/flotsam.hpp"
#include "enemies/round4/guard.hpp"
#include "enemies/round4/jets.hpp"
#include "enemies/round4/mines.hpp"
#include "enemies/round4/slasher.hpp"
#include "enemies/round4/squadron.hpp"
#include "enemies/round4/vent.hpp"

namespace enemies::round4 {

Result<void> register_kinds(rom::Image image, Roster& roster) {
    const Mines mines = TRY(Mines::load(image));
    TRY(add_kind(roster, guard::Guard::CODE, guard::Guard::load(image, mines)));
    TRY(add_loaded<flamer::Flamer>(roster, image, flamer::Flamer::CODE));
    TRY(add_loaded<circler::Circler>(roster, image, circler::Circler::CODE));
    TRY(add_kind(roster, flotsam::Flotsam::CODE, flotsam::Flotsam::load(image, mines)));
    // Codes 0x60 and 0x70 share the Jet loader and differ only in its second argument: 1 here, 0
    // for 0x70.
    TRY(add_kind(roster, 0x60, jets::Jet::load(image, 1, mines)));
    TRY(add_loaded<vent::Vent>(roster, image, vent::Vent::CODE));
    TRY(add_kind(roster, jets::Squadron::CODE, jets::Squadron::load(image, mines)));
    TRY(add_kind(roster, 0x70, jets::Jet::load(image, 0, mines)));
    TRY(add_loaded<slasher::Slasher>(roster, image, slasher::Slasher::CODE));
    return {};
}

}  // namespace enemies::round4
