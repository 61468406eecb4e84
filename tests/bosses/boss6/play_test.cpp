// The doorway figure's fight through the game's tick on the game preset's
// 6-3 boss part.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "bosses/boss6/boss6.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game/game_fixture.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/bosses/boss_play.hpp"
#include "support/cart/boss_presets/boss6.hpp"
#include "support/cart/cartridge.hpp"

namespace {

namespace work = bosses::boss6::work;

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[5].substages[2].parts.size() - 1);
    return support::fresh_game({6, 3, part});
}

std::size_t boss_index(const game::Game& g) {
    for (std::size_t i = 0; i < g.combat.lists.enemies.size(); ++i)
        if (g.combat.lists.spawns[g.combat.lists.enemies[i].spawn].code == enemies::BOSS_CODE) return i;
    throw std::runtime_error("no boss");
}

std::size_t decoys(const game::Game& g) {
    return static_cast<std::size_t>(std::count_if(g.combat.lists.projectiles.begin(), g.combat.lists.projectiles.end(),
                                                  [](const auto& p) { return p.lifetime == 0xFFFC; }));
}

constexpr std::uint16_t ATTACK = 0x20;

// The 6-3 boss part on the game preset's image whose standing figure
// (mapping 600, which the preset leaves out) has a body box.
game::Game boss_game_with_body() {
    support::Cartridge cart;
    cart.preset("game");
    const std::uint16_t figure = support::boss6::default_data().base_mapping;
    cart.sprite_mapping(figure, std::vector<std::uint8_t>{0, 16, 24, 8, 0xF8, 0xF0, 0x20, 0x01, 0x05, 1});
    auto loaded = game::Game::load_stage(cart.image(), support::boss_play::boss_part(6));
    if (!loaded) throw std::runtime_error(loaded.error());
    return std::move(*loaded);
}

TEST(Boss6Play, TheFigureRisesWithItsDecoyAndAFatalHitEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.loaded.roster.boss, nullptr);
    EXPECT_EQ(g.combat.loaded.roster.boss->label(0x100), "Boss6 $31BB0");
    g.tick(0, 0);
    const std::size_t boss = boss_index(g);
    EXPECT_EQ(g.combat.lists.enemies[boss].routine, 4);
    EXPECT_EQ(g.combat.lists.enemies[boss].step, 1);
    EXPECT_EQ(g.combat.lists.enemies[boss].health, 18);
    EXPECT_EQ(decoys(g), 1u);

    // The rise: 40 ticks, then 88 frames of the rise animation.
    int ticks = 0;
    while (g.combat.lists.enemies[boss].routine == 4 && ticks < 400) {
        g.tick(0, 0);
        ++ticks;
        EXPECT_LE(decoys(g), 1u);
    }
    EXPECT_EQ(ticks, 129);
    EXPECT_EQ(g.combat.lists.enemies[boss].routine, 12);

    // A fatal hit: the blink, the interlude, the climb, the vanish, the move
    // to doorway 1, the appearance, the explosions and the crumbling.
    play::objects::Enemy& b = g.combat.lists.enemies[boss];
    b.hit_result = play::objects::HIT_KILLED;
    b.state = play::objects::DYING;
    b.lingering = 1;
    ticks = 0;
    bool beaten_at_one = false;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 3000) {
        g.tick(0, 0);
        ++ticks;
        const auto& e = g.combat.lists.enemies[boss];
        if (e.routine == 44 && e.work[work::STATION] == 1) beaten_at_one = true;
    }
    EXPECT_TRUE(beaten_at_one);
    EXPECT_TRUE((g.flags & game::STAGE_CLEAR) != 0);
    EXPECT_EQ(decoys(g), 0u);
}

}  // namespace

namespace {

TEST(Boss6Play, TheInterludeHoldsTheLivingPlayerButLeavesADyingOneAlone) {
    game::Game g = boss_game();
    const std::size_t boss = boss_index(g);
    while (g.combat.lists.enemies[boss].routine != bosses::boss6::STAND) g.tick(0, 0);
    play::objects::Enemy& b = g.combat.lists.enemies[boss];
    b.routine = bosses::boss6::INTERLUDE;
    b.timer_b = 0;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.pending.forced_event, 5) << "the living player is made to stand";

    // A touch that takes all the player's health: the killed pose 41.
    g.combat.status.invulnerable_ticks = 0;
    g.combat.pending.contact_result = play::hits::HIT_NORMAL;
    g.combat.pending.contact_damage = g.combat.status.health;
    for (int t = 0; t < 40; ++t) {
        g.tick(0, 0);
        ASSERT_EQ(b.routine, bosses::boss6::INTERLUDE) << t;
        ASSERT_TRUE(g.death) << t;
        EXPECT_EQ(g.player.animator.pose, 41u) << t;
        EXPECT_EQ(g.combat.pending.forced_event, 0) << t;
    }
}

// The fight played until the figure stands and the player is on the ground,
// with the figure brought down beside the player, so that Attack swings.
play::objects::Enemy& standing_beside(game::Game& g) {
    const std::size_t boss = boss_index(g);
    g.game_options.invincible = true;
    while (g.combat.lists.enemies[boss].routine != bosses::boss6::STAND) g.tick(0, 0);
    while (g.player.grounded == 0) g.tick(0, 0);
    play::objects::Enemy& b = g.combat.lists.enemies[boss];
    const auto [px, py] = g.player.position();
    b.x = px + 24;
    b.y = py;
    return b;
}

// Tick `t` of a swing started on tick 0: Attack again on tick 2 carries it
// into its active window, and once it can strike the figure stands in front
// of the blade.
void swing_tick(game::Game& g, play::objects::Enemy& b, int t, bool& placed) {
    const std::uint16_t press = t == 2 ? ATTACK : 0;
    g.tick(press, press);
    if (!placed && g.combat.weapons.sword_active) {
        b.x = g.combat.weapons.sword_box->x + 10;
        b.y = g.combat.weapons.sword_box->y + 5;
        placed = true;
    }
}

TEST(Boss6Play, ASwingThatMeetsTheStandingFigureHoldsThePictureOnceAndStillStrikes) {
    game::Game g = boss_game_with_body();
    play::objects::Enemy& b = standing_beside(g);
    const std::uint16_t health = b.health;
    g.tick(ATTACK, ATTACK);
    ASSERT_NE(g.combat.weapons.sword.state, combat::weapons::NO_SWING);
    bool placed = false;
    int met_at = -1;
    int frozen = 0;
    for (int t = 1; t < 30; ++t) {
        swing_tick(g, b, t, placed);
        if (g.freeze != 0) ++frozen;
        if (met_at < 0 && g.combat.pending.boss_results.attack_met != 0) {
            met_at = t;
            EXPECT_EQ(g.combat.pending.boss_results.attack_mark, 1);
            EXPECT_EQ(g.freeze, 1);
        }
    }
    ASSERT_GT(met_at, 0) << "the swing never met the figure";
    EXPECT_EQ(frozen, 1) << "one hit-stop for the swing";
    EXPECT_LT(b.health, health) << "the swing's strike still lands";
}

TEST(Boss6Play, AGuardedFigureStaysMetByTheSwingWhileTheSwingLives) {
    game::Game g = boss_game_with_body();
    // The figure stands guarded beside the player: a swing meets it but its
    // strike does not land, so the swing lives on past its active window.
    play::objects::Enemy& b = standing_beside(g);
    b.work[work::GUARD] = 1000;
    b.work[work::COUNT] = 0;
    const std::uint16_t health = b.health;
    g.tick(ATTACK, ATTACK);
    const combat::weapons::Sword& sword = g.combat.weapons.sword;
    ASSERT_NE(sword.state, combat::weapons::NO_SWING);
    const std::uint64_t swing = sword.swing_id;
    bool placed = false, met = false;
    int after_window = 0;
    int frozen = 0;
    for (int t = 1; t < 20 && sword.state != combat::weapons::NO_SWING; ++t) {
        swing_tick(g, b, t, placed);
        if (g.freeze != 0) ++frozen;
        met = met || g.combat.pending.boss_results.attack_met != 0;
        // Past the window the figure has no attack box to meet; the swing's
        // meeting is kept for it.
        if (met && sword.state != combat::weapons::NO_SWING && !g.combat.weapons.sword_active) {
            EXPECT_EQ(sword.swing_id, swing);
            EXPECT_EQ(g.combat.pending.boss_results.attack_met, 1) << t;
            EXPECT_EQ(g.combat.pending.boss_results.attack_mark, 1) << t;
            ++after_window;
        }
    }
    ASSERT_TRUE(met) << "the swing never met the figure";
    EXPECT_GT(after_window, 0) << "the swing did not outlive its window";
    EXPECT_EQ(frozen, 1) << "one hit-stop for the swing, however long it stays met";
    EXPECT_EQ(b.health, health) << "a guarded figure is not struck";
}

TEST(Boss6Play, OnlyTheSwingsActiveWindowMeetsTheFigure) {
    game::Game g = boss_game_with_body();
    // The guarded figure stands on the blade's box from the swing's first
    // tick. Before the window the box is mapping 0's, placed where the blade
    // will be: it meets nothing.
    ASSERT_TRUE(g.combat.loaded.mappings.contains(0));
    play::objects::Enemy& b = standing_beside(g);
    b.work[work::GUARD] = 1000;
    b.work[work::COUNT] = 0;
    g.tick(ATTACK, ATTACK);
    const combat::weapons::PlayerWeapons& weapons = g.combat.weapons;
    ASSERT_NE(weapons.sword.state, combat::weapons::NO_SWING);
    int outside = 0;
    int met_at = -1;
    for (int t = 1; t < 20 && met_at < 0; ++t) {
        // The figure meets the box the last attack update left.
        ASSERT_TRUE(weapons.sword_box.has_value()) << t;
        b.x = weapons.sword_box->x + 10;
        b.y = weapons.sword_box->y + 5;
        const bool active = weapons.sword_active;
        if (!active) ++outside;
        const std::uint16_t press = t == 2 ? ATTACK : 0;
        g.tick(press, press);
        if (g.combat.pending.boss_results.attack_met != 0) {
            met_at = t;
            EXPECT_TRUE(active) << "met by the box of a swing outside its window, tick " << t;
        }
    }
    EXPECT_GT(outside, 0) << "the swing began inside its window";
    EXPECT_GT(met_at, 0) << "the swing never met the figure";
}

}  // namespace
