/*
 * Tests the karura particle rules: loading them from the preset image matches the default enemy
 * data field by field, cut images fail naming the first missing byte, and update leaves a particle
 * untouched.
 */
#include "enemies/round6/karura_fx.hpp"

#include <gtest/gtest.h>

#include "support/cart_enemies.hpp"
#include "support/cartridge.hpp"
#include "support/grid_terrain.hpp"

namespace {

using enemies::round6::karura_fx::Rules;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("enemy-data"); }

TEST(KaruraRules, LoadFromTheImage) {
    const auto r = Rules::load(image());
    ASSERT_TRUE(r) << r.error();
    const auto k = support::enemies::default_enemy_data().karura;
    EXPECT_EQ(r->spray_angles, k.spray_angles);
    EXPECT_EQ(r->shed_angles, k.shed_angles);
    EXPECT_EQ(r->spray_frames, k.spray_frames);
    EXPECT_EQ(r->heading_frames, k.heading_frames);
    EXPECT_EQ(r->heading_tiles, k.heading_tiles);
    EXPECT_EQ(r->slopes, k.slopes);
    EXPECT_EQ(r->feather_frames, k.feather_frames);
    EXPECT_EQ(r->spray_gravity, k.spray_gravity);
    EXPECT_EQ(r->shed_gravity, k.shed_gravity);
}

TEST(KaruraRules, ShortImagesNameTheFirstMissingByte) {
    struct Case {
        std::size_t length;
        const char* message;
    };
    const Case cases[] = {
        {0x379F7, "truncated ROM byte at $0379f7"},
        {0x38000, "truncated ROM byte at $03881c"},
        {0x3882E, "truncated ROM byte at $03882e"},
        {0x38BA5, "truncated ROM byte at $038ba5"},
    };
    for (const Case& c : cases) {
        const auto r = Rules::load(Image(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(c.length)));
        ASSERT_FALSE(r) << c.length;
        EXPECT_EQ(r.error(), c.message) << c.length;
    }
    // Everything lies below $38BE0.
    EXPECT_TRUE(Rules::load(Image(image().begin(), image().begin() + 0x38BE0)));
}

TEST(KaruraRules, ParticlesStayUntilTheBirdIsPorted) {
    const auto r = Rules::load(image());
    ASSERT_TRUE(r);
    combat::objects::Effect e = combat::objects::Effect::pushed(15);
    e.mapping = 640;
    e.vy = 0x50000;
    const auto before = e;
    std::uint16_t random = 3;
    // Update returns a step carrying true and the effect's mapping, and neither the effect nor the
    // random state changes.
    EXPECT_EQ(r->update(e, support::GridTerrain(64, 64), random), (Rules::Step{true, 640}));
    EXPECT_EQ(e, before);
    EXPECT_EQ(random, 3);
}

}  // namespace
