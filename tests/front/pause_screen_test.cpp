// The pause screen: the panel read from the cartridge, its opening and
// settling, the menu's buttons and pointer, the quit question and where the
// quit leads (title menu or practice result), the closing with the game
// handed back, the sounds, and the panel's picture while it unrolls.

#include "front/pause_screen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/practice/session.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/front.hpp"
#include "support/cart/presets/game_screens.hpp"
#include "support/common/alloc_count.hpp"
#include "support/front/round_screens_fixture.hpp"

namespace {

namespace fx = support::game_screens;
using pause_screen::Pause;
using Image = std::vector<std::uint8_t>;
using B = input::Button;

// An input with nothing held and nothing newly pressed, so ticking with it only advances the
// pause's timers.
constexpr input::Input NONE{};
// Effect rows 14 and 64 and 11 of the builder's sound table, and the stop.
constexpr std::uint8_t PAUSE_SOUND = 0x9D + 14;
constexpr std::uint8_t RESUME_SOUND = 0xDA + 4;
constexpr std::uint8_t CHANGE_SOUND = 0x9D + 11;

// The shared game-screens image, so each test reads the same cartridge bytes as the panel and
// description fixtures.
const Image& image() { return support::preset_image("game-screens"); }

// A game with its own queued music taken.
std::unique_ptr<game::Game> boxed(const Image& on = image()) {
    // The game's queued audio is taken at once, so later checks of take_audio see only what the
    // pause itself queues.
    auto g = support::round_screens::boxed_game(on, {1, 1, 0});
    g->take_audio();
    return g;
}

// Held and newly pressed get the same mask, so the buttons count as a fresh press on that tick. A
// held-only input such as {mask, 0} is ignored by the menu, as the end of the menu test shows.
input::Input press(std::uint16_t buttons) { return {buttons, buttons}; }
std::uint16_t bits(std::initializer_list<B> buttons) {
    std::uint16_t m = 0;
    // The cast is needed because | promotes both operands to int. A button listed twice sets the
    // same bit again and changes nothing.
    for (B b : buttons) m = static_cast<std::uint16_t>(m | input::mask(b));
    return m;
}

// A pause over a fresh game, its opening and settling done, the audio taken.
std::unique_ptr<Pause> at_menu(std::unique_ptr<game::Game> g = boxed()) {
    auto p = std::make_unique<Pause>(std::move(g));
    // Seventeen ticks is eight of opening (state 0) plus eight of settling (state 1) plus the one
    // that lands in state 2. After this the very next tick reads the buttons.
    for (int t = 0; t < 17; ++t) p->tick(NONE);
    // Drops the pause sound queued at construction, so each case sees only the sounds its own
    // press makes.
    p->take_audio();
    return p;
}

// Gives an empty string for no change and the next mode's name for a Replace. Any other variant,
// such as a practice result, gives "other", so those results can't pass as a named mode.
std::string name_of(const std::optional<modes::ModeChange>& c) {
    if (!c) return "";
    const auto* r = std::get_if<modes::change::Replace>(&c->value);
    return r ? std::string(r->next->name()) : "other";
}

// With a high score of 4321, the panel text is the fixture panel cut or padded to nine rows. The
// score sits right-aligned in eight columns from column 19 of row 3, giving "    4321". State 0 is
// the opening.
TEST(Pause, ThePanelIsNineRowsWithTheHighScoreAndThePauseSound) {
    auto g = boxed();
    g->high_score = 4321;
    Pause p(std::move(g));
    ASSERT_EQ(p.width(), fx::PANEL_WIDTH);
    EXPECT_EQ(p.row(), fx::PANEL_ROW);
    Image expected = fx::panel();
    expected.resize(9 * fx::PANEL_WIDTH);
    const std::string score = "    4321";
    std::copy(score.begin(), score.end(), expected.begin() + 3 * fx::PANEL_WIDTH + 19);
    EXPECT_EQ(p.text(), expected);
    EXPECT_EQ(p.description_count(), 4u);
    EXPECT_EQ(p.state(), 0);
    EXPECT_EQ(p.take_audio(), (std::vector<std::uint8_t>{PAUSE_SOUND}));
    EXPECT_EQ(p.name(), "Pause");
    // Music plays at 0.3 while paused. The closing test checks that the game handed back is at 1.0
    // again.
    EXPECT_DOUBLE_EQ(p.music_gain(), 0.3);
}

TEST(Pause, TheSelectedDescriptionGoesInAtRowSevenColumnOne) {
    // Each of the four ninjutsu kinds puts its own 38-character description into row 7. Column 0
    // of that row stays a space, and the panel's first byte is untouched.
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        auto g = boxed();
        g->combat.weapons.ninjutsu_kind = kind;
        const Pause p(std::move(g));
        const std::string d = fx::description(kind);
        const std::size_t at = 7 * fx::PANEL_WIDTH + 1;
        for (std::size_t i = 0; i < 38; ++i) EXPECT_EQ(p.shown(at + i), static_cast<std::uint8_t>(d[i])) << +kind;
        EXPECT_EQ(p.shown(at - 1), ' ');
        EXPECT_EQ(p.shown(0), 'P');
    }
}

TEST(Pause, OpeningAndSettlingTakeSeventeenTicksAndIgnoreInput) {
    Pause p(boxed());
    p.take_audio();
    // Back and Click events are sent on every tick, along with a Start+Attack+Down press. None of
    // them may act before the menu is ready.
    std::vector<std::pair<int, int>> seen;  // state, counter after each tick
    for (int t = 0; t < 18; ++t) {
        p.menu_event(menu::Back{});
        p.menu_event(menu::Click{160, 40, false});
        EXPECT_FALSE(p.tick(press(bits({B::Start, B::Attack, B::Down}))));
        seen.emplace_back(p.state(), p.counter());
    }
    // The counter climbs 1 to 8 in state 0, then falls 8 to 1 in state 1, and reaches 0 on
    // entering state 2 at tick 17. At tick 18 Start is read, giving state 5 (closing) with the
    // counter reset to 8.
    const std::vector<std::pair<int, int>> expected{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8},
                                                    {1, 8}, {1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1},
                                                    {2, 0}, {5, 8}};
    EXPECT_EQ(seen, expected) << "the 18th tick is the first that reads the buttons";
}

TEST(Pause, TheMenuTakesStartThenAttackThenTheDirections) {
    struct Case {
        std::uint16_t pressed;
        std::uint8_t kind_before;
        int state;
        std::uint8_t kind_after;
        bool sound;
    };
    // Start beats Attack, and Attack (state 3, the question) beats the directions. Down and Right
    // step the kind forward mod 4 (3 to 0), and Up and Left step it back (0 to 3). Up with Down
    // cancels, letting Right act, while Down with Left still moves forward. All four together
    // change nothing and make no sound, and so do Jump and Ninjutsu.
    const Case cases[] = {
        {bits({B::Start, B::Attack, B::Down}), 1, 5, 1, false},
        {bits({B::Attack, B::Down}), 1, 3, 1, false},
        {bits({B::Down}), 1, 2, 2, true},
        {bits({B::Down}), 3, 2, 0, true},
        {bits({B::Up}), 0, 2, 3, true},
        {bits({B::Right}), 3, 2, 0, true},
        {bits({B::Left}), 2, 2, 1, true},
        {bits({B::Up, B::Down, B::Right}), 1, 2, 2, true},
        {bits({B::Up, B::Down, B::Left, B::Right}), 1, 2, 1, false},
        {bits({B::Down, B::Left}), 1, 2, 2, true},
        {bits({B::Jump, B::Ninjutsu}), 1, 2, 1, false},
    };
    for (const Case& c : cases) {
        auto g = boxed();
        g->combat.weapons.ninjutsu_kind = c.kind_before;
        auto p = at_menu(std::move(g));
        EXPECT_FALSE(p->tick(press(c.pressed)));
        EXPECT_EQ(p->state(), c.state) << c.pressed;
        EXPECT_EQ(p->game()->combat.weapons.ninjutsu_kind, c.kind_after) << c.pressed;
        const auto audio = p->take_audio();
        EXPECT_EQ(audio, c.sound ? std::vector<std::uint8_t>{CHANGE_SOUND} : std::vector<std::uint8_t>{}) << c.pressed;
    }
    // Held without being newly pressed does nothing.
    auto p = at_menu();
    // Start and Down held but not newly pressed leave the menu in state 2.
    p->tick({bits({B::Start, B::Down}), 0});
    EXPECT_EQ(p->state(), 2);
}

// After Start, eight ticks count the closing down at the paused gain. The ninth returns a Replace
// carrying the very game object the pause held, back at full gain, and queues the resume sound.
TEST(Pause, StartClosesOverEightTicksAndOneMoreHandingTheGameBack) {
    auto p = at_menu();
    const game::Game* g = p->game();
    p->tick(press(bits({B::Start})));
    for (int t = 0; t < 8; ++t) {
        EXPECT_FALSE(p->tick(NONE)) << t;
        EXPECT_DOUBLE_EQ(p->music_gain(), 0.3);
    }
    EXPECT_EQ(p->counter(), 0);
    auto change = p->tick(NONE);
    ASSERT_EQ(name_of(change), "Game");
    // Compared by address: the held game is handed back, not a copy.
    EXPECT_EQ(std::get<modes::change::Replace>(change->value).next.get(), g) << "the held game itself";
    EXPECT_DOUBLE_EQ(std::get<modes::change::Replace>(change->value).next->music_gain(), 1.0);
    EXPECT_EQ(p->take_audio(), (std::vector<std::uint8_t>{RESUME_SOUND}));
}

TEST(Pause, TheQuitQuestionAndTheFadeToTheTitleMenu) {
    auto p = at_menu();
    // Attack opens the question. Both Start and a second Attack answer no and return to state 2.
    p->tick(press(bits({B::Attack})));
    ASSERT_EQ(p->state(), 3);
    p->tick(press(bits({B::Start})));
    EXPECT_EQ(p->state(), 2) << "Start says no";
    p->tick(press(bits({B::Attack})));
    p->tick(press(bits({B::Attack})));
    EXPECT_EQ(p->state(), 2) << "B says no";
    p->tick(press(bits({B::Attack})));
    EXPECT_FALSE(p->checkpoint_requested());
    // Jump answers yes and starts the fade in state 4.
    p->tick(press(bits({B::Jump})));
    EXPECT_EQ(p->state(), 4);
    // Checkpoints are counted from the yes tick on, so the request is seen exactly once whether it
    // is raised on that tick or during the fade.
    int checkpoints = p->checkpoint_requested() ? 1 : 0;
    // Fourteen fade ticks count 1 to 14 with no change. The fifteenth gives the Title mode, and
    // the audio is only the stop byte.
    for (int t = 0; t < 14; ++t) {
        EXPECT_FALSE(p->tick(NONE)) << t;
        checkpoints += p->checkpoint_requested() ? 1 : 0;
        EXPECT_EQ(p->counter(), t + 1);
    }
    EXPECT_EQ(checkpoints, 1);
    const auto change = p->tick(NONE);
    ASSERT_EQ(name_of(change), "Title");
    EXPECT_EQ(p->take_audio(), (std::vector<std::uint8_t>{0xFF}));
}

// With a valid practice session in the game, quitting yields a PracticeResult instead of the
// Title. It is marked not completed and carries the session's 77 ticks, and the session is cleared
// from the held game.
TEST(Pause, QuittingAPracticeAttemptGivesItsResultNotCompleted) {
    auto g = boxed();
    practice::Session s;
    s.round = 1;
    s.substage = 1;
    s.ticks = 77;
    s.valid = true;
    g->session = s;
    auto p = at_menu(std::move(g));
    p->tick(press(bits({B::Attack})));
    p->tick(press(bits({B::Jump})));
    std::optional<modes::ModeChange> change;
    // Bounded at fifteen ticks, the fourteen fade ticks plus the one that returns the change, so a
    // missing result fails instead of looping.
    for (int t = 0; t < 15 && !change; ++t) change = p->tick(NONE);
    ASSERT_TRUE(change);
    const auto* result = std::get_if<modes::change::PracticeResult>(&change->value);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->completed);
    EXPECT_EQ(result->ticks, 77u);
    EXPECT_EQ(result->key, 1u + 256u + 65536u);
    EXPECT_FALSE(p->game()->session);
    EXPECT_EQ(p->take_audio(), (std::vector<std::uint8_t>{0xFF}));
}

TEST(Pause, PointerEventsMapToButtonsInTheMenuAndTheQuestion) {
    // The panel's top in pixels: eight pixels per character row times the panel's row.
    const std::int32_t e = 8 * fx::PANEL_ROW;
    struct Case {
        std::vector<menu::MenuEvent> events;
        int state;
        std::uint8_t kind;  // from 1
    };
    // Each case starts from kind 1, and one tick follows the events. Click y from e to e+56 closes
    // (state 5). From e+57 to e+64 it changes the kind: back if x is below 160, forward from 160,
    // and back for the flagged click at x 303. From e+81 to e+88 it opens the question. Only x 16
    // to 303 counts. Other rows, Hover and Scroll do nothing. Of two clicks, only the later acts.
    const Case menu_cases[] = {
        {{menu::Back{}}, 5, 1},
        {{menu::Click{100, e + 57, false}}, 2, 0},
        {{menu::Click{159, e + 64, false}}, 2, 0},
        {{menu::Click{160, e + 60, false}}, 2, 2},
        {{menu::Click{303, e + 60, true}}, 2, 0},
        {{menu::Click{100, e + 81, false}}, 3, 1},
        {{menu::Click{100, e + 88, false}}, 3, 1},
        {{menu::Click{100, e, false}}, 5, 1},
        {{menu::Click{100, e + 56, false}}, 5, 1},
        {{menu::Click{15, e + 10, false}}, 2, 1},
        {{menu::Click{304, e + 10, false}}, 2, 1},
        {{menu::Click{100, e - 1, false}}, 2, 1},
        {{menu::Click{100, e + 65, false}}, 2, 1},
        {{menu::Click{100, e + 89, false}}, 2, 1},
        {{menu::Hover{100, e + 10}, menu::Scroll{3}}, 2, 1},
        {{menu::Click{100, e + 60, false}, menu::Click{100, e + 81, false}}, 3, 1},
    };
    for (const Case& c : menu_cases) {
        auto g = boxed();
        g->combat.weapons.ninjutsu_kind = 1;
        auto p = at_menu(std::move(g));
        for (const auto& ev : c.events) p->menu_event(ev);
        p->tick(NONE);
        // The case's index in the table, printed so a failure names its row.
        EXPECT_EQ(p->state(), c.state) << &c - menu_cases;
        EXPECT_EQ(p->game()->combat.weapons.ninjutsu_kind, c.kind) << &c - menu_cases;
    }
    // In the question, any y counts. A click with x 16 to 179 says yes (state 4). A click with x
    // 180 to 303, the flagged one included, says no, as does Back. Clicks outside 16 to 303 and
    // hovers leave the question open.
    const std::pair<menu::MenuEvent, int> question_cases[] = {
        {menu::Back{}, 2},
        {menu::Click{16, 0, false}, 4},
        {menu::Click{179, 200, false}, 4},
        {menu::Click{180, 50, false}, 2},
        {menu::Click{303, 50, true}, 2},
        {menu::Click{15, 50, false}, 3},
        {menu::Click{304, 50, false}, 3},
        {menu::Hover{100, 50}, 3},
    };
    for (const auto& [event, state] : question_cases) {
        auto p = at_menu();
        p->tick(press(bits({B::Attack})));
        p->menu_event(event);
        p->tick(NONE);
        EXPECT_EQ(p->state(), state) << &event - &question_cases[0].first;
    }
}

TEST(Pause, WithoutAPanelTheGameComesBackOnTheFirstTick) {
    // The plain game image holds a 1 x 1 block there; one 26 columns wide or
    // 8 rows high counts as missing too.
    const auto narrow = [](std::uint16_t width, std::uint16_t height) {
        // A game image whose panel block at the pause's address is replaced by a header for the
        // given size, followed by width times height 'X' bytes.
        support::Cartridge c;
        c.preset("game");
        std::vector<std::uint8_t> block = support::front::header(fx::PANEL_VRAM, 0, width, height);
        block.resize(block.size() + std::size_t{width} * height, 'X');
        c.bytes(pause_screen::PANEL, block);
        return c.image();
    };
    // Static, so each image is built once.
    static const Image narrow_image = narrow(26, 9);
    static const Image short_image = narrow(27, 8);
    // For each missing or too small panel, the pause starts already closing with no text. Its
    // first tick, even with Attack pressed, hands the game back, and both the pause and resume
    // sounds are queued.
    for (const Image* on : {&support::preset_image("game"), &narrow_image, &short_image}) {
        Pause p(boxed(*on));
        EXPECT_TRUE(p.text().empty());
        EXPECT_EQ(p.state(), 5);
        EXPECT_EQ(name_of(p.tick(press(bits({B::Attack})))), "Game");
        EXPECT_EQ(p.take_audio(), (std::vector<std::uint8_t>{PAUSE_SOUND, RESUME_SOUND}));
    }
    // A 27 x 9 block is enough.
    static const Image exact = narrow(27, 9);
    // 27 by 9 is the smallest panel accepted: its text is exactly 243 bytes and the pause opens
    // normally.
    const Pause p(boxed(exact));
    EXPECT_EQ(p.text().size(), 27u * 9u);
    EXPECT_EQ(p.state(), 0);
}

TEST(Pause, WithoutAGameNothingIsHeldOrDrawn) {
    // With no game, the pause starts in the closing state, and its tick returns no change rather
    // than a Game.
    Pause p(nullptr);
    EXPECT_EQ(p.state(), 5);
    EXPECT_FALSE(p.tick(NONE));
    EXPECT_TRUE(p.take_audio().empty());
    EXPECT_FALSE(p.options());
    render::Frame frame;
    // The frame is cleared to a colour first, so any drawing at all would change the checksum.
    frame.clear({1, 2, 3});
    const auto before = frame.checksum();
    p.draw(frame);
    EXPECT_EQ(frame.checksum(), before);
}

TEST(Pause, StageEffectSoundsJoinTheGamesCues) {
    auto g = boxed();
    // The cues are cleared so that back() can only be the sound moved in by the tick.
    g->cues.clear();
    g->viewer.sounds = {0xB0};
    Pause p(std::move(g));
    // One tick moves the stage viewer's sounds onto the end of the game's cues and empties the
    // viewer's list.
    p.tick(NONE);
    EXPECT_TRUE(p.game()->viewer.sounds.empty());
    ASSERT_FALSE(p.game()->cues.empty());
    EXPECT_EQ(p.game()->cues.back(), 0xB0);
}

TEST(Pause, OptionsAreTheHeldGames) {
    Pause p(boxed());
    options::GameOptions o;
    o.level = 2;
    o.control = 5;
    // Options are set on and read from the held game itself, so no separate copy can drift.
    p.set_options(o);
    EXPECT_EQ(p.game()->game_options, o);
    EXPECT_EQ(p.options(), o);
}

// The expected picture: the game, then panel rows `first`..8 from the panel's
// top, drawn opaquely in the font's colours, and the prompt.
render::Frame expected_frame(const game::Game& g, std::size_t first, std::string_view prompt, std::int32_t prompt_x) {
    render::Frame f;
    g.draw(f);
    const text::Font& font = *g.font;
    // Foreground and background come from the font's first two colours, the middle value marking
    // the tiles opaque.
    const text::TileStyle style{font.colors[0], 1, font.colors[1]};
    Image panel = fx::panel();
    const std::string score = "   10000";
    // The score field as the panel shows the boxed game: right-aligned in eight columns from
    // column 19 of row 3.
    std::copy(score.begin(), score.end(), panel.begin() + 3 * 38 + 19);
    const std::string d = fx::description(g.combat.weapons.ninjutsu_kind);
    std::copy(d.begin(), d.end(), panel.begin() + 7 * 38 + 1);
    // One pixel below the panel row's pixel top.
    const std::int32_t top = 8 * static_cast<std::int32_t>(fx::PANEL_ROW) + 1;
    // Row r goes at top + 8 × (r − first), so during the unroll the panel's last rows appear at
    // the top. For example, first = 8 draws only row 8, in the top cell row.
    for (std::size_t r = first; r < 9; ++r) {
        for (std::size_t c = 0; c < 38; ++c) {
            const std::uint8_t b = panel[38 * r + c];
            // Bytes 0x61 and 0x69 take font words 1 and 8, and every other byte goes through the
            // character map.
            const std::uint16_t cell = b == 0x61 ? font.words[1] : b == 0x69 ? font.words[8] : font.char_map[b];
            font.draw_tile(f, cell, 8 * static_cast<std::int32_t>(c), top + 8 * static_cast<std::int32_t>(r - first),
                           style);
        }
    }
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        // The prompt goes 80 pixels below the top, just under the nine panel rows of 8 pixels
        // each, one tile per byte.
        font.draw_tile(f, font.char_map[static_cast<std::uint8_t>(prompt[i])], prompt_x + 8 * static_cast<std::int32_t>(i),
                       top + 80, style);
    }
    return f;
}

TEST(Pause, ThePanelUnrollsAndTheMenuShowsItsPrompt) {
    auto g = boxed();
    g->combat.weapons.ninjutsu_kind = 2;
    Pause p(std::move(g));
    render::Frame frame;
    p.draw(frame);
    // Counter 0: k = 9, nothing of the panel yet.
    EXPECT_EQ(frame.checksum(), expected_frame(*p.game(), 9, "", 0).checksum());
    // After k opening ticks, panel rows 9 − k to 8 are shown. Counter 8 shows rows 1 to 8.
    for (std::size_t counter = 1; counter <= 8; ++counter) {
        p.tick(NONE);
        render::Frame shown;
        p.draw(shown);
        EXPECT_EQ(shown.checksum(), expected_frame(*p.game(), 9 - counter, "", 0).checksum()) << counter;
    }
    // Nine more ticks finish the settling and reach the menu. The menu prompt is drawn at x 100
    // and the question's at x 52.
    for (int t = 0; t < 9; ++t) p.tick(NONE);
    ASSERT_EQ(p.state(), 2);
    render::Frame menu;
    p.draw(menu);
    EXPECT_EQ(menu.checksum(), expected_frame(*p.game(), 0, "B: QUIT TO MENU", 100).checksum());
    p.tick(press(bits({B::Attack})));
    render::Frame question;
    p.draw(question);
    EXPECT_EQ(question.checksum(), expected_frame(*p.game(), 0, "QUIT TO MENU? C: YES  B: NO", 52).checksum());
    p.tick(press(bits({B::Jump})));
    // Five fade ticks after the yes match the full panel with no prompt, faded by five steps.
    for (int t = 0; t < 5; ++t) p.tick(NONE);
    render::Frame fading;
    p.draw(fading);
    render::Frame faded = expected_frame(*p.game(), 0, "", 0);
    faded.fade(render::Fade::Out(5));
    EXPECT_EQ(fading.checksum(), faded.checksum());
}

TEST(Pause, ATickAndADrawAllocateNothing) {
    auto p = at_menu();
    render::Frame frame;
    // One draw and one tick happen before counting, so buffers made on first use are not counted.
    p->draw(frame);
    p->tick(NONE);
    const support::AllocationCount count;
    for (int t = 0; t < 6; ++t) {
        // Down is newly pressed each tick, so the kind and the sound change every tick, and still
        // nothing is allocated.
        p->tick(press(bits({B::Down})));
        p->draw(frame);
    }
    EXPECT_EQ(count.count(), 0u);
}

}  // namespace
