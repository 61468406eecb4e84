// A lost life restarts the part from its start. In the final arena the
// fight has redrawn the part with the swordsman's art; the restart extracts
// the arena afresh, where every other part keeps its assets.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/game.hpp"
#include "play/hits.hpp"
#include "support/game/game_fixture.hpp"

namespace {

// An enemy's touch that takes all the player's health; then the death plays
// out and its fade's end takes the life. Ticks until the life is gone.
void lose_a_life(game::Game& g) {
    const std::uint8_t lives = g.combat.status.lives;
    ASSERT_GT(lives, 0);
    g.combat.pending.contact_result = play::hits::HIT_NORMAL;
    g.combat.pending.contact_damage = static_cast<std::uint8_t>(g.combat.status.health);
    for (int t = 0; t < 2000 && g.combat.status.lives == lives; ++t) g.tick(0, 0);
    ASSERT_EQ(g.combat.status.lives, lives - 1);
    ASSERT_GE(g.run.stats.deaths, 1u);
    ASSERT_FALSE(g.death);
}

TEST(LostLife, TheFinalArenaIsExtractedAgain) {
    const game::Game loaded = support::fresh_game({7, 3, 0});
    game::Game g = loaded;
    // The swordsman's drop-in loads his art, and with it the redrawn arena.
    const std::size_t uploads = loaded.assets().data.uploads.size();
    for (int t = 0; t < 3000 && g.assets().data.uploads.size() == uploads; ++t) g.tick(0, 0);
    ASSERT_GT(g.assets().data.uploads.size(), uploads);
    ASSERT_TRUE(g.assets().data.plane_a != loaded.assets().data.plane_a);
    ASSERT_EQ(g.combat.status.lives, loaded.combat.status.lives) << "the fight took no life yet";

    lose_a_life(g);
    EXPECT_EQ(g.stage, (stage::id::StageId{7, 3, 0}));
    // The part as extracted: its own art, planes and colours, not the fight's.
    EXPECT_NE(g.viewer.state.assets, loaded.viewer.state.assets) << "extracted anew, not the loaded copy";
    EXPECT_EQ(g.assets().data.uploads.size(), uploads);
    EXPECT_TRUE(g.assets().data.uploads == loaded.assets().data.uploads);
    EXPECT_TRUE(g.assets().data.plane_a == loaded.assets().data.plane_a);
    EXPECT_TRUE(g.assets().data.plane_b == loaded.assets().data.plane_b);
    EXPECT_TRUE(g.assets().data.cram == loaded.assets().data.cram);
    EXPECT_TRUE(g.viewer.state.tiles == loaded.viewer.state.tiles);
    EXPECT_TRUE(g.viewer.state.cram == loaded.viewer.state.cram);
}

TEST(LostLife, EveryOtherPartKeepsItsAssets) {
    game::Game g = support::fresh_game({1, 1, 0});
    const auto before = g.viewer.state.assets;
    lose_a_life(g);
    EXPECT_EQ(g.viewer.state.assets, before);
}

}  // namespace
