/*
 * Edits test copies of the "game" preset's image for boss play. It sets sprite box headers, adds a
 * player body box and a strike mapping, finds a round's boss part, and raises walls in that part's
 * arena. raise_wall decodes the arena's stored run-length layout, changes one column, and
 * re-encodes it into the same bytes, so it only works when the new runs are no longer than the old
 * ones.
 */
#include "support/bosses/boss_play.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "bosses/contact.hpp"
#include "combat/weapons.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/presets/player.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"

namespace support::boss_play {


void set_box(Image& image, std::uint16_t id, std::int8_t x, std::int8_t y, std::uint8_t half_width,
             std::uint8_t half_height) {
    const std::uint32_t entry = address::SPRITE_MAPPINGS + 2u * id;
    // A big-endian offset word from the table; zero means no such mapping.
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
        // Mappings listed as sword boxes are skipped; every other frame gets a 16 by 48 box
        // centred 24 pixels above the player.
        set_box(image, id, 0, -24, 8, 24);
    }
    return image;
}

::stage::id::StageId boss_part(std::uint8_t round) {
    const auto stages = stage::default_stages();
    // Round 1 is index 0; round 0 wraps and at() throws. The boss part is the last part of the
    // third substage.
    const auto& substage = stages.rounds.at(round - 1u).substages.at(2);
    return {round, 3, static_cast<std::uint8_t>(substage.parts.size() - 1)};
}

void raise_wall(Image& image, std::uint8_t round, std::size_t column, std::size_t top) {
    const ::stage::id::StageId part = boss_part(round);
    const std::uint32_t at = stage::layout_address(image, part.round, part.substage, part.part);
    stage::Bytes layout;
    std::size_t i = at;
    // Each stored pair is (count - 1, metatile), so the pair 2, 7 adds three 7s. The pair FF FF
    // ends the runs.
    for (; image.at(i) != 0xFF || image.at(i + 1) != 0xFF; i += 2) layout.insert(layout.end(), image.at(i) + 1u, image.at(i + 1));
    // The length of the stored runs, terminator included: the room the rewritten runs may take.
    const std::size_t stored = i + 2 - at;
    // The layout is column after column, LAYOUT_ROW cells each, and a column's last cell is its
    // floor.
    const std::size_t column_at = column * stage::LAYOUT_ROW;
    if (column_at + stage::LAYOUT_ROW > layout.size() || top >= stage::LAYOUT_ROW)
        throw std::logic_error(fmt::format("raise_wall: no cell ({}, {}) in the arena", column, top));
    const std::uint8_t floor = layout[column_at + stage::LAYOUT_ROW - 1];
    // Rows `top` through the bottom take the floor's metatile.
    std::fill(layout.begin() + static_cast<std::ptrdiff_t>(column_at + top),
              layout.begin() + static_cast<std::ptrdiff_t>(column_at + stage::LAYOUT_ROW), floor);
    const stage::Bytes runs = stage::encode_layout_rle(layout);
    if (runs.size() > stored) throw std::logic_error("raise_wall: the new runs do not fit the stored layout");
    // The new runs overwrite the start of the old ones; any old bytes past their end stay as they
    // were.
    std::copy(runs.begin(), runs.end(), image.begin() + at);
}

}  // namespace support::boss_play
