// The scripted input of a running game, which drives every headless run
// without a tape: its choice of target, and the game it plays on 1-1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.hpp"
#include "game/scripted.hpp"
#include "support/game/game_fixture.hpp"

namespace {

// Button bits as they appear in an input's held and pressed masks; the cases below compare whole
// inputs built from them.
constexpr std::uint16_t LEFT = 0x01, RIGHT = 0x02, DOWN = 0x08, ATTACK = 0x20;
// Where the player stands in the cases below.
constexpr std::int32_t PX = 200, PY = 448;

// One enemy placed relative to the player. The defaults give an active enemy with code 0x24
// standing at the player's own position, so a case lists only the fields it changes, in order: dx,
// then dy, then code, then state.
struct Foe {
    std::int32_t dx = 0, dy = 0;
    std::uint16_t code = 0x24;
    std::uint8_t state = play::objects::ACTIVE;
};

// 1-1 part 0 with the given enemies around the player, who faces left or right.
game::Game with_foes(const std::vector<Foe>& foes, bool facing_left) {
    // The fresh 1-1 game supplies stage, camera and player. Only the player's position and facing,
    // and the enemy list, are changed here.
    game::Game g = support::fresh_game();
    // The player's coordinates are stored through movement::player::fixed, but the enemies below
    // take plain pixel values. The offsets in Foe are therefore in pixels.
    g.player.x = movement::player::fixed(PX);
    g.player.y = movement::player::fixed(PY);
    g.player.facing = facing_left ? 1 : 0;
    // The spawn list is not cleared, only the enemy list. That way each listed foe is the only
    // enemy, while spawns the stage already had keep their indexes.
    g.combat.lists.enemies.clear();
    for (const Foe& f : foes) {
        play::spawns::Spawn s;
        s.code = f.code;
        g.combat.lists.spawns.push_back(s);
        play::objects::Enemy e;
        // Each foe gets its own spawn entry, and the enemy refers to it by index: the one just
        // pushed, at size() - 1. The enemy's code comes from that entry.
        e.spawn = g.combat.lists.spawns.size() - 1;
        e.state = f.state;
        e.x = PX + f.dx;
        e.y = PY + f.dy;
        g.combat.lists.enemies.push_back(e);
    }
    return g;
}

TEST(ScriptedInput, ApproachesAndStrikesTheNearestEnemy) {
    struct Case {
        std::string name;
        std::vector<Foe> foes;
        bool facing_left;
        std::uint64_t t;
        input::Input expected;
    };
    // The cases mark the thresholds. Straight ahead, 50 px walks and 40 px stands. Tick 20 attacks
    // and tick 40 attacks low, and the expected pair is held then pressed. An attack reaches 64 px
    // while walking but not 65. The codes 0xB4 and 0xB8 stop at 56 px, where the default code
    // still walks. 71 px above still counts. Facing away turns, then strikes. The nearer of two
    // wins, and of two at equal distance, the first in the list wins.
    const std::vector<Case> cases{
        {"50 px ahead: walks", {{50}}, false, 7, {RIGHT, 0}},
        {"40 px ahead: stands", {{40}}, false, 7, {0, 0}},
        {"tick 20: an attack", {{40}}, false, 20, {ATTACK, ATTACK}},
        {"tick 40: a low attack", {{40}}, false, 40, {ATTACK | DOWN, ATTACK}},
        {"64 px ahead on tick 20: walks and attacks", {{64}}, false, 20, {RIGHT | ATTACK, ATTACK}},
        {"65 px ahead on tick 20: walks", {{65}}, false, 20, {RIGHT, 0}},
        {"a samurai 56 px ahead: stands", {{56, 0, 0xB4}}, false, 7, {0, 0}},
        {"the leader 56 px ahead: stands", {{56, 0, 0xB8}}, false, 7, {0, 0}},
        {"a komuso 56 px ahead: walks", {{56}}, false, 7, {RIGHT, 0}},
        {"30 px behind: turns", {{-30}}, false, 20, {LEFT, 0}},
        {"30 px behind, facing it: strikes", {{-30}}, true, 20, {ATTACK, ATTACK}},
        {"71 px above counts", {{30, -71}}, false, 20, {ATTACK, ATTACK}},
        {"the nearer of two", {{120}, {-60}}, false, 7, {LEFT, 0}},
        {"the first of two as near", {{-60}, {60}}, true, 7, {LEFT, 0}},
    };
    for (const Case& c : cases) {
        // A fresh game is built for each case, so the cases do not share any state.
        const game::Game g = with_foes(c.foes, c.facing_left);
        EXPECT_EQ(g.scripted_input(c.t), c.expected) << c.name;
    }
}

// Each case here has no target, apart from the 191 px one, which marks the far edge of the range.
// There the scripted input must equal the free pattern in game::scripted::scripted_input at every
// sampled tick.
TEST(ScriptedInput, WithoutATargetFollowsTheFixedPattern) {
    struct Case {
        std::string name;
        std::vector<Foe> foes;
    };
    const std::vector<Case> cases{
        {"no enemy", {}},
        {"191 px away is the farthest target", {{191}}},
        {"192 px away", {{192}}},
        {"72 px above", {{30, -72}}},
        {"72 px below", {{30, 72}}},
        {"dying", {{30, 0, 0x24, play::objects::DYING}}},
    };
    for (const Case& c : cases) {
        const game::Game g = with_foes(c.foes, false);
        // The sample includes ticks 20 and 40's neighbours 24 and 40, where a target in reach
        // would give an attack. That way a pattern match cannot come from a target being merely
        // out of reach at one tick.
        for (const std::uint64_t t : {1u, 7u, 24u, 40u}) {
            // A foe 191 px ahead is still a target, so the input holds Right and presses nothing,
            // even on tick 40. The foe is too far away to strike.
            const bool targeted = c.foes.size() == 1 && c.foes[0].dx == 191;
            if (targeted) {
                EXPECT_EQ(g.scripted_input(t).held & RIGHT, RIGHT) << c.name;
                EXPECT_EQ(g.scripted_input(t).pressed, 0) << c.name << " " << t;
            } else {
                EXPECT_EQ(g.scripted_input(t), game::scripted::scripted_input(t)) << c.name << " " << t;
            }
        }
    }
}

// Plays the game's own tick with the scripted input for at most 1200 ticks. The loop stops as soon
// as the part number changes or a stage clear is flagged.
TEST(ScriptedInput, PlaysTheFirstPartThroughItsEnemiesToTheExit) {
    // The game's own tick on 1-1 part 0: the komuso (384, worth $0190) falls
    // to the scripted attacks, the ninja behind it (700) is beaten back, and
    // the walk reaches the part's exit.
    game::Game g = support::fresh_game();
    const std::int32_t exit = g.section().exit.first;
    bool low_attack = false;
    std::uint64_t t = 0;
    for (; t < 1200 && g.stage.part == 0 && (g.flags & game::STAGE_CLEAR) == 0; ++t) {
        const auto in = g.scripted_input(t);
        // Records whether any tick held Down and Attack together, which is the low attack the
        // targeted pattern gives on tick 40.
        low_attack = low_attack || (in.held & (DOWN | ATTACK)) == (DOWN | ATTACK);
        g.tick(in.held, in.pressed);
        // Nothing drains the cues here, so each tick's cues are discarded to keep the list from
        // growing across the whole run.
        g.cues.clear();
    }
    EXPECT_TRUE(low_attack) << "the crouching strike of the even twentieths";
    // Part 1 means the walk passed the part's exit. The message reports how far the player got if
    // it did not.
    EXPECT_EQ(g.stage.part, 1) << "stopped at x " << g.player.position().first << " of " << exit << " after " << t;
    // Only the komuso's points are scored. Together with a defeated count of one, this means the
    // ninja is driven back rather than defeated.
    EXPECT_EQ(g.combat.status.stage_score, 190u);
    EXPECT_EQ(g.run.stats.enemies, 1u);
}

}  // namespace
