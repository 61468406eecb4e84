#include "support/boss_play.hpp"

#include <stdexcept>

#include "support/cart_addresses.hpp"
#include "support/cart_stage.hpp"

namespace support::boss_play {

void set_box(Image& image, std::uint16_t id, std::int8_t x, std::int8_t y, std::uint8_t half_width,
             std::uint8_t half_height) {
    const std::uint32_t entry = address::SPRITE_MAPPINGS + 2u * id;
    const auto offset = static_cast<std::uint32_t>(image.at(entry) << 8 | image.at(entry + 1));
    if (offset == 0) throw std::logic_error("set_box: the image holds no such sprite mapping");
    const std::uint32_t at = address::SPRITE_MAPPINGS + offset;
    image.at(at) = static_cast<std::uint8_t>(x);
    image.at(at + 1) = static_cast<std::uint8_t>(y);
    image.at(at + 2) = half_width;
    image.at(at + 3) = half_height;
}

::stage::id::StageId boss_part(std::uint8_t round) {
    const auto stages = stage::default_stages();
    const auto& substage = stages.rounds.at(round - 1u).substages.at(2);
    return {round, 3, static_cast<std::uint8_t>(substage.parts.size() - 1)};
}

}  // namespace support::boss_play
