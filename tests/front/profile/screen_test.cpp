// The achievements and statistics screen over a copy of a profile: tabs and
// their cursors, held keys, the pointer, the store's status, and the picture.

#include "front/profile/screen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/profile/achievements.hpp"
#include "support/common/alloc_count.hpp"
#include "support/front/options_fixture.hpp"
#include "support/video/frame_probe.hpp"
#include "support/video/golden.hpp"

namespace {

using input::Button;
using profile::screen::ProfileScreen;

// Turns a button into the bit it sets in the held and pressed words passed to tick.
constexpr std::uint16_t m(Button b) { return input::mask(b); }

// Builds the screen over the shared options fixture. By default it has an empty profile, no store
// status and the achievements view.
std::unique_ptr<ProfileScreen> screen(profile::Data data = {}, std::string_view status = "",
                                      bool statistics = false) {
    return ProfileScreen::create(support::options_screen::front(), std::move(data), status, statistics);
}

// Presses and releases within two ticks, so a tap never reaches the held-key repeat that starts on
// the 20th tick.
void tap(ProfileScreen& s, Button b) {
    (void)s.tick({m(b), m(b)});
    (void)s.tick({});
}

// True only for a Replace change whose next mode is named Title.
bool leaves_to_title(const std::optional<modes::ModeChange>& change) {
    if (!change) return false;
    const auto* r = std::get_if<modes::change::Replace>(&change->value);
    return r && r->next && r->next->name() == "Title";
}

// Any nonzero value marks an index as unlocked, so these cases give the same timestamp to every
// index.
profile::Data unlocked(std::initializer_list<std::uint64_t> indices) {
    profile::Data d;
    for (auto i : indices) d.unlocked[i] = 1700000000;
    return d;
}

// Unlocks all 49 rows that the ALL filter lists, which leaves the LOCKED filter empty.
profile::Data all_unlocked() {
    profile::Data d;
    for (std::uint64_t i = 0; i < 49; ++i) d.unlocked[i] = 1;
    return d;
}

profile::Data with_run(bool practice) {
    profile::Data d;
    d.last_run = profile::Run{};
    d.last_run->practice = practice;
    return d;
}

// Views compare as {selected, top, visible, y, row height}. Achievements show 7 rows from y 56,
// statistics show 6 rows from y 68, and both use 12-pixel rows. Statistics open on tab 1 only when
// the last run was practice.
TEST(ProfileScreen, OpensWithTheCursorsTabAndPaneTheProfileCalls) {
    struct Case {
        const char* name;
        profile::Data data;
        std::string status;
        bool statistics;
        std::size_t tab;
        std::size_t visible;
        std::int32_t y;
    };
    const std::vector<Case> cases{
        {"achievements", with_run(true), "", false, 0, 7, 56},
        {"statistics, no run", {}, "", true, 0, 6, 68},
        {"statistics after a standard run", with_run(false), "", true, 0, 6, 68},
        {"statistics after a practice run", with_run(true), "PROFILE DAMAGED - FILE PRESERVED", true, 1, 6, 68},
    };
    for (const Case& c : cases) {
        auto s = screen(c.data, c.status, c.statistics);
        EXPECT_EQ(s->name(), "Profile") << c.name;
        EXPECT_EQ(s->tab(), c.tab) << c.name;
        // The details pane opens at start exactly when the store reported a status.
        EXPECT_EQ(s->show_details(), !c.status.empty()) << c.name;
        EXPECT_FALSE(s->pointer().valid) << c.name;
        for (const menu::Menu& v : s->views()) EXPECT_EQ(v, (menu::Menu{0, 0, c.visible, c.y, 12})) << c.name;
        EXPECT_TRUE(s->take_audio().empty()) << c.name;
    }
}

// 49 rows in ALL, 49-3 = 46 in LOCKED, and the 3 keys in UNLOCKED in table order. Key 77 shows in
// neither list.
TEST(ProfileScreen, FiltersListAchievementsByTheirUnlockKey) {
    profile::Data d = unlocked({0, 5, 48});
    d.unlocked[77] = 1;  // a key past the table counts for no row
    auto s = screen(d);
    EXPECT_EQ(s->achievements().size, 49u);
    s->change_tab(1);
    EXPECT_EQ(s->achievements().size, 46u);
    EXPECT_EQ(s->achievements()[0], 1u);
    s->change_tab(2);
    const auto list = s->achievements();
    ASSERT_EQ(list.size, 3u);
    EXPECT_EQ(list[0], 0u);
    EXPECT_EQ(list[1], 5u);
    EXPECT_EQ(list[2], 48u);
}

// Start, Ninjutsu and Mode leave in the same tick even when Down is pressed with them. Back and
// clicks on the back label only set a request that the next tick acts on; x 183 lies just outside
// the label.
TEST(ProfileScreen, LeavesAtOnceOnStartNinjutsuOrModeAndOnTheNextTickForBack) {
    for (const Button b : {Button::Start, Button::Ninjutsu, Button::Mode}) {
        auto s = screen();
        const auto both = static_cast<std::uint16_t>(m(b) | m(Button::Down));
        EXPECT_TRUE(leaves_to_title(s->tick({both, both})));
    }
    for (const menu::MenuEvent e : {menu::MenuEvent{menu::Back{}}, menu::MenuEvent{menu::Click{184, 4, false}},
                                     menu::MenuEvent{menu::Click{303, 23, true}}}) {
        auto s = screen();
        s->menu_event(e);
        EXPECT_TRUE(s->back_requested());
        EXPECT_TRUE(leaves_to_title(s->tick({})));
    }
    auto s = screen();
    s->menu_event(menu::Click{183, 10, false});
    EXPECT_FALSE(s->back_requested());
}

// Left from tab 0 wraps to 2 and Right from 2 wraps to 0. Without a status, Jump and Attack also
// step the tabs; with one, Jump closes the pane and Attack opens it while the tab stays put.
TEST(ProfileScreen, TabsWrapAndTheBKeysToggleThePaneWhileTheStoreReportsAStatus) {
    auto s = screen();
    tap(*s, Button::Left);
    EXPECT_EQ(s->tab(), 2u);
    tap(*s, Button::Right);
    EXPECT_EQ(s->tab(), 0u);
    tap(*s, Button::Jump);
    EXPECT_EQ(s->tab(), 1u);
    tap(*s, Button::Attack);
    EXPECT_EQ(s->tab(), 2u);

    auto e = screen({}, "PROFILE SAVE ERROR: disk full");
    EXPECT_TRUE(e->show_details());
    tap(*e, Button::Jump);
    EXPECT_EQ(e->tab(), 0u);
    EXPECT_FALSE(e->show_details());
    tap(*e, Button::Attack);
    EXPECT_TRUE(e->show_details());
    tap(*e, Button::Right);  // a tab change closes the pane
    EXPECT_EQ(e->tab(), 1u);
    EXPECT_FALSE(e->show_details());
}

// Nine Downs with 7 rows shown give top 9-7+1 = 3. On statistics, 7 Downs with 6 shown carry
// selected 7 and top 2 over to tab 1, while tab 2 keeps its own cursor at 0.
TEST(ProfileScreen, EachFilterKeepsItsCursorWhileStandardAndPracticeShareOne) {
    auto s = screen(unlocked({1, 2}));
    for (int i = 0; i < 9; ++i) tap(*s, Button::Down);
    EXPECT_EQ(s->views()[0].selected, 9u);
    EXPECT_EQ(s->views()[0].top, 3u);
    tap(*s, Button::Right);
    EXPECT_EQ(s->views()[1].selected, 0u);
    tap(*s, Button::Left);
    EXPECT_EQ(s->views()[0], (menu::Menu{9, 3, 7, 56, 12}));

    auto st = screen({}, "", true);
    for (int i = 0; i < 7; ++i) tap(*st, Button::Down);
    tap(*st, Button::Right);
    EXPECT_EQ(st->tab(), 1u);
    EXPECT_EQ(st->views()[1].selected, 7u);
    EXPECT_EQ(st->views()[1].top, 2u);
    tap(*st, Button::Right);
    EXPECT_EQ(st->views()[2].selected, 0u);
}

// Five Ups from row 0 wrap to 48, 47, 46, 45 and then 44. A trip through UNLOCKED leaves ALL's
// cursor at 44.
TEST(ProfileScreen, AChangeOfFilterPullsTheSelectionBackIntoTheShorterList) {
    auto s = screen(unlocked({3, 4}));
    for (int i = 0; i < 5; ++i) tap(*s, Button::Up);  // wraps to row 44
    EXPECT_EQ(s->views()[0].selected, 44u);
    s->change_tab(2);
    s->change_tab(0);
    EXPECT_EQ(s->views()[0].selected, 44u);
    // UNLOCKED's own cursor was moved on ALL's rows before it had two.
    auto t = screen(unlocked({3, 4}));
    t->change_tab(2);
    tap(*t, Button::Up);
    EXPECT_EQ(t->views()[2].selected, 1u);
}

// Up from row 0 of 10 statistics rows wraps to 9 with top 9-6+1 = 4, and Down wraps back to 0. Tab
// 2 has 7 rows, so Up wraps there to 6.
TEST(ProfileScreen, UpAndDownWrapAroundTheList) {
    auto s = screen({}, "", true);
    tap(*s, Button::Up);
    EXPECT_EQ(s->views()[0], (menu::Menu{9, 4, 6, 68, 12}));
    tap(*s, Button::Down);
    EXPECT_EQ(s->views()[0], (menu::Menu{0, 0, 6, 68, 12}));
    s->change_tab(2);
    tap(*s, Button::Up);
    EXPECT_EQ(s->views()[2].selected, 6u);
}

// Down is pressed on tick 0 and then only held, so moves come at 0 and at 20, 24, 28 and 32.
TEST(ProfileScreen, AHeldKeyMovesOnThePressThenFromThe20thTickEvery4) {
    auto s = screen();
    std::vector<int> moves;
    std::size_t last = 0;
    for (int t = 0; t < 33; ++t) {
        const std::uint16_t down = m(Button::Down);
        (void)s->tick({down, t == 0 ? down : std::uint16_t{0}});
        if (s->views()[0].selected != last) moves.push_back(t);
        last = s->views()[0].selected;
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 20, 24, 28, 32}));
    // Reversing restarts the count.
    (void)s->tick({m(Button::Up), m(Button::Up)});
    const std::size_t at = s->views()[0].selected;
    // Ticks 1 to 19 of holding Up after its press move nothing; the 20th tick moves once.
    for (int t = 1; t < 20; ++t) (void)s->tick({m(Button::Up), 0});
    EXPECT_EQ(s->views()[0].selected, at);
    (void)s->tick({m(Button::Up), 0});
    EXPECT_EQ(s->views()[0].selected, at - 1);
}

// With every achievement earned LOCKED has no rows. A click on the error line at y 25 opens the
// pane and Down closes it; after that, keys, scrolling and hovering leave the empty view as it
// was.
TEST(ProfileScreen, AnEmptyFilterOnlyClosesThePane) {
    auto s = screen(all_unlocked(), "PROFILE READ ERROR: denied");
    s->change_tab(1);
    EXPECT_EQ(s->rows(), 0u);
    s->menu_event(menu::Click{16, 25, false});  // the error line
    EXPECT_TRUE(s->show_details());
    tap(*s, Button::Down);
    EXPECT_FALSE(s->show_details());
    tap(*s, Button::Up);
    s->menu_event(menu::Scroll{3});
    s->menu_event(menu::Hover{100, 60});
    EXPECT_EQ(s->views()[1], (menu::Menu{0, 0, 7, 56, 12}));
}

// Row k starts at y 56 + 12k, so y 97 hovers row 3 and a click at y 128 picks row 6.
TEST(ProfileScreen, ThePointerSelectsRowsTabsAndScrolls) {
    auto s = screen();
    s->menu_event(menu::Hover{100, 56 + 12 * 3 + 5});
    EXPECT_TRUE(s->pointer().valid);
    EXPECT_EQ(s->views()[0].selected, 3u);
    s->menu_event(menu::Hover{300, 80});  // the scroll bar is no row
    EXPECT_EQ(s->views()[0].selected, 3u);
    s->menu_event(menu::Click{24, 56 + 12 * 6, false});
    EXPECT_EQ(s->views()[0].selected, 6u);
    // Tab clicks find tab 1 at x 104, tab 2 at y 51 and tab 0 at x 95. There is a gap at x 100
    // that selects nothing.
    s->menu_event(menu::Click{100, 40, false});  // between two tabs
    EXPECT_EQ(s->tab(), 0u);
    s->menu_event(menu::Click{104, 40, false});
    EXPECT_EQ(s->tab(), 1u);
    s->menu_event(menu::Click{200, 51, false});
    EXPECT_EQ(s->tab(), 2u);
    s->menu_event(menu::Click{183, 36, false});
    EXPECT_EQ(s->tab(), 1u);
    s->menu_event(menu::Click{95, 40, false});
    EXPECT_EQ(s->tab(), 0u);
    // Any press hides the hover highlights until the pointer moves again.
    (void)s->tick({m(Button::X), m(Button::X)});
    EXPECT_FALSE(s->pointer().valid);

    // The scroll bar of 49 rows, 7 shown: h 84, track 60, thumb 8.
    struct Click {
        std::int32_t y;
        std::size_t top;
    };
    // The bar spans y 56 to 139, which is 7 rows of 12 pixels. Clicks at 55, 140 and 150 fall
    // outside and leave top as it is.
    auto b = screen();
    for (const Click c : {Click{56, 0}, Click{139, 1}, Click{150, 1}, Click{120, 8}, Click{69, 1}, Click{68, 0},
                          Click{55, 0}, Click{140, 0}}) {
        b->menu_event(menu::Click{300, c.y, false});
        EXPECT_EQ(b->views()[0].top, c.top) << c.y;
    }
    // A scroll of 100 stops at the last full page, top 49-7 = 42, and pulls the selection onto
    // that page.
    b->menu_event(menu::Scroll{100});
    EXPECT_EQ(b->views()[0].top, 42u);
    EXPECT_EQ(b->views()[0].selected, 42u);
}

// The pane reacts only to a change of status text. Repeating the same status after Jump closed the
// pane keeps it closed.
TEST(ProfileScreen, AChangedStoreStatusOpensOrClosesThePane) {
    auto s = screen();
    s->menu_context(false, "");
    EXPECT_FALSE(s->show_details());
    s->menu_context(true, "PROFILE SAVE ERROR: no space");
    EXPECT_TRUE(s->show_details());
    EXPECT_EQ(s->status(), "PROFILE SAVE ERROR: no space");
    tap(*s, Button::Jump);
    s->menu_context(false, "PROFILE SAVE ERROR: no space");  // unchanged: the pane stays closed
    EXPECT_FALSE(s->show_details());
    s->menu_context(false, "");
    EXPECT_FALSE(s->show_details());
    EXPECT_EQ(s->status(), "");
}

// Known store messages are matched by their start and get a longer explanation; any other text
// comes back unchanged.
TEST(ProfileScreen, ExplainsEachStoreMessage) {
    using profile::screen::explain;
    EXPECT_TRUE(explain("PROFILE SAVE ERROR: x").starts_with("YOUR PROFILE COULD NOT BE SAVED."));
    EXPECT_TRUE(explain("NEWER PROFILE VERSION - READ ONLY").starts_with("THIS PROFILE NEEDS A NEWER"));
    EXPECT_TRUE(explain("PROFILE DAMAGED - FILE PRESERVED").starts_with("YOUR PROFILE COULD NOT BE READ."));
    EXPECT_TRUE(explain("PROFILE READ ERROR: y").starts_with("YOUR PROFILE COULD NOT BE OPENED."));
    EXPECT_EQ(explain("SOMETHING ELSE"), "SOMETHING ELSE");
}

// Colours the drawing tests look for pixel by pixel; each must match the screen's palette exactly.
constexpr render::Color BACKGROUND{8, 12, 24}, GOLD{255, 210, 100}, BRIGHT{220, 224, 232}, DIM{164, 176, 196},
    HIGHLIGHT{48, 56, 80}, PANEL{12, 18, 32}, WARNING{255, 176, 128}, GREEN{144, 224, 168};

// Draws into a new frame whose size is set by 320.
render::Frame drawn(const ProfileScreen& s) {
    render::Frame frame(320);
    s.draw(frame);
    return frame;
}

using support::count;

render::Color at(const render::Frame& f, std::int32_t x, std::int32_t y) {
    return support::at(f, static_cast<std::size_t>(x), static_cast<std::size_t>(y));
}

// The same text drawn by the screen alone on a cleared frame.
render::Frame text_only(const ProfileScreen& s, std::int32_t x, std::int32_t y, std::string_view t,
                        render::Color c = BRIGHT) {
    render::Frame frame(320);
    frame.clear(BACKGROUND);
    s.text(frame, x, y, t, c);
    return frame;
}

// The cell at (x, y) of `a` has ink of colour `c` exactly where `b` has.
bool same_cell(const render::Frame& a, std::int32_t x, const render::Frame& b, std::int32_t, std::int32_t y,
               render::Color c = BRIGHT) {
    for (std::int32_t j = 0; j < 8; ++j)
        for (std::int32_t i = 0; i < 8; ++i)
            if ((at(b, x + i, y + j) == c) != (at(a, x + i, y + j) == c)) return false;
    return true;
}

// The bar's track is x 300 to 302 and y 80 to 127. The thumb is 28 pixels: 48 times 6/10 rows is
// 28.8, cut to 28. At top 4 the thumb sits at 80+48-28 = 100. The marks at y 71 and 135 turn
// BRIGHT while rows are hidden above or below.
TEST(ProfileScreenDrawing, ScrollBarFollowsTheListPosition) {
    auto s = screen({}, "", true);  // 10 rows, 6 shown at y 68
    auto f = drawn(*s);
    EXPECT_EQ(count(f, 301, 80, 2, 48, HIGHLIGHT) + count(f, 301, 80, 2, 48, DIM), 96);
    EXPECT_EQ(count(f, 300, 80, 1, 48, DIM), 28);
    EXPECT_EQ(at(f, 300, 80), DIM);
    EXPECT_EQ(at(f, 302, 71), HIGHLIGHT);  // nothing above
    EXPECT_EQ(at(f, 302, 135), BRIGHT);    // rows below
    s->menu_event(menu::Scroll{4});
    f = drawn(*s);
    EXPECT_EQ(at(f, 300, 99), PANEL);
    EXPECT_EQ(count(f, 300, 100, 1, 28, DIM), 28);
    EXPECT_EQ(at(f, 302, 71), BRIGHT);
    EXPECT_EQ(at(f, 302, 135), HIGHLIGHT);

    // Two rows: no bar, and the footer counts them.
    auto two = screen(unlocked({1, 2}));
    two->change_tab(2);
    const auto g = drawn(*two);
    // Two rows fit in one page, so the bar area has no DIM or BRIGHT ink.
    EXPECT_EQ(count(g, 296, 56, 16, 84, DIM) + count(g, 296, 56, 16, 84, BRIGHT), 0);
    const auto footer = text_only(*two, 16, 144, "1-2 OF 2", DIM);
    for (std::int32_t cell = 0; cell < 8; ++cell)
        EXPECT_TRUE(same_cell(g, 16 + 8 * cell, footer, 0, 144, DIM)) << cell;
}

// A comma is the dot with ink added at cell pixel (4, 7). An apostrophe is the dot flipped top to
// bottom. A hyphen is four pixels in row 4, columns 2 to 5.
TEST(ProfileScreenDrawing, CommaAndApostropheAreMadeFromTheDot) {
    auto s = screen();
    const auto dot = text_only(*s, 16, 100, ".");
    const auto comma = text_only(*s, 16, 100, ",");
    const auto apostrophe = text_only(*s, 16, 100, "'");
    const auto hyphen = text_only(*s, 16, 100, "-");
    int dot_ink = 0, dot_top = 8, dot_bottom = -1;
    for (std::int32_t j = 0; j < 8; ++j)
        for (std::int32_t i = 0; i < 8; ++i)
            if (at(dot, 16 + i, 100 + j) == BRIGHT) {
                ++dot_ink;
                dot_top = std::min(dot_top, j);
                dot_bottom = std::max(dot_bottom, j);
            }
    ASSERT_GT(dot_ink, 0);
    // The comma has one pixel more than the dot, unless the dot already inks pixel (4, 7).
    EXPECT_EQ(count(comma, 16, 100, 8, 8, BRIGHT), dot_ink + (at(dot, 20, 107) == BRIGHT ? 0 : 1));
    EXPECT_EQ(at(comma, 20, 107), BRIGHT);
    // Mirrored top to bottom: the dot's rows come out reversed.
    for (std::int32_t j = 0; j < 8; ++j)
        for (std::int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(at(apostrophe, 16 + i, 100 + j), at(dot, 16 + i, 107 - j)) << i << "," << j;
    EXPECT_EQ(count(hyphen, 16, 100, 8, 8, BRIGHT), 4);
    EXPECT_EQ(count(hyphen, 18, 104, 4, 1, BRIGHT), 4);
    (void)dot_top;
    (void)dot_bottom;
}

// 223380 ticks is 3723 seconds, or 1:02:03. The lifetime is 150 hours, which is past the 100-hour
// limit, so the list shows 6D 06H right-aligned to x 288. The pane prints both times in full.
TEST(ProfileScreenDrawing, TimesShowCompactInTheListAndInFullInThePane) {
    profile::Data d = with_run(false);
    d.last_run->stats.ticks = 223380;
    d.lifetime.ticks = 150ull * 216000;
    auto s = screen(d, "", true);
    const auto f = drawn(*s);
    const auto expect_text = [&](std::int32_t x, std::int32_t y, std::string_view t) {
        const auto ref = text_only(*s, x, y, t);
        for (std::size_t k = 0; k < t.size(); ++k) {
            const auto cx = x + 8 * static_cast<std::int32_t>(k);
            EXPECT_TRUE(same_cell(f, cx, ref, cx, y)) << t << " cell " << k;
        }
    };
    expect_text(216 - 8 * 7, 70, "1:02:03");
    expect_text(288 - 8 * 6, 70, "6D 06H");
    expect_text(16, 174, "RUN   1:02:03");
    expect_text(16, 186, "TOTAL 150:00:00");
    const auto dim_text = [&](std::int32_t x, std::int32_t y, std::string_view t) {
        const auto ref = text_only(*s, x, y, t, DIM);
        for (std::size_t k = 0; k < t.size(); ++k)
            EXPECT_TRUE(same_cell(f, x + 8 * static_cast<std::int32_t>(k), ref, 0, y, DIM)) << t << " cell " << k;
    };
    dim_text(16, 200, "TIME COUNTS ACTIVE PLAY ONLY");
    dim_text(16, 24, "LATEST RUN: STANDARD");
}

// Pane lines start at y 172, 10 pixels apart. Even a 200-letter status stops at four lines, and
// the fifth row is checked to be empty.
TEST(ProfileScreenDrawing, ThePaneExplainsTheStatusInAtMostFourLines) {
    struct Case {
        std::string status;
        int lines;
    };
    const std::string long_status(200, 'X');
    for (const Case& c : {Case{"PROFILE SAVE ERROR: read-only", 3}, Case{"PROFILE DAMAGED - FILE PRESERVED", 3},
                          Case{long_status, 4}}) {
        auto s = screen({}, c.status);
        const auto f = drawn(*s);
        EXPECT_GT(count(f, 16, 160, 144, 8, WARNING), 0) << c.status;
        EXPECT_GT(count(f, 16, 24, 272, 8, WARNING), 0) << c.status;  // the header
        int shown = 0;
        for (int line = 0; line < 5; ++line) shown += count(f, 16, 172 + 10 * line, 288, 8, BRIGHT) > 0 ? 1 : 0;
        EXPECT_EQ(shown, c.lines) << c.status;
    }
}

// The check mark is GREEN. The empty box draws its top edge at y 70 from x 25 to 31 and its right
// edge at x 31 from y 70 to 76.
TEST(ProfileScreenDrawing, AchievementRowsShowTheirState) {
    auto s = screen(unlocked({0}));
    const auto f = drawn(*s);
    // Row 0 unlocked: the check mark; row 1 locked: the empty box.
    EXPECT_EQ(at(f, 25, 56 + 5), GREEN);
    EXPECT_EQ(at(f, 31, 56 + 3), GREEN);
    EXPECT_EQ(count(f, 25, 68 + 2, 7, 1, DIM), 7);
    EXPECT_EQ(count(f, 31, 68 + 2, 1, 7, DIM), 7);
    EXPECT_GT(count(f, 16, 160, 288, 8, GREEN), 0);  // "UNLOCKED - n POINTS"
    auto locked = screen();
    EXPECT_GT(count(drawn(*locked), 16, 160, 288, 8, GOLD), 0);
}

// An empty LOCKED list says all 49 were earned, and the footer suggests another filter.
TEST(ProfileScreenDrawing, EmptyListsSayWhy) {
    auto s = screen(all_unlocked());
    s->change_tab(1);
    const auto f = drawn(*s);
    const auto ref = text_only(*s, 32, 100, "ALL 49 ACHIEVEMENTS EARNED");
    for (std::int32_t cell = 0; cell < 26; ++cell) EXPECT_TRUE(same_cell(f, 32 + 8 * cell, ref, 0, 100)) << cell;
    EXPECT_GT(count(f, 32, 80, 216, 8, GOLD), 0);
    EXPECT_GT(count(f, 16, 160, 144, 8, GOLD), 0);  // TRY ANOTHER FILTER
}

// Hovering at (190, 10) lights the label at (185, 5). Any press drops the pointer's hover state,
// and the label goes dark again.
TEST(ProfileScreenDrawing, TheBackLabelLightsOnlyUnderAPointerNotOverriddenByAPress) {
    auto s = screen();
    EXPECT_EQ(at(drawn(*s), 185, 5), BACKGROUND);
    s->menu_event(menu::Hover{190, 10});
    EXPECT_EQ(at(drawn(*s), 185, 5), HIGHLIGHT);
    (void)s->tick({m(Button::Down), m(Button::Down)});
    EXPECT_EQ(at(drawn(*s), 185, 5), BACKGROUND);
}

// One picture case: the profile, the status, the view, the tab to show, and the checksum the drawn
// frame must match.
struct Golden {
    const char* name;
    profile::Data data;
    std::string status;
    bool statistics;
    std::size_t tab;
    std::uint64_t checksum;
};

// Statistics lists start one row lower at y 68, so the hover adds 12 to reach row 2. A tab change
// closes the pane, so a click at y 25 reopens it when a status exists.
TEST(ProfileScreenDrawing, Pictures) {
    profile::Data rich = unlocked({0, 3, 20, 40});
    rich.last_run = profile::Run{};
    rich.last_run->stats.ticks = 223380;
    rich.last_run->stats.enemies = 1234567;
    rich.lifetime.ticks = 150ull * 216000;
    rich.lifetime.deaths = 42;
    rich.practice.pickups = 7;
    rich.best_rounds[0] = 9000;
    rich.best_rounds[3] = 300000;
    const std::vector<Golden> cases{
        {"profile_achievements", rich, "", false, 0, 0x74a2df36696e9ac3ULL},
        {"profile_locked_error", rich, "NEWER PROFILE VERSION - READ ONLY", false, 1, 0x2bfea78a865d829bULL},
        {"profile_statistics", rich, "", true, 0, 0xceabda657f79c93aULL},
        {"profile_best_times", rich, "", true, 2, 0x98f1c598db8dbcabULL},
    };
    for (const Golden& g : cases) {
        auto s = screen(g.data, g.status, g.statistics);
        if (g.tab != s->tab()) {
            s->change_tab(g.tab);
            if (!g.status.empty()) s->menu_event(menu::Click{20, 25, false});
        }
        s->menu_event(menu::Hover{30, 56 + 12 * 2 + (g.statistics ? 12 : 0)});
        support::expect_golden(drawn(*s), g.checksum, g.name);
    }
}

// The first draw happens before AllocationCount exists and is not counted. Every later draw and
// tick across all three tabs and both views must then allocate nothing.
TEST(ProfileScreenDrawing, DrawingAndTickingAllocateNothing) {
    profile::Data d = unlocked({0, 1});
    d.last_run = profile::Run{};
    for (const bool statistics : {false, true}) {
        auto s = screen(d, "PROFILE SAVE ERROR: x", statistics);
        render::Frame frame(398);
        s->draw(frame);
        for (std::size_t tab = 0; tab < 3; ++tab) {
            s->change_tab(tab);
            support::AllocationCount allocations;
            s->draw(frame);
            (void)s->tick({m(Button::Down), m(Button::Down)});
            s->draw(frame);
            EXPECT_EQ(allocations.count(), 0u) << statistics << tab;
        }
    }
}

}  // namespace
