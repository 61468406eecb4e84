// The gunboat's fight through the game's tick on the game preset's 4-3 boss
// part.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "bosses/boss4/boss4.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game/game_fixture.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/bosses/boss_play.hpp"
#include "support/cart/cartridge.hpp"

namespace {

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[3].substages[2].parts.size() - 1);
    return support::fresh_game({4, 3, part});
}

std::size_t boss_index(const game::Game& g) {
    for (std::size_t i = 0; i < g.combat.lists.enemies.size(); ++i)
        if (g.combat.lists.spawns[g.combat.lists.enemies[i].spawn].code == enemies::BOSS_CODE) return i;
    throw std::runtime_error("no boss");
}

std::size_t steered(const game::Game& g) {
    return static_cast<std::size_t>(std::count_if(g.combat.lists.projectiles.begin(), g.combat.lists.projectiles.end(), [](const auto& p) {
        return p.alive != 0 && p.missile_id >= bosses::boss4::STEERED_FIRST && p.missile_id <= bosses::boss4::STEERED_LAST;
    }));
}

TEST(Boss4Play, TheFirstHullReachesItsVolleyAndAKillThereEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.loaded.roster.boss, nullptr);
    EXPECT_EQ(g.combat.loaded.roster.boss->label(0x100), "Boss4 $2D9E8");
    g.tick(0, 0);
    const std::size_t boss = boss_index(g);
    EXPECT_EQ(g.combat.lists.enemies[boss].routine, 4);
    EXPECT_GE(std::count_if(g.combat.lists.effects.begin(), g.combat.lists.effects.end(),
                            [](const auto& e) { return e.kind == 37; }),
              1);

    // Settling, steaming in and two cannon bursts lead to the missile volley.
    int ticks = 0;
    while (steered(g) == 0 && ticks < 2000) {
        g.tick(0, 0);
        ++ticks;
    }
    ASSERT_EQ(g.combat.lists.enemies[boss].routine, 20) << ticks;
    ASSERT_GE(steered(g), 1u);

    play::objects::Enemy& b = g.combat.lists.enemies[boss];
    b.hit_result = play::objects::HIT_KILLED;
    b.state = play::objects::DYING;
    b.lingering = 1;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.lists.enemies[boss].routine, 132);
    EXPECT_EQ(steered(g), 0u);
    ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 4000) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_NE(g.flags & game::STAGE_CLEAR, 0u);
}

}  // namespace

namespace {

const bosses::boss4::Boss4& gunboat(const game::Game& g) {
    return dynamic_cast<const bosses::boss4::Boss4&>(*g.combat.loaded.roster.boss);
}

// The point the hull's body box is tested against this tick: the player's
// first anchor after its move, learnt from a copy of the game.
combat::Point touched_point(const game::Game& g) {
    game::Game copy = g;
    copy.tick(0, 0);
    return (*copy.combat.weapons.anchors)[0];
}

// The first hull steaming in with its body box over `at` and its origin at
// height `y`.
void place_hull(game::Game& g, combat::Point at, std::int32_t y) {
    play::objects::Enemy& b = g.combat.lists.enemies[boss_index(g)];
    b.x = at.x - gunboat(g).splits[0].b3;
    b.y = y;
}

// The 4-3 boss part, on an image whose player has a body, with the first
// hull steaming in.
game::Game steaming() {
    support::boss_play::Image image = support::boss_play::game_image_with_a_body();
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, support::boss_play::boss_part(4));
    if (!loaded) throw std::runtime_error(loaded.error());
    game::Game g = std::move(*loaded);
    while (g.combat.lists.enemies[boss_index(g)].routine != 8) g.tick(0, 0);
    return g;
}

TEST(Boss4Play, TheHullsBodyHurtsAPlayerBesideItAndClashesWithOneAbove) {
    // Beside: the hull's origin above the player's y strikes.
    {
        game::Game g = steaming();
        const std::uint8_t health = g.combat.status.health;
        const combat::Point at = touched_point(g);
        place_hull(g, at, at.y - 1);
        g.tick(0, 0);
        EXPECT_EQ(g.combat.pending.boss_results.clash, 0);
        g.tick(0, 0);
        EXPECT_EQ(g.combat.status.health, health - gunboat(g).damage_2f22f);
    }
    // Above: the hull's origin at or below the player's y clashes and
    // shoves the player by the clash value.
    {
        game::Game g = steaming();
        const std::uint8_t health = g.combat.status.health;
        // A random state whose low byte gives a clash value other than 0.
        g.combat.random = 0x0080;
        const combat::Point at = touched_point(g);
        game::Game apart = g;
        place_hull(g, at, at.y);
        g.tick(0, 0);
        apart.tick(0, 0);
        ASSERT_EQ(g.combat.pending.boss_results.clash, 1);
        const std::int32_t shove = g.combat.pending.boss_results.clash_value;
        ASSERT_NE(shove, 0) << "a shove of 0 shows nothing";
        EXPECT_EQ(g.player.x, apart.player.x + shove * 256);
        g.tick(0, 0);
        EXPECT_EQ(g.combat.status.health, health);
    }
}

TEST(Boss4Play, ABombSplashDriftsWithTheWater) {
    game::Game g = steaming();
    const std::size_t boss = boss_index(g);
    play::objects::Projectile bomb = play::objects::Projectile::enemy_shot();
    bomb.owner = boss;
    bomb.kind = 1;
    bomb.x = 200;
    bomb.y = 460;
    g.combat.lists.projectiles.push_back(bomb);
    g.tick(0, 0);
    const auto splash = std::find_if(g.combat.lists.effects.begin(), g.combat.lists.effects.end(),
                                     [](const auto& e) { return e.kind == 23; });
    ASSERT_NE(splash, g.combat.lists.effects.end());
    const std::int32_t drift = g.combat.loaded.shared.ambient.sink_long;
    ASSERT_NE(drift, 0);
    EXPECT_EQ(splash->vx, -(0x40000 + drift));
}

}  // namespace
