// The gunboat's fight through the game's tick on the game preset's 4-3 boss
// part.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "bosses/boss4/boss4.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game_fixture.hpp"
#include "support/cart_stage.hpp"

namespace {

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[3].substages[2].parts.size() - 1);
    return support::fresh_game({4, 3, part});
}

std::size_t boss_index(const game::Game& g) {
    for (std::size_t i = 0; i < g.combat.enemies.size(); ++i)
        if (g.combat.spawns[g.combat.enemies[i].spawn].code == enemies::BOSS_CODE) return i;
    throw std::runtime_error("no boss");
}

std::size_t steered(const game::Game& g) {
    return static_cast<std::size_t>(std::count_if(g.combat.projectiles.begin(), g.combat.projectiles.end(), [](const auto& p) {
        return p.alive != 0 && p.missile_id >= bosses::boss4::STEERED_FIRST && p.missile_id <= bosses::boss4::STEERED_LAST;
    }));
}

TEST(Boss4Play, TheFirstHullReachesItsVolleyAndAKillThereEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.roster.boss, nullptr);
    EXPECT_EQ(g.combat.roster.boss->label(0x100), "Boss4 $2D9E8");
    g.tick(0, 0);
    const std::size_t boss = boss_index(g);
    EXPECT_EQ(g.combat.enemies[boss].routine, 4);
    EXPECT_GE(std::count_if(g.combat.effects.begin(), g.combat.effects.end(),
                            [](const auto& e) { return e.kind == 37; }),
              1);

    // Settling, steaming in and two cannon bursts lead to the missile volley.
    int ticks = 0;
    while (steered(g) == 0 && ticks < 2000) {
        g.tick(0, 0);
        ++ticks;
    }
    ASSERT_EQ(g.combat.enemies[boss].routine, 20) << ticks;
    ASSERT_GE(steered(g), 1u);

    combat::objects::Enemy& b = g.combat.enemies[boss];
    b.hit_result = combat::objects::HIT_KILLED;
    b.state = combat::objects::DYING;
    b.lingering = 1;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.enemies[boss].routine, 132);
    EXPECT_EQ(steered(g), 0u);
    ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 4000) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_NE(g.flags & game::STAGE_CLEAR, 0u);
}

}  // namespace
