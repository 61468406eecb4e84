/*
 * Loads the walker from the ROM image and shares it as a const behaviour.
 */
#include <memory>

#include "base/try.hpp"
#include "bosses/boss1/boss1.hpp"

namespace bosses::boss1 {

Result<enemies::SharedBehavior> fight(rom::Image image) {
    return std::make_shared<const Boss1>(TRY(Boss1::load(image)));
}

}  // namespace bosses::boss1
