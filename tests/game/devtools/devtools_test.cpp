// The developer tools' operations that change a run's course: their status,
// their replay events, and their replay.

#include "game/devtools/devtools.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace event = devtools::replay::event;

devtools::DevTools tools() {
    return devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
}

modes::Modes logged_game() {
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    m.start_log({true, true, true, true});
    return m;
}

TEST(DevTools, WarpSkipRefillAndPowerReportAndLog) {
    auto t = tools();
    modes::Modes m = logged_game();
    m.game_mut()->combat.health = 1;
    t.refill(m);
    EXPECT_EQ(t.status, "health and ninjutsu refilled");
    EXPECT_EQ(m.game()->combat.health, m.game()->combat.full_health);
    EXPECT_TRUE(m.game()->run.practice);

    t.set_powered(m, true);
    EXPECT_EQ(t.status, "powered up");
    t.skip_substage(m);
    EXPECT_EQ(t.status, "skipping 1-1 part 0");
    EXPECT_NE(m.game()->flags & game::STAGE_CLEAR, 0);

    t.warp(m, {1, 2, 0});
    EXPECT_EQ(t.status, "warped to 1-2 part 0");
    EXPECT_EQ(m.game()->stage, (stage::id::StageId{1, 2, 0}));
    t.warp(m, {1, 1, 31});
    EXPECT_TRUE(t.status.starts_with("warp 1-1 part 31: ")) << t.status;
    EXPECT_EQ(m.game()->stage, (stage::id::StageId{1, 2, 0}));

    const auto& events = m.log()->events;
    // The warped game's run gets its id; it is practice already.
    const devtools::replay::Log expected{event::Practice{},     event::Refill{},        event::Powered{true},
                                         event::SkipSubstage{}, event::Warp{{1, 2, 0}}, event::RunIdentity{1}};
    EXPECT_EQ(events, expected);

    modes::Modes idle(std::make_unique<modes::Idle>());
    t.skip_substage(idle);
    EXPECT_EQ(t.status, "skip: no game running");
    t.warp(idle, {1, 1, 0});
    EXPECT_EQ(t.status, "warped to 1-1 part 0");
    EXPECT_EQ(idle.name(), "Game");
}

TEST(DevTools, AWarpReplays) {
    auto t = tools();
    modes::Modes m = logged_game();
    m.tick({0x02, 0});
    t.warp(m, {1, 2, 0});
    for (int i = 0; i < 40; ++i) m.tick({0x02, 0});
    const auto s = devtools::SaveState::capture(m, 0, "Slot 1");
    ASSERT_TRUE(s);
    auto restored = s->history->restore_checked(support::game_image(), s->stage, s->frame_checksum);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->game->stage, (stage::id::StageId{1, 2, 0}));
    EXPECT_EQ(restored->game->player.position(), m.game()->player.position());
}

TEST(DevTools, StartsWithEmptySlotsAtNormalSpeed) {
    const auto tools = devtools::DevTools::create({});
    EXPECT_EQ(tools.speed, devtools::NORMAL_SPEED);
    EXPECT_FALSE(tools.paused);
    EXPECT_EQ(tools.selected, 0u);
    EXPECT_TRUE(tools.status.empty());
    for (const auto& slot : tools.slots) EXPECT_FALSE(slot.has_value());
}

TEST(DevTools, ScaleTicksBySpeedWithTheFractionCarried) {
    struct Case {
        std::size_t speed;
        std::vector<std::uint64_t> real;
        std::vector<std::uint64_t> game;
    };
    const std::vector<Case> cases{
        {0, {1, 1, 1, 1, 1}, {0, 0, 0, 1, 0}},  // 0.25x: the fourth call reaches 1.0 exactly
        {1, {1, 1, 3}, {0, 1, 1}},
        {2, {1, 2, 0}, {1, 2, 0}},
        {5, {1, 2}, {8, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        auto tools = devtools::DevTools::create({});
        tools.speed = c.speed;
        for (std::size_t i = 0; i < c.real.size(); ++i) EXPECT_EQ(tools.scale_ticks(c.real[i]), c.game[i]) << i;
    }
}

TEST(DevTools, PausedRunsOnlyTheRequestedSteps) {
    auto tools = devtools::DevTools::create({});
    tools.speed = 0;
    EXPECT_EQ(tools.scale_ticks(2), 0u);  // carry 0.5
    tools.paused = true;
    tools.pending_steps = 3;
    EXPECT_EQ(tools.scale_ticks(5), 3u);
    EXPECT_EQ(tools.scale_ticks(5), 0u);
    // Unpaused, steps asked for meanwhile are dropped and the carry restarts.
    tools.paused = false;
    tools.pending_steps = 2;
    EXPECT_EQ(tools.scale_ticks(2), 0u);
    EXPECT_EQ(tools.pending_steps, 0u);
    EXPECT_EQ(tools.scale_ticks(2), 1u);
}

TEST(DevTools, SaveAndLoadWithoutAGameSayWhy) {
    modes::Modes modes(std::make_unique<modes::Idle>());
    auto tools = devtools::DevTools::create({});
    tools.save(modes, 10);
    EXPECT_EQ(tools.status, "save: no game running");
    EXPECT_FALSE(tools.slots[0].has_value());
    tools.selected = 3;
    tools.load(modes);
    EXPECT_EQ(tools.status, "load: slot 4 is empty");
}

}  // namespace
