// The round screens as a mode: the states and their timings with and without
// skips, what each entry hands back (the next substage, the next round after
// tally and card, the ending, the held game), the music and counting sound,
// the round flags, and the pictures of each state.

#include "front/round_screens.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <memory>
#include <vector>

#include "cart/addresses.hpp"
#include "cart/stage/sections.hpp"
#include "front/ending.hpp"
#include "front/screens.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/round_screens.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"
#include "support/front/round_screens_fixture.hpp"
#include "support/video/frame_probe.hpp"

namespace {

namespace fx = support::round_screens;
using round_screens::StageClear;
using Image = std::vector<std::uint8_t>;

constexpr input::Input NONE{};
constexpr render::Color BLACK{0, 0, 0};

// First byte of music row `row`, rows 16 bytes apart from MUSIC_ROWS, so row 10 sits at MUSIC_ROWS
// + 160; the tally expects row 10 and the card row 9.
std::uint8_t music_row(std::uint8_t row) { return fx::short_image()[rom::address::MUSIC_ROWS + 16u * row]; }

using fx::screen;

// Health 8 of 8 and two ninjutsu casts: 30000, 10000, 4000, 10000 and 50000.
std::unique_ptr<game::Game> worked_example(const Image& image, stage::id::StageId stage) {
    // These bonuses sum to 104000, counted at 1000 a tick over the 104 ticks of state 3.
    auto g = fx::boxed_game(image, stage);
    g->combat.status.health = g->combat.status.full_health = 8;
    g->combat.weapons.ninjutsu = 2;
    return g;
}

struct Outcome {
    std::map<std::uint16_t, std::uint32_t> lengths;  // ticks spent in each state
    // The mode's name as last seen on a tick begun in that state.
    std::map<std::uint16_t, std::string> names;
    // The hand-over that ended the run, empty if the limit ran out.
    std::optional<modes::ModeChange> change;
    // Every tick's audio bytes, in order.
    std::vector<std::uint8_t> audio;
};

// Ticks the screen until it hands something over; `input` gives the buttons
// of the n-th tick (from 0) of a state.
template <class Input>
Outcome run(std::unique_ptr<modes::Mode>& m, Input input, std::uint32_t limit = 5000) {
    Outcome out;
    std::uint16_t state = screen(m).state();
    std::uint32_t in_state = 0;
    for (std::uint32_t t = 0; t < limit; ++t) {
        out.names[state] = std::string(m->name());
        // The input function is asked for the buttons before the tick runs.
        auto change = m->tick(input(state, in_state));
        auto bytes = m->take_audio();
        out.audio.insert(out.audio.end(), bytes.begin(), bytes.end());
        // A tick counts for the state it began in, so the tick that moves on is the old state's
        // last.
        ++out.lengths[state];
        ++in_state;
        if (change) {
            out.change = std::move(change);
            return out;
        }
        // The state is read again after each tick; in_state restarts at 0 so a state's first tick
        // gets n == 0.
        if (screen(m).state() != state) {
            state = screen(m).state();
            in_state = 0;
        }
    }
    // Running out of ticks fails the test but still returns what was gathered, with change empty.
    ADD_FAILURE() << "no hand-over within " << limit << " ticks";
    return out;
}

Outcome run_plain(std::unique_ptr<modes::Mode>& m) {
    return run(m, [](std::uint16_t, std::uint32_t) { return NONE; });
}

// Gives the next mode of a Replace hand-over; r.change must be set, and any other kind of change
// throws logic_error.
modes::Mode& replaced(const Outcome& r) {
    const auto* replace = std::get_if<modes::change::Replace>(&r.change->value);
    if (!replace) throw std::logic_error("not a replace");
    return *replace->next;
}

TEST(RoundScreens, TimingsWithAndWithoutSkips) {
    // JUMP and NINJUTSU set both words while HELD_START sets only the first, and the held case
    // keeps every timing: only the second word skips.
    constexpr input::Input JUMP{0x10, 0x10};
    constexpr input::Input NINJUTSU{0x80, 0x80};
    constexpr input::Input HELD_START{0x40, 0};
    struct Case {
        const char* label;
        input::Input first_tick;  // on the first tick of every state
        std::map<std::uint16_t, std::uint32_t> lengths;  // state 7 checked apart
    };
    // Without a skip the states last 14, 140, 119, 104, 137, 14 and 641 ticks; a skip on a state's
    // first tick ends states 1, 2, 4 and 6 on that tick, while 0, 3 and 5 run their full length.
    const std::vector<Case> cases{
        {"no buttons", NONE, {{0, 14}, {1, 140}, {2, 119}, {3, 104}, {4, 137}, {5, 14}, {6, 641}}},
        {"held Start", HELD_START, {{0, 14}, {1, 140}, {2, 119}, {3, 104}, {4, 137}, {5, 14}, {6, 641}}},
        {"Jump pressed", JUMP, {{0, 14}, {1, 1}, {2, 1}, {3, 104}, {4, 1}, {5, 14}, {6, 1}}},
        {"Ninjutsu pressed", NINJUTSU, {{0, 14}, {1, 1}, {2, 1}, {3, 104}, {4, 1}, {5, 14}, {6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto m = StageClear::suspend(worked_example(fx::short_image(), {1, 1, 1}));
        const Outcome r = run(m, [&](std::uint16_t, std::uint32_t n) { return n == 0 ? c.first_tick : NONE; });
        for (const auto& [state, length] : c.lengths) EXPECT_EQ(r.lengths.at(state), length) << "state " << state;
        // State 7 may last 53 to 56 ticks.
        EXPECT_GE(r.lengths.at(7), 53u);
        EXPECT_LE(r.lengths.at(7), 56u);
        // State 0 still reports "Game"; the tally states report "RoundClear".
        EXPECT_EQ(r.names.at(0), "Game");
        for (std::uint16_t s = 1; s <= 5; ++s) EXPECT_EQ(r.names.at(s), "RoundClear");
        EXPECT_EQ(r.names.at(6), "RoundCard");
        EXPECT_EQ(r.names.at(7), "RoundCard");
        ASSERT_TRUE(r.change);
        const game::Game* next = replaced(r).game();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(replaced(r).name(), "Game");
        // Stage 1-1-1 is followed by round 2's first stage, 2-1-0, entered with a fade in from 0.
        EXPECT_EQ(next->stage, (stage::id::StageId{2, 1, 0}));
        EXPECT_EQ(next->entered_fade, render::Fade::In(0));
    }
}

TEST(RoundScreens, FadesStepEveryTickExceptOnTheCardEveryFourth) {
    auto m = StageClear::suspend(fx::boxed_game(fx::short_image(), {1, 1, 1}));
    StageClear& s = screen(m);
    EXPECT_EQ(s.fade(), render::Fade::Out(0));
    // State 0 fades out one step a tick, 1 to 13.
    for (std::uint8_t t = 1; t <= 13; ++t) {
        ASSERT_FALSE(m->tick(NONE));
        EXPECT_EQ(s.fade(), render::Fade::Out(t));
    }
    // Tick 14 enters state 1 and restarts the fade as a fade in from 0.
    ASSERT_FALSE(m->tick(NONE));
    EXPECT_EQ(s.state(), 1);
    EXPECT_EQ(s.fade(), render::Fade::In(0));

    auto card = StageClear::round_card(fx::boxed_game(fx::short_image(), {1, 1, 0}));
    // The card's fade steps every fourth tick: ticks 1 to 3 at In(0), 4 at In(1), 12 at In(3).
    for (std::uint32_t t = 1; t <= 12; ++t) {
        ASSERT_FALSE(card->tick(NONE));
        EXPECT_EQ(screen(card).fade(), render::Fade::In(static_cast<std::uint8_t>(t / 4)));
    }
}

TEST(RoundScreens, ASubstageInTheSameRoundFollowsTheFadeWithNoTallyOrCard) {
    auto g = fx::boxed_game(fx::full_image(), {1, 1, 1});
    // The thrown and damaged flags are set to see them survive into 1-2, and queued audio is
    // cleared so any byte after it comes from the screens.
    g->threw = true;
    g->damaged = true;
    (void)g->take_audio();
    auto m = StageClear::suspend(std::move(g));
    const Outcome r = run_plain(m);
    // Only state 0 runs, 14 ticks, before 1-1-1 gives way to 1-2-0.
    EXPECT_EQ(r.lengths.size(), 1u);
    EXPECT_EQ(r.lengths.at(0), 14u);
    EXPECT_TRUE(r.audio.empty()) << "no music of the round screens";
    const game::Game* next = replaced(r).game();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->stage, (stage::id::StageId{1, 2, 0}));
    EXPECT_EQ(next->entered_fade, render::Fade::In(0));
    EXPECT_TRUE(next->threw) << "a round's flags last through its substages";
    EXPECT_FALSE(next->used_magic);
    EXPECT_TRUE(next->damaged);
}

TEST(RoundScreens, AfterTheFinalRoundTheEndingFollowsTheFade) {
    // Stage 2-3 ends the run: stage() is empty, only state 0 runs, and the Ending holds no game.
    auto m = StageClear::suspend(fx::boxed_game(fx::short_image(), {2, 3, 0}));
    EXPECT_FALSE(screen(m).stage());
    const Outcome r = run_plain(m);
    EXPECT_EQ(r.lengths.at(0), 14u);
    EXPECT_EQ(r.lengths.size(), 1u);
    EXPECT_EQ(replaced(r).name(), "Ending");
    EXPECT_EQ(replaced(r).game(), nullptr);
}

// The image with the first substage of round r (from 1) holding no sections.
Image without_sections(const Image& from, unsigned r, unsigned substage) {
    Image image = from;
    // r and substage count from 1 while sections() takes indices from 0; a read failure throws
    // with its message.
    const auto sections = stage::sections::sections(image, r - 1, substage - 1);
    if (!sections) throw std::logic_error(sections.error());
    // The word two bytes before the first section's address becomes 0; the cases below expect
    // "invalid section count" from it.
    support::put_word(image, sections->front().address - 2, 0);
    support::force_release_crc(image);
    return image;
}

// A next stage that cannot be loaded is reported with the loader's message,
// the front end going on from the game; the run is not taken as finished.
TEST(RoundScreens, ANextStageThatCannotBeLoadedIsReportedNotTheEnding) {
    struct Case {
        const char* what;
        Image image;
        stage::id::StageId from;
        bool card;  // a next round shows its tally and card first
    };
    const Case cases[] = {
        {"next round", without_sections(fx::short_image(), 2, 1), {1, 1, 0}, true},
        {"next substage", without_sections(fx::full_image(), 1, 2), {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = game::Game::load_stage(c.image, c.from);
        ASSERT_TRUE(loaded) << loaded.error();
        loaded->combat.status.stage_score = 34567;
        auto m = StageClear::suspend(std::make_unique<game::Game>(*std::move(loaded)));
        // Start pressed on each state's first tick skips all that can be skipped, so state 6 lasts
        // one tick when a next round follows.
        const Outcome r = run(m, [](std::uint16_t, std::uint32_t n) { return n == 0 ? input::Input{0x40, 0x40} : NONE; });
        EXPECT_EQ(r.lengths.count(6), c.card ? 1u : 0u);
        // Checked against the message and the game the screen still holds.
        fx::expect_load_failed(r.change, "invalid section count", *m->game());
    }
}

// A run walked to its stage clear through the game's ticks, the continue
// file connected as on the desktop: the next round cannot load, the title
// opens at its menu with the message on its status line, and the saved run
// stays on disk for a continue.
TEST(RoundScreens, ARunWhoseNextRoundCannotLoadKeepsItsContinueFile) {
    // Round 2's first stage cannot load.
    Image image = without_sections(fx::short_image(), 2, 1);
    // 1-1's last part ends a few steps from its start.
    const auto sections = stage::sections::sections(image, 0, 0);
    ASSERT_TRUE(sections && sections->size() == 2);
    const auto& last = (*sections)[1];
    support::put_word(image, last.address + 2 * 5, static_cast<std::uint16_t>(last.decoded(2) + 60));
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, {1, 1, 1});
    ASSERT_TRUE(loaded) << loaded.error();

    support::TempDir dir;
    const std::filesystem::path file = dir / "continue.kqs";
    modes::Modes m(std::make_unique<game::Game>(*std::move(loaded)));
    // The continue file, in a temporary directory, is bound to the run before logging starts.
    m.enable_progress(file, image);
    m.start_log({true, true, true, true});
    constexpr std::uint16_t RIGHT = 0x02, START = 0x40;
    bool cleared = false;
    // At most 3000 ticks are allowed to reach the title.
    for (int t = 0; t < 3000 && m.name() != "Title"; ++t) {
        // Right until the stage is cleared, then Start on every other tick
        // through the tally and the card.
        const bool screens = m.name() != "Game";
        // cleared latches once any mode other than the game runs.
        cleared = cleared || screens;
        // Right is held through play and reported pressed only on tick 0.
        input::Input in = cleared ? input::Input{} : input::Input{RIGHT, t == 0 ? RIGHT : std::uint16_t{0}};
        // Start on even ticks only, released on odd ones, so each is a fresh press.
        if (screens && t % 2 == 0) in = {START, START};
        m.tick(in);
        m.take_audio();
    }
    ASSERT_TRUE(cleared);
    ASSERT_EQ(m.name(), "Title");
    // The title gets the message, and the saved run is still held and on disk.
    EXPECT_EQ(m.progress().status, "invalid section count");
    EXPECT_TRUE(m.progress().saved.has_value());
    EXPECT_TRUE(std::filesystem::exists(file));
    m.tick(NONE);
    // One more tick shows the status in capitals on the title's own state.
    EXPECT_EQ(dynamic_cast<const front_end::Title&>(m.mode()).state().status, "INVALID SECTION COUNT");
}

TEST(RoundScreens, TheRoundCardGivesTheSameGameBackFadingInWithItsMusic) {
    auto g = fx::boxed_game(fx::short_image(), {1, 1, 0});
    (void)g->take_audio();
    // Queued audio and pending music are cleared so the card's own bytes and the music it sets can
    // be seen.
    g->pending_music.reset();
    const game::Game* held = g.get();
    auto m = StageClear::round_card(std::move(g));
    EXPECT_EQ(m->name(), "RoundCard");
    EXPECT_EQ(screen(m).state(), 6);
    // The card begins in state 6 with timer 641, on the same stage.
    EXPECT_EQ(screen(m).timer(), 641);
    EXPECT_EQ(screen(m).stage(), (stage::id::StageId{1, 1, 0}));
    // Creating the card queues music row 9 at once.
    EXPECT_EQ(m->take_audio(), std::vector<std::uint8_t>{music_row(9)});
    const Outcome r = run_plain(m);
    EXPECT_EQ(r.lengths.at(6), 641u);
    auto& back = replaced(r);
    // The very game passed in comes back, with a fade in from 0 and its current music pending
    // again.
    ASSERT_EQ(back.game(), held);
    EXPECT_EQ(held->entered_fade, render::Fade::In(0));
    ASSERT_TRUE(held->pending_music);
    EXPECT_EQ(*held->pending_music, held->current_music);
}

TEST(RoundScreens, MusicRowsAndTheCountingSound) {
    auto m = StageClear::suspend(worked_example(fx::short_image(), {1, 1, 1}));
    (void)m->take_audio();
    const std::uint8_t count_sound = fx::short_image()[round_screens::COUNT_SOUND];
    std::map<std::uint16_t, std::vector<std::uint8_t>> by_state;
    std::vector<std::uint32_t> count_ticks;
    for (std::uint32_t t = 0; t < 2000 && screen(m).state() < 7; ++t) {
        ASSERT_FALSE(m->tick(NONE));
        const auto bytes = m->take_audio();
        // Audio is filed under the state a tick ends in, so the tally music from the tick entering
        // state 1 lands under state 1.
        by_state[screen(m).state()].insert(by_state[screen(m).state()].end(), bytes.begin(), bytes.end());
        // State 4 is included since the tick that finishes the count already reports state 4.
        if (screen(m).state() >= 3 && screen(m).state() <= 4 && !bytes.empty() && bytes.back() == count_sound)
            count_ticks.push_back(screen(m).ticks());
    }
    EXPECT_EQ(by_state[1], std::vector<std::uint8_t>{music_row(10)});
    EXPECT_EQ(by_state[6], std::vector<std::uint8_t>{music_row(9)});
    // 104 counting ticks from tick 274: a sound on each multiple of 8.
    ASSERT_FALSE(count_ticks.empty());
    for (const std::uint32_t t : count_ticks) EXPECT_EQ(t % 8, 0u);
    // 104 counting ticks on an 8-tick beat give 13 sounds.
    EXPECT_EQ(count_ticks.size(), 13u);
}

TEST(RoundScreens, TheRoundFlagsClearAfterTheTallyAndTheHeldGamesBytesComeFirst) {
    auto g = worked_example(fx::short_image(), {1, 1, 1});
    g->threw = g->used_magic = g->damaged = true;
    auto m = StageClear::suspend(std::move(g));
    while (screen(m).state() < 5) ASSERT_FALSE(m->tick(input::Input{0xF0, 0xF0}));
    // Pressing 0xF0 on every tick skips through to state 5, where the flags are still set.
    EXPECT_TRUE(m->game()->threw);
    while (screen(m).state() < 6) ASSERT_FALSE(m->tick(NONE));
    // Entering state 6 clears all three flags.
    EXPECT_FALSE(m->game()->threw);
    EXPECT_FALSE(m->game()->used_magic);
    EXPECT_FALSE(m->game()->damaged);

    (void)m->take_audio();
    m->game_mut()->extend_cues(0xA0);
    m->sound_communication(1);  // the game's own rule: the resumed music becomes pending
    const std::uint8_t resumed = fx::short_image()[game::RESUME_MUSIC];
    const auto audio = m->take_audio();
    // The resumed music comes first although the cue was queued before it.
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0], resumed);
    EXPECT_EQ(audio[1], 0xA0);
}

// Options set on the card reach the held game; the music gain is 1.0 and no checkpoint is asked
// for.
TEST(RoundScreens, OptionsGoToTheHeldGame) {
    auto m = StageClear::round_card(fx::boxed_game(fx::short_image(), {1, 1, 0}));
    options::GameOptions o;
    o.level = 2;
    o.shurikens = 3;
    m->set_options(o);
    EXPECT_EQ(m->game()->game_options, o);
    EXPECT_EQ(m->options(), o);
    EXPECT_EQ(m->music_gain(), 1.0);
    EXPECT_FALSE(m->checkpoint_requested());
}

TEST(RoundScreens, WithoutAGameTheScreenIsBlackAndHandsNothingOver) {
    std::vector<std::unique_ptr<modes::Mode>> screens;
    // Both entries accept a null game.
    screens.push_back(StageClear::suspend(nullptr));
    screens.push_back(StageClear::round_card(nullptr));
    for (auto& m : screens) {
        // 800 ticks with 0xF0 in both words never hand anything over.
        for (int t = 0; t < 800; ++t) ASSERT_FALSE(m->tick(input::Input{0xF0, 0xF0}));
        EXPECT_EQ(m->game(), nullptr);
        EXPECT_FALSE(m->options());
        render::Frame frame;
        // The frame is filled with (9, 9, 9) first, so the black must come from draw.
        frame.clear(render::Color{9, 9, 9});
        m->draw(frame);
        EXPECT_EQ(support::count(frame, 0, 0, render::WIDTH, render::HEIGHT, BLACK), render::WIDTH * render::HEIGHT);
        EXPECT_TRUE(m->take_audio().empty());
    }
}

TEST(RoundScreens, TheModeStackWrapsAClearedGameAndLoadsTheNextSubstage) {
    auto g = fx::boxed_game(fx::full_image(), {1, 1, 1});
    g->flags |= game::STAGE_CLEAR;
    modes::Modes m(std::move(g));
    // The first tick leaves the mode named "Game" and on 1-1-1.
    m.tick(NONE);
    EXPECT_EQ(m.name(), "Game");
    ASSERT_NE(m.game(), nullptr);
    EXPECT_EQ(m.game()->stage, (stage::id::StageId{1, 1, 1}));
    // 14 more ticks, the length of state 0, bring the game onto 1-2-0.
    for (int t = 0; t < 14; ++t) m.tick(NONE);
    ASSERT_NE(m.game(), nullptr);
    EXPECT_EQ(m.game()->stage, (stage::id::StageId{1, 2, 0}));
}

TEST(RoundScreens, TickingTheTallyAndTheCardAllocatesNothing) {
    auto m = StageClear::suspend(worked_example(fx::short_image(), {1, 1, 1}));
    while (screen(m).state() < 3) ASSERT_FALSE(m->tick(NONE));
    {
        // The count covers only this scope: the whole of state 3 must allocate nothing.
        const support::AllocationCount count;
        while (screen(m).state() == 3) ASSERT_FALSE(m->tick(NONE));
        EXPECT_EQ(count.count(), 0u) << "counting";
    }
    while (screen(m).state() < 6) ASSERT_FALSE(m->tick(NONE));
    (void)m->take_audio();
    {
        const support::AllocationCount count;
        // 600 ticks stay inside the card's 641-tick state 6.
        for (int t = 0; t < 600; ++t) ASSERT_FALSE(m->tick(NONE));
        EXPECT_EQ(count.count(), 0u) << "the card";
    }
}

}  // namespace
