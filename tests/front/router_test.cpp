// The front-end state, the screen core's leaving, the router and the boot
// logo and title modes run by the mode stack on the front-end preset.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front/router.hpp"
#include "front/screen.hpp"
#include "front/screens.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/cart/cartridge.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using front_end::ScreenCode;

// Loads the front-end state from the shared "front" preset image. A load failure throws with the
// loader's message, so every test that builds on it stops at once instead of checking a half-made
// state.
front_end::Front front() {
    auto image = std::make_shared<const std::vector<std::uint8_t>>(support::preset_image("front"));
    auto f = front_end::Front::load(image);
    if (!f) throw std::runtime_error(f.error());
    return *f;
}

// The name of the mode a change installs, or of the change itself.
std::string installs(const modes::ModeChange& change) {
    // Reduces a mode change to one string so router results can be compared with a plain list. A
    // Replace reports the installed mode's name(), and a ProfileScreen adds its tab number, so tab
    // 1 gives "Profile1". Any alternative not listed gives "other", which no expected list holds,
    // so an unexpected change shows as a mismatch.
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, modes::change::Replace>) return std::string(c.next->name());
            else if constexpr (std::is_same_v<C, modes::change::ProfileScreen>) return "Profile" + std::to_string(c.tab);
            else if constexpr (std::is_same_v<C, modes::change::PracticeResult>) return "PracticeResult";
            else if constexpr (std::is_same_v<C, modes::change::NewGame>) return "NewGame";
            else if constexpr (std::is_same_v<C, modes::change::Continue>) return "Continue";
            else if constexpr (std::is_same_v<C, modes::change::Quit>) return "Quit";
            else return "other";
        },
        change.value);
}

// The fresh state is the baseline the other tests change: every effect on, a zero demo count and
// logo seed, and an all-zero 64-entry colour table.
TEST(FrontState, LoadGivesTheStartUpState) {
    const auto f = front();
    EXPECT_EQ(f.effects, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(f.high_score, 10000u);
    EXPECT_FALSE(f.music);
    EXPECT_EQ(f.demo_count, 0);
    EXPECT_EQ(f.logo_seed, 0);
    EXPECT_FALSE(f.resume_menu);
    EXPECT_EQ(f.cram, (std::array<std::uint16_t, 64>{}));
}

// The high score becomes the larger of the stage score and the stored high. 12000 against 10000
// gives 12000, while 5000 against 10000 keeps 10000. Turning parallax off in the game clears only
// the second effect flag, and the attract counter becomes demo_count.
TEST(FrontState, FromGameKeepsTheLargerScoreAndResumesAtTheMenu) {
    struct Case {
        std::uint32_t score, high, expected;
    };
    for (const Case c : {Case{12000, 10000, 12000}, Case{5000, 10000, 10000}}) {
        game::Game g = support::fresh_game();
        g.combat.status.stage_score = c.score;
        g.high_score = c.high;
        g.attract_counter = 3;
        g.viewer.effects.parallax = false;
        const auto f = front_end::Front::from_game(g);
        EXPECT_EQ(f.high_score, c.expected);
        EXPECT_EQ(f.demo_count, 3);
        EXPECT_EQ(f.effects, (std::array<bool, 4>{true, false, true, true}));
        EXPECT_TRUE(f.resume_menu);
        EXPECT_EQ(f.rom, g.rom);
    }
}

// Each case starts from a fade-in showing `shown` levels, and the fade-out then takes that many
// steps. A level of 14 takes 14 ticks and a level of 4 takes 4. The change comes back from the
// step that ends the fade, not from leave().
TEST(ScreenCore, LeavingDeliversTheSuccessorWhenTheFadeOutEnds) {
    struct Case {
        std::uint8_t shown;
        int ticks;
    };
    for (const Case c : {Case{14, 14}, Case{4, 4}}) {
        front_end::Screen s;
        s.front = front();
        s.fade = render::Fade::In(c.shown);
        s.leave(ScreenCode::Quit);
        EXPECT_EQ(s.fade.kind, render::Fade::Kind::Out);
        int ticks = 0;
        std::optional<modes::ModeChange> change;
        // The 100-tick cap turns a fade that never ends into a failed count instead of a hung
        // test.
        while (!change && ticks < 100) {
            change = s.step();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << int{c.shown};
        ASSERT_TRUE(change);
        EXPECT_EQ(installs(*change), "Quit");
        // Both the screen's tick count and the front frame counter advance once per step,
        // including the step that delivers the change.
        EXPECT_EQ(s.ticks, static_cast<std::uint32_t>(c.ticks));
        EXPECT_EQ(s.front.frame_counter, c.ticks);
    }
}

// The list is indexed by the ScreenCode value, from 0 to 13. Several codes share a destination: 0,
// 1 and 3 all open Intro, and 2 and 12 both open TohlLogo.
TEST(Router, EachCodeOpensItsScreen) {
    const std::vector<std::string> expected{"Intro",  "Intro",    "TohlLogo", "Intro",          "Story",
                                            "Title",  "Options",  "Profile0", "Profile1",       "PracticeResult",
                                            "NewGame", "Continue", "TohlLogo", "Quit"};
    const auto f = front();
    // The int{code} cast prints the uint8_t code as a number rather than as a character.
    for (std::uint8_t code = 0; code < expected.size(); ++code) {
        EXPECT_EQ(installs(front_end::go(f, ScreenCode{code})), expected[code]) << int{code};
    }
}

// Starting from 0xFFFF, the logo's copy of the state has demo_count 0, so raising the counter
// wraps it. The logo seed is also stepped once on the way to the logo.
TEST(Router, TheDemoRaisesItsCounterAndFallsBackToTheBootLogo) {
    auto f = front();
    f.demo_count = 0xFFFF;
    auto change = front_end::go(f, ScreenCode::Demo);
    // std::get throws if the change is not a Replace, and the reference dynamic_cast throws
    // std::bad_cast if the new mode is not a TohlLogo. Either throw fails the test.
    auto& next = std::get<modes::change::Replace>(change.value).next;
    const auto& logo = dynamic_cast<const front_end::TohlLogo&>(*next);
    EXPECT_EQ(logo.front().demo_count, 0);
    EXPECT_EQ(logo.front().logo_seed, 1);  // stepped once
    EXPECT_EQ(f.demo_count, 0xFFFF);       // the caller's state is left alone
}

// Runs the mode stack with no input; the mode name after every tick.
std::vector<std::string> names(modes::Modes& m, int ticks) {
    // Entry t holds the mode name after tick t+1.
    std::vector<std::string> out;
    for (int t = 0; t < ticks; ++t) {
        m.tick({});
        out.emplace_back(m.name());
    }
    return out;
}

TEST(Router, TheBootLogoLeadsThroughIntroAndStoryToTheTitle) {
    // This test uses the cinema preset because the route passes through the story, which needs its
    // art.
    auto image = std::make_shared<const std::vector<std::uint8_t>>(support::preset_image("cinema"));
    modes::Modes m(front_end::TohlLogo::create(*front_end::Front::load(image)));
    const auto seen = names(m, 4000);
    // Each screen in turn, as long as it runs.
    std::vector<std::pair<std::string, int>> route;
    for (int t = 0; t < static_cast<int>(seen.size()); ++t) {
        // Runs of the same name are collapsed into one entry holding the name and the 1-based tick
        // it first appeared on, hence t + 1.
        if (route.empty() || route.back().first != seen[static_cast<std::size_t>(t)]) route.emplace_back(seen[static_cast<std::size_t>(t)], t + 1);
    }
    // This assertion guards the five indexed reads below.
    ASSERT_GE(route.size(), 5u);
    const std::vector<std::string> order{route[0].first, route[1].first, route[2].first, route[3].first, route[4].first};
    EXPECT_EQ(order, (std::vector<std::string>{"TohlLogo", "Intro", "Story", "Intro", "Title"}));
    // The boot logo ends on tick 216 and the logo sequence 211 ticks later.
    EXPECT_EQ(route[1].second, 216);
    // 427 is 216 plus the 211 ticks the logo sequence runs.
    EXPECT_EQ(route[2].second, 427);
}

// The music id is queued only when it differs from front.music, so the second Title::create queues
// nothing. Creating the title zeroes the screen's copy of cram and carries the old colours into
// the title's display. Highlight is set only when resume_menu is set.
TEST(TitleMode, QueuesItsMusicOnlyWhenItDiffersAndTakesOverTheColours) {
    auto f = front();
    f.cram.fill(0x0222);
    const auto music = front_end::TitleState::music(*f.rom);
    ASSERT_TRUE(music);
    auto title = front_end::Title::create(f);
    EXPECT_EQ(title->take_audio(), std::vector<std::uint8_t>{*music});
    EXPECT_EQ(title->screen().front.music, music);
    EXPECT_EQ(title->screen().front.cram, (std::array<std::uint16_t, 64>{}));
    EXPECT_EQ(title->state().display.cram[0], 0x0222);
    f.music = music;
    EXPECT_TRUE(front_end::Title::create(f)->take_audio().empty());
    EXPECT_FALSE(front_end::Title::create(f)->state().highlight);
    f.resume_menu = true;
    EXPECT_TRUE(front_end::Title::create(f)->state().highlight);
}

// Callers must make sure the current mode is Title, because the reference dynamic_cast throws
// std::bad_cast otherwise.
const front_end::Title& title_of(const modes::Modes& m) { return dynamic_cast<const front_end::Title&>(m.mode()); }

TEST(TitleMode, OptionsRemembersTheRowAndTheTitleReopensThere) {
    modes::Modes m(front_end::Title::menu(front()));
    // Past the quiet ticks and the fade-in.
    for (int t = 0; t < 400 && (title_of(m).state().fading_in || title_of(m).screen().ticks < 30); ++t) m.tick({});
    ASSERT_FALSE(title_of(m).state().fading_in);
    const auto down = input::mask(input::Button::Down), start = input::mask(input::Button::Start);
    m.tick({down, down});
    // A tick with no buttons separates the two Down presses, and the selection ends on row 2 after
    // both.
    m.tick({0, 0});
    m.tick({down, down});
    m.tick({start, start});
    EXPECT_EQ(title_of(m).screen().next, ScreenCode::Options);
    EXPECT_EQ(title_of(m).screen().front.menu_selected, 2u);
    EXPECT_TRUE(title_of(m).screen().front.resume_menu);
    int ticks = 0;
    while (m.name() == "Title" && ticks < 100) {
        m.tick({});
        ++ticks;
    }
    // The title's fade-out before Options takes 14 ticks.
    EXPECT_EQ(ticks, 14);
    EXPECT_EQ(m.name(), "Options");
    // Start on the options screen's first tick: it fades out from there.
    m.tick({start, start});
    EXPECT_EQ(m.name(), "Options");
    m.tick({});
    ASSERT_EQ(m.name(), "Title");
    // The returning title highlights the row that Options was chosen from.
    EXPECT_EQ(title_of(m).state().highlight, 2u);
}

TEST(TitleMode, MenuEventsWaitForTheQuietTicks) {
    modes::Modes m(front_end::Title::create(front()));
    // The click comes before the quiet ticks have passed, so it changes nothing.
    m.menu_event(menu::Click{100, 150, false});
    EXPECT_FALSE(title_of(m).state().highlight);
}

}  // namespace
