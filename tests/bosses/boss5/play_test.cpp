// The walking machine's fight through the game's tick on the game preset's
// 5-3 boss part.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "bosses/boss5/state.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game/game_fixture.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/bosses/boss_play.hpp"
#include "support/cart/boss_presets/boss5.hpp"
#include "support/cart/cartridge.hpp"

namespace {

namespace work = bosses::boss5::work;

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[4].substages[2].parts.size() - 1);
    return support::fresh_game({5, 3, part});
}

using support::boss_index;

std::size_t live_parts(const game::Game& g) { return support::live_objects(g, 0x7C); }

TEST(Boss5Play, TheFightOpensCommandsItsPartsAndEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.loaded.roster.boss, nullptr);
    EXPECT_EQ(g.combat.loaded.roster.boss->label(0x100), "Boss5 $30654 (+ core, part C)");
    g.tick(0, 0);
    EXPECT_EQ(live_parts(g), 2u);
    // The boss keeps the player and the attacks on the front layer.
    EXPECT_EQ(g.combat.front_layer, 1);
    const std::size_t boss = boss_index(g);
    EXPECT_EQ(g.combat.lists.enemies[boss].routine, 16);
    EXPECT_EQ(g.combat.lists.enemies[boss].mapping, 0x2C3);

    // The opening's flash and landing take 60 + 2 ticks; then the first phase.
    for (int t = 0; t < 70; ++t) g.tick(0, 0);
    EXPECT_EQ(g.combat.lists.enemies[boss].work[work::STEP] >> 8, 1);
    EXPECT_EQ(live_parts(g), 2u);

    // A hurt in the first phase, with no hostile shot about, commands the
    // lower part, which holds its three shots in the same tick.
    g.combat.lists.enemies[boss].hit_result = play::objects::HIT_HURT;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.lists.enemies[boss].work[work::FLASH], 64);
    EXPECT_EQ(std::count_if(g.combat.lists.projectiles.begin(), g.combat.lists.projectiles.end(),
                            [](const auto& p) { return p.alive != 0 && p.boss_tag == 0 && p.hostile == 1; }),
              3);

    // The killing blow: the death runs 30 + 180 ticks, then the part is clear and
    // the parts are gone.
    play::objects::Enemy& b = g.combat.lists.enemies[boss];
    b.hit_result = play::objects::HIT_KILLED;
    b.state = play::objects::DYING;
    b.lingering = 1;
    int ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 400) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 210);
    EXPECT_EQ(live_parts(g), 0u);
}

}  // namespace

namespace {

// The 5-3 boss part with the mechanical hands' mappings (709 and 710, which
// the preset leaves out) given a box the player can stand on, played into
// the first phase's script.
game::Game first_phase() {
    support::Cartridge cart;
    cart.preset("game");
    for (const std::uint32_t hand : {709u, 710u})
        cart.sprite_mapping(hand, std::vector<std::uint8_t>{0, 0, 16, 8, 0xF8, 0xF8, 0x05, 0x01, 0x00, 1});
    std::vector<std::uint8_t> image = cart.image();
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, support::boss_play::boss_part(5));
    if (!loaded) throw std::runtime_error(loaded.error());
    game::Game g = std::move(*loaded);
    const std::size_t boss = boss_index(g);
    while ((g.combat.lists.enemies[boss].work[work::STEP] >> 8) != 1) g.tick(0, 0);
    return g;
}

TEST(Boss5Play, APlayerStandingOnAHandCuesTheMachineAtOnce) {
    game::Game g = first_phase();
    const std::size_t boss = boss_index(g);
    const auto hand = std::find_if(g.stage_objects.objects.begin(), g.stage_objects.objects.end(),
                                   [](const auto& o) { return o.kind == 28; });
    ASSERT_NE(hand, g.stage_objects.objects.end());
    // The player drops onto the hand from just above it. (The preset shows
    // this part from above its floor, so the player is falling out of the
    // picture all along; its movement still lands on the hand.)
    g.player.x = hand->x * 256;
    g.player.y = (hand->y - 12) * 256;
    g.player.vy = 0;
    int ticks = 0;
    while (g.combat.input.on_object_28 == 0 && ticks < 20) {
        EXPECT_NE(g.combat.lists.enemies[boss].routine, 48);
        EXPECT_NE(g.combat.lists.enemies[boss].routine, 68);
        g.tick(0, 0);
        ++ticks;
    }
    ASSERT_EQ(g.combat.input.on_object_28, 1) << "the player never stood on the hand";
    EXPECT_EQ(g.combat.input.game_flags[1], 1);
    const auto routine = g.combat.lists.enemies[boss].routine;
    EXPECT_TRUE(routine == 48 || routine == 68) << routine;
}

TEST(Boss5Play, TheFightsWaitLastsByTheGameOptionsLevel) {
    const auto waits = support::boss5::default_data().waits;
    std::array<int, 2> lasted{};
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}}) {
        const std::uint8_t level = i == 0 ? 0 : 3;
        game::Game g = first_phase();
        g.game_options.level = level;
        play::objects::Enemy& b = g.combat.lists.enemies[boss_index(g)];
        b.routine = 76;
        g.tick(0, 0);
        ASSERT_EQ(b.routine, 80);
        int ticks = 0;
        while (b.routine == 80 && ticks < 200) {
            g.tick(0, 0);
            ++ticks;
        }
        lasted[i] = ticks;
        EXPECT_EQ(ticks, waits[level]) << int{level};
    }
    EXPECT_NE(lasted[0], lasted[1]);
}

}  // namespace
