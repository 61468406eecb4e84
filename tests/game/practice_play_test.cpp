// Practice attempts played through the game's mode tick: explore mode's
// empty stage and its goal, and the text the practice screen shows after an
// attempt.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/practice/rules.hpp"
#include "front/practice_screen.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

front_end::Front front() {
    auto f = front_end::Front::load(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    if (!f) throw std::runtime_error(f.error());
    return *f;
}

game::Game attempt(stage::id::StageId stage, bool time_trial) {
    game::Game g = support::fresh_game(stage);
    g.start_practice(front(), time_trial, nullptr);
    return g;
}

TEST(ExplorePractice, OnlyType64AndThePlayersShotsStayEvenWhileTheFrameStandsStill) {
    game::Game g = attempt({1, 1, 0}, false);
    play::spawns::Spawn kept;
    kept.code = 64;
    g.combat.lists.spawns.push_back(kept);
    play::objects::Enemy e;
    e.spawn = g.combat.lists.spawns.size() - 1;
    e.state = play::objects::ACTIVE;
    g.combat.lists.enemies.push_back(e);
    play::objects::Projectile hostile, own;
    hostile.hostile = 1;
    hostile.alive = own.alive = 1;
    own.x = 77;
    g.combat.lists.projectiles = {hostile, own};
    // A hit-stop: the frame only counts down, no enemy update runs.
    g.freeze = 3;
    for (int t = 0; t < 3; ++t) {
        EXPECT_FALSE(g.tick(input::Input{}));
        ASSERT_EQ(g.combat.lists.enemies.size(), 1u) << t;
        EXPECT_EQ(g.combat.lists.spawns[g.combat.lists.enemies[0].spawn].code, 64);
        ASSERT_EQ(g.combat.lists.projectiles.size(), 1u) << t;
        EXPECT_EQ(g.combat.lists.projectiles[0].x, 77);
    }
    // Then play: the part's komuso never comes back and never shoots.
    for (std::uint64_t t = 0; t < 600; ++t) {
        const auto in = g.scripted_input(t);
        g.tick(in);
        for (const auto& enemy : g.combat.lists.enemies) ASSERT_EQ(g.combat.lists.spawns[enemy.spawn].code, 64) << t;
        for (const auto& p : g.combat.lists.projectiles) ASSERT_EQ(p.hostile, 0) << t;
    }
}

TEST(ExplorePractice, TheGoalEndsTheAttemptCompleted) {
    enum class From { Camera, Exit };
    struct Case {
        std::string name;
        stage::id::StageId stage;
        std::optional<std::int32_t> camera_x;  // moved there first
        From from;
        std::int32_t offset;
        bool dying;
        bool met;
    };
    const std::vector<Case> cases{
        {"boss part, 280 px into the view", {1, 3, 0}, std::nullopt, From::Camera, 280, false, true},
        {"boss part, 279 px into the view", {1, 3, 0}, std::nullopt, From::Camera, 279, false, false},
        {"boss part while dying", {1, 3, 0}, std::nullopt, From::Camera, 280, true, false},
        {"boss part at its exit", {1, 3, 0}, 900, From::Exit, -24, false, false},
        {"walking part, 280 px into the view", {1, 1, 0}, std::nullopt, From::Camera, 280, false, false},
        {"walking part at its exit less 24", {1, 1, 0}, std::nullopt, From::Exit, -24, false, false},
        {"riding part at its exit less 24", {2, 1, 0}, std::nullopt, From::Exit, -24, false, true},
        {"riding part at its exit less 25", {2, 1, 0}, std::nullopt, From::Exit, -25, false, false},
        {"riding part, 280 px into the view", {2, 1, 0}, std::nullopt, From::Camera, 280, false, false},
        {"riding boss part, 280 px into the view", {4, 3, 0}, std::nullopt, From::Camera, 280, false, true},
        {"riding boss part at its exit less 24", {4, 3, 0}, 900, From::Exit, -24, false, true},
        {"riding boss part at its exit less 25", {4, 3, 0}, 900, From::Exit, -25, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game g = attempt(c.stage, false);
        ASSERT_EQ(g.special.has_value(), c.stage.round == 2 || c.stage.round == 4);
        if (c.camera_x) g.player.camera_x = *c.camera_x;
        const std::int32_t base = c.from == From::Camera ? g.player.camera_x : g.section().exit.first;
        g.player.x = movement::player::fixed(base + c.offset);
        if (c.dying) g.death = death::Death{41, 0};
        // The frame stands still, so the goal is judged where the player was put.
        g.freeze = 1;
        EXPECT_FALSE(g.tick(input::Input{}));
        EXPECT_EQ((g.flags & game::STAGE_CLEAR) != 0, c.met);
        if (!c.met) continue;
        // The next mode tick ends the attempt, completed.
        const auto change = g.tick(input::Input{});
        ASSERT_TRUE(change);
        const auto* result = std::get_if<modes::change::PracticeResult>(&change->value);
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->completed);
        EXPECT_FALSE(result->time_trial);
        EXPECT_FALSE(g.session);
    }
}

// The text of the practice screen that follows the attempt.
std::string result_text(modes::Modes& m) {
    const auto* screen = dynamic_cast<const practice::PracticeScreen*>(&m.mode());
    if (screen == nullptr) throw std::logic_error("no practice screen but " + std::string(m.name()));
    return std::string(screen->status());
}

// Plays `ticks` mode ticks of a practice attempt at 1-1 on the mode stack,
// then the stage clear that ends it.
std::string finish(modes::Modes& m, bool time_trial, std::uint64_t ticks, bool modified = false) {
    auto g = std::make_unique<game::Game>(attempt({1, 1, 0}, time_trial));
    g->game_options.invincible = true;
    if (modified) g->session->modified = 1;
    m.replace(std::move(g));
    for (std::uint64_t t = 0; t < ticks; ++t) m.tick(input::Input{});
    const_cast<game::Game*>(m.game())->flags |= game::STAGE_CLEAR;
    m.tick(input::Input{});
    return result_text(m);
}

TEST(PracticeResult, TheScreenSaysHowTheAttemptWent) {
    modes::Modes m(std::make_unique<modes::Idle>());
    // Explore: completed.
    EXPECT_EQ(finish(m, false, 30), "STAGE COMPLETE");
    // A time trial of 59 ticks, the first: a record. 59 ticks show as 98
    // hundredths.
    EXPECT_EQ(finish(m, true, 59), "NEW BEST! 00:00.98");
    // Slower: no record. 3661 ticks: a minute, a second and a sixtieth.
    EXPECT_EQ(finish(m, true, 3661), "FINISHED IN 01:01.01");
    // As fast as the record: a tie keeps the record.
    EXPECT_EQ(finish(m, true, 59), "FINISHED IN 00:00.98");
    // Faster: the new record.
    EXPECT_EQ(finish(m, true, 30), "NEW BEST! 00:00.50");
    // Modified: no time.
    EXPECT_EQ(finish(m, true, 10, true), "MODIFIED RUN - TIME NOT SAVED");
    ASSERT_TRUE(m.profile().data().time_trials.contains("1-1"));
    EXPECT_EQ(m.profile().data().time_trials.at("1-1").ticks, 30u);

    // A lost life ends the attempt, not completed.
    m.replace(std::make_unique<game::Game>(attempt({1, 1, 0}, true)));
    m.tick(input::Input{});
    const_cast<game::Game*>(m.game())->flags |= game::LOSE_LIFE;
    m.tick(input::Input{});
    EXPECT_EQ(result_text(m), "ATTEMPT ENDED. SELECT A STAGE");
}

TEST(PracticeResult, AProfileProblemTakesThePlaceOfTheText) {
    support::TempDir dir;
    support::write_file((dir / "profile.json").string(), "{ this is not json");
    modes::Modes m(std::make_unique<modes::Idle>());
    m.enable_progress(dir / "continue.kqs", support::game_image());
    ASSERT_FALSE(m.profile().status().empty());
    EXPECT_EQ(finish(m, false, 5), m.profile().status());
}

}  // namespace
