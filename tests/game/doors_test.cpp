/*
 * Tests the door sequence that Game::step_door drives. An entrance or exit door moves through
 * numbered phases, and the tests check how many ticks each phase lasts. When an exit door
 * finishes, it raises either the next-part flag or the stage-clear flag. On one tick the door
 * pushes the player back. The explosion phase rewrites layout cells once and throws debris. phases
 * steps a door until it is gone, and runs turns the recorded phases into run lengths that the
 * expectations compare.
 */
#include "game/doors.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "game/game.hpp"
#include "support/cart/presets/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace tables = support::game_tables;
using game::doors::Door;

// The phases a door goes through, one entry per step until it is gone.
std::vector<std::uint8_t> phases(game::Game& g) {
    // Each phase is recorded before its step, so the tick on which the door disappears still
    // counts. The loop ends only when step_door empties g.door.
    std::vector<std::uint8_t> seen;
    while (g.door) {
        seen.push_back(g.door->phase);
        g.step_door();
    }
    return seen;
}

// Lengths of the runs of equal values.
std::vector<std::size_t> runs(const std::vector<std::uint8_t>& v) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A new run starts at index 0 or wherever the value changes; for example {0,0,1,2,2,2}
        // gives {2,1,3}. An empty input gives an empty result.
        if (i == 0 || v[i] != v[i - 1]) out.push_back(0);
        ++out.back();
    }
    return out;
}

TEST(DoorSequence, EntranceAndExitTakeTheirTicks) {
    game::Game entrance = support::fresh_game({1, 2, 1});
    ASSERT_TRUE(entrance.door);
    // The entrance door takes 16+1+30+1+30 = 78 steps in all, and when it is gone no flag is left
    // set.
    EXPECT_EQ(runs(phases(entrance)), (std::vector<std::size_t>{16, 1, 30, 1, 30}));
    EXPECT_EQ(entrance.flags, 0);  // an entrance door raises nothing

    game::Game exit = support::fresh_game({1, 2, 1});
    // The door that stage {1,2,1} starts with is dropped, so the exit door is built from nothing.
    exit.door.reset();
    exit.begin_door_exit();
    ASSERT_TRUE(exit.door);
    // The exit door sits at the second DOORS entry, and its raise field is RAISE_PART, so
    // finishing it sets ENTER_PART and leaves pending_part at 2.
    EXPECT_EQ(*exit.door, (Door{tables::DOORS[1][0], tables::DOORS[1][1], 0, 1, Door::RAISE_PART, Door::EXIT, 0}));
    EXPECT_EQ(exit.pending_part, 2u);
    EXPECT_EQ(runs(phases(exit)), (std::vector<std::size_t>{1, 61, 1, 90}));
    EXPECT_EQ(exit.flags, game::ENTER_PART);
}

TEST(DoorSequence, TheLastPartsExitClearsTheStage) {
    game::Game g = support::fresh_game({1, 2, 2});
    g.begin_door_exit();
    // Leaving part 2 is the last exit, so the door raises RAISE_CLEAR, no part is left pending,
    // and once the door is gone only STAGE_CLEAR is set.
    EXPECT_EQ(g.door->raise, Door::RAISE_CLEAR);
    EXPECT_FALSE(g.pending_part);
    phases(g);
    EXPECT_EQ(g.flags, game::STAGE_CLEAR);
}

TEST(DoorSequence, PlayerIsHeldBackFromTheDoor) {
    const std::int32_t door_x = tables::DOORS[0][0];
    struct Case {
        std::int32_t x, want;
    };
    // X is stored in 8.8 fixed point, with pixels shifted left by 8. 10 px left of the door is
    // pushed out to 32 px left with a zero fraction. 40 px left, fraction 7, is already clear and
    // stays as it is.
    const Case cases[] = {{(door_x - 10) << 8, (door_x - 32) << 8}, {((door_x - 40) << 8) | 7, ((door_x - 40) << 8) | 7}};
    for (const auto& c : cases) {
        game::Game g = support::fresh_game({1, 2, 1});
        g.player.x = c.x;
        g.step_door();
        EXPECT_EQ(g.player.x, c.want);
        g.player.x = c.x;
        g.step_door();  // only on the tick the timer is 16
        EXPECT_EQ(g.player.x, c.x);
    }
}

TEST(DoorSequence, ExplosionRewritesTheLayoutOnceAndThrowsDebris) {
    game::Game g = support::fresh_game({1, 2, 1});
    const auto layout = g.viewer.state.layout;
    const std::size_t effects = g.combat.lists.effects.size();
    g.player.x = 10 << 8;  // left of the door: the debris keep their direction
    while (g.door && g.door->phase < 3) g.step_door();
    const auto cell = [&](std::int32_t x, std::int32_t y) {
        // Cells are 16 px square and stored by column, 32 cells to a column; for example (40, 20)
        // gives 2*32+1 = 65.
        return static_cast<std::size_t>((x >> 4) * 32 + (y >> 4));
    };
    const std::int32_t dx = tables::DOORS[0][0];
    const std::int32_t dy = tables::DOORS[0][1];
    for (const auto& c : tables::ENTRANCE_CELLS) {
        EXPECT_EQ(g.viewer.state.layout[cell(dx + c.dx, dy + c.dy)], c.metatile);
    }
    // saved_cells keeps one original metatile for each rewritten cell, and its first entry belongs
    // to the door's own cell.
    ASSERT_EQ(g.viewer.state.saved_cells.size(), tables::ENTRANCE_CELLS.size());
    EXPECT_EQ(g.viewer.state.saved_cells[0].metatile, layout[cell(dx, dy)]);
    // The explosion adds exactly eight debris effects. All of them share the same kind, mapping
    // and count.
    ASSERT_EQ(g.combat.lists.effects.size(), effects + 8);
    for (std::size_t i = effects; i < g.combat.lists.effects.size(); ++i) {
        const auto& e = g.combat.lists.effects[i];
        EXPECT_EQ(e.kind, 12);
        EXPECT_EQ(e.mapping, tables::DEBRIS_MAPPING);
        EXPECT_EQ(e.count, 120);
    }
    // The large piece and the explosion sound follow on the next step.
    g.step_door();
    // The next step adds one more effect and queues exactly one cue, the ROM byte at
    // EXPLOSION_SOUND.
    EXPECT_EQ(g.combat.lists.effects.back().mapping, 942);
    EXPECT_EQ(g.combat.lists.effects.back().vx, 0x28000);
    ASSERT_EQ(g.cues.size(), 1u);
    EXPECT_EQ(g.cues[0], g.rom->at(game::doors::EXPLOSION_SOUND));

    // A second explosion over the same cells keeps the byte recorded first.
    g.door = Door::create(*g.rom, Door::ENTRANCE, 0).value();
    while (g.door && g.door->phase < 3) g.step_door();
    // A second explosion does not grow saved_cells. Restoring the cells then gives back the first
    // layout, so the bytes saved the first time were not overwritten.
    EXPECT_EQ(g.viewer.state.saved_cells.size(), tables::ENTRANCE_CELLS.size());
    g.viewer.state.restore_cells();
    EXPECT_EQ(g.viewer.state.layout, layout);
}

TEST(DoorSequence, DebrisFlyAwayFromThePlayer) {
    // The player is placed only after phase 2 begins, so the push-back tick cannot move it. The
    // lambda then returns the vx of the last eight effects.
    const auto debris_vx = [](std::int32_t player_pixel_x) {
        game::Game g = support::fresh_game({1, 2, 1});
        while (g.door && g.door->phase < 2) g.step_door();  // past the hold-back
        g.player.x = player_pixel_x << 8;
        while (g.door && g.door->phase < 3) g.step_door();
        std::vector<std::int32_t> vx;
        for (std::size_t i = g.combat.lists.effects.size() - 8; i < g.combat.lists.effects.size(); ++i) vx.push_back(g.combat.lists.effects[i].vx);
        return vx;
    };
    const auto right_of_player = debris_vx(10);
    const auto left_of_player = debris_vx(500);
    ASSERT_EQ(right_of_player.size(), left_of_player.size());
    bool any = false;
    for (std::size_t i = 0; i < right_of_player.size(); ++i) {
        // Debris on either side of the player must mirror each other. The any check rules out
        // every velocity being zero, which would make the mirroring hold trivially.
        EXPECT_EQ(left_of_player[i], -right_of_player[i]);
        any = any || right_of_player[i] != 0;
    }
    EXPECT_TRUE(any);
}

}  // namespace
