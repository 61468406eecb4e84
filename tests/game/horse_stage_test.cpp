// The horse stage played through the game tick with the headless driver's
// scripted input: the view scrolls until the round-2 guard arrives, stands
// while he fights, and his fall ends the substage.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "game/game.hpp"
#include "support/cart/presets/riding.hpp"

namespace {

namespace riding = support::riding;

game::Game horse_stage() {
    auto g = game::Game::load_stage(riding::frail_guard_image(), stage::id::StageId{2, 1, 0});
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

const play::objects::Enemy* guard(const game::Game& g) {
    for (const auto& e : g.combat.lists.enemies)
        if (g.combat.lists.spawns[e.spawn].code == riding::GUARD_CODE && g.combat.lists.spawns[e.spawn].address != 0) return &e;
    return nullptr;
}

TEST(HorseStage, TheGuardStopsTheViewAndHisFallEndsTheSubstage) {
    game::Game g = horse_stage();
    ASSERT_TRUE(g.special);
    ASSERT_NE(guard(g), nullptr);
    // The guard wakes once his spawn point is less than 64 px past the
    // view's right edge: camera x + 320 + 64 > 1000.
    constexpr std::int32_t STOP = riding::GUARD_X - 320 - 64 + 1;
    std::optional<std::uint64_t> arrived;
    std::uint64_t t = 0;
    for (; t < 3000 && (g.flags & game::STAGE_CLEAR) == 0; ++t) {
        const std::int32_t camera = g.player.camera_x;
        const auto in = g.scripted_input(t);
        g.tick(in.held, in.pressed);
        const auto* e = guard(g);
        ASSERT_NE(e, nullptr);
        if (!arrived && e->state != play::objects::WAITING) arrived = t;
        if (!arrived) {
            // One pixel a tick to the right, from the first tick on.
            if (t > 0) {
                EXPECT_EQ(g.player.camera_x, camera + 1) << t;
            }
        } else {
            EXPECT_EQ(g.player.camera_x, STOP) << t;
        }
        // The rider is held 32 to 288 px into the view before each move of at
        // most 4 px (the scroll's pixel and a dash's three).
        const std::int32_t s = g.player.position().first - g.player.camera_x;
        EXPECT_GE(s, 32 - 4) << t;
        EXPECT_LE(s, 288 + 4) << t;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(g.player.camera_x, STOP);
    ASSERT_NE(g.flags & game::STAGE_CLEAR, 0) << "the guard still stands after " << t << " ticks";
    EXPECT_EQ(guard(g)->health, 0);
    EXPECT_EQ(g.stage, (stage::id::StageId{2, 1, 0}));
    // The next frame hands over to the next substage.
    g.tick(0, 0);
    EXPECT_EQ(g.stage, (stage::id::StageId{2, 2, 0}));
}

}  // namespace
