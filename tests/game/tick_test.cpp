// The game tick on builder stages: hit-stop, score, lives, parts and
// substages, signals, ninjutsu casting and the game as a mode.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/scripted.hpp"
#include "sound/sound_events.hpp"
#include "support/bosses/boss_play.hpp"
#include "support/common/alloc_count.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using play::hits::PaletteOp;
using play::hits::Signal;
namespace sig = play::hits::signals;

constexpr std::uint16_t START = 0x40;
constexpr std::uint16_t JUMP = 0x10;

// While freeze is above zero, a tick only counts it down. The player stays put, yet the run's
// round and total tick counters still advance. The fresh game's player starts in the air, so the
// first unfrozen tick moves y.
TEST(GameTick, AFrozenFrameOnlyCountsDownWhileTheRunKeepsCounting) {
    game::Game g = support::fresh_game();
    g.freeze = 2;
    const auto x = g.player.x;
    const auto y = g.player.y;
    g.tick(0, 0);
    g.tick(0, 0);
    EXPECT_EQ(g.freeze, 0);
    EXPECT_EQ(g.player.x, x);
    EXPECT_EQ(g.player.y, y);
    EXPECT_EQ(g.run.round_ticks, 2u);
    EXPECT_EQ(g.run.stats.ticks, 2u);
    g.tick(0, 0);
    EXPECT_NE(g.player.y, y) << "the player falls once the freeze is over";
}

TEST(GameTick, OneHitStopRequestFreezesOneFrame) {
    game::Game g = support::fresh_game();
    // A hit-stop request of 1 is consumed in this tick and turned into a freeze of 1. The next
    // tick is then the frozen one, which leaves y where it was after the first tick.
    g.combat.results.hit_stop = 1;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.results.hit_stop, 0);
    EXPECT_EQ(g.freeze, 1);
    const auto y = g.player.y;
    g.tick(0, 0);
    EXPECT_EQ(g.freeze, 0);
    EXPECT_EQ(g.player.y, y);
}

// The freeze rises to 2 only when all of these hold: the stage is 7-3, the boss runs routine
// 0x0300, and more than five hostile shots with kind word 0 are alive. Five shots, kind 2, routine
// 0x0200 or stage 7-2 each leave it at 1.
TEST(GameTick, TheFinalBossPartFreezesTwoFramesWhileMoreThanFiveShotsFly) {
    struct Case {
        stage::id::StageId stage;
        std::uint16_t boss_routine;
        std::size_t shots;
        std::uint16_t kind;  // the shots' kind word
        std::uint8_t freeze;
    };
    for (const Case& c : {Case{{7, 3, 0}, 0x0300, 6, 0, 2}, Case{{7, 3, 0}, 0x0300, 5, 0, 1},
                          Case{{7, 3, 0}, 0x0300, 6, 2, 1}, Case{{7, 3, 0}, 0x0200, 6, 0, 1},
                          Case{{7, 2, 0}, 0x0300, 6, 0, 1}}) {
        game::Game g = support::fresh_game(c.stage);
        play::spawns::Spawn boss;
        boss.code = 0x100;
        boss.flags = 0x8000;
        g.combat.lists.spawns.push_back(boss);
        play::objects::Enemy e;
        e.spawn = g.combat.lists.spawns.size() - 1;
        e.state = play::objects::ACTIVE;
        e.health = 10;
        e.routine = c.boss_routine;
        g.combat.lists.enemies.push_back(e);
        for (std::size_t i = 0; i < c.shots; ++i) {
            play::objects::Projectile shot;
            shot.hostile = 1;
            shot.alive = 1;
            shot.pierce = c.kind;
            g.combat.lists.projectiles.push_back(shot);
        }
        // A freeze of 1 makes this tick count down only, so the boss and shots built above are not
        // moved or removed. The hit-stop request then sets the new freeze from them.
        g.freeze = 1;  // the frame only counts down: the lists stay as built
        g.combat.results.hit_stop = 1;
        g.tick(0, 0);
        EXPECT_EQ(g.freeze, c.freeze) << int{c.stage.round} << "-" << int{c.stage.substage} << " routine "
                                      << c.boss_routine << " shots " << c.shots << " kind " << c.kind;
    }
}

TEST(GameTick, ARollAttackLandingUnfinishedHoldsTheHurtTimerOneTickLonger) {
    // Where the player stands on the part's floor.
    game::Game settled = support::fresh_game();
    // Sixty idle ticks let the fresh player fall to the part's floor. Each case copies this
    // settled game.
    for (int i = 0; i < 60; ++i) settled.tick(0, 0);
    ASSERT_NE(settled.player.grounded, 0);
    const std::int32_t floor_y = settled.player.y;

    struct Case {
        std::uint32_t pose;
        bool finished;
        std::uint16_t timer;
    };
    // The player check counts the timer down from 10 before the player moves.
    for (const Case& c : {Case{29, false, 10}, Case{29, true, 9}, Case{16, false, 9}}) {
        game::Game g = settled;
        g.player.y = floor_y - movement::player::fixed(2);
        g.player.vy = 1024;
        g.player.grounded = 0;
        g.player.animator.set(c.pose, 0);
        g.player.animator.finished = c.finished;
        g.combat.status.invulnerable_ticks = 10;
        g.tick(0, 0);
        EXPECT_NE(g.player.grounded, 0) << c.pose;
        EXPECT_EQ(g.combat.status.invulnerable_ticks, c.timer) << c.pose << (c.finished ? " finished" : " running");
    }
}

TEST(GameTick, OnARidingStageTheRidingModeMovesThePlayer) {
    game::Game g = support::fresh_game();
    // An engaged special state makes this a riding stage. With it, the riding mode moves the
    // player, and the weapon field nearest is cleared.
    g.special.emplace();
    g.combat.weapons.nearest = 5;
    const auto x = g.player.x;
    const auto ticks = g.player.ticks;
    for (int i = 0; i < 10; ++i) g.tick(0x02, i == 0 ? 0x02 : 0);
    // No auto-scroll here: Right steers at 448 a tick.
    EXPECT_EQ(g.player.x, x + 10 * 448);
    EXPECT_EQ(g.player.ticks, ticks + 10);
    EXPECT_FALSE(g.combat.weapons.nearest);

    // A death on a riding stage runs its sequence to the lost life.
    g.death = death::Death{54, 0};
    // Holding Attack, the death sequence started with pose 54 must reach LOSE_LIFE within 2000
    // ticks.
    for (int i = 0; i < 2000 && (g.flags & game::LOSE_LIFE) == 0; ++i) g.tick(0x20, 0x20);
    EXPECT_NE(g.flags & game::LOSE_LIFE, 0);
}

TEST(GameTick, TheBoardRidesAndDiesInItsOwnPoses) {
    struct Case {
        bool board;
        bool airborne;
        std::uint32_t pose;
    };
    // The pose table is: on foot and grounded 48, on foot and airborne 51, board and grounded 56,
    // board and airborne 59.
    for (const Case& c : {Case{false, false, 48}, Case{false, true, 51}, Case{true, false, 56}, Case{true, true, 59}}) {
        game::Game g = support::fresh_game();
        g.special.emplace();
        g.special->board = c.board;
        g.special->airborne = c.airborne;
        g.special->vy = -300;
        ninjutsu::Cast cast(0);
        cast.finished = true;
        g.ninjutsu = cast;
        // A finished kind-0 cast ends with false returned. It sets the riding pose, copies the
        // special state's vy (-300) to the player, and gives 65 ticks of invulnerability.
        EXPECT_FALSE(g.tick_ninjutsu());
        EXPECT_EQ(g.player.animator.pose, c.pose);
        EXPECT_EQ(g.player.vy, -300);
        EXPECT_EQ(g.combat.status.invulnerable_ticks, 65);
    }
    for (const bool board : {false, true}) {
        game::Game g = support::fresh_game();
        g.special.emplace();
        g.special->board = board;
        g.combat.status.lives = 0;
        // A kind-3 cast in pose 67 with no lives left ends in a death, whose pose depends on the
        // board: 30 on the board, 42 without it.
        g.ninjutsu.emplace(std::uint8_t{3});
        g.player.animator.set(67, 0x1500);
        g.tick_ninjutsu();
        ASSERT_TRUE(g.death);
        EXPECT_EQ(g.death->pose, board ? 30u : 42u);
    }
}

TEST(GameTick, TicksAllocateNothingOnceTheListsHaveGrown) {
    // The scripted walk: running, jumping and attacking along the part, the
    // player invincible so that the walk is not cut short by a death and the
    // part's reload.
    game::Game g = support::fresh_game();
    // Invincibility keeps a death and the part's reload out of the measured stretch.
    g.game_options.invincible = true;
    std::uint64_t t = 0;
    // The mode stack drains the cues every tick; draining keeps their room.
    const auto step = [&] {
        g.tick(game::scripted::scripted_input(t));
        g.cues.clear();
    };
    // The part's komuso and ninja grow the projectile, effect and free-tile
    // lists while they fight, the last time on tick 470; the walk reaches the
    // part's exit on tick 615.
    for (; t < 480; ++t) step();
    const support::AllocationCount count;
    for (; t < 610; ++t) step();
    EXPECT_EQ(count.count(), 0u);
    EXPECT_EQ(g.run.stats.ticks, 610u);
    // Still on part 0, so the measured ticks never included a part change.
    EXPECT_EQ(g.stage.part, 0);
}

TEST(GameTick, TheTickAStrikeLandsInAllocatesNothing) {
    // The scripted walk's first shuriken defeats an enemy; the run books it.
    game::Game g = support::fresh_game();
    // Each tick is counted on its own. The first tick whose defeated count rises is the one
    // checked, and the test then ends.
    for (std::uint64_t t = 0; t < 600; ++t) {
        const std::uint64_t defeated = g.run.stats.enemies;
        const support::AllocationCount count;
        g.tick(g.scripted_input(t));
        g.cues.clear();
        if (g.run.stats.enemies == defeated) continue;
        EXPECT_EQ(count.count(), 0u) << "tick " << t;
        return;
    }
    FAIL() << "no enemy was defeated";
}

TEST(GameTick, TheShownScoreCountsUpByTenAndTheHighScoreNeverFalls) {
    game::Game g = support::fresh_game();
    // Dropping the extra-life threshold keeps the large scores below from adding lives.
    g.extra_life.reset();
    g.combat.status.stage_score = 1005;
    g.combat.status.score_shown = 1000;
    g.tick(0, 0);
    // A gap of 5 closes in one tick. The count-up reaches the score without passing it, even
    // though its step is ten.
    EXPECT_EQ(g.combat.status.score_shown, 1005u);
    // The fresh game's high score is 10000. It follows the score up to 12000 and stays there when
    // the score drops to 50.
    EXPECT_EQ(g.high_score, 10000u);
    g.combat.status.stage_score = 12000;
    g.tick(0, 0);
    EXPECT_EQ(g.high_score, 12000u);
    g.combat.status.stage_score = 50;
    g.tick(0, 0);
    EXPECT_EQ(g.high_score, 12000u);
}

TEST(GameTick, AnExtraLifeComesAtItsThresholdWithItsCue) {
    game::Game g = support::fresh_game();
    ASSERT_TRUE(g.extra_life);
    // The threshold and step pair: the next score that gives a life, and how far the threshold
    // then moves.
    const auto [threshold, step] = *g.extra_life;
    EXPECT_EQ(threshold, 20000u) << "level 0's step: 20 thousand";
    EXPECT_EQ(step, 20000u);
    const std::uint8_t lives = g.combat.status.lives;
    // The score is one below the threshold, with the shown score matched to it so no count-up is
    // pending.
    g.combat.status.stage_score = g.combat.status.score_shown = threshold - 1;
    g.cues.clear();
    g.tick(0, 0);
    EXPECT_EQ(g.combat.status.lives, lives);
    g.combat.status.stage_score = threshold;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.status.lives, lives + 1);
    // After the award, the threshold moves one step on, to 40000. That is why the next tick, still
    // at 20000, gives no second life.
    EXPECT_EQ(g.extra_life->first, threshold + step);
    ASSERT_FALSE(g.cues.empty());
    // The cue is the byte read from the game image at 0x5C56.
    EXPECT_EQ(g.cues.back(), support::game_image()[0x5C56]);
    g.tick(0, 0);
    EXPECT_EQ(g.combat.status.lives, lives + 1) << "one life per threshold";
}

TEST(GameTick, ExtraLivesSaturate) {
    struct Case {
        std::uint8_t lives;
        std::pair<std::uint32_t, std::uint32_t> extra;
        std::uint8_t lives_after;
        std::uint32_t next;
    };
    // Case by case. At 3 lives with threshold 100 and a score of 100: 4 lives, next 600. At 255
    // lives the count stays 255, but the threshold still moves. With 0xFFFFFF00 + 0x200 the sum
    // overflows and is held at 0xFFFFFFFF. When the threshold is already 0xFFFFFFFF, the score is
    // set below it, so no life is given and nothing moves.
    for (const Case& c : {Case{3, {100, 500}, 4, 600}, Case{255, {100, 500}, 255, 600},
                         Case{3, {0xFFFFFF00u, 0x200}, 4, 0xFFFFFFFFu}, Case{3, {0xFFFFFFFFu, 0x200}, 3, 0xFFFFFFFFu}}) {
        game::Game g = support::fresh_game();
        g.combat.status.lives = c.lives;
        // For the saturated-threshold case the score is kept under the threshold. Every other case
        // scores exactly its threshold.
        g.combat.status.stage_score = c.extra.first == 0xFFFFFFFFu ? 0xFFFFFF00u : c.extra.first;
        g.extra_life = c.extra;
        g.award_extra_life();
        EXPECT_EQ(g.combat.status.lives, c.lives_after);
        EXPECT_EQ(g.extra_life->first, c.next);
    }
}

// The options are applied on each tick. Melee-only wins over infinite: it empties the shurikens
// and leaves the infinite flag off. Once melee-only is lifted, infinite fills them to 999.
TEST(GameTick, MeleeOnlyAndInfiniteAmmunitionHoldAroundEveryFrame) {
    game::Game g = support::fresh_game();
    g.game_options.shurikens = options::MELEE_ONLY;
    g.game_options.infinite = true;
    g.combat.status.shurikens = 40;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.status.shurikens, 0);
    EXPECT_EQ(g.combat.input.melee_only, 1);
    EXPECT_EQ(g.combat.input.infinite_shurikens, 0);
    g.game_options.shurikens = 0;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.status.shurikens, 999);
    EXPECT_EQ(g.combat.input.infinite_shurikens, 1);
}

// Clearing 1-1 loads 1-2 at part 0 and carries the score and lives over.
TEST(GameTick, AStageClearLoadsTheNextSubstageOrFinishes) {
    game::Game g = support::fresh_game({1, 1, 0});
    g.combat.status.stage_score = 777;
    g.combat.status.lives = 5;
    g.flags |= game::STAGE_CLEAR;
    g.tick(0, 0);
    EXPECT_EQ(g.stage.round, 1);
    EXPECT_EQ(g.stage.substage, 2);
    EXPECT_EQ(g.stage.part, 0);
    EXPECT_EQ(g.combat.status.stage_score, 777u);
    EXPECT_EQ(g.combat.status.lives, 5);
    EXPECT_FALSE(g.finished);

    // The last substage of round 7 is read from the game image. From it there is no next stage, so
    // a clear finishes the game, and a finished game ignores further input.
    const auto count = stage::id::substage_count(support::game_image(), 7);
    ASSERT_TRUE(count);
    game::Game last = support::fresh_game({7, static_cast<std::uint8_t>(*count), 0});
    EXPECT_FALSE(last.next_stage());
    last.flags |= game::STAGE_CLEAR;
    last.tick(0, 0);
    EXPECT_TRUE(last.finished);
    const auto x = last.player.x;
    last.tick(JUMP, JUMP);
    EXPECT_EQ(last.player.x, x);
}

TEST(GameTick, ALostLifeRestartsThePartAndRequeuesTheMusic) {
    game::Game g = support::fresh_game();
    g.combat.status.lives = 2;
    g.current_music = 0x99;
    g.pending_music.reset();
    // The player is moved away from the part's start, so the restart below shows up as a position
    // change.
    g.player.x += 40 * 256;
    g.flags |= game::LOSE_LIFE;
    // A lost life with lives to spare returns false. It takes one life and clears the flag. It
    // puts the player at the section's decoded(2) x and queues the stage's music again, even with
    // current_music set. It also starts the entry fade at step 0.
    EXPECT_FALSE(g.lose_life());
    EXPECT_EQ(g.combat.status.lives, 1);
    EXPECT_EQ(g.flags & game::LOSE_LIFE, 0);
    EXPECT_EQ(g.player.position().first, g.section().decoded(2));
    ASSERT_TRUE(g.pending_music);
    EXPECT_EQ(*g.pending_music, *stage::id::stage_music(support::game_image(), g.stage));
    ASSERT_TRUE(g.entered_fade);
    EXPECT_EQ(g.entered_fade->step, 0);

    g.combat.status.lives = 0;
    g.flags |= game::LOSE_LIFE;
    // With no lives left, lose_life returns true and sets the game-over status.
    EXPECT_TRUE(g.lose_life());
    EXPECT_EQ(g.combat.status.game_over, 1);
}

TEST(GameTick, AFallBelowThePictureStartsTheFallDeath) {
    game::Game g = support::fresh_game();
    EXPECT_FALSE(g.below_screen());
    // Below the picture means 112 + 256 px under camera_y, and horizontally within the camera's
    // range. The same depth 256 px further right does not count.
    g.player.y = movement::player::fixed(g.player.camera_y + 112 + 256);
    g.player.x = movement::player::fixed(g.player.camera_x + 160);
    EXPECT_TRUE(g.below_screen());
    g.player.x = movement::player::fixed(g.player.camera_x + 160 + 256);
    EXPECT_FALSE(g.below_screen());
    g.player.x = movement::player::fixed(g.player.camera_x + 160);
    // The tick turns the fall into a FALL death, empties health, and books a death for the run and
    // the round.
    g.tick(0, 0);
    ASSERT_TRUE(g.death);
    EXPECT_EQ(g.death->pose, death::Death::FALL);
    EXPECT_EQ(g.combat.status.health, 0);
    EXPECT_EQ(g.run.stats.deaths, 1u);
    EXPECT_TRUE(g.run.round_died);
}

TEST(GameSignals, PassesRunGameSignalsThenPalettesThenPlanes) {
    game::Game g = support::fresh_game();
    std::vector<Signal> list{play::hits::build(sig::Palette{PaletteOp::set_colour(0x0246, 2, 5)}),
                             play::hits::build(sig::NextSubstage{}),
                             play::hits::build(sig::Palette{PaletteOp::rotate(2, 14, 2)})};
    g.viewer.state.cram[2][14] = 0x0111;
    g.viewer.state.cram[2][15] = 0x0222;
    g.apply_signals(list);
    EXPECT_NE(g.flags & game::STAGE_CLEAR, 0);
    EXPECT_EQ(g.viewer.state.cram[2][5], 0x0246);
    // rotate(2, 14, 2) spans entries 14 and 15, so their values trade places. The packed palettes
    // are then rebuilt from CRAM.
    EXPECT_EQ(g.viewer.state.cram[2][14], 0x0222);
    EXPECT_EQ(g.viewer.state.cram[2][15], 0x0111);
    EXPECT_EQ(g.viewer.state.palettes, render::cram_palettes(g.viewer.state.cram));

    // Rotating past the line's end does nothing.
    const auto before = g.viewer.state.cram[2];
    g.apply_signals(std::vector<Signal>{play::hits::build(sig::Palette{PaletteOp::rotate(2, 14, 3)})});
    EXPECT_EQ(g.viewer.state.cram[2], before);
}

TEST(GameSignals, WhiteningReachesFullWhiteAndMarkersStopAt32) {
    game::Game g = support::fresh_game();
    g.viewer.state.cram[1].fill(0);
    const std::vector<Signal> whiten{play::hits::build(sig::Palette{PaletteOp::whiten(1)})};
    // Fifteen whitening signals bring an all-zero line to 0x0FFF in every entry.
    for (int i = 0; i < 15; ++i) g.apply_signals(whiten);
    for (const auto c : g.viewer.state.cram[1]) EXPECT_EQ(c, 0x0FFF);

    g.markers.clear();
    const std::vector<Signal> mark{play::hits::build(sig::Mark{0x2123, 0})};
    // Thirty-three marks leave 32 markers. The first keeps x 0x123 from the 0x2123 word, with
    // mapping 934.
    for (int i = 0; i < 33; ++i) g.apply_signals(mark);
    ASSERT_EQ(g.markers.size(), 32u);
    EXPECT_EQ(g.markers[0].x, 0x123);
    EXPECT_EQ(g.markers[0].mapping, 934);
}

TEST(GameSignals, PlayerSignalsMoveThePlayer) {
    game::Game g = support::fresh_game();
    g.player.x = movement::player::fixed(500) | 0x40;
    // Limiting x to 300 from 500 px plus a fraction lands exactly on 300, with the fraction
    // dropped. Shoving -4 then gives 296.
    g.apply_signals(std::vector<Signal>{play::hits::build(sig::LimitPlayerX{300})});
    EXPECT_EQ(g.player.x, movement::player::fixed(300));
    g.apply_signals(std::vector<Signal>{play::hits::build(sig::ShovePlayer{-4})});
    EXPECT_EQ(g.player.x, movement::player::fixed(296));
    g.player.y |= 0x10;
    // Placing sets x exactly and y's pixel part. The low byte of y that was set before, 0x10,
    // survives.
    g.apply_signals(std::vector<Signal>{play::hits::build(sig::PlacePlayer{100, 200})});
    EXPECT_EQ(g.player.x, movement::player::fixed(100));
    EXPECT_EQ(g.player.y & ~0xFF, movement::player::fixed(200));
    EXPECT_EQ(g.player.y & 0xFF, 0x10);
    const auto facing = g.player.facing;
    // Toggle33 flips the player's facing.
    g.apply_signals(std::vector<Signal>{play::hits::build(sig::Toggle33{})});
    EXPECT_NE(g.player.facing, facing);
}

TEST(GameSignals, ABossesPlaneInstructionsReachTheBossPlanesAndTheOthersTheirOwnPaths) {
    // On the 3-3 boss part (the corridor on plane A, the head on plane B) the
    // boss pushes one signal on its first update. Tags 0 to 8 draw into the
    // boss planes; 9 to 12 leave them alone and set the line wave, drop it,
    // load boss art or set the boss scroll.
    using stage::planes::PLANE_A;
    // The loaded 3-3 boss part must carry both boss planes, or the per-case checks and the raster
    // comparison would have nothing to read.
    const game::Game loaded = support::fresh_game(support::boss_play::boss_part(3));
    ASSERT_TRUE(loaded.viewer.boss_raster);
    ASSERT_TRUE(loaded.viewer.boss_raster->plane_a && loaded.viewer.boss_raster->plane_b);
    // Reads the plane-A cell at a VRAM address. The cell_index result is dereferenced directly,
    // and at() throws for an index outside the table.
    const auto cell = [](const game::Game& g, std::uint32_t vram) {
        const auto& table = g.viewer.boss_raster->plane_a->cells;
        return table.cells.at(*table.cell_index(vram));
    };
    struct Case {
        const char* name;
        Signal signal;
        bool draws;
        std::function<void(const game::Game&, const game::Game&)> check;
    };
    const std::vector<Case> cases{
        {"fill", play::hits::build(sig::PlaneFill{2, 1, PLANE_A + 0x102, 0x1234}), true,
         [&](const game::Game& g, const game::Game&) {
             EXPECT_EQ(cell(g, PLANE_A + 0x102), 0x1234);
             EXPECT_EQ(cell(g, PLANE_A + 0x104), 0x1234);
         }},
        {"position", play::hits::build(sig::PlanePosition{0, 100, 20}), true,
         [](const game::Game& g, const game::Game&) {
             // PlanePosition {0, 100, 20} moves plane B to x 16 and y 324.
             EXPECT_EQ(g.viewer.boss_raster->plane_b->x, 100 - 84);
             EXPECT_EQ(g.viewer.boss_raster->plane_b->y, 20 + 304);
         }},
        {"line wave", play::hits::build(sig::PlaneOffset{300, 40}), false,
         [](const game::Game& g, const game::Game&) {
             ASSERT_TRUE(g.viewer.line_wave);
             EXPECT_EQ(g.viewer.line_wave->amplitude, 300);
             EXPECT_EQ(g.viewer.line_wave->phase, 40);
         }},
        {"line wave off", play::hits::build(sig::PlaneOffsetOff{}), false,
         [](const game::Game& g, const game::Game&) { EXPECT_FALSE(g.viewer.line_wave); }},
        {"boss art", play::hits::build(sig::BossArt{7}), false,
         [](const game::Game& g, const game::Game& before) {
             EXPECT_GT(g.assets().data.uploads.size(), before.assets().data.uploads.size());
         }},
        {"boss scroll", play::hits::build(sig::PlaneWindow{3, 256, 32}), false,
         [](const game::Game& g, const game::Game&) {
             ASSERT_TRUE(g.viewer.boss_scroll);
             EXPECT_EQ(g.viewer.boss_scroll->kind, 3);
             EXPECT_EQ(g.viewer.boss_scroll->amplitude, 256);
             EXPECT_EQ(g.viewer.boss_scroll->phase, 32);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game g = loaded;
        // A line wave is set beforehand, so the "off" case shows one dropped and the "line wave"
        // case shows one replaced.
        g.viewer.line_wave = viewer::LineWave{5, 6};
        auto boss = std::make_shared<support::enemies::ScriptedBehavior>();
        bool pushed = false;
        // The scripted boss pushes its signal on the first update only. pushed stops the tick loop
        // as soon as the signal is out.
        boss->on_update = [&](enemies::ctx::Ctx& ctx, play::objects::Enemy&) {
            if (!pushed) ctx.signals.push_back(c.signal);
            pushed = true;
        };
        g.combat.loaded.roster.boss = boss;
        // The snapshot is taken after the boss is installed but before any tick. The raster and
        // upload comparisons therefore see only what the signal changed.
        const game::Game before = g;
        for (int t = 0; t < 4 && !pushed; ++t) g.tick(0, 0);
        ASSERT_TRUE(pushed);
        c.check(g, before);
        // Only the drawing tags may change the boss raster. The others must leave it equal to the
        // snapshot.
        EXPECT_EQ(*g.viewer.boss_raster != *before.viewer.boss_raster, c.draws);
    }
}

TEST(Ninjutsu, MijinCostsALifeOrKills) {
    game::Game g = support::fresh_game();
    g.combat.status.lives = 2;
    g.combat.status.health = 3;
    // A kind-3 cast in pose 67 with lives in hand costs one life, refills health, and keeps the
    // cast going.
    g.ninjutsu.emplace(std::uint8_t{3});
    g.player.animator.set(67, 0x1500);
    EXPECT_FALSE(g.tick_ninjutsu());
    EXPECT_EQ(g.combat.status.lives, 1);
    EXPECT_EQ(g.combat.status.health, g.combat.status.full_health);
    EXPECT_TRUE(g.ninjutsu);

    game::Game last = support::fresh_game();
    last.combat.status.lives = 0;
    last.ninjutsu.emplace(std::uint8_t{3});
    last.player.animator.set(67, 0x1500);
    // With no lives left the cast ends without a true return, leaving a death with pose 42,
    // counter 32 and no health.
    EXPECT_FALSE(last.tick_ninjutsu());
    EXPECT_FALSE(last.ninjutsu);
    ASSERT_TRUE(last.death);
    EXPECT_EQ(last.death->pose, 42u);
    EXPECT_EQ(last.death->counter, 32);
    EXPECT_EQ(last.combat.status.health, 0);
}

TEST(Ninjutsu, TheEndOfACastIsAHitStopAndKind2RaisesTheHighJump) {
    game::Game g = support::fresh_game();
    ninjutsu::Cast cast(2);
    cast.finished = true;
    g.ninjutsu = cast;
    // Only this end returns true. It clears the cast, raises high_jump for kind 2, and starts a
    // freeze of at least one frame.
    EXPECT_TRUE(g.tick_ninjutsu());
    EXPECT_FALSE(g.ninjutsu);
    EXPECT_EQ(g.player.high_jump, 1);
    EXPECT_GE(g.freeze, 1);
}

TEST(Ninjutsu, Kind1WaitsThenCuesTheWaitEnd) {
    game::Game g = support::fresh_game();
    ninjutsu::Cast cast(1);
    cast.wait = 2;
    g.ninjutsu = cast;
    g.player.animator.set(65, 0x0D00);
    g.cues.clear();
    // Each tick takes one from the wait. The cue is pushed only on the tick the wait reaches 0,
    // and it is the image byte at 0x5F56.
    EXPECT_FALSE(g.tick_ninjutsu());
    EXPECT_EQ(g.ninjutsu->wait, 1);
    EXPECT_TRUE(g.cues.empty());
    EXPECT_FALSE(g.tick_ninjutsu());
    EXPECT_EQ(g.ninjutsu->wait, 0);
    ASSERT_EQ(g.cues.size(), 1u);
    EXPECT_EQ(g.cues[0], support::game_image()[0x5F56]);
    EXPECT_EQ(g.player.animator.counter, 0x0D00) << "the wait holds the animation";
}

TEST(GameMode, TheDeathFadeRunsFourteenTicksThenALifeIsLost) {
    auto owned = std::make_unique<game::Game>(support::fresh_game());
    game::Game& g = *owned;
    g.combat.status.lives = 2;
    g.flags |= game::LOSE_LIFE;
    // The first tick with LOSE_LIFE starts the death fade at step 1. Thirteen more reach step 14
    // with the lives untouched, and the fifteenth ends the fade and takes the life.
    EXPECT_FALSE(g.tick(input::Input{}));
    ASSERT_TRUE(g.death_fade);
    EXPECT_EQ(g.death_fade->step, 1);
    const auto ticks = g.run.stats.ticks;
    for (int i = 0; i < 13; ++i) EXPECT_FALSE(g.tick(input::Input{}));
    EXPECT_EQ(g.death_fade->step, 14);
    EXPECT_EQ(g.combat.status.lives, 2);
    EXPECT_FALSE(g.tick(input::Input{}));
    EXPECT_FALSE(g.death_fade);
    EXPECT_EQ(g.combat.status.lives, 1);
    // The run's tick count stays the same through the fade, so the game itself is not ticked while
    // it runs.
    EXPECT_EQ(g.run.stats.ticks, ticks) << "the game is not ticked during the fade";
}

TEST(GameMode, StartPausesUnlessFrozenAndThePauseWithoutAPanelResumesAtOnce) {
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    m.tick({});
    // game() gives a const pointer, so the cast is needed to set the freeze. With a freeze of 1,
    // Start is ignored and the mode stays "Game".
    const_cast<game::Game*>(m.game())->freeze = 1;
    m.tick({START, START});
    EXPECT_EQ(m.name(), "Game");
    // An empty tick lets the freeze run out, after which Start opens the pause.
    m.tick({});
    m.tick({START, START});
    EXPECT_EQ(m.name(), "Pause");
    const auto y = m.game()->player.y;
    // This image has no pause panel: the game comes back on the first tick.
    m.tick({});
    EXPECT_EQ(m.game()->player.y, y);
    EXPECT_EQ(m.name(), "Game");
}

TEST(GameMode, GameOverContinuesWhileContinuesRemain) {
    auto owned = std::make_unique<game::Game>(support::fresh_game());
    owned->continues = 1;
    owned->combat.status.stage_score = 500;
    owned->combat.status.game_over = 1;
    modes::Modes m(std::move(owned));
    m.tick({});
    EXPECT_EQ(m.name(), "GameOver");
    // The prompt fades in, Start continues, the prompt fades out.
    for (int t = 0; t < 14; ++t) m.tick({});
    m.tick({START, START});
    for (int t = 0; t < 14; ++t) m.tick({});
    EXPECT_EQ(m.name(), "RoundCard");
    EXPECT_EQ(m.game()->combat.status.game_over, 0);
    EXPECT_EQ(m.game()->combat.status.stage_score, 0u);
    EXPECT_EQ(m.game()->run.stats.continues, 1u);
    EXPECT_EQ(m.game()->continues, 0);
    m.tick({START, START});
    // Start leaves the card, and the game returns within 60 ticks.
    for (int t = 0; t < 60 && m.name() != "Game"; ++t) m.tick({});
    ASSERT_EQ(m.name(), "Game");

    const_cast<game::Game*>(m.game())->combat.status.game_over = 1;
    m.tick({});
    for (int t = 0; t < 14; ++t) m.tick({});
    // With no continues left, Start at the prompt does not continue: the mode stays "GameOver" and
    // game over stays set.
    m.tick({START, START});
    EXPECT_EQ(m.name(), "GameOver") << "no continue left: the game-over title";
    EXPECT_EQ(m.game()->combat.status.game_over, 1);
}

TEST(GameMode, TakeAudioGivesTheMusicThenTheCues) {
    game::Game g = support::fresh_game();
    g.pending_music = 0x85;
    g.cues = {0xA1, 0xA2};
    // Pending music comes before the cues, and taking the audio empties both, so a second call
    // returns nothing.
    EXPECT_EQ(g.take_audio(), (std::vector<std::uint8_t>{0x85, 0xA1, 0xA2}));
    EXPECT_TRUE(g.take_audio().empty());
}

}  // namespace
