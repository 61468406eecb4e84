/*
 * Loads the forest behaviour once and registers that one shared instance under all five codes; if
 * loading fails, none is registered.
 */
#include "enemies/forest/register.hpp"

#include <memory>

#include "base/try.hpp"
#include "enemies/forest/forest.hpp"

namespace enemies::forest {

// One behaviour serves all five codes.
Result<void> register_kinds(rom::Image image, Roster& roster) {
    const SharedBehavior forest = std::make_shared<const Forest>(TRY(Forest::load(image)));
    for (const std::uint16_t code : {NINJA, KOMUSO, LEAPER, SAMURAI, LEADER}) roster.add(code, forest);
    return {};
}

}  // namespace enemies::forest
