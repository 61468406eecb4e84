#include "enemies/round2/register.hpp"

#include <memory>

#include "base/try.hpp"
#include "enemies/round2/guard.hpp"
#include "enemies/round2/gunner.hpp"
#include "enemies/round2/kusarigama.hpp"
#include "enemies/round2/pickups.hpp"
#include "enemies/round2/riders.hpp"
#include "enemies/round2/soldier.hpp"
#include "enemies/round2/wall_gun.hpp"

namespace enemies::round2 {

namespace {

template <class K>
Result<void> add(rom::Image image, Roster& roster, std::uint16_t code) {
    roster.add(code, std::make_shared<const K>(TRY(K::load(image))));
    return {};
}

}  // namespace

Result<void> register_kinds(rom::Image image, Roster& roster) {
    TRY(add<soldier::Soldier>(image, roster, 0x04));
    TRY(add<riders::Spawner>(image, roster, 0x08));
    TRY(add<riders::Rider>(image, roster, 0x0C));
    TRY(add<guard::Guard>(image, roster, 0x1C));
    TRY(add<guard::Spear>(image, roster, 0x94));
    TRY(add<gunner::Gunner>(image, roster, 0x2C));
    TRY(add<pickups::PickupScheduler>(image, roster, 0x40));
    TRY(add<wall_gun::WallGun>(image, roster, 0xB0));
    TRY(add<kusarigama::Kusarigama>(image, roster, 0xE0));
    return {};
}

}  // namespace enemies::round2
