#include "combat/ninjutsu_fx.hpp"

namespace ninjutsu_fx {

void Effects::tick(rom::Image, std::uint8_t, bool, std::uint16_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, bool, const ColourLines&) {}

void Effects::draw(render::Frame&, const render::Lines&, std::int32_t, std::int32_t) const {}

}  // namespace ninjutsu_fx
