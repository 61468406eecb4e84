#include "enemies/round2/gunner.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/game.hpp"
#include "play/spawns.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/game/game_fixture.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using enemies::round2::gunner::Gunner;

// The preset's gunner: rests 20 ticks, bursts of 3 shots 5 ticks apart while
// the player is within 32 px of his height; flung for 24 ticks when killed.
const Gunner& gunner() { return support::enemies::round2::preset_kind<Gunner>(); }

// The same with the three pieces of wreckage entry 0 (the preset's entry 1
// is empty).
const Gunner& wrecked_gunner() {
    static const Gunner g = [] {
        Gunner copy = gunner();
        auto pieces = enemies::shared::Wreckage::load(support::preset_image("enemy-data"), 0);
        if (!pieces) throw std::logic_error(pieces.error());
        copy.wreckage = *pieces;
        return copy;
    }();
    return g;
}

struct GunnerRun {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{256, 256};
    play::spawns::Spawn spawn;
    Enemy o;
    std::int32_t player_y = 100;
    const Gunner* kind = &wrecked_gunner();

    GunnerRun() {
        terrain.fill(96, 96, 16, 16, 1);
        o.x = 100;
        o.y = 100;
        o.state = play::objects::ACTIVE;
    }

    void tick() {
        auto ctx = h.ctx();
        ctx.player_x = 20;
        ctx.player_y = player_y;
        kind->update(ctx, o, spawn, terrain);
    }
};

TEST(Round2Gunner, FiresBurstsWhileThePlayerIsAtHisHeight) {
    for (const auto& [player_y, shots] : {std::pair{131, 3u}, std::pair{69, 3u}, std::pair{132, 0u}, std::pair{68, 0u}}) {
        GunnerRun r;
        r.player_y = player_y;
        // Rest, a burst of three, rest again.
        for (int t = 0; t < 21 + 2 * 12 + 20; ++t) r.tick();
        EXPECT_EQ(r.h.projectiles.size(), shots) << player_y;
        EXPECT_EQ(r.o.routine == Gunner::REST || r.o.routine == Gunner::START, true) << player_y;
    }
}

// With a rest time of 0 the rest hands over to itself for ever while the
// player is away from the gunner's height, and a burst of a single shot
// without a gap hands the rest, the shot and the recoil round for ever at his
// height: the cartridge would hang on that tick. Here every tick ends, the
// gunner rests while the player is away and fires the tick he comes.
TEST(Round2Gunner, ARestTimeOfZeroStillEndsEveryTick) {
    struct Case {
        const char* what;
        std::int32_t burst_shots;
        std::int32_t shot_gap;
    };
    const Case cases[] = {{"bursts of three shots 5 ticks apart", 2, 5}, {"single shots without a gap", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gunner g = wrecked_gunner();
        g.rest_time = 0;
        g.burst_shots = c.burst_shots;
        g.shot_gap = c.shot_gap;
        // The ticks as they would run away, in a child the alarm stops: a tick
        // that never ends fails the case instead of hanging the suite.
        const auto play = [&g](std::vector<std::uint16_t>& routines, std::vector<std::size_t>& shots) {
            GunnerRun r;
            r.kind = &g;
            for (int t = 0; t < 40; ++t) {
                r.player_y = t < 30 ? 300 : 100;  // away, then at his height
                r.tick();
                routines.push_back(r.o.routine);
                shots.push_back(r.h.projectiles.size());
            }
        };
        ASSERT_EXIT(
            {
                alarm(5);
                std::vector<std::uint16_t> routines;
                std::vector<std::size_t> shots;
                play(routines, shots);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        std::vector<std::uint16_t> routines;
        std::vector<std::size_t> shots;
        play(routines, shots);
        for (std::size_t t = 0; t < 30; ++t) {
            EXPECT_EQ(routines[t], Gunner::REST) << t;
            EXPECT_EQ(shots[t], 0u) << t;
        }
        EXPECT_GE(shots[30], 1u);
        // The rifle's cap of 8 shots in play holds.
        EXPECT_LE(shots.back(), 8u);
    }
}

// The same in play, from an image whose gunner rests 0 ticks: sitting in
// the ground below the player's feet, far from his height, the gunner rests
// tick after tick while the game goes on.
TEST(Round2Gunner, ARestTimeOfZeroInPlay) {
    std::vector<std::uint8_t> image = support::game_image();
    image[0x163DC] = 0;
    image[0x163DD] = 0;
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, {2, 2, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    game::Game g = std::move(*loaded);
    g.combat.lists.spawns.clear();
    g.combat.lists.enemies.clear();
    for (int t = 0; t < 40; ++t) g.tick(0, 0);  // the player lands
    ASSERT_NE(g.player.grounded, 0);
    const auto [player_x, player_y] = g.player.position();
    play::spawns::Spawn s;
    s.code = 0x2C;
    s.x = player_x + 100;
    s.y = player_y + 40;
    g.combat.lists.spawns.push_back(s);
    g.combat.lists.enemies.push_back(play::objects::Enemy::from_spawn(0, s));
    const auto play = [&g] {
        std::vector<std::uint16_t> routines;
        for (int t = 0; t < 60; ++t) {
            g.tick(0, 0);
            routines.push_back(g.combat.lists.enemies[0].routine);
        }
        return routines;
    };
    ASSERT_EXIT(
        {
            alarm(5);
            play();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto routines = play();
    EXPECT_EQ(std::count(routines.begin(), routines.end(), Gunner::REST), std::ssize(routines));
    for (const auto& p : g.combat.lists.projectiles) EXPECT_EQ(p.hostile, 0);
}

TEST(Round2Gunner, KnockedOutOfHisSpot) {
    GunnerRun r;
    r.tick();
    ASSERT_EQ(r.o.routine, Gunner::REST);
    r.terrain.fill(96, 96, 16, 16, 0);
    r.tick();
    EXPECT_EQ(r.o.routine, Gunner::KNOCKED_OUT);
    EXPECT_EQ(r.o.vy >> 16, -2);
    EXPECT_EQ(r.o.mapping, 792);
    EXPECT_EQ(r.h.effects.size(), 3u);
    for (int t = 0; t < 10; ++t) r.tick();
    EXPECT_EQ(r.o.state, play::objects::ACTIVE);
    r.o.off_screen = 1;
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
}

TEST(Round2Gunner, KilledHeIsFlungAndBursts) {
    GunnerRun r;
    r.o.routine = Gunner::KILLED;
    r.tick();
    EXPECT_EQ(r.o.routine, Gunner::FLUNG);
    // Away from the player on the left.
    EXPECT_EQ(r.o.vx, 0x10000);
    EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFFD0000u));
    const std::size_t wreckage = r.h.effects.size();
    EXPECT_EQ(wreckage, 3u);
    for (int t = 0; t < 23; ++t) r.tick();
    EXPECT_EQ(r.o.state, play::objects::ACTIVE);
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_GT(r.h.effects.size(), wreckage);
}

}  // namespace
