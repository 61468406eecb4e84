// The player's attacks and the hits on the player inside a whole game tick,
// on a part of the combat-ready image: a shuriken thrown from the tape's
// Attack press flies, strikes an enemy and lands on the next tick; an enemy
// shot that reaches the player hurts it and makes it invulnerable.

#include <gtest/gtest.h>

#include <memory>

#include "game/game.hpp"
#include "support/cart_game.hpp"
#include "support/cartridge.hpp"
#include "support/enemy_harness.hpp"

namespace {

constexpr std::uint16_t ATTACK = 0x20;

game::Game combat_ready_game() {
    auto g = game::Game::load_stage(support::preset_image("combat-ready"), stage::id::StageId{1, 1, 0});
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

TEST(PlayerCombat, AThrownShurikenStrikesAnEnemyAndLandsNextTick) {
    game::Game g = combat_ready_game();
    // The enemy at (384, 416) behaves as a plain target with the shuriken's box.
    auto target = std::make_shared<support::enemies::ScriptedBehavior>();
    g.combat.roster.add(0x24, target);
    // The shuriken's mapping with a plain 8 by 8 box.
    auto& star = g.combat.mappings.at(202);
    star.box_x = star.box_y = 0;
    star.box_half_width = star.box_half_height = 4;
    for (int t = 0; t < 30; ++t) g.tick(0, 0);
    g.tick(ATTACK, ATTACK);
    ASSERT_EQ(g.combat.shurikens, support::game_tables::AMMO[0] - 1);
    ASSERT_EQ(g.combat.projectiles.size(), 1u);
    auto& enemy = g.combat.enemies[1];
    enemy.state = combat::objects::ACTIVE;
    enemy.mapping = 202;
    enemy.stored_box = combat::mapping::Box{0, 0, 8, 8};
    enemy.health = 2;
    enemy.x = g.combat.projectiles.front().x + 40;
    enemy.y = g.combat.projectiles.front().y;
    bool queued = false;
    for (int t = 0; t < 10 && enemy.health == 2; ++t) {
        g.tick(0, 0);
        queued = queued || enemy.pending_strike.has_value();
    }
    EXPECT_TRUE(queued);
    EXPECT_EQ(enemy.health, 1);
    EXPECT_EQ(enemy.state, combat::objects::FLASHING);
    EXPECT_TRUE(g.combat.projectiles.empty());
}

TEST(PlayerCombat, AnEnemyShotHurtsThePlayer) {
    game::Game g = combat_ready_game();
    for (int t = 0; t < 30; ++t) g.tick(0, 0);
    combat::objects::Projectile shot = combat::objects::Projectile::enemy_shot();
    shot.mapping = 202;
    shot.contact_damage = 1;
    // Inside the player's box as its frame places it.
    const auto [x, y] = g.player.position();
    const std::uint16_t frame = g.combat.player_mappings.at(g.combat.player_mapping_index);
    const auto box = combat::mapping::mapping_hitbox(g.combat.mappings, frame, x, y, g.player.facing != 0);
    shot.x = box.x;
    shot.y = box.y;
    shot.box_mode = 2;
    shot.box = {0, 0, 8, 8};
    g.combat.projectiles.push_back(shot);
    g.tick(0, 0);  // the shot update finds it touching the player
    g.tick(0, 0);  // the player's check takes the hit
    EXPECT_EQ(g.combat.health, support::game_tables::LIVES[0][1] - 1);
    EXPECT_EQ(g.combat.player_hurt, 1);
    EXPECT_EQ(g.combat.invulnerable_ticks, 80);
    EXPECT_TRUE(g.combat.projectiles.empty());
}

}  // namespace
