// The Mode button of the six-button layouts cycles the ninjutsu selector,
// played through the game's mode tick.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

constexpr std::uint16_t LEFT = 0x01, JUMP = 0x10, ATTACK = 0x20, NINJUTSU = 0x80, Z = 0x400, MODE = 0x800;
// The selector's cue, the byte at $5C06.
constexpr std::uint32_t SELECTOR_CUE = 0x5C06;

// Each case ticks two copies of one prepared game, one with Mode stripped from the input, so any
// change in the kind or the cues comes from Mode alone.
TEST(NinjutsuSelector, ModeAloneCyclesItOnTheSixButtonLayouts) {
    // from is the starting ninjutsu_kind; when cycles is set the kind must become (from + 1) % 4,
    // otherwise stay unchanged.
    struct Case {
        std::string name;
        std::uint8_t layout;
        input::Input in;
        void (*set)(game::Game&);
        std::uint8_t from;
        bool cycles;
    };
    // Cases that need no extra state use this; the others put the game into a state that blocks
    // the selector before the tick.
    const auto none = [](game::Game&) {};
    const std::vector<Case> cases{
        {"six buttons", 4, {MODE, MODE}, none, 0, true},
        {"dedicated", 5, {MODE, MODE}, none, 1, true},
        {"from the last kind back to the first", 4, {MODE, MODE}, none, 3, true},
        {"with a direction", 4, {MODE | LEFT, MODE | LEFT}, none, 0, true},
        {"three buttons", 3, {MODE, MODE}, none, 0, false},
        {"the first layout", 0, {MODE, MODE}, none, 0, false},
        {"held, not pressed", 4, {MODE, 0}, none, 0, false},
        {"with Jump", 4, {MODE | JUMP, MODE | JUMP}, none, 0, false},
        {"with Attack", 5, {MODE | ATTACK, MODE | ATTACK}, none, 0, false},
        // The pad's buttons after the layout's remapping: on six buttons Z
        // casts and the Ninjutsu button guards; on the dedicated layout both cast.
        {"with the cast", 4, {MODE | Z, MODE | Z}, none, 0, false},
        {"with the guard", 4, {MODE | NINJUTSU, MODE | NINJUTSU}, none, 0, true},
        {"with Ninjutsu, dedicated", 5, {MODE | NINJUTSU, MODE | NINJUTSU}, none, 0, false},
        {"while dying", 4, {MODE, MODE}, [](game::Game& g) { g.death = death::Death{41, 0}; }, 0, false},
        {"while the player is held", 4, {MODE, MODE}, [](game::Game& g) { g.player.frozen = 1; }, 0, false},
        {"in a door", 4, {MODE, MODE}, [](game::Game& g) { g.door = *game::doors::Door::create(*g.rom, game::doors::Door::EXIT, 1); }, 0,
         false},
        {"in a hit-stop", 4, {MODE, MODE}, [](game::Game& g) { g.freeze = 1; }, 0, false},
        {"while casting", 4, {MODE, MODE}, [](game::Game& g) { g.ninjutsu.emplace(std::uint8_t{0}); }, 0, false},
    };
    // The expected cue is read from the image itself, so the test follows whatever byte it holds.
    const std::uint8_t cue = support::game_image().at(SELECTOR_CUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game g = support::fresh_game();
        g.game_options.control = c.layout;
        g.combat.weapons.ninjutsu_kind = c.from;
        c.set(g);
        // Cues are cleared before the copy so both games start with an empty queue.
        g.cues.clear();
        game::Game without = g;
        EXPECT_FALSE(g.tick(c.in));
        // Mode is masked from both held and pressed, so the control run sees every other button
        // unchanged.
        EXPECT_FALSE(without.tick(input::Input{static_cast<std::uint16_t>(c.in.held & ~MODE),
                                                static_cast<std::uint16_t>(c.in.pressed & ~MODE)}));
        // For the wrap-around case, from 3 gives (3 + 1) % 4 = 0.
        EXPECT_EQ(g.combat.weapons.ninjutsu_kind, c.cycles ? (c.from + 1) % 4 : c.from);
        // The cue goes ahead of whatever the frame queues.
        std::vector<std::uint8_t> expected = without.cues;
        // The selector's cue must come first, ahead of the cues the control run queued in that
        // frame.
        if (c.cycles) expected.insert(expected.begin(), cue);
        EXPECT_EQ(g.cues, expected);
    }
}

}  // namespace
