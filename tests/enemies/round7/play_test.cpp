// Round 7's kinds in a part's combat state loaded from a builder image: the
// roster gives them their behaviours and the combat update runs them.

#include <gtest/gtest.h>

#include <array>

#include "combat/combat.hpp"
#include "play/spawns.hpp"
#include "support/cart/cartridge.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using stage::id::StageId;

// The combat-ready image with the 7-1 part's first two spawns replaced: a
// battery with spawn flags 0 and a wall crawler beside a wall.
std::vector<std::uint8_t> round7_image() {
    std::vector<std::uint8_t> image = support::preset_image("combat-ready");
    const auto list = static_cast<std::uint32_t>(*play::spawns::object_selection(image, StageId{7, 1, 0}));
    const std::array<std::array<std::uint16_t, 4>, 2> spawns{{{0x00E0, 0x00C0, 0x0000, 0x00F0}, {0x0110, 0x0080, 0x0000, 0x00C4}}};
    for (std::uint32_t i = 0; i < spawns.size(); ++i)
        for (std::uint32_t w = 0; w < 4; ++w) support::put_word(image, list + 32 + 8 * i + 2 * w, spawns[i][w]);
    return image;
}

TEST(Round7Play, TheBatteryFiresTrailingVolleysAndTheCrawlerClimbs) {
    const auto image = round7_image();
    auto loaded = combat::Combat::load_stage(image, StageId{7, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    combat::Combat c = std::move(*loaded);
    support::GridTerrain terrain(1024, 512);
    terrain.fill(0x110 + 4, 0, 16, 512, 1);
    std::size_t trailing = 0;
    std::int32_t crawler_high = 1 << 20;
    for (int t = 0; t < 120; ++t) {
        c.update_objects(100, 150, false, 0, 0, terrain);
        c.update_attacks(100, 150, false, 0, 0, terrain);
        for (const auto& p : c.lists.projectiles)
            if (p.mapping == 1341 && p.frames && p.contact_damage == 3) ++trailing;
        for (const auto& e : c.lists.enemies) {
            if (!e.live() || e.mapping < 1200 || e.mapping > 1201) continue;
            crawler_high = std::min(crawler_high, e.y);
        }
    }
    EXPECT_GT(trailing, 0u);
    // The crawler climbs from its spawn before it leaps off.
    EXPECT_LT(crawler_high, 0x80);
}

}  // namespace
