// The practice screen on builder images: the choice of kind, the stage list
// and its locks, held keys, the pointer, images without the substage list or
// the music byte, and the picture.

#include "front/practice_screen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/practice/rules.hpp"
#include "support/common/alloc_count.hpp"
#include "support/front/options_fixture.hpp"
#include "support/game/game_fixture.hpp"
#include "support/video/frame_probe.hpp"
#include "support/video/golden.hpp"

namespace {

using input::Button;
using practice::PracticeScreen;
using stage::id::StageId;

// Shorthand for one button's bit mask.
constexpr std::uint16_t m(Button b) { return input::mask(b); }

// The game preset: seven rounds of three substages, and the sound tables.
front_end::Front game_front() { return support::options_screen::front(support::game_image()); }

// Defaults are an empty profile, the choice of kind, no preselected stage and no status line.
std::unique_ptr<PracticeScreen> screen(profile::Data data = {}, std::uint8_t mode = practice::CHOICE,
                                       std::optional<StageId> pre = std::nullopt, std::string_view status = "") {
    return PracticeScreen::create(game_front(), std::move(data), mode, pre, status);
}

// A tick with the buttons held and newly pressed, then a release tick unless the first already
// changed the mode. Either tick's change is returned, so a choice made on the following tick is
// still seen.
std::optional<modes::ModeChange> tap(PracticeScreen& s, std::uint16_t buttons) {
    auto change = s.tick({buttons, buttons});
    if (change) return change;
    return s.tick({});
}
std::optional<modes::ModeChange> tap(PracticeScreen& s, Button b) { return tap(s, m(b)); }

bool to_title(const std::optional<modes::ModeChange>& change) {
    if (!change) return false;
    const auto* r = std::get_if<modes::change::Replace>(&change->value);
    return r && r->next && r->next->name() == "Title";
}

// Null both for no change and for any change that is not a practice choice.
const modes::change::Practice* chosen(const std::optional<modes::ModeChange>& change) {
    return change ? std::get_if<modes::change::Practice>(&change->value) : nullptr;
}

profile::Data completed(std::initializer_list<const char*> keys) {
    profile::Data d;
    for (const char* k : keys) d.completed_stages.insert(k);
    return d;
}

// The music byte is read from the image at 0x5A56 and queued once, and a second take is empty. 21
// stages are seven rounds of three substages. Index 9 is 4-1, after the nine of rounds 1 to 3. The
// choice of kind has two rows. Menu is selected 0, top 0, seven visible rows, the first at y 56,
// 18 pixels each.
TEST(PracticeScreen, OpensWithTheTitleMusicAndEveryStage) {
    auto s = screen();
    EXPECT_EQ(s->name(), "Practice");
    const std::uint8_t music = support::game_image()[0x5A56];
    EXPECT_EQ(s->take_audio(), std::vector<std::uint8_t>{music});
    EXPECT_TRUE(s->take_audio().empty());
    EXPECT_EQ(s->front().music, music);
    ASSERT_EQ(s->stages().size(), 21u);
    EXPECT_EQ(s->stages()[9], (StageId{4, 1, 0}));
    EXPECT_EQ(s->rows(), 2u);
    EXPECT_EQ(s->menu(), (menu::Menu{0, 0, 7, 56, 18}));
}

TEST(PracticeScreen, APreselectedStageIsShownInTheList) {
    struct Case {
        std::optional<StageId> pre;
        std::size_t selected;
        std::size_t top;
    };
    // The top keeps the selected row within seven: 4-1-2 is index 9 with top 3 (9 − 6). 7-3 is
    // index 20 with top 14, the last page. 1-3 fits on the first page. A stage not in the list, or
    // none, gives index 0. The part does not change the index.
    for (const Case& c : {Case{StageId{4, 1, 2}, 9, 3}, Case{StageId{1, 3, 0}, 2, 0}, Case{StageId{7, 3, 0}, 20, 14},
                          Case{StageId{9, 1, 0}, 0, 0}, Case{std::nullopt, 0, 0}}) {
        auto s = screen({}, practice::TIME_TRIAL, c.pre, "STAGE COMPLETE");
        EXPECT_EQ(s->menu().selected, c.selected);
        EXPECT_EQ(s->menu().top, c.top);
        EXPECT_EQ(s->status(), "STAGE COMPLETE");
    }
    // In the choice of kind the cursor stays within its two rows.
    EXPECT_EQ(screen({}, practice::CHOICE, StageId{4, 1, 0})->menu().selected, 1u);
}

TEST(PracticeScreen, ChoosingAKindThenAStage) {
    auto s = screen(completed({"1-1", "2-2"}));
    // Down then Start picks row 1, the time trial, and the list opens at its first row. Jump then
    // chooses 1-1, part 0, as a time trial.
    EXPECT_FALSE(tap(*s, Button::Down));
    EXPECT_FALSE(tap(*s, Button::Start));
    EXPECT_EQ(s->mode(), practice::TIME_TRIAL);
    EXPECT_EQ(s->menu().selected, 0u);
    const auto change_c = tap(*s, Button::Jump);
    const auto* c = chosen(change_c);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->time_trial);
    EXPECT_EQ(c->round, 1);
    EXPECT_EQ(c->substage, 1);
    EXPECT_EQ(c->part, 0);

    // Down with Start chooses the row below: 1-2 is locked.
    auto e = screen(completed({"1-1"}), practice::EXPLORE);
    // Down and Start in one tick move to row 1 first and then try to choose it. 1-2 is not
    // completed, so the choice is refused with the lock message.
    EXPECT_FALSE(tap(*e, static_cast<std::uint16_t>(m(Button::Down) | m(Button::Start))));
    EXPECT_EQ(e->menu().selected, 1u);
    EXPECT_EQ(e->status(), "COMPLETE THIS STAGE IN NORMAL GAME");
    // A move empties the message.
    EXPECT_FALSE(tap(*e, Button::Up));
    EXPECT_EQ(e->status(), "");
    // Attack also chooses, here 1-1 in explore, so not a time trial.
    const auto change_x = tap(*e, Button::Attack);
    const auto* x = chosen(change_x);
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(x->time_trial);
}

TEST(PracticeScreen, ARoundsClearAchievementUnlocksItsStages) {
    profile::Data d;
    // Index 3 stands for round 4, which unlocks every substage of round 4 but none of round 3.
    d.unlocked[3] = 1;  // clear round 4
    EXPECT_TRUE(practice::unlocked(d, {4, 3, 0}));
    EXPECT_FALSE(practice::unlocked(d, {3, 3, 0}));
    auto s = screen(d, practice::EXPLORE, StageId{4, 2, 0});
    const auto change_c = tap(*s, Button::Start);
    const auto* c = chosen(change_c);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->round, 4);
    EXPECT_EQ(c->substage, 2);
}

TEST(PracticeScreen, BackLeavesTheListThenTheScreen) {
    // Ninjutsu and Mode both go back. From the list the screen returns to the choice with the
    // cursor on the row of the kind left (1 for time trial), and the status is cleared. A second
    // press leaves for the Title.
    for (const Button b : {Button::Ninjutsu, Button::Mode}) {
        auto s = screen({}, practice::TIME_TRIAL, StageId{5, 1, 0}, "FINISHED IN 00:10.00");
        EXPECT_FALSE(tap(*s, b));
        EXPECT_EQ(s->mode(), practice::CHOICE);
        EXPECT_EQ(s->menu(), (menu::Menu{1, 0, 7, 56, 18}));
        EXPECT_EQ(s->status(), "");
        EXPECT_TRUE(to_title(tap(*s, b)));
    }
    auto s = screen({}, practice::EXPLORE);
    // Back from explore returns the cursor to row 0, the explore row. A click at (184, 8) in the
    // choice then leads to the Title.
    s->menu_event(menu::Back{});
    EXPECT_FALSE(s->tick({}));
    EXPECT_EQ(s->menu().selected, 0u);
    s->menu_event(menu::Click{184, 8, false});
    EXPECT_TRUE(to_title(s->tick({})));
    // Back beats a pending choice.
    auto t = screen(completed({"1-1"}), practice::EXPLORE);
    // A click on the open stage 1-1 and a Back in the same tick: the Back is taken and no stage is
    // chosen.
    t->menu_event(menu::Click{100, 60, false});
    t->menu_event(menu::Back{});
    EXPECT_FALSE(t->tick({}));
    EXPECT_EQ(t->mode(), practice::CHOICE);
}

TEST(PracticeScreen, UpAndDownWrapAndAHeldKeyRepeatsFromThe24thTickEvery5) {
    auto s = screen({}, practice::EXPLORE);
    (void)tap(*s, Button::Up);
    EXPECT_EQ(s->menu().selected, 20u);
    EXPECT_EQ(s->menu().top, 14u);
    (void)tap(*s, Button::Down);
    EXPECT_EQ(s->menu().selected, 0u);
    EXPECT_EQ(s->menu().top, 0u);

    std::vector<int> moves;
    std::size_t last = 0;
    // Down is newly pressed only at tick 0 and held after that. Moves come at tick 0, at 24, and
    // then every fifth tick.
    for (int t = 0; t < 40; ++t) {
        (void)s->tick({m(Button::Down), t == 0 ? m(Button::Down) : std::uint16_t{0}});
        if (s->menu().selected != last) moves.push_back(t);
        last = s->menu().selected;
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 24, 29, 34, 39}));
}

TEST(PracticeScreen, ThePointerMovesAndAClickChoosesOnTheNextTick) {
    auto s = screen(completed({"1-2"}), practice::EXPLORE);
    // A hover moves the selection at once, without a tick. The +1 puts y inside row 2's 18 pixels.
    s->menu_event(menu::Hover{100, 56 + 18 * 2 + 1});
    EXPECT_EQ(s->menu().selected, 2u);
    EXPECT_FALSE(s->tick({}));
    // A click only marks the choice. It is made on the next tick, here 1-2, which is completed.
    s->menu_event(menu::Click{100, 56 + 18 * 1, false});
    EXPECT_TRUE(s->choose_requested());
    const auto change_c = s->tick({});
    const auto* c = chosen(change_c);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->substage, 2);
    // A locked row clicked sets the message; scrolling keeps it.
    auto l = screen({}, practice::EXPLORE);
    // y 60 is row 0, 1-1, locked in an empty profile. A scroll of 50 stops at the last page, the
    // selection follows to its first row, and the message stays.
    l->menu_event(menu::Click{100, 60, false});
    EXPECT_FALSE(l->tick({}));
    EXPECT_EQ(l->status(), "COMPLETE THIS STAGE IN NORMAL GAME");
    l->menu_event(menu::Scroll{50});
    EXPECT_EQ(l->menu().top, 14u);
    EXPECT_EQ(l->menu().selected, 14u);
    EXPECT_EQ(l->status(), "COMPLETE THIS STAGE IN NORMAL GAME");
}

TEST(PracticeScreen, ImagesWithoutTheSubstageListOrTheMusicByte) {
    auto f = game_front();
    // Too short for $5A56: no music, no stages.
    f.rom = std::make_shared<const std::vector<std::uint8_t>>(0x5A56, std::uint8_t{0});
    auto s = PracticeScreen::create(f, {}, practice::EXPLORE, StageId{2, 1, 0}, "");
    EXPECT_TRUE(s->take_audio().empty());
    EXPECT_FALSE(s->front().music.has_value());
    EXPECT_TRUE(s->stages().empty());
    EXPECT_EQ(s->menu().selected, 0u);
    // With no stages, moves, choices, clicks and drawing all do nothing. The first Mode goes back
    // to the choice of kind and the second to the Title.
    EXPECT_FALSE(tap(*s, Button::Down));
    EXPECT_FALSE(tap(*s, Button::Start));
    s->menu_event(menu::Click{100, 60, false});
    EXPECT_FALSE(s->tick({}));
    render::Frame frame(320);
    s->draw(frame);
    EXPECT_FALSE(tap(*s, Button::Mode));
    EXPECT_TRUE(to_title(tap(*s, Button::Mode)));
}

constexpr render::Color BRIGHT{220, 224, 232}, GOLD{255, 210, 100}, LOCKED{128, 140, 160}, HIGHLIGHT{48, 56, 80};

render::Frame drawn(const PracticeScreen& s) {
    render::Frame frame(320);
    s.draw(frame);
    return frame;
}

using support::count;

// Whether the frame shows `t` at (x, y) as the screen's own text drawing does.
bool shows(const PracticeScreen& s, const render::Frame& f, std::int32_t x, std::int32_t y, std::string_view t,
           render::Color c) {
    // The text is drawn onto a reference cleared to the screen's backdrop. Every pixel the
    // reference paints in c must also be c in the frame, while other pixels of the frame are not
    // checked. The final count fails text that paints nothing.
    render::Frame ref(320);
    ref.clear({8, 12, 24});
    s.text(ref, x, y, t, c);
    for (std::int32_t j = y; j < y + 8; ++j)
        for (std::int32_t i = x; i < x + 8 * static_cast<std::int32_t>(t.size()); ++i) {
            const auto want = support::at(ref, static_cast<std::size_t>(i), static_cast<std::size_t>(j));
            if (want == c && support::at(f, static_cast<std::size_t>(i), static_cast<std::size_t>(j)) != c)
                return false;
        }
    return count(ref, x, y, 8 * static_cast<std::int32_t>(t.size()), 8, c) > 0;
}

TEST(PracticeScreenDrawing, BestTimesLocksAndArrows) {
    profile::Data d = completed({"3-1", "3-2"});
    // A record is valid only with ticks + 1 ghost samples, so "bad" is shown as dashes. 3661 ticks
    // is 61 × 60 + 1, shown as 01:01.01, one sixtieth of a second cut to hundredths.
    practice::Record good{3661, std::vector<practice::GhostFrame>(3662)};
    practice::Record bad{3661, std::vector<practice::GhostFrame>(3661)};  // not ticks + 1 samples
    d.time_trials["3-1"] = good;
    d.time_trials["3-2"] = bad;
    auto s = screen(d, practice::TIME_TRIAL, StageId{3, 2, 0});
    // 3-2 is index 7. With top 1 it is the seventh and last visible row.
    EXPECT_EQ(s->menu().top, 1u);
    const auto f = drawn(*s);
    // 3-2 (index 7) is the last visible row, 3-1 above it.
    const std::int32_t row31 = 56 + 18 * 5 + 5, row32 = 56 + 18 * 6 + 5;
    EXPECT_TRUE(shows(*s, f, 28, row31, "STAGE 3-1", BRIGHT));
    EXPECT_TRUE(shows(*s, f, 288 - 64, row31, "01:01.01", BRIGHT));
    EXPECT_TRUE(shows(*s, f, 288 - 64, row32, "--:--.--", BRIGHT));
    // With top 1, visible rows 0 and 1 are 1-2 and 1-3, neither completed, so they are dimmed and
    // marked LOCKED.
    EXPECT_TRUE(shows(*s, f, 28, 56 + 5, "STAGE 1-2", LOCKED));
    EXPECT_TRUE(shows(*s, f, 28, 56 + 18 + 5, "STAGE 1-3", LOCKED));
    EXPECT_TRUE(shows(*s, f, 288 - 48, 56 + 5, "LOCKED", LOCKED));
    // Both arrows show because there are rows above the top and below the seventh visible row.
    EXPECT_TRUE(shows(*s, f, 280, 46, "^", BRIGHT));
    EXPECT_TRUE(shows(*s, f, 280, 184, "V", BRIGHT));
    EXPECT_TRUE(shows(*s, f, 24, 36, "STAGE              BEST TIME", BRIGHT));
    EXPECT_TRUE(shows(*s, f, 24, 196, "RACE YOUR BEST GHOST. START: RACE", GOLD));
    // The highlight strip beside the selected row is 4 pixels wide and 18 high, so 72 pixels.
    EXPECT_EQ(count(f, 22, 56 + 18 * 6, 4, 18, HIGHLIGHT), 72);
}

TEST(PracticeScreenDrawing, TheHintIsCutAt34Characters) {
    const std::string status = "THE LOAD FAILED: " + std::string(40, 'Z');
    auto s = screen({}, practice::EXPLORE, std::nullopt, status);
    const auto f = drawn(*s);
    // 34 characters fit from x 24, and the 35th cell stays empty.
    EXPECT_TRUE(shows(*s, f, 24, 196, std::string_view(status).substr(0, 34), GOLD));
    EXPECT_EQ(count(f, 24 + 8 * 34, 196, 8, 8, GOLD), 0);
    // A character of several bytes is one character: its bytes are drawn
    // from its cell on and the next one starts a cell further on.
    auto u = screen({}, practice::EXPLORE, std::nullopt, "\xC3\xA9" + std::string(40, 'Y'));
    const auto g = drawn(*u);
    EXPECT_EQ(count(g, 24 + 8 * 34, 196, 8, 8, GOLD), 0);
    EXPECT_GT(count(g, 24 + 8 * 33, 196, 8, 8, GOLD), 0);
}

TEST(PracticeScreenDrawing, Pictures) {
    struct Golden {
        const char* name;
        std::uint8_t mode;
        std::optional<StageId> pre;
        std::string status;
        std::uint64_t checksum;
    };
    profile::Data d = completed({"1-1", "1-2", "2-1"});
    d.time_trials["1-1"] = practice::Record{600, std::vector<practice::GhostFrame>(601)};
    // Each picture's checksum is compared with its stored golden under the given name.
    for (const Golden& g : {Golden{"practice_choice", practice::CHOICE, std::nullopt, "", 0xa03f439a8ea04dc8ULL},
                            Golden{"practice_time_trial", practice::TIME_TRIAL, StageId{2, 1, 0}, "NEW BEST! 00:10.00",
                                   0x45b09827632fa456ULL},
                            Golden{"practice_explore", practice::EXPLORE, StageId{6, 2, 0}, "", 0x98254da5cedf1369ULL}}) {
        auto s = screen(d, g.mode, g.pre, g.status);
        support::expect_golden(drawn(*s), g.checksum, g.name);
    }
}

TEST(PracticeScreenDrawing, DrawingAndTickingAllocateNothing) {
    profile::Data d = completed({"1-1"});
    d.time_trials["1-1"] = practice::Record{600, std::vector<practice::GhostFrame>(601)};
    auto s = screen(d, practice::TIME_TRIAL);
    // Width 398, unlike the other frames. The draw before counting sets up buffers made on first
    // use.
    render::Frame frame(398);
    s->draw(frame);
    support::AllocationCount allocations;
    for (int t = 0; t < 30; ++t) {
        (void)s->tick({m(Button::Down), t == 0 ? m(Button::Down) : std::uint16_t{0}});
        s->draw(frame);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
