#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bosses/boss2/boss2.hpp"
#include "enemies/roster.hpp"
#include "game/game.hpp"
#include "support/cart/boss_presets/boss2.hpp"
#include "support/game/game_fixture.hpp"
#include "support/common/process.hpp"
#include "support/cart/cartridge.hpp"

namespace {

namespace b2 = bosses::boss2;

// The 2-3 boss part through the game's own tick: the flyer spirals in,
// hovers, warps and starts an attack, while its signals reach the game.
TEST(Boss2Play, TheRound2BossPartPlaysThroughTheGameTick) {
    game::Game g = support::fresh_game(stage::id::StageId{2, 3, 1});
    ASSERT_EQ(g.combat.lists.enemies.size(), 1u);
    ASSERT_NE(g.combat.loaded.roster.boss, nullptr);
    EXPECT_EQ(g.combat.loaded.roster.boss->label(0x100), "Boss2 $2B104");

    std::vector<std::uint16_t> routines;
    bool waved = false;
    for (int t = 0; t < 1500; ++t) {
        g.tick(0, 0);
        const play::objects::Enemy& boss = g.combat.lists.enemies[0];
        if (routines.empty() || routines.back() != boss.routine) routines.push_back(boss.routine);
        waved = waved || g.viewer.line_wave.has_value();
        if (routines.size() >= 6) break;
    }
    ASSERT_GE(routines.size(), 5u);
    EXPECT_EQ(routines[0], b2::SPIRAL);
    EXPECT_EQ(routines[1], b2::HOVER);
    EXPECT_EQ(routines[2], b2::WARP);
    EXPECT_TRUE(routines[3] == b2::BOMB_APPROACH || routines[3] == b2::GUN_APPROACH || routines[3] == b2::DIVE)
        << routines[3];
    const play::objects::Enemy& boss = g.combat.lists.enemies[0];
    EXPECT_TRUE(boss.live());
    EXPECT_EQ(boss.health, support::boss2::START_HEALTH + 1);
    // The gun run waves the planes through signal 9.
    if (std::ranges::find(routines, b2::GUN_RUN) != routines.end()) {
        EXPECT_TRUE(waved);
    }

    // The boss is drawn.
    render::Frame frame;
    g.draw(frame);
    EXPECT_NE(boss.mapping, 0);
}

// A bullet that reaches its line bursts with the tile word of the combat's own
// puffs on the boss's layer: 0 on the back layer, where the boss spawns.
TEST(Boss2Play, BulletBurstsTakeThePuffTileWordOfTheBossLayer) {
    game::Game g = support::fresh_game(stage::id::StageId{2, 3, 1});
    ASSERT_EQ(g.combat.lists.spawns[0].flags & 0x4000, 0);
    std::size_t bursts = 0;
    for (int t = 0; t < 3000 && bursts == 0; ++t) {
        g.tick(0, 0);
        for (const auto& e : g.combat.lists.effects) {
            const auto& frames = g.combat.loaded.shared.impact_frames;
            if (e.kind != 0 || std::ranges::find(frames, e.mapping) == frames.end()) continue;
            ++bursts;
            EXPECT_EQ(e.art_word, 0) << t;
        }
    }
    EXPECT_GT(bursts, 0u);
}

// The boss part as a user plays it headless: the fight runs to the end of the
// tape without an error.
TEST(Boss2Play, HeadlessPlayOfTheBossPartRunsTheFight) {
    const support::TempDir dir;
    const std::string rom = (dir.path() / "boss2.bin").string();
    const auto& image = support::preset_image("combat-ready");
    support::write_file(rom, std::string(image.begin(), image.end()));
    const auto r = support::run_native({"--headless", "--play", "--rom", rom, "--frames", "400", "--round", "2",
                                        "--substage", "3", "--part", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Game: round=2-3 part=1 ticks=400 ")) << r.out;
}

}  // namespace
