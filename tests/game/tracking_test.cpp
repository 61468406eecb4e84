// The run's boss and midboss trials as the game tick opens, follows and
// judges them, and the combat's tally booked after every frame.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/profile/achievements.hpp"
#include "game/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using play::objects::ACTIVE;
using play::objects::DYING;
using play::objects::WAITING;
using movement::player::fixed;

// The enemy that add() places. The defaults are an active foe of code 0x100 with health, which the
// trial cases show opening the boss trial (14) in round 1; each case overrides only the fields it
// varies.
struct Foe {
    std::uint16_t code = 0x100;
    std::uint8_t state = ACTIVE;
    std::uint16_t health = 10;
    std::uint16_t routine = 0;
    std::uint8_t lingering = 0;
};

// An enemy of `foe.code` in the part's lists, as its spawn record made it.
void add(game::Game& g, const Foe& foe) {
    // The spawn record goes in first, because the enemy names it by index in the spawn list, taken
    // right after the push.
    play::spawns::Spawn spawn;
    spawn.code = foe.code;
    spawn.flags = 0x8000;
    g.combat.lists.spawns.push_back(spawn);
    play::objects::Enemy e;
    e.spawn = g.combat.lists.spawns.size() - 1;
    e.state = foe.state;
    e.health = foe.health;
    e.routine = foe.routine;
    e.lingering = foe.lingering;
    g.combat.lists.enemies.push_back(e);
}

// Builds a fresh game at `stage`, adds the foes, runs one idle tick and returns the achievement of
// the trial that tick opened, or nullopt when none opened.
std::optional<std::uint8_t> opened(stage::id::StageId stage, const std::vector<Foe>& foes) {
    game::Game g = support::fresh_game(stage);
    for (const Foe& f : foes) add(g, f);
    g.tick(0, 0);
    if (!g.run.challenge) return std::nullopt;
    return g.run.challenge->achievement;
}

// The cases show the rules: a waiting foe, one without health, or a dying one without lingering
// opens nothing. Each round's midboss has its own code: round 1 0xB8, only in substage 1; round 3
// 0xC0, once routine reaches 8; round 4 0x18; round 6 0xF8. Round 7 has none, and with boss and
// midboss both present the boss trial 14 wins.
TEST(Trials, OpenForAnEngagedBossOrTheRoundsMidbossOfSubstageOne) {
    struct Case {
        std::string name;
        stage::id::StageId stage;
        std::vector<Foe> foes;
        std::optional<std::uint8_t> trial;
    };
    const std::vector<Case> cases{
        {"boss of round 1", {1, 1, 1}, {Foe{}}, 14},
        {"boss still waiting", {1, 1, 1}, {Foe{.state = WAITING}}, std::nullopt},
        {"boss without health", {1, 1, 1}, {Foe{.health = 0}}, std::nullopt},
        {"boss dying and gone", {1, 1, 1}, {Foe{.state = DYING}}, std::nullopt},
        {"boss dying on screen", {1, 1, 1}, {Foe{.state = DYING, .lingering = 1}}, 14},
        {"boss of substage 2", {1, 2, 2}, {Foe{}}, 14},
        {"midboss of round 1", {1, 1, 1}, {Foe{.code = 0xB8}}, 8},
        {"midboss outside substage 1", {1, 2, 2}, {Foe{.code = 0xB8}}, std::nullopt},
        {"another round's midboss", {1, 1, 1}, {Foe{.code = 0x1C}}, std::nullopt},
        {"boss and midboss together", {1, 1, 1}, {Foe{.code = 0xB8}, Foe{}}, 14},
        {"round 3 midboss before routine 8", {3, 1, 0}, {Foe{.code = 0xC0, .routine = 4}}, std::nullopt},
        {"round 3 midboss", {3, 1, 0}, {Foe{.code = 0xC0, .routine = 8}}, 10},
        {"round 4 midboss", {4, 1, 0}, {Foe{.code = 0x18}}, 11},
        {"round 6 midboss", {6, 1, 0}, {Foe{.code = 0xF8}}, 13},
        {"round 7 boss", {7, 1, 0}, {Foe{}}, 20},
        {"no midboss in round 7", {7, 1, 0}, {Foe{.code = 0xF8}}, std::nullopt},
    };
    // Each case gets its own fresh game from opened(), so no trial or flag carries over between
    // cases.
    for (const Case& c : cases) EXPECT_EQ(opened(c.stage, c.foes), c.trial) << c.name;
}

// A set death, or a trial already judged this run (challenge_done), keeps even an engaged boss
// from opening a trial.
TEST(Trials, NoTrialOpensWhileDyingOrOnceOneWasJudged) {
    game::Game dying = support::fresh_game({1, 1, 1});
    add(dying, Foe{});
    dying.death = death::Death{41, 0};
    dying.tick(0, 0);
    EXPECT_FALSE(dying.run.challenge);

    game::Game judged = support::fresh_game({1, 1, 1});
    add(judged, Foe{});
    judged.run.challenge_done = true;
    judged.tick(0, 0);
    EXPECT_FALSE(judged.run.challenge);
}

// How an open trial ends when the player walks onto the exit of the
// substage's last part after `spoil`.
struct Judged {
    // Whether the trial's achievement bit was raised among the run's candidates.
    bool earned;
    // Whether the tick both dropped the open trial and marked it judged.
    bool closed;
};

template <class Spoil>
Judged clear_stage(game::Game& g, Spoil spoil) {
    // The achievement is read before the tick because a judged trial leaves run.challenge empty
    // afterwards.
    const std::uint8_t trial = g.run.challenge->achievement;
    spoil(g);
    // Standing on the section's exit x with the camera at part_width() - 320 makes the next tick
    // reach the exit; the assertion below checks that STAGE_CLEAR was raised.
    g.player.x = fixed(g.section().exit.first);
    g.player.camera_x = g.part_width() - 320;
    g.tick(0, 0);
    EXPECT_NE(g.flags & game::STAGE_CLEAR, 0) << "the exit clears the stage";
    return {(g.run.candidates & profile::bit(trial)) != 0, !g.run.challenge && g.run.challenge_done};
}

// Bit 4 of the input mask, Jump's mask in input::BUTTONS order; the spoils pass it as both held
// and pressed.
constexpr std::uint16_t JUMP = 0x10;

// Each case spoils a copy of the same landed game, then clears the stage. A shot, a cast, a hurt
// flag or a counted death fails the trial; a jump fails only the round-1 midboss trial, not the
// boss trial.
TEST(Trials, AStageClearJudgesTheTrialOnTheRunsCounters) {
    struct Case {
        std::string name;
        Foe foe;
        void (*spoil)(game::Game&);
        bool earned;
    };
    const std::vector<Case> cases{
        {"a clean boss fight", Foe{}, [](game::Game&) {}, true},
        {"a shuriken thrown at the round-1 boss", Foe{}, [](game::Game& g) { g.combat.status.stat_counters.shots = 1; }, false},
        {"a ninjutsu cast", Foe{}, [](game::Game& g) { g.combat.status.stat_counters.casts = 1; }, false},
        {"hurt during the fight", Foe{}, [](game::Game& g) { g.run.challenge->hurt = true; }, false},
        {"a life lost", Foe{}, [](game::Game& g) { ++g.run.stats.deaths; }, false},
        {"a jump at the round-1 boss", Foe{}, [](game::Game& g) { g.tick(JUMP, JUMP); }, true},
        {"a jump at the round-1 midboss", Foe{.code = 0xB8}, [](game::Game& g) { g.tick(JUMP, JUMP); }, false},
    };
    // Thirty idle ticks from a fresh game let the player land, so the grounded check below holds;
    // each case then starts from a copy of this state.
    game::Game landed = support::fresh_game({1, 1, 1});
    for (int i = 0; i < 30; ++i) landed.tick(0, 0);
    for (const Case& c : cases) {
        game::Game g = landed;
        add(g, c.foe);
        // This idle tick opens the trial for the added foe before the spoil runs.
        g.tick(0, 0);
        ASSERT_TRUE(g.run.challenge) << c.name;
        EXPECT_TRUE(g.run.challenge->grounded) << "the player stands on the floor";
        const Judged j = clear_stage(g, c.spoil);
        EXPECT_TRUE(j.closed) << c.name;
        EXPECT_EQ(j.earned, c.earned) << c.name;
    }
}

// Round 4's midboss trial (11) is earned only with at least one hit of the first kind, no hit of
// the second kind, and last_magic 0. The case names call the first a board hit, the second a
// shuriken hit and last_magic 1 a Mijin cast.
TEST(Trials, TheRound4MidbossNeedsBoardHitsWithoutMijin) {
    const profile::Hit board{0x18, 3, 0};
    const profile::Hit star{0x18, 0, 0};
    struct Case {
        std::string name;
        std::vector<profile::Hit> hits;
        bool mijin;
        bool earned;
    };
    for (const Case& c : {Case{"no hit on it", {}, false, false}, Case{"a board hit", {board}, false, true},
                          Case{"a shuriken hit", {board, star}, false, false},
                          Case{"Mijin cast", {board}, true, false}}) {
        // Its riding stage is not ridden yet: the trial is judged on foot.
        game::Game g = support::fresh_game({1, 1, 1});
        // The trial is opened by hand on a round-1 stage, with its baseline copied from the
        // current stats, so only what the spoil adds counts against it.
        g.run.challenge = profile::Challenge{};
        g.run.challenge->baseline = g.run.stats;
        g.run.challenge->achievement = 11;
        const Judged j = clear_stage(g, [&](game::Game& fight) {
            fight.run.hits(c.hits);
            fight.combat.status.stat_counters.last_magic = c.mijin ? 1 : 0;
        });
        EXPECT_TRUE(j.closed) << c.name;
        EXPECT_EQ(j.earned, c.earned) << c.name;
    }
}

TEST(Trials, TheRound3MidbossIsJudgedWhenItsRoutineReaches16) {
    // The part has no floor: the player is in the air the whole fight.
    game::Game g = support::fresh_game({3, 1, 0});
    add(g, Foe{.code = 0xC0, .routine = 8});
    // The part's own enemies wake behind it: keep hold of its slot.
    const std::size_t midboss = g.combat.lists.enemies.size() - 1;
    g.tick(0, 0);
    ASSERT_TRUE(g.run.challenge);
    g.tick(0, 0);
    EXPECT_TRUE(g.run.challenge) << "routine 8 leaves it open";
    EXPECT_FALSE(g.run.challenge->grounded);
    // Routine 16 judges this trial. The next tick closes it, marks it done and raises candidate
    // 10, even though the player was never grounded.
    g.combat.lists.enemies[midboss].routine = 16;
    g.tick(0, 0);
    EXPECT_FALSE(g.run.challenge);
    EXPECT_TRUE(g.run.challenge_done);
    EXPECT_NE(g.run.candidates & profile::bit(10), 0u);
}

TEST(Trials, ALostLifeDropsTheTrialUnjudgedAndItOpensAgain) {
    game::Game g = support::fresh_game({1, 1, 1});
    add(g, Foe{});
    g.tick(0, 0);
    ASSERT_TRUE(g.run.challenge);
    // With two lives, lose_life drops the open trial without judging it. challenge_done stays
    // false and candidate 14 stays clear, so the boss can open the trial again.
    g.combat.status.lives = 2;
    g.lose_life();
    EXPECT_FALSE(g.run.challenge);
    EXPECT_FALSE(g.run.challenge_done);
    EXPECT_EQ(g.run.candidates & profile::bit(14), 0u);
}

// Leaving part 0 by its exit moves on to part 1 without a stage clear. That resets both the open
// trial and the judged flag, even though the flag was already set.
TEST(Trials, ASeamlessPartChangeDropsTheTrial) {
    game::Game g = support::fresh_game({1, 1, 0});
    g.run.challenge = profile::Challenge{};
    g.run.challenge->achievement = 14;
    g.run.challenge_done = true;
    g.player.x = fixed(g.section().exit.first);
    g.player.camera_x = g.part_width() - 320;
    g.tick(0, 0);
    ASSERT_EQ(g.stage.part, 1);
    EXPECT_FALSE(g.run.challenge);
    EXPECT_FALSE(g.run.challenge_done);
}

TEST(RunBooking, TheTallyIsBookedAndEmptiedAfterEveryFrame) {
    game::Game g = support::fresh_game();
    // The counters {3, 1, 1} are booked into run.stats by the tick and then zeroed. The second
    // tick therefore adds nothing, and shurikens stays at 3.
    g.combat.status.stat_counters = {3, 1, 1};
    g.tick(0, 0);
    EXPECT_EQ(g.run.stats.shurikens, 3u);
    EXPECT_EQ(g.run.stats.ninjutsu, 1u);
    EXPECT_EQ(g.combat.status.stat_counters, combat::StatCounters{});
    g.tick(0, 0);
    EXPECT_EQ(g.run.stats.shurikens, 3u);
}

TEST(RunBooking, StockAndHiddenAreasRaiseTheirCandidatesEveryTick) {
    game::Game g = support::fresh_game({2, 2, 0});
    // 200 stars over the starting stock raise candidates 21 and 22 but not 23. The spot (800, 40)
    // in round 2 raises the hidden-area candidate 41, which a set death keeps back.
    g.combat.status.shurikens = static_cast<std::uint16_t>(g.run.initial_ammo + 200);
    g.player.x = fixed(800);
    g.player.y = fixed(40);
    g.tick(0, 0);
    EXPECT_EQ(g.run.candidates & (profile::bit(21) | profile::bit(22) | profile::bit(23)),
              profile::bit(21) | profile::bit(22));
    EXPECT_NE(g.run.candidates & profile::bit(41), 0u) << "round 2's hidden area";

    game::Game dying = support::fresh_game({2, 2, 0});
    dying.player.x = fixed(800);
    dying.player.y = fixed(40);
    dying.death = death::Death{41, 0};
    dying.tick(0, 0);
    EXPECT_EQ(dying.run.candidates & profile::bit(41), 0u) << "not while dying";
}

TEST(RunBooking, AStageClearIsBookedOnceAndTheLastSubstageBooksTheRound) {
    // For substages 1 and 3 of round 2, two ticks with the clear flag book the stage once as
    // "2-N". Only the last substage, 3 here, books the round: one round in stats, cleared set to 2
    // and best_rounds[1] set to 1; the second tick must not book a second round.
    for (const std::uint8_t substage : {std::uint8_t{1}, std::uint8_t{3}}) {
        game::Game g = support::fresh_game({2, substage, 0});
        g.flags |= game::STAGE_CLEAR;
        g.finished = true;  // holds the request where the frame would serve it
        g.tick(0, 0);
        g.tick(0, 0);
        EXPECT_TRUE(g.run.stage_recorded);
        EXPECT_EQ(g.run.completed_stages, (std::set<std::string>{"2-" + std::to_string(substage)}));
        const bool round = substage == 3;
        EXPECT_EQ(g.run.stats.rounds, round ? 1u : 0u);
        EXPECT_EQ(g.run.cleared, round ? 2 : 0);
        EXPECT_EQ(g.run.best_rounds[1], round ? std::optional<std::uint64_t>{1} : std::nullopt);
    }
}

}  // namespace
