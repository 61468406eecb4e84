// The seamless hand-off from 1-1 part 0 to part 1, played through the game
// tick: the player reaches the exit and the next part takes over in place.

#include <gtest/gtest.h>

#include "game/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using movement::player::fixed;

TEST(SeamlessHandOff, TheNextPartTakesOverWhereThePlayerStands) {
    game::Game g = support::fresh_game({1, 1, 0});
    for (int t = 0; t < 30; ++t) g.tick(0, 0);  // down on the floor
    ASSERT_NE(g.player.grounded, 0);
    ASSERT_EQ(g.player.y, fixed(448));
    // 24 px short of the exit (1000, 432) is not there yet: the view follows
    // the player until it stands still.
    g.player.x = fixed(g.section().exit.first - 24);
    for (int t = 0; t < 120; ++t) g.tick(0, 0);
    ASSERT_EQ(g.stage.part, 0);
    const std::int32_t cx = g.player.camera_x, cy = g.player.camera_y;
    g.tick(0, 0);
    ASSERT_EQ(g.player.camera_x, cx);
    ASSERT_EQ(g.player.camera_y, cy);
    // 23 px short: reached.
    g.player.x = fixed(g.section().exit.first - 23) + 0x40;

    g.combat.status.stage_score = 1234;
    g.combat.status.health = 7;
    g.combat.status.lives = 2;
    g.combat.status.shurikens = 33;
    // Hurt a moment ago: the player stays out of harm in the next part.
    g.combat.status.invulnerable_ticks = 50;
    const std::int32_t shift = g.viewer.plane_b_shift;
    g.tick(0, 0);

    ASSERT_EQ(g.stage, (stage::id::StageId{1, 1, 1}));
    // Part 1's hand-off origin is (0x400, 0): the player keeps its place in a
    // 512-pixel window and its fraction; so does the camera.
    EXPECT_EQ(g.player.x, fixed(0x400 + (977 & 511)) + 0x40);
    EXPECT_EQ(g.player.y, fixed(448 & 511));
    EXPECT_EQ(g.player.camera_x, 0x400 + (cx & 511));
    EXPECT_EQ(g.player.camera_y, cy & 511);
    EXPECT_EQ(g.viewer.plane_b_shift, shift + cx - (0x400 + (cx & 511)));
    // Part 1's stage, enemies and objects, with the player's status carried.
    EXPECT_EQ(g.assets().data.stage, (stage::id::StageId{1, 1, 1}));
    ASSERT_EQ(g.combat.lists.spawns.size(), 2u);
    EXPECT_EQ(g.combat.lists.spawns[0].code, 0x20);
    EXPECT_EQ(g.combat.lists.spawns[1].code, 0x24);
    EXPECT_EQ(g.combat.status.stage_score, 1234u);
    EXPECT_EQ(g.combat.status.health, 7);
    EXPECT_EQ(g.combat.status.lives, 2);
    EXPECT_EQ(g.combat.status.shurikens, 33);
    EXPECT_EQ(g.combat.status.invulnerable_ticks, 49) << "the player check counted one tick down before the exit";
    EXPECT_EQ(g.flags & (game::STAGE_CLEAR | game::ENTER_PART), 0);
    // A touch in the new part does no harm yet.
    g.combat.pending.contact_result = play::hits::HIT_NORMAL;
    g.combat.pending.contact_damage = 1;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.status.health, 7);
}

}  // namespace
