#include "combat/special.hpp"

namespace special {

std::optional<Special> Special::for_stage(rom::Image, stage::id::StageId, const stage::sections::Section&,
                                          const movement::player::Player&) {
    return std::nullopt;
}

}  // namespace special
