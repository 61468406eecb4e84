// The doorway figure's fight through the game's tick on the game preset's
// 6-3 boss part.

#include <gtest/gtest.h>

#include <algorithm>

#include "bosses/boss6/boss6.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game_fixture.hpp"
#include "support/cart_stage.hpp"

namespace {

namespace work = bosses::boss6::work;

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[5].substages[2].parts.size() - 1);
    return support::fresh_game({6, 3, part});
}

std::size_t boss_index(const game::Game& g) {
    for (std::size_t i = 0; i < g.combat.enemies.size(); ++i)
        if (g.combat.spawns[g.combat.enemies[i].spawn].code == enemies::BOSS_CODE) return i;
    throw std::runtime_error("no boss");
}

std::size_t decoys(const game::Game& g) {
    return static_cast<std::size_t>(std::count_if(g.combat.projectiles.begin(), g.combat.projectiles.end(),
                                                  [](const auto& p) { return p.lifetime == 0xFFFC; }));
}

TEST(Boss6Play, TheFigureRisesWithItsDecoyAndAFatalHitEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.roster.boss, nullptr);
    EXPECT_EQ(g.combat.roster.boss->label(0x100), "Boss6 $31BB0");
    g.tick(0, 0);
    const std::size_t boss = boss_index(g);
    EXPECT_EQ(g.combat.enemies[boss].routine, 4);
    EXPECT_EQ(g.combat.enemies[boss].step, 1);
    EXPECT_EQ(g.combat.enemies[boss].health, 18);
    EXPECT_EQ(decoys(g), 1u);

    // The rise: 40 ticks, then 88 frames of the rise animation.
    int ticks = 0;
    while (g.combat.enemies[boss].routine == 4 && ticks < 400) {
        g.tick(0, 0);
        ++ticks;
        EXPECT_LE(decoys(g), 1u);
    }
    EXPECT_EQ(ticks, 129);
    EXPECT_EQ(g.combat.enemies[boss].routine, 12);

    // A fatal hit: the blink, the interlude, the climb, the vanish, the move
    // to doorway 1, the appearance, the explosions and the crumbling.
    combat::objects::Enemy& b = g.combat.enemies[boss];
    b.hit_result = combat::objects::HIT_KILLED;
    b.state = combat::objects::DYING;
    b.lingering = 1;
    ticks = 0;
    bool beaten_at_one = false;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 3000) {
        g.tick(0, 0);
        ++ticks;
        const auto& e = g.combat.enemies[boss];
        if (e.routine == 44 && e.work[work::STATION] == 1) beaten_at_one = true;
    }
    EXPECT_TRUE(beaten_at_one);
    EXPECT_TRUE((g.flags & game::STAGE_CLEAR) != 0);
    EXPECT_EQ(decoys(g), 0u);
}

}  // namespace
