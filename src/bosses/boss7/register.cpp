/*
 * Wraps a loaded Boss7 as a shared const behavior, passing any load error on.
 */
#include <memory>

#include "base/try.hpp"
#include "bosses/boss7/boss7.hpp"

namespace bosses::boss7 {

Result<enemies::SharedBehavior> fight(rom::Image image) {
    return std::make_shared<const Boss7>(TRY(Boss7::load(image)));
}

}  // namespace bosses::boss7
