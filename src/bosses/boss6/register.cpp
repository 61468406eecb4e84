/*
 * Wraps a loaded Boss6 as a shared const behaviour, passing any load error on.
 */
#include <memory>

#include "base/try.hpp"
#include "bosses/boss6/boss6.hpp"

namespace bosses::boss6 {

Result<enemies::SharedBehavior> fight(rom::Image image) {
    return std::make_shared<const Boss6>(TRY(Boss6::load(image)));
}

}  // namespace bosses::boss6
