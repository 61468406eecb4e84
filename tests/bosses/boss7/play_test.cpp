// The swordsman's fight through the game's tick on the game preset's 7-3
// boss part.

#include <gtest/gtest.h>

#include <stdexcept>

#include "bosses/boss7/work.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game_fixture.hpp"
#include "support/cart_stage.hpp"

namespace {

namespace work = bosses::boss7::work;
namespace routine = bosses::boss7::routine;

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[6].substages[2].parts.size() - 1);
    return support::fresh_game({7, 3, part});
}

std::size_t boss_index(const game::Game& g) {
    for (std::size_t i = 0; i < g.combat.enemies.size(); ++i)
        if (g.combat.spawns[g.combat.enemies[i].spawn].code == enemies::BOSS_CODE) return i;
    throw std::runtime_error("no boss");
}

TEST(Boss7Play, TheSwordsmanDropsInShinesAndEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.roster.boss, nullptr);
    EXPECT_EQ(g.combat.roster.boss->label(0x100), "Boss7 $33102");
    const std::size_t boss = boss_index(g);
    g.tick(0, 0);
    const combat::objects::Enemy& b = g.combat.enemies[boss];
    EXPECT_EQ(b.routine, routine::DROP_IN);
    EXPECT_EQ(b.health, 0x4000);
    EXPECT_EQ(b.work[work::STAMINA], 20);

    int ticks = 0;
    while (g.combat.enemies[boss].routine != routine::DECIDE && ticks < 2000) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_EQ(g.combat.enemies[boss].routine, routine::DECIDE) << ticks;

    // The end routine hands the part on 128 ticks after it starts.
    combat::objects::Enemy& e = g.combat.enemies[boss];
    e.routine = routine::END;
    e.work[work::TIMER] = 0;
    ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 400) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 128);
}

}  // namespace
