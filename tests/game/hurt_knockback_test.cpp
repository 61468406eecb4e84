// How a hurt knocks the player back, played through the game tick: harmful
// terrain touched with the head alone pushes the player down, any other touch
// throws it up; a hit in the mid-air flip holds the hurt pose still until it
// ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "movement/animation.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/effects.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using movement::player::fixed;

constexpr std::uint16_t RIGHT = 0x02;
constexpr std::uint16_t JUMP = 0x10;

// The preset's metatile 1 is solid ground (material 1), metatile 2 harmful
// (material 5).
constexpr std::uint8_t HARMFUL = 2;
// The player starts at x 48, in 16-pixel column 3, and stands on row 28.
constexpr std::size_t FLOOR_ROW = 28;

using Cells = support::stage::Bytes;

void fill(Cells& layout, std::size_t first_column, std::size_t last_column, std::size_t top, std::size_t bottom,
          std::uint8_t metatile) {
    for (std::size_t c = first_column; c <= last_column; ++c)
        for (std::size_t r = top; r <= bottom; ++r) layout.at(c * support::stage::LAYOUT_ROW + r) = metatile;
}

// The game with 1-1 part 0's layout changed by `edit` and its enemies gone.
game::Game game_with_layout(const std::function<void(Cells&)>& edit) {
    support::Cartridge cart;
    cart.preset_as("stage", [&](support::Cartridge& c) {
        auto stages = support::stage::default_stages();
        edit(stages.rounds[0].substages[0].parts[0].layout);
        support::stage::write_stages(c, support::effects::attach(c, stages));
        c.preset("riding");
    });
    cart.preset("game");
    const auto image = support::without_enemies(cart.image(), {{1, 1, 0}});
    auto g = game::Game::load_stage(image, {1, 1, 0});
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

TEST(HurtKnockback, HarmfulTerrainTouchedWithTheHeadAlonePushesThePlayerDown) {
    struct Case {
        std::string name;
        std::function<void(Cells&)> edit;
        std::uint16_t held;  // Jump is pressed on the first tick and held
        bool from_above;
    };
    const std::vector<Case> cases{
        {"a jump into a harmful ceiling", [](Cells& l) { fill(l, 0, 7, 0, 21, HARMFUL); }, JUMP, true},
        {"a harmful floor", [](Cells& l) { fill(l, 0, 7, FLOOR_ROW, 31, HARMFUL); }, 0, false},
        // The walk stops at x 112, a pixel short of the wall, where the body
        // touches it.
        {"a walk into a harmful wall", [](Cells& l) { fill(l, 8, 8, 0, FLOOR_ROW - 1, HARMFUL); }, RIGHT, false},
        {"a harmful ceiling and floor together",
         [](Cells& l) {
             fill(l, 0, 7, 0, 24, HARMFUL);
             fill(l, 0, 7, FLOOR_ROW, 31, HARMFUL);
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game g = game_with_layout(c.edit);
        // On the floor first, then the move that touches the terrain, until
        // a touch comes while the player can be hurt.
        for (int t = 0; t < 60 && g.player.grounded == 0; ++t) g.tick(0, 0);
        ASSERT_NE(g.player.grounded, 0);
        ASSERT_EQ(g.combat.status.health, g.combat.status.full_health);
        std::uint16_t pressed = c.held;
        int ticks = 0;
        for (; ticks < 120 && !(g.player.harm != 0 && g.combat.status.invulnerable_ticks == 0); ++ticks) {
            g.tick(c.held, pressed);
            pressed = 0;
        }
        ASSERT_NE(g.player.harm, 0) << "the terrain was never touched";
        ASSERT_EQ(g.player.head_harm != 0, c.from_above);
        const std::int32_t y = g.player.y;

        g.tick(c.held, 0);

        EXPECT_EQ(g.player.animator.pose, movement::animation::POSE_HURT);
        EXPECT_EQ(g.combat.status.health, g.combat.status.full_health) << "harmful terrain deals no damage";
        EXPECT_EQ(g.combat.status.invulnerable_ticks, 48);
        // Pushed 8 pixels down at +256, or thrown up at -512; gravity adds 52.
        const std::int32_t vy = c.from_above ? 256 + 52 : -512 + 52;
        EXPECT_EQ(g.player.vy, vy);
        EXPECT_EQ(g.player.y, y + (c.from_above ? fixed(8) : 0) + vy);
    }
}

TEST(HurtKnockback, AHitInTheMidAirFlipHoldsTheHurtPoseStill) {
    struct Case {
        std::string name;
        movement::animation::Pose hit_in;
        std::int32_t step;  // the hurt pose's move each tick
    };
    const std::vector<Case> cases{
        {"in the flip", movement::animation::POSE_FLIP, 0},
        {"rising in the jump", movement::animation::POSE_AIR, -fixed(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game g = support::fresh_game({1, 1, 0});
        for (int t = 0; t < 60 && g.player.grounded == 0; ++t) g.tick(0, 0);
        ASSERT_NE(g.player.grounded, 0);
        // Jump, then press Jump again until the flip starts near the top.
        g.tick(JUMP, JUMP);
        for (int t = 0; t < 60 && (g.player.animator.pose != c.hit_in || g.player.grounded != 0); ++t)
            g.tick(JUMP, c.hit_in == movement::animation::POSE_FLIP && g.player.vy > -368 ? JUMP : 0);
        ASSERT_EQ(g.player.animator.pose, c.hit_in);
        ASSERT_EQ(g.player.grounded, 0);
        ASSERT_EQ(g.combat.status.invulnerable_ticks, 0);
        // An enemy's body touches the player for one point of damage.
        g.combat.pending.contact_result = play::hits::HIT_NORMAL;
        g.combat.pending.contact_damage = 1;
        std::int32_t x = g.player.x;
        g.tick(0, 0);
        ASSERT_EQ(g.player.animator.pose, movement::animation::POSE_HURT);
        ASSERT_EQ(g.combat.status.health, g.combat.status.full_health - 1);
        EXPECT_EQ(g.player.x, x + c.step) << "on the hit's tick";
        int held = 1;
        for (; held < 120; ++held) {
            x = g.player.x;
            g.tick(0, 0);
            if (g.player.animator.pose != movement::animation::POSE_HURT) break;
            ASSERT_EQ(g.player.x, x + c.step) << held << " ticks after the hit";
        }
        EXPECT_GE(held, 3) << "the hurt pose outlasted its second tick";
    }
}

}  // namespace
