/*
 * Builds the gunboat's shared, read-only behaviour from a ROM image, passing on any load failure.
 */
#include <memory>

#include "base/try.hpp"
#include "bosses/boss4/boss4.hpp"

namespace bosses::boss4 {

Result<enemies::SharedBehavior> fight(rom::Image image) {
    return std::make_shared<const Boss4>(TRY(Boss4::load(image)));
}

}  // namespace bosses::boss4
