// The walking machine's fight through the game's tick on the game preset's
// 5-3 boss part.

#include <gtest/gtest.h>

#include <algorithm>

#include "bosses/boss5/work.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game_fixture.hpp"
#include "support/cart_stage.hpp"

namespace {

namespace work = bosses::boss5::work;

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[4].substages[2].parts.size() - 1);
    return support::fresh_game({5, 3, part});
}

using support::boss_index;

std::size_t live_parts(const game::Game& g) { return support::live_objects(g, 0x7C); }

TEST(Boss5Play, TheFightOpensCommandsItsPartsAndEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.roster.boss, nullptr);
    EXPECT_EQ(g.combat.roster.boss->label(0x100), "Boss5 $30654 (+ core, part C)");
    g.tick(0, 0);
    EXPECT_EQ(live_parts(g), 2u);
    // The boss keeps the player and the attacks on the front layer.
    EXPECT_EQ(g.combat.front_layer, 1);
    const std::size_t boss = boss_index(g);
    EXPECT_EQ(g.combat.enemies[boss].routine, 16);
    EXPECT_EQ(g.combat.enemies[boss].mapping, 0x2C3);

    // The opening's flash and landing take 60 + 2 ticks; then the first phase.
    for (int t = 0; t < 70; ++t) g.tick(0, 0);
    EXPECT_EQ(g.combat.enemies[boss].work[work::STEP] >> 8, 1);
    EXPECT_EQ(live_parts(g), 2u);

    // A hurt in the first phase, with no hostile shot about, commands the
    // lower part, which holds its three shots in the same tick.
    g.combat.enemies[boss].hit_result = combat::objects::HIT_HURT;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.enemies[boss].work[work::FLASH], 64);
    EXPECT_EQ(std::count_if(g.combat.projectiles.begin(), g.combat.projectiles.end(),
                            [](const auto& p) { return p.alive != 0 && p.boss_tag == 0 && p.hostile == 1; }),
              3);

    // The killing blow: the death runs 30 + 180 ticks, then the part is clear and
    // the parts are gone.
    combat::objects::Enemy& b = g.combat.enemies[boss];
    b.hit_result = combat::objects::HIT_KILLED;
    b.state = combat::objects::DYING;
    b.lingering = 1;
    int ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 400) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 210);
    EXPECT_EQ(live_parts(g), 0u);
}

}  // namespace
