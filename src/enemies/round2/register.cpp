/*
 * Registers the second round's enemy kinds in the roster, each loaded from the ROM image under its
 * own id.
 */
#include "enemies/round2/register.hpp"

#include "base/try.hpp"
#include "enemies/round2/guard.hpp"
#include "enemies/round2/gunner.hpp"
#include "enemies/round2/kusarigama.hpp"
#include "enemies/round2/pickups.hpp"
#include "enemies/round2/riders.hpp"
#include "enemies/round2/soldier.hpp"
#include "enemies/round2/wall_gun.hpp"

namespace enemies::round2 {

// TRY stops at the first load that fails and returns its error, so kinds listed after it are not
// added.
Result<void> register_kinds(rom::Image image, Roster& roster) {
    TRY(add_loaded<soldier::Soldier>(roster, image, 0x04));
    TRY(add_loaded<riders::Spawner>(roster, image, 0x08));
    TRY(add_loaded<riders::Rider>(roster, image, 0x0C));
    TRY(add_loaded<guard::Guard>(roster, image, 0x1C));
    TRY(add_loaded<guard::Spear>(roster, image, 0x94));
    TRY(add_loaded<gunner::Gunner>(roster, image, 0x2C));
    TRY(add_loaded<pickups::PickupScheduler>(roster, image, 0x40));
    TRY(add_loaded<wall_gun::WallGun>(roster, image, 0xB0));
    TRY(add_loaded<kusarigama::Kusarigama>(roster, image, 0xE0));
    return {};
}

}  // namespace enemies::round2
