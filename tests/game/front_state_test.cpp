/*
 * Checks Front::load. An image built with the font preset loads, keeps the same shared image
 * pointer, and maps character 65 to the preset's tile. A zero-filled image of 0x4000 bytes fails
 * with "font map outside ROM".
 */
#include "game/modes/front_state.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/video.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FrontEnd, LoadsTheFontAndKeepsTheImage) {
    support::Cartridge c;
    support::video::font_preset(c);
    auto image = std::make_shared<const std::vector<std::uint8_t>>(c.image());
    const auto front = front_end::Front::load(image);
    ASSERT_TRUE(front) << front.error();
    EXPECT_EQ(front->rom, image);
    EXPECT_EQ(front->font.char_map[65], support::video::char_tile(65));

    auto cut = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(0x4000));
    const auto failed = front_end::Front::load(cut);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "font map outside ROM");
}

}  // namespace
