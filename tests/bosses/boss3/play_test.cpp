// The Hydra's fight through the game's tick on the game preset's 3-3 boss
// part.

#include <gtest/gtest.h>

#include <algorithm>

#include "bosses/boss3/boss3.hpp"
#include "bosses/boss3/state.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game/game_fixture.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/cart/boss_presets/boss3.hpp"
#include "support/bosses/boss_play.hpp"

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
    ASSERT_NE(g.combat.loaded.roster.boss, nullptr);
    EXPECT_EQ(g.combat.loaded.roster.boss->label(0x100), "Boss3_Hydra $2BFF2");
    g.tick(0, 0);
    const std::size_t boss = boss_index(g);
    const auto body_x = g.combat.lists.enemies[boss].work[bosses::boss3::work::BODY_X] >> 16;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.lists.enemies[boss].routine, 4);
    EXPECT_EQ(g.combat.lists.enemies[boss].health, 10);
    // Four parts follow the body as it was when the tick began: the first
    // segment sits at its offset.
    EXPECT_EQ(live_parts(g), 4u);
    const auto segment = std::find_if(g.combat.lists.enemies.begin(), g.combat.lists.enemies.end(), [&](const auto& e) {
        return g.combat.lists.spawns[e.spawn].code == 0x78 && e.work[0] == 1;
    });
    ASSERT_NE(segment, g.combat.lists.enemies.end());
    EXPECT_EQ(segment->x, body_x - 24);

    // The kill: the body rises, drools, sinks and ends the part; its parts go
    // with it.
    g.combat.lists.enemies[boss].hit_result = play::objects::HIT_KILLED;
    int ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 600) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_LT(ticks, 600);
    EXPECT_EQ(g.combat.lists.enemies[boss].state, play::objects::DYING);
    EXPECT_EQ(g.combat.lists.enemies[boss].lingering, 0);
    // The parts notice in the next tick.
    g.tick(0, 0);
    EXPECT_EQ(live_parts(g), 0u);
}

}  // namespace

namespace {

TEST(HydraPlay, TheHeadHurtsThePlayerStandingInItsBox) {
    // On an image whose player has a body, a hurt sends the head out: it
    // drools where it came out for a while before it rises. Its box, a shot
    // that lives one tick, is then put over the player standing in the arena,
    // or beside the player: the player's next check is hurt by the head's
    // damage in the box and not beside it.
    auto image = support::boss_play::game_image_with_a_body();
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, support::boss_play::boss_part(3));
    ASSERT_TRUE(loaded) << loaded.error();
    game::Game out = std::move(*loaded);
    for (int t = 0; t < 30; ++t) out.tick(0, 0);
    out.combat.lists.enemies[boss_index(out)].hit_result = play::objects::HIT_HURT;
    out.tick(0, 0);
    ASSERT_EQ(bosses::boss3::HydraState::load(out.combat.lists.enemies[boss_index(out)]).head_state, 68);
    ASSERT_NE(out.player.grounded, 0);
    const std::uint8_t full = out.combat.status.health;
    const std::uint8_t damage = support::bosses::default_part_data().head.damage;
    ASSERT_GT(full, damage);
    const auto [x, y] = out.player.position();
    struct Case {
        const char* name;
        std::int32_t dx;
        bool hurts;
    };
    for (const Case& c : {Case{"in the box", 0, true}, Case{"beside it", 100, false}}) {
        game::Game g = out;
        play::objects::Enemy& hydra = g.combat.lists.enemies[boss_index(g)];
        bosses::boss3::HydraState s = bosses::boss3::HydraState::load(hydra);
        // The head's box (half 24 by 18, 8 below the head) over the player's
        // body, high enough for a shot to reach.
        s.head_x = (x + c.dx) * 65536;
        s.head_y = (y - 48) * 65536;
        s.store(hydra);
        g.tick(0, 0);  // the box is pushed and touches the player
        g.tick(0, 0);  // the player's check
        EXPECT_EQ(g.combat.status.health, c.hurts ? full - damage : full) << c.name;
    }
}

TEST(HydraPlay, TheGameOptionsLevelSetsTheWaitAndTheDrool) {
    const auto data = support::boss3::default_data();
    for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{3}}) {
        SCOPED_TRACE(int{level});
        game::Game g = boss_game();
        g.game_options.level = level;
        g.tick(0, 0);
        const std::size_t boss = boss_index(g);
        const auto& o = g.combat.lists.enemies[boss];
        bool waited = false;
        bool drooled = false;
        for (int t = 0; t < 2000 && !(waited && drooled); ++t) {
            const std::uint16_t before = o.routine;
            g.tick(0, 0);
            if (o.routine == before) continue;
            const auto s = bosses::boss3::HydraState::load(o);
            if (o.routine == bosses::boss3::WAIT && !waited) {
                EXPECT_EQ(s.pace, data.wait_by_level[level] - 1);
                waited = true;
            }
            if ((o.routine == bosses::boss3::LUNGE || o.routine == bosses::boss3::DROOL_RETURN) && !drooled) {
                // The first drop falls at once, counting the timer down.
                EXPECT_EQ(s.drool_timer, data.drool_by_level[level] - 1);
                drooled = true;
            }
        }
        EXPECT_TRUE(waited);
        EXPECT_TRUE(drooled);
    }
}

}  // namespace
