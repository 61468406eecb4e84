#include "enemies/round2/gunner.hpp"

#include <gtest/gtest.h>

#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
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
