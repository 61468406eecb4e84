/*
 * Tests modes::Modes, which holds one current screen, passes it input, menu events and sound
 * bytes, collects its audio, and applies the ModeChange the screen returns from a tick. A Probe
 * screen records what it receives and returns one queued change, so each test sets `next`, ticks
 * once and then checks the new current mode, the audio queues and, for games, the replay log.
 * Changes that open a game or a menu are checked to drop the old mode's queued audio, while a
 * plain Replace keeps it. Tests that build a game also cover its run, the continue file and the
 * profile save timer.
 */
#include "game/modes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "front/practice_screen.hpp"
#include "front/profile/screen.hpp"
#include "game/game.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace event = devtools::replay::event;

// A screen that remembers what it was given and asks for a set change once.
struct Probe final : modes::Mode {
    // name() returns this label, so tests tell screens apart by it after a change.
    std::string label = "Probe";
    std::vector<input::Input> inputs;
    std::vector<menu::MenuEvent> menu;
    std::vector<std::uint8_t> communications;
    Bytes audio;
    // A change to return once: tick hands it out and resets it to nullopt, so it is applied on the
    // next tick only.
    std::optional<modes::ModeChange> next;

    std::optional<modes::ModeChange> tick(const input::Input& in) override {
        inputs.push_back(in);
        return std::exchange(next, std::nullopt);
    }
    std::string_view name() const override { return label; }
    void menu_event(const menu::MenuEvent& e) override { menu.push_back(e); }
    // Returns the queued bytes and leaves the queue empty, so a second call yields nothing.
    Bytes take_audio() override { return std::exchange(audio, {}); }
    void sound_communication(std::uint8_t b) override { communications.push_back(b); }
};

// Builds a Probe with a label and preloaded audio; Modes takes ownership of it.
std::unique_ptr<Probe> probe(std::string label = "Probe", Bytes audio = {}) {
    auto p = std::make_unique<Probe>();
    p->label = std::move(label);
    p->audio = std::move(audio);
    return p;
}

// dynamic_cast on a reference throws std::bad_cast when the current mode is not a Probe, so call
// this only while a Probe is current. The const_cast lets tests set `next` and `audio` through the
// const mode() accessor.
Probe& current(modes::Modes& m) { return const_cast<Probe&>(dynamic_cast<const Probe&>(m.mode())); }

front_end::Front front() {
    // A failed load is thrown as std::runtime_error, so the test stops at the helper instead of
    // running with no front.
    auto image = std::make_shared<const std::vector<std::uint8_t>>(support::game_image());
    auto f = front_end::Front::load(image);
    if (!f) throw std::runtime_error(f.error());
    return *f;
}

// A front whose image is cut short of the first stage.
front_end::Front unloadable_front() {
    auto f = front();
    auto broken = *f.rom;
    // Options and scores stay as loaded; only the ROM copy is shortened to 0x6000 bytes.
    broken.resize(0x6000);
    f.rom = std::make_shared<const std::vector<std::uint8_t>>(std::move(broken));
    return f;
}

TEST(Modes, TheModeButtonIsBackOnMenusAndPassesInTheGame) {
    // Input is {held, pressed}. On the title screen a MODE press becomes one menu::Back event and
    // MODE is removed from both words, leaving held == JUMP and pressed == 0; for the screen
    // labelled Game the same press reaches tick untouched.
    constexpr std::uint16_t MODE = 0x800, JUMP = 0x10;
    modes::Modes title(probe("Title"));
    title.tick({MODE | JUMP, MODE});
    ASSERT_EQ(current(title).menu.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<menu::Back>(current(title).menu[0]));
    EXPECT_EQ(current(title).inputs[0].held, JUMP);
    EXPECT_EQ(current(title).inputs[0].pressed, 0);

    modes::Modes game(probe("Game"));
    game.tick({MODE, MODE});
    EXPECT_TRUE(current(game).menu.empty());
    EXPECT_EQ(current(game).inputs[0].pressed, MODE);
}

TEST(Modes, AReplaceChangeKeepsTheOldModesSoundSuspendWrapsAndQuitStops) {
    modes::Modes m(probe("First", {0xA1}));
    // The old screen's 0xA1 stays pending after a Replace, and take_audio returns it ahead of the
    // new screen's 0xA3.
    current(m).next = modes::ModeChange{modes::change::Replace{probe("Second", {0xA3})}};
    m.tick({});
    EXPECT_EQ(m.name(), "Second");
    EXPECT_EQ(m.pending_audio(), Bytes{0xA1});
    EXPECT_EQ(m.take_audio(), (Bytes{0xA1, 0xA3}));
    EXPECT_TRUE(m.take_audio().empty());

    // While the wrap runs, Idle stands in.
    std::string during;
    // Suspend passes the old screen to the callback and installs whatever it returns.
    current(m).next = modes::ModeChange{modes::change::Suspend{[&](std::unique_ptr<modes::Mode> old) {
        during = std::string(m.name());
        auto wrapper = probe("Pause");
        wrapper->label = "Pause around " + std::string(old->name());
        return std::unique_ptr<modes::Mode>(std::move(wrapper));
    }}};
    m.tick({});
    EXPECT_EQ(during, "Idle");
    EXPECT_EQ(m.name(), "Pause around Second");

    // modes::Modes::replace drops what the old mode still had queued.
    current(m).audio = {0xB0};
    // The 0xB0 still queued in Second's wrapper is discarded, so only Third's 0xB1 is delivered.
    m.replace(probe("Third", {0xB1}));
    EXPECT_TRUE(m.pending_audio().empty());
    EXPECT_EQ(m.take_audio(), (Bytes{0xB1}));

    current(m).next = modes::ModeChange{modes::change::Quit{}};
    m.tick({});
    EXPECT_TRUE(m.quit_requested());
    // Third was ticked once, by the tick that returned Quit; this later tick does not reach it.
    m.tick({1, 1});
    EXPECT_EQ(current(m).inputs.size(), 1u);  // nothing runs after Quit
}

// Every change but a plain replace installs its mode with
// modes::Modes::replace: the bytes the old mode still had queued are dropped,
// and only the new mode's sound is delivered.
TEST(Modes, ChangesThatOpenAGameOrAMenuDropTheOldModesSound) {
    // Built apart from the table because a PracticeResult is filled field by field and then moved
    // in.
    modes::change::PracticeResult result;
    result.front = front();
    struct Case {
        const char* what;
        modes::ModeChange change;
        std::string_view next;
    };
    Case cases[] = {
        {"new game that cannot load", modes::ModeChange{modes::change::NewGame{unloadable_front()}}, "Title"},
        {"continue without a saved run", modes::ModeChange{modes::change::Continue{front()}}, "Title"},
        {"profile screen", modes::ModeChange{modes::change::ProfileScreen{front(), 0}}, "Profile"},
        {"practice result", modes::ModeChange{std::move(result)}, "Practice"},
        {"practice of a locked stage", modes::ModeChange{modes::change::Practice{front(), false, 2, 3, 0}}, "Practice"},
    };
    // Each case starts from a Title screen with 0xA5 and 0xA6 queued; neither may show up as
    // pending or delivered.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        modes::Modes m(probe("Title", {0xA5, 0xA6}));
        // Each change is moved out of its row; every row is used once.
        current(m).next = std::move(c.change);
        m.tick({});
        EXPECT_EQ(m.name(), c.next);
        EXPECT_TRUE(m.pending_audio().empty());
        const Bytes audio = m.take_audio();
        EXPECT_EQ(std::find(audio.begin(), audio.end(), 0xA5), audio.end());
        EXPECT_EQ(std::find(audio.begin(), audio.end(), 0xA6), audio.end());
    }
}

TEST(Modes, ANewGameStartsARunWithItsLog) {
    modes::Modes m(probe("Title"));
    const auto f = front();
    current(m).next = modes::ModeChange{modes::change::NewGame{f}};
    m.tick({});
    ASSERT_NE(m.game(), nullptr);
    EXPECT_EQ(m.name(), "RoundCard");
    EXPECT_EQ(m.game()->run.id, 1u);
    EXPECT_EQ(m.game()->stage, (stage::id::StageId{1, 1, 0}));
    ASSERT_TRUE(m.log());
    ASSERT_EQ(m.log()->events.size(), 2u);
    EXPECT_EQ(std::get<event::SessionStart>(m.log()->events[0]),
              (event::SessionStart{f.options, f.high_score, f.demo_count}));
    EXPECT_EQ(std::get<event::RunIdentity>(m.log()->events[1]).id, 1u);

    // Every tick logs its input first; the view width when it changes.
    m.set_view_width(398);
    m.set_view_width(398);
    m.tick({3, 1});
    m.menu_event(menu::Scroll{2});
    m.sound_communication(7);
    const auto& log = m.log()->events;
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(std::get<event::ViewWidth>(log[2]).width, 398);
    EXPECT_EQ(std::get<event::Input>(log[3]), (event::Input{3, 1}));
    EXPECT_EQ(std::get<event::MenuInput>(log[4]).event, menu::MenuEvent{menu::Scroll{2}});
    EXPECT_EQ(std::get<event::SoundCommunication>(log[5]).value, 7);
    EXPECT_EQ(m.game()->view_width, 398u);
}

TEST(Modes, ANewGameDropsTheTitlesQueuedSound) {
    modes::Modes m(probe("Title", {0xA5, 0xA6}));
    current(m).next = modes::ModeChange{modes::change::NewGame{front()}};
    m.tick({});
    ASSERT_EQ(m.name(), "RoundCard");
    const Bytes audio = m.take_audio();
    EXPECT_EQ(std::find(audio.begin(), audio.end(), 0xA5), audio.end());
    EXPECT_EQ(std::find(audio.begin(), audio.end(), 0xA6), audio.end());
}

TEST(Modes, ANewGameThatCannotLoadReturnsToTheTitle) {
    const auto f = unloadable_front();
    modes::Modes m(probe("Title"));
    current(m).next = modes::ModeChange{modes::change::NewGame{f}};
    m.tick({});
    EXPECT_EQ(m.name(), "Title");
    EXPECT_EQ(m.game(), nullptr);
    // A failed load is reported through the progress status, not by leaving the title screen.
    EXPECT_FALSE(m.progress().status.empty());
}

TEST(Modes, PracticeOfAnotherPartOpensThePracticeMenu) {
    modes::Modes m(probe("Practice"));
    // Practice{front, false, 1, 1, 1} leaves the Practice menu as the current screen and builds no
    // game.
    current(m).next = modes::ModeChange{modes::change::Practice{front(), false, 1, 1, 1}};
    m.tick({});
    EXPECT_EQ(m.name(), "Practice");
    EXPECT_EQ(m.game(), nullptr);
}

TEST(Modes, SoundAndOptionsReachTheGame) {
    // A Modes built directly around a game queues that stage's music byte at once, and it is the
    // only byte.
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    auto audio = m.take_audio();
    ASSERT_EQ(audio.size(), 1u);  // the stage's music
    EXPECT_EQ(audio[0], m.game()->current_music);
    m.set_options({.level = 2});
    EXPECT_EQ(m.options()->level, 2);
    EXPECT_EQ(m.name(), "Game");
}

TEST(Modes, ADirectGameGetsARunWhenTheProfileIsConnected) {
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    // With no continue file the run still gets id 1, is marked practice, and records its starting
    // shuriken count as round_start_ammo.
    m.enable_progress(std::nullopt, support::game_image());
    ASSERT_NE(m.game(), nullptr);
    EXPECT_EQ(m.game()->run.id, 1u);
    EXPECT_TRUE(m.game()->run.practice);
    EXPECT_EQ(m.game()->run.round_start_ammo, m.game()->combat.status.shurikens);
}

TEST(Modes, ARunOverKeepsItsContinueFileOnlyWhileContinuesRemain) {
    // With game_over set, checkpoint keeps the continue file when one continue remains and deletes
    // it at zero; neither case sets a status.
    for (const std::uint8_t continues : {std::uint8_t{1}, std::uint8_t{0}}) {
        const support::TempDir dir;
        const auto file = dir / "continue.kqs";
        support::write_file(file, "saved");
        auto g = std::make_unique<game::Game>(support::fresh_game());
        g->combat.status.game_over = 1;
        g->continues = continues;
        modes::Modes m(std::move(g));
        m.enable_progress(file, support::game_image());
        m.start_log({true, true, true, true});
        m.checkpoint();
        EXPECT_EQ(std::filesystem::exists(file), continues != 0);
        EXPECT_TRUE(m.progress().status.empty());
    }
}

// The save timer counts up one per tick from 0 and falls back to 0 on tick 300. Lifetime ticks
// stay 0 because this run is practice.
TEST(Modes, TheProfileIsWrittenEvery300Ticks) {
    const support::TempDir dir;
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    m.enable_progress(dir / "continue.kqs", support::game_image());
    ASSERT_EQ(m.profile().save_timer(), 0u);
    for (int t = 1; t < 300; ++t) m.tick({});
    EXPECT_EQ(m.profile().save_timer(), 299u);
    EXPECT_EQ(m.profile().data().lifetime.ticks, 0u) << "a practice run is not credited";
    m.tick({});
    EXPECT_EQ(m.profile().save_timer(), 0u);
}

}  // namespace

namespace {

TEST(Modes, TheProfileAndPracticeChangesBuildTheirScreens) {
    modes::Modes a(probe("Title"));
    // ProfileScreen{front, 1} opens a profile screen whose statistics() reports true.
    current(a).next = modes::ModeChange{modes::change::ProfileScreen{front(), 1}};
    a.tick({});
    const auto* profile_screen = dynamic_cast<const profile::screen::ProfileScreen*>(&a.mode());
    ASSERT_NE(profile_screen, nullptr);
    EXPECT_TRUE(profile_screen->statistics());

    // The title's PRACTICE: no attempt, the choice of kind.
    modes::Modes b(probe("Title"));
    // A PracticeResult with no frames, ticks or key opens the choice of kind with an empty status.
    modes::change::PracticeResult request;
    request.front = front();
    current(b).next = modes::ModeChange{std::move(request)};
    b.tick({});
    const auto* choice = dynamic_cast<const practice::PracticeScreen*>(&b.mode());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->mode(), practice::CHOICE);
    EXPECT_EQ(choice->status(), "");

    // An attempt at 4-1 that ended early: back to its list, on its row.
    modes::Modes c(probe("Game"));
    modes::change::PracticeResult ended;
    ended.front = front();
    ended.frames = std::vector<practice::GhostFrame>(3);
    ended.ticks = 2;
    // Stage 4-1 packed as bytes: 1 + 256 × 4 + 65536 × 1 = 66561. With time_trial set, the list
    // reopens in TIME_TRIAL on row 9, scrolled so that row 3 is at the top.
    ended.key = 1u + 256u * 4u + 65536u * 1u;
    ended.time_trial = true;
    current(c).next = modes::ModeChange{std::move(ended)};
    c.tick({});
    const auto* list = dynamic_cast<const practice::PracticeScreen*>(&c.mode());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mode(), practice::TIME_TRIAL);
    EXPECT_EQ(list->status(), "ATTEMPT ENDED. SELECT A STAGE");
    EXPECT_EQ(list->menu().selected, 9u);
    EXPECT_EQ(list->menu().top, 3u);

    // A locked stage is refused with the kind and stage kept.
    modes::Modes d(probe("Practice"));
    // Stage 2-3 is locked here, so the Explore list stays open with the refusal status and row 5
    // selected.
    current(d).next = modes::ModeChange{modes::change::Practice{front(), false, 2, 3, 0}};
    d.tick({});
    const auto* refused = dynamic_cast<const practice::PracticeScreen*>(&d.mode());
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->mode(), practice::EXPLORE);
    EXPECT_EQ(refused->status(), "COMPLETE THIS STAGE IN NORMAL GAME");
    EXPECT_EQ(refused->menu().selected, 5u);
}

}  // namespace
