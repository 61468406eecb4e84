/*
 * Builds the test copy of the "game" preset's image. It gives the player's frames a body box and
 * adds a strike mapping, and it finds the boss part of a round. set_box writes straight into the
 * image, after the cartridge has produced it.
 */
#include "support/boss_play.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "bosses/contact.hpp"
#include "combat/weapons.hpp"

#include "support/cart_addresses.hpp"
#include "support/cart_player.hpp"
#include "support/cartridge.hpp"
#include "support/cart_stage.hpp"

namespace support::boss_play {


void set_box(Image& image, std::uint16_t id, std::int8_t x, std::int8_t y, std::uint8_t half_width,
             std::uint8_t half_height) {
    const std::uint32_t entry = address::SPRITE_MAPPINGS + 2u * id;
    // The mapping's offset is a big-endian word in the offset table. Zero means the image holds no
    // mapping with that number.
    const auto offset = static_cast<std::uint32_t>(image.at(entry) << 8 | image.at(entry + 1));
    if (offset == 0) throw std::logic_error(fmt::format("set_box: the image holds no sprite mapping {}", id));
    const std::uint32_t at = address::SPRITE_MAPPINGS + offset;
    image.at(at) = static_cast<std::uint8_t>(x);
    image.at(at + 1) = static_cast<std::uint8_t>(y);
    image.at(at + 2) = half_width;
    image.at(at + 3) = half_height;
}

Image game_image_with_a_body() {
    Cartridge cart;
    cart.preset("game");
    // The strike lies 40 pixels below the player's y.
    cart.sprite_mapping(bosses::contact::STRIKE_MAPPING,
                        std::vector<std::uint8_t>{0, static_cast<std::uint8_t>(-40), 8, 8, 0xFC, 0xF8, 0x00, 0x01, 0x00, 1});
    Image image = cart.image();
    for (std::size_t frame = 0; frame < address::FRAME_COUNT; ++frame) {
        const std::uint16_t id = PlayerAnimationPreset::mapping(frame);
        if (std::ranges::find(combat::weapons::SWORD_BOX_MAPPING, id) != combat::weapons::SWORD_BOX_MAPPING.end())
            continue;
        // Every frame whose mapping is not a sword box gets a box 16 wide and 48 tall, centred 24
        // pixels above the player's y. Frames that share a mapping rewrite the same header with
        // the same values.
        set_box(image, id, 0, -24, 8, 24);
    }
    return image;
}

::stage::id::StageId boss_part(std::uint8_t round) {
    const auto stages = stage::default_stages();
    // `round` counts from 1. Round 0 wraps to a huge unsigned index, and at() throws. Substage
    // index 2 is the third substage, and the boss part is its last part.
    const auto& substage = stages.rounds.at(round - 1u).substages.at(2);
    return {round, 3, static_cast<std::uint8_t>(substage.parts.size() - 1)};
}

}  // namespace support::boss_play
