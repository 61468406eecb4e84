#include "combat/special.hpp"

namespace special {

std::optional<Special> Special::for_stage(rom::Image, stage::id::StageId, const stage::sections::Section&,
                                          const movement::player::Player&) {
    return std::nullopt;
}

SpecialEvents Special::tick(std::uint16_t, std::uint16_t, movement::player::Player&, combat::Combat&) { return {}; }

SpecialEvents Special::tick_dying(movement::player::Player&, combat::Combat&) { return {}; }

void Special::animate(movement::player::Player&, std::int32_t) const {}

void Special::throw_rider(std::int32_t, std::int32_t, combat::Combat&) const {}

namespace thrown {

void SlashBoard::update(combat::Combat&, const movement::player::Player&) const {}

void ThrownRider::update(combat::Combat&, const movement::player::Player&, std::uint16_t,
                         const assets::StageAssets&) const {}

void HorseWreck::update(combat::Combat&, std::uint16_t, const assets::StageAssets&) const {}

}  // namespace thrown

}  // namespace special
