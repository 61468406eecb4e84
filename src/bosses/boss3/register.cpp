/*
 * Builds the shared Hydra behaviour from the image, passing back any load failure.
 */
#include <memory>

#include "base/try.hpp"
#include "bosses/boss3/boss3.hpp"

namespace bosses::boss3 {

Result<enemies::SharedBehavior> fight(rom::Image image) {
    return std::make_shared<const Hydra>(TRY(Hydra::load(image)));
}

}  // namespace bosses::boss3
