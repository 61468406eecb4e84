// A lost life restarts the part from its start. In the final arena the
// fight has redrawn the part with the swordsman's art; the restart extracts
// the arena afresh, where every other part keeps its assets. On the riding
// stages the death plays the mount's own sequence, the rider thrown off the
// board or the horse's wreck, and ends in the lost life all the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "game/game.hpp"
#include "play/hits.hpp"
#include "support/cart/presets/riding.hpp"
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

namespace rd = support::riding;

const play::objects::Effect* first_of(const game::Game& g, std::uint8_t kind) {
    for (const auto& e : g.combat.lists.effects)
        if (e.kind == kind) return &e;
    return nullptr;
}

std::size_t count_of(const game::Game& g, std::uint8_t kind) {
    std::size_t n = 0;
    for (const auto& e : g.combat.lists.effects) n += e.kind == kind ? 1 : 0;
    return n;
}

// Dies riding on `id` by an enemy's touch and plays the death out, calling
// `step` with the game before and after every tick that moved the death on
// (the game stands still while it holds). The death must end in a lost life
// that restarts the part.
void die_riding(stage::id::StageId id, const std::function<void(const game::Game&, const game::Game&)>& step) {
    const game::Game loaded = support::fresh_game(id);
    game::Game g = loaded;
    ASSERT_TRUE(g.special);
    for (int t = 0; t < 10; ++t) g.tick(0, 0);
    const std::uint8_t lives = g.combat.status.lives;
    ASSERT_GT(lives, 0);
    g.combat.pending.contact_result = play::hits::HIT_NORMAL;
    g.combat.pending.contact_damage = static_cast<std::uint8_t>(g.combat.status.health);
    int t = 0;
    for (; t < 2000 && g.combat.status.lives == lives; ++t) {
        const game::Game before = g;
        g.tick(0, 0);
        if (g.death && (!before.death || before.death->counter != g.death->counter)) step(before, g);
        if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_EQ(g.combat.status.lives, lives - 1) << "the death still plays after " << t << " ticks";
    EXPECT_FALSE(g.death);
    EXPECT_EQ(g.stage, id);
    EXPECT_EQ(g.player.position(), loaded.player.position()) << "the part starts again";
    EXPECT_EQ(g.player.camera_x, loaded.player.camera_x);
    EXPECT_TRUE(g.special);
    EXPECT_EQ(first_of(g, 26), nullptr);
    EXPECT_EQ(first_of(g, 27), nullptr);
}

TEST(LostLife, TheRiderThrownOffTheBoardFliesHopsAndLandsBeforeTheLifeIsLost) {
    // 4-3's board rides over ground, where the rider lands.
    int updates = 0;
    std::optional<int> wound_on, flew, hopped, landed;
    die_riding({4, 3, 0}, [&](const game::Game& before, const game::Game& g) {
        const int n = updates++;
        const auto* rider = first_of(g, 26);
        ASSERT_NE(rider, nullptr) << n;
        const auto e = static_cast<std::uint16_t>(g.death->counter - rd::RIDER_START);
        ASSERT_NE(e >> 8, 0) << "the death timer rests in the rider's first phase: " << std::hex << g.death->counter;
        // Splashes this tick added, less those that ran out.
        const auto added = static_cast<std::ptrdiff_t>(count_of(g, 24)) - static_cast<std::ptrdiff_t>(count_of(before, 24));
        if (g.death->counter == rd::RIDER_RESTART && !wound_on) {
            // The death's step came into the first phase: the rider winds the
            // timer and the player's animation on and is hidden for this tick.
            wound_on = n;
            EXPECT_EQ(static_cast<std::uint16_t>(before.death->counter + 32 - rd::RIDER_START) >> 8, 0);
            EXPECT_EQ(g.player.animator.counter, rd::RIDER_RESTART);
            EXPECT_EQ(rider->mapping, 0);
            EXPECT_EQ(rider->x, first_of(before, 26)->x) << "it stands still";
            return;
        }
        if (!wound_on) return;
        if (e >> 8 == 1) {
            EXPECT_EQ(g.player.animator.frame, rd::RIDER_FRAME) << n;
        }
        if (rider->stage == 1) {
            if (!landed) {
                landed = n;
                EXPECT_EQ(added, 2) << "two splashes as it lands";
            } else {
                EXPECT_LE(added, 0) << "splashes once";
            }
            EXPECT_EQ(rider->mapping, 0) << "landed, it is no longer shown";
            return;
        }
        EXPECT_EQ(added, 0);
        EXPECT_EQ(rider->x, first_of(before, 26)->x - 2) << "two pixels a tick to the left";
        if (e < rd::RIDER_SPLIT) {
            EXPECT_EQ(rider->mapping, rd::RIDER_MAPPING_A) << n;
            if (!flew) flew = n;
        } else {
            EXPECT_EQ(rider->mapping, rd::RIDER_MAPPING_B) << n;
        }
        if (e == rd::RIDER_SPLIT) {
            hopped = n;
            const auto& was = *first_of(before, 26);
            const std::int32_t fall = (std::int32_t{was.y_fraction} + rider->vy) >> 16;
            EXPECT_EQ(rider->y, was.y - rd::RIDER_HOP + fall);
        }
    });
    ASSERT_TRUE(wound_on) << "the rider's first phase never came";
    ASSERT_TRUE(flew && hopped && landed);
    EXPECT_LT(*flew, *hopped);
    EXPECT_LT(*hopped, *landed);
}

TEST(LostLife, TheHorseWreckTumblesWhileTheDeathPlaysToTheLostLife) {
    std::optional<std::int32_t> first_x;
    std::int32_t last_x = 0;
    std::size_t shown_a = 0;
    die_riding({2, 1, 0}, [&](const game::Game& before, const game::Game& g) {
        const auto* wreck = first_of(g, 27);
        ASSERT_NE(wreck, nullptr);
        // The wreck reads the death timer and leaves it to run.
        EXPECT_EQ(g.death->counter, before.death ? before.death->counter + 32 : 32);
        const bool early = static_cast<std::uint16_t>(g.death->counter - rd::WRECK_START) < rd::WRECK_DURATION;
        EXPECT_EQ(wreck->mapping, early ? rd::WRECK_MAPPING : rd::WRECK_MAPPING + 2) << std::hex << g.death->counter;
        shown_a += early ? 1 : 0;
        if (!first_x) first_x = wreck->x;
        EXPECT_LE(wreck->x, before.death ? first_of(before, 27)->x : wreck->x) << "it drifts left";
        last_x = wreck->x;
    });
    EXPECT_GT(shown_a, 0u);
    ASSERT_TRUE(first_x);
    EXPECT_LT(last_x, *first_x);
}

}  // namespace
