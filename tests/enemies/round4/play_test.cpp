// Round 4's kinds in a part's combat state loaded from a builder image: the
// roster gives them their behaviours and the combat update runs them.

#include <gtest/gtest.h>

#include <array>

#include "combat/combat.hpp"
#include "play/spawns.hpp"
#include "support/cart/cartridge.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using stage::id::StageId;

// The combat-ready image with the 4-1 part's two spawns replaced: a slasher
// and a flamer by the player.
std::vector<std::uint8_t> round4_image() {
    std::vector<std::uint8_t> image = support::preset_image("combat-ready");
    const auto list = static_cast<std::uint32_t>(*play::spawns::object_selection(image, StageId{4, 1, 0}));
    const std::array<std::array<std::uint16_t, 4>, 2> spawns{{{0x00E0, 0x00C0, 0, 0x00E4}, {0x0110, 0x0080, 0, 0x0030}}};
    for (std::uint32_t i = 0; i < spawns.size(); ++i)
        for (std::uint32_t w = 0; w < 4; ++w) support::put_word(image, list + 32 + 8 * i + 2 * w, spawns[i][w]);
    return image;
}

TEST(Round4Play, TheSlasherThrowsItsBladeAndTheFlamerSpraysFlames) {
    const auto image = round4_image();
    auto loaded = combat::Combat::load_stage(image, StageId{4, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    combat::Combat c = std::move(*loaded);
    support::GridTerrain terrain(1024, 512);
    terrain.fill(0, 192, 1024, 64, 1);
    bool blade = false, flame = false;
    for (int t = 0; t < 300 && !(blade && flame); ++t) {
        c.update_objects(200, 190, false, 0, 0, terrain);
        c.update_attacks(200, 190, false, 0, 0, terrain);
        for (const auto& p : c.lists.projectiles) {
            blade = blade || p.mapping == 782;
            flame = flame || (p.mapping >= 990 && p.mapping <= 993);
        }
    }
    EXPECT_TRUE(blade);
    EXPECT_TRUE(flame);
    ASSERT_GE(c.lists.enemies.size(), 2u);
    EXPECT_EQ(c.lists.enemies[0].hit_routine, 32);  // the slasher's
    EXPECT_EQ(c.lists.enemies[1].hit_routine, 16);  // the flamer's
}

}  // namespace
