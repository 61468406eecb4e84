// Round 6's kinds in a part's combat state loaded from a builder image: the
// roster gives them their behaviours and the combat update runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "combat/combat.hpp"
#include "play/spawns.hpp"
#include "support/cart/cartridge.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using stage::id::StageId;

// The combat-ready image with the 6-1 part's two spawns replaced: a spike
// and a dart trap laying a dart every 7 ticks toward the right.
std::vector<std::uint8_t> round6_image() {
    std::vector<std::uint8_t> image = support::preset_image("combat-ready");
    const auto list = static_cast<std::uint32_t>(*play::spawns::object_selection(image, StageId{6, 1, 0}));
    const std::array<std::array<std::uint16_t, 4>, 2> spawns{{{0x00E0, 0x00C0, 0x0010, 0x008C}, {0x0110, 0x0080, 0x0102, 0x00C8}}};
    for (std::uint32_t i = 0; i < spawns.size(); ++i)
        for (std::uint32_t w = 0; w < 4; ++w) support::put_word(image, list + 32 + 8 * i + 2 * w, spawns[i][w]);
    return image;
}

TEST(Round6Play, TheSpikeShootsOutAndTheTrapsDartsFly) {
    const auto image = round6_image();
    auto loaded = combat::Combat::load_stage(image, StageId{6, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    combat::Combat c = std::move(*loaded);
    support::GridTerrain terrain(1024, 512);
    std::int32_t spike_low = 0, spike_high = 0;
    bool flying = false;
    for (int t = 0; t < 120; ++t) {
        c.update_objects(100, 150, false, 0, 0, terrain);
        c.update_attacks(100, 150, false, 0, 0, terrain);
        if (c.lists.enemies.empty() || c.lists.enemies[0].state == play::objects::WAITING) continue;
        const std::int32_t y = c.lists.enemies[0].y;
        spike_low = spike_low == 0 ? y : std::max(spike_low, y);
        spike_high = spike_high == 0 ? y : std::min(spike_high, y);
        for (const auto& p : c.lists.projectiles) flying = flying || (p.mapping == 1140 && p.step_x == 4 && p.contact_damage == 3);
    }
    // Rest 24 px below its spawn, out 4 px a tick for two ticks.
    EXPECT_EQ(spike_low, 0xC0 + 24);
    EXPECT_EQ(spike_high, 0xC0 + 24 - 8);
    EXPECT_TRUE(flying);
    EXPECT_TRUE(c.lists.enemies[0].live());  // it cannot be killed
}

// The 6-1 part with its first spawn replaced by the Karura.
std::vector<std::uint8_t> karura_image() {
    std::vector<std::uint8_t> image = support::preset_image("combat-ready");
    const auto list = static_cast<std::uint32_t>(*play::spawns::object_selection(image, StageId{6, 1, 0}));
    const std::array<std::uint16_t, 4> spawn{0x00C0, 0x0080, 0x0000, 0x00F8};
    for (std::uint32_t w = 0; w < 4; ++w) support::put_word(image, list + 32 + 2 * w, spawn[w]);
    return image;
}

TEST(Round6Play, TheKaruraAppearsInItsRingThenSwoops) {
    const auto image = karura_image();
    auto loaded = combat::Combat::load_stage(image, StageId{6, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    combat::Combat c = std::move(*loaded);
    support::GridTerrain terrain(1024, 512);
    const auto bird = [&]() -> const play::objects::Enemy* {
        for (const auto& e : c.lists.enemies)
            if (e.live() && c.lists.spawns[e.spawn].code == 0xF8) return &e;
        return nullptr;
    };
    bool appear_sound = false;
    int first = -1, swooping = -1;
    std::size_t ring = 0;
    for (int t = 0; t < 400 && swooping < 0; ++t) {
        auto events = c.update_objects(100, 150, false, 0, 0, terrain);
        c.update_attacks(100, 150, false, 0, 0, terrain);
        appear_sound = appear_sound || std::ranges::find(events.sounds, 0xD2) != events.sounds.end();
        const play::objects::Enemy* b = bird();
        if (b == nullptr) continue;
        if (first < 0) {
            first = t;
            EXPECT_EQ(b->x, 160);
            EXPECT_EQ(b->y, 112);
        }
        if (b->routine == 32) {
            // Neither strikes nor touches reach it while it appears.
            EXPECT_EQ(c.loaded.roster.hit(0xF8, *b), 0);
            ring = std::max<std::size_t>(ring, static_cast<std::size_t>(std::ranges::count_if(
                                                   c.lists.effects, [](const auto& e) { return e.kind == 12; })));
        }
        if (b->routine == 4) swooping = t;
    }
    ASSERT_GE(first, 0);
    EXPECT_TRUE(appear_sound);
    EXPECT_EQ(ring, 16u);
    EXPECT_EQ(swooping - first, 176);
    const play::objects::Enemy* b = bird();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(c.loaded.roster.hit(0xF8, *b), 3);
    const std::int32_t x = b->x;
    for (int t = 0; t < 30; ++t) c.update_objects(100, 150, false, 0, 0, terrain);
    EXPECT_NE(bird()->x, x);
}

}  // namespace
