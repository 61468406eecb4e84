/*
 * Loads boss 2 from an image into a shared const behaviour, passing on load errors.
 */
#include <memory>

#include "base/try.hpp"
#include "bosses/boss2/boss2.hpp"

namespace bosses::boss2 {

Result<enemies::SharedBehavior> fight(rom::Image image) {
    return std::make_shared<const Boss2>(TRY(Boss2::load(image)));
}

}  // namespace bosses::boss2
