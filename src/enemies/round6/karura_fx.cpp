#include "enemies/round6/karura_fx.hpp"

#include "base/try.hpp"

namespace enemies::round6::karura_fx {

Result<Rules> Rules::load(rom::Image image) {
    Rules r;
    r.spray_angles = TRY(rom::bytes<7>(image, 0x379F4));
    r.shed_angles = TRY(rom::bytes<16>(image, 0x3881C));
    r.spray_frames = TRY(rom::bytes<64>(image, 0x379FC));
    r.heading_frames = TRY(rom::bytes<32>(image, 0x3882C));
    r.heading_tiles = TRY(rom::bytes<4>(image, 0x3884C));
    r.slopes = TRY(rom::bytes<64>(image, 0x38BA0));
    r.feather_frames = TRY(rom::words<24>(image, 0x37E18));
    r.spray_gravity = TRY(rom::word(image, 0x37972));
    r.shed_gravity = TRY(rom::word(image, 0x384AC));
    return r;
}

// The particles move with the bird's behaviour; until it is ported they stay
// as they are.
Rules::Step Rules::update(combat::objects::Effect& effect, const game::terrain::Terrain&, std::uint16_t&) const {
    return Step{true, effect.mapping};
}

}  // namespace enemies::round6::karura_fx
