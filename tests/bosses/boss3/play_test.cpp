// The Hydra's fight through the game's tick on the game preset's 3-3 boss
// part.

#include <gtest/gtest.h>

#include <algorithm>

#include "bosses/boss3/state.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game_fixture.hpp"
#include "support/cart_stage.hpp"

namespace {

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[2].substages[2].parts.size() - 1);
    return support::fresh_game({3, 3, part});
}

using support::boss_index;

std::size_t live_parts(const game::Game& g) { return support::live_objects(g, 0x78); }

TEST(HydraPlay, TheFightOpensWithItsPartsAndTheKillEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.roster.boss, nullptr);
    EXPECT_EQ(g.combat.roster.boss->label(0x100), "Boss3_Hydra $2BFF2");
    g.tick(0, 0);
    const std::size_t boss = boss_index(g);
    const auto body_x = g.combat.enemies[boss].work[bosses::boss3::work::BODY_X] >> 16;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.enemies[boss].routine, 4);
    EXPECT_EQ(g.combat.enemies[boss].health, 10);
    // Four parts follow the body as it was when the tick began: the first
    // segment sits at its offset.
    EXPECT_EQ(live_parts(g), 4u);
    const auto segment = std::find_if(g.combat.enemies.begin(), g.combat.enemies.end(), [&](const auto& e) {
        return g.combat.spawns[e.spawn].code == 0x78 && e.work[0] == 1;
    });
    ASSERT_NE(segment, g.combat.enemies.end());
    EXPECT_EQ(segment->x, body_x - 24);

    // The kill: the body rises, drools, sinks and ends the part; its parts go
    // with it.
    g.combat.enemies[boss].hit_result = combat::objects::HIT_KILLED;
    int ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 600) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_LT(ticks, 600);
    EXPECT_EQ(g.combat.enemies[boss].state, combat::objects::DYING);
    EXPECT_EQ(g.combat.enemies[boss].lingering, 0);
    // The parts notice in the next tick.
    g.tick(0, 0);
    EXPECT_EQ(live_parts(g), 0u);
}

}  // namespace
