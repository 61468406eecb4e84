// Game over and continue: the four texts, the prompt and its idle timer, the
// countdown and its sounds, continuing (one continue spent, the round card),
// ending and running out, the game-over title, Back and the pointer, and the
// picture of each state.

#include "front/game_over.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "front/round_screens.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/game_screens.hpp"
#include "support/common/alloc_count.hpp"
#include "support/front/round_screens_fixture.hpp"
#include "support/video/frame_probe.hpp"

namespace {

namespace fx = support::game_screens;
using game_over::GameOver;
using Image = std::vector<std::uint8_t>;
using B = input::Button;

// An input with no buttons held or newly pressed, used for every idle tick.
constexpr input::Input NONE{};
// The builder's sound table: music rows 14 and 17, effect row 11.
constexpr std::uint8_t PROMPT_MUSIC = 0x81 + 14;
// A tick that produces this byte is the one on which the game-over title finishes fading in.
constexpr std::uint8_t OVER_MUSIC = 0x81 + 17;
// The countdown produces this byte once for each digit it shows.
constexpr std::uint8_t COUNT_SOUND = 0x9D + 11;
constexpr render::Color GREY{36, 36, 36};

const Image& image() { return support::preset_image("game-screens"); }

// The image with block `address` running past the image's end.
Image truncated(std::uint32_t address) {
    Image broken = image();
    // Bytes 6 to 9 are the fields that size() in the small-block test fills with width and height
    // less one. Setting both fields to 0x7FFF makes the block reach far past the image's end.
    for (std::uint32_t i = 6; i < 10; ++i) broken[address + i] = i % 2 == 0 ? 0x7F : 0xFF;
    // The checksum is refreshed after the edit, as it is for every edited image in this file.
    support::force_release_crc(broken);
    return broken;
}

// The countdown caption truncated: no texts at all.
const Image& no_texts() {
    // The image is built once in static storage, so the returned reference stays valid for every
    // test that uses it.
    static const Image broken = truncated(game_over::COUNTDOWN);
    return broken;
}

std::unique_ptr<game::Game> boxed(std::uint8_t continues, const Image& on = image()) {
    // The game is placed at stage {1, 1, 0}. Its pending audio is drained so that a run records
    // only the screen's own sounds.
    auto g = support::round_screens::boxed_game(on, {1, 1, 0});
    g->continues = continues;
    g->take_audio();
    return g;
}

// Both fields carry the buttons, so the buttons count as newly pressed. The cases below use
// {buttons, 0} for a hold that is not new.
input::Input press(std::uint16_t buttons) { return {buttons, buttons}; }
constexpr std::uint16_t bit(B b) { return input::mask(b); }

std::string name_of(const std::optional<modes::ModeChange>& c) {
    if (!c) return "";
    // An empty string means no change, and "other" means a change that is not a Replace.
    const auto* r = std::get_if<modes::change::Replace>(&c->value);
    return r ? std::string(r->next->name()) : "other";
}

// A screen past its fade-in, at the prompt with a fresh timer.
std::unique_ptr<GameOver> at_prompt(std::uint8_t continues = 2) {
    // The 14 ticks cover the fade-in, which is state 0. Draining the audio afterwards discards the
    // prompt music that the last of these ticks starts.
    auto s = std::make_unique<GameOver>(boxed(continues));
    for (int t = 0; t < 14; ++t) s->tick(NONE);
    s->take_audio();
    return s;
}

struct Ticked {
    // Keyed by state number, so a run that skips a state has no entry for it.
    std::map<int, int> lengths;  // ticks spent in each state
    std::vector<std::pair<int, std::uint8_t>> sounds;  // tick, byte
    std::optional<modes::ModeChange> change;
    int ticks = 0;
};

// Ticks without input until the screen hands something over.
Ticked run(GameOver& s, int limit = 5000) {
    Ticked out;
    for (int t = 1; t <= limit; ++t) {
        // The state is read before the tick, so the tick that leaves a state is counted toward
        // that state.
        const int state = s.state();
        out.change = s.tick(NONE);
        ++out.lengths[state];
        // Sounds are tagged with the 1-based tick that produced them.
        for (const std::uint8_t b : s.take_audio()) out.sounds.emplace_back(t, b);
        out.ticks = t;
        if (out.change) break;
    }
    return out;
}

TEST(GameOver, TheTextsAreReadTogetherAndTheMenuLowered) {
    const GameOver s(boxed(1));
    ASSERT_TRUE(s.texts());
    const game_over::Texts& t = *s.texts();
    EXPECT_EQ(std::string(t.title.bytes.begin(), t.title.bytes.end()), fx::TITLE);
    EXPECT_EQ(t.scores.bytes, fx::scores());
    Image menu = fx::menu();
    // The screen's menu differs from the fixture in bytes 20 and 21, so the expected copy is
    // patched to match.
    menu[20] = 0x61;
    menu[21] = 0x6F;
    EXPECT_EQ(t.menu.bytes, menu);
    EXPECT_EQ(std::string(t.countdown.bytes.begin(), t.countdown.bytes.end()), fx::COUNTDOWN);
    // Any block missing: none of them.
    for (const std::uint32_t address : {game_over::TITLE, game_over::SCORES, game_over::MENU, game_over::COUNTDOWN})
        EXPECT_FALSE(game_over::Texts::read(truncated(address))) << address;
    // A screen built on an image without texts still constructs, and texts() reports nothing.
    EXPECT_FALSE(GameOver(boxed(1, no_texts())).texts());
}

TEST(GameOver, WithContinuesThePromptCountsDownAndRunsOutToTheTitle) {
    GameOver s(boxed(3));
    EXPECT_EQ(s.state(), 0);
    EXPECT_EQ(s.name(), "GameOver");
    EXPECT_DOUBLE_EQ(s.music_gain(), 1.0);
    EXPECT_FALSE(s.checkpoint_requested());
    const Ticked r = run(s);
    ASSERT_EQ(name_of(r.change), "TohlLogo");
    // Fade-in, prompt, countdown, fade-out, title fade-in, title and final fade, in that order.
    // They total 14+600+673+14+14+300+14 = 1629 ticks.
    const std::map<int, int> lengths{{0, 14}, {1, 600}, {2, 673}, {3, 14}, {4, 14}, {5, 300}, {6, 14}};
    EXPECT_EQ(r.lengths, lengths);
    std::vector<std::pair<int, std::uint8_t>> sounds{{14, PROMPT_MUSIC}};
    // Fade-in takes ticks 1 to 14 and the prompt ticks 15 to 614. The first beep therefore comes
    // on tick 614, the tick that enters the countdown, and the next nine follow 68 ticks apart, up
    // to tick 1226.
    for (int k = 0; k <= 9; ++k) sounds.emplace_back(614 + 68 * k, COUNT_SOUND);
    // 1315 is the last tick of state 4, so the title music starts as the title's fade-in
    // completes.
    sounds.emplace_back(14 + 600 + 673 + 14 + 14, OVER_MUSIC);
    EXPECT_EQ(r.sounds, sounds);
    EXPECT_EQ(s.game()->continues, 3) << "running out spends nothing";
}

TEST(GameOver, WithoutContinuesOnlyTheTitleShows) {
    GameOver s(boxed(0));
    // With no continues the screen skips straight to the title fade-in.
    EXPECT_EQ(s.state(), 4);
    const Ticked r = run(s);
    ASSERT_EQ(name_of(r.change), "TohlLogo");
    EXPECT_EQ(r.lengths, (std::map<int, int>{{4, 14}, {5, 300}, {6, 14}}));
    EXPECT_EQ(r.sounds, (std::vector<std::pair<int, std::uint8_t>>{{14, OVER_MUSIC}}));
}

TEST(GameOver, TheTitleEndsOnJumpAttackStartOrNinjutsu) {
    const std::pair<std::uint16_t, int> cases[] = {
        {bit(B::Jump), 6}, {bit(B::Attack), 6}, {bit(B::Start), 6}, {bit(B::Ninjutsu), 6},
        {bit(B::Down), 5}, {bit(B::X), 5},
    };
    for (const auto& [pressed, state] : cases) {
        GameOver s(boxed(0));
        // 14 fade-in ticks plus one more puts the screen on the title, state 5.
        for (int t = 0; t < 15; ++t) s.tick(NONE);
        ASSERT_EQ(s.state(), 5);
        s.tick(press(pressed));
        EXPECT_EQ(s.state(), state) << pressed;
        // Back is sent while the title's fade-out is under way or, for Down and X, while the title
        // is still showing.
        s.menu_event(menu::Back{});
        s.tick(NONE);
        EXPECT_EQ(s.end_selected(), false) << "Back does nothing on the title";
    }
}

TEST(GameOver, ThePromptTogglesOnNewPressesAndChoosesOnStart) {
    struct Case {
        std::vector<input::Input> ticks;
        int state;
        bool end;
        std::uint16_t timer;
    };
    // Each new press of Up or Down flips the row, and Up with Down in one press flips it once.
    // Idle ticks count the 600-tick timer down, while any held button refills it. In the Left case
    // the refill is followed by one idle tick, giving 599. Start chooses the current row.
    const Case cases[] = {
        {{press(bit(B::Down))}, 1, true, 600},
        {{press(bit(B::Up)), press(bit(B::Down))}, 1, false, 600},
        {{press(bit(B::Up) | bit(B::Down))}, 1, true, 600},
        {{NONE, NONE}, 1, false, 598},
        {{NONE, NONE, {bit(B::Down), 0}}, 1, false, 600},
        {{NONE, {bit(B::Left), 0}, NONE}, 1, false, 599},
        {{press(bit(B::Start))}, 3, false, 600},
        {{press(bit(B::Down) | bit(B::Start))}, 3, true, 600},
    };
    for (const Case& c : cases) {
        auto s = at_prompt();
        for (const auto& in : c.ticks) s->tick(in);
        // The difference of pointers gives the index of the failing case.
        EXPECT_EQ(s->state(), c.state) << &c - cases;
        EXPECT_EQ(s->end_selected(), c.end) << &c - cases;
        if (c.state == 1) {
            EXPECT_EQ(s->timer(), c.timer) << &c - cases;
        }
    }
}

TEST(GameOver, ContinuingSpendsOneAndShowsTheRoundCard) {
    auto s = at_prompt(2);
    // The score is raised so the test can check that the continued game starts the stage again
    // from zero.
    s->game_mut()->combat.status.stage_score = 1234;
    s->tick(press(bit(B::Start)));
    EXPECT_EQ(s->state(), 3);
    EXPECT_EQ(s->outcome(), game_over::CONTINUE);
    EXPECT_EQ(s->game()->continues, 1);
    // The continues digit sits at column 12 of the menu's second row and already shows the spent
    // continue.
    EXPECT_EQ(s->menu_byte(fx::MENU_WIDTH + 12), '1');
    std::optional<modes::ModeChange> change;
    int ticks = 0;
    while (!change && ticks < 100) {
        change = s->tick(NONE);
        ++ticks;
    }
    // The 14 ticks are the fade-out, after which the round card takes over.
    EXPECT_EQ(ticks, 14);
    ASSERT_EQ(name_of(change), "RoundCard");
    const modes::Mode& card = *std::get<modes::change::Replace>(change->value).next;
    ASSERT_NE(card.game(), nullptr);
    EXPECT_EQ(card.game()->continues, 1);
    // Only the card's new game records the continue in its run statistics. The screen's own game
    // keeps the old count.
    EXPECT_EQ(card.game()->run.stats.continues, s->game()->run.stats.continues + 1);
    EXPECT_EQ(card.game()->combat.status.stage_score, 0u);
    // The card's game keeps high_score at 10000, and the stage score of 1234 does not replace it.
    EXPECT_EQ(card.game()->high_score, 10000u);
    EXPECT_NE(card.game(), s->game()) << "a new game";
}

TEST(GameOver, EndingGoesToTheBootLogoWithoutTheTitle) {
    auto s = at_prompt(2);
    s->tick(press(bit(B::Down)));
    s->tick(press(bit(B::Start)));
    const Ticked r = run(*s);
    EXPECT_EQ(name_of(r.change), "TohlLogo");
    // Ending leaves after the 14-tick fade-out and skips the title, so it plays no game-over
    // music.
    EXPECT_EQ(r.ticks, 14);
    EXPECT_TRUE(r.sounds.empty());
}

// A continue whose stage cannot be loaded is reported with the loader's
// message and returns to the title menu; it is no end of the run.
TEST(GameOver, AContinueThatCannotLoadIsReported) {
    auto s = at_prompt(2);
    // The loader treats stage 9 as round index 8. With 7 rounds in the image, that index is out of
    // range and the message below results.
    s->game_mut()->stage = {9, 1, 0};  // a stage the image does not hold
    s->game_mut()->combat.status.stage_score = 23456;
    s->tick(press(bit(B::Start)));
    const Ticked r = run(*s);
    EXPECT_EQ(r.ticks, 14);
    EXPECT_TRUE(r.sounds.empty());
    // The helper receives the screen's game as well as the message.
    support::round_screens::expect_load_failed(r.change, "round index 8 outside 7 rounds", *s->game());
}

TEST(GameOver, AnyInputDuringTheCountdownReturnsToThePrompt) {
    struct Case {
        input::Input in;
        bool end;
    };
    // A Start press returns to the prompt without choosing. A held Jump is enough to return. A new
    // Down press also flips the row, but a held Down does not.
    const Case cases[] = {
        {press(bit(B::Start)), false},
        {{bit(B::Jump), 0}, false},
        {press(bit(B::Down)), true},
        {{bit(B::Down), 0}, false},
    };
    for (const Case& c : cases) {
        auto s = at_prompt();
        // 600 ticks empty the prompt timer. The countdown's timer then counts up from 0, so after
        // 100 more ticks it reads 100.
        for (int t = 0; t < 600 + 100; ++t) s->tick(NONE);
        ASSERT_EQ(s->state(), 2);
        EXPECT_EQ(s->timer(), 100);
        s->tick(c.in);
        EXPECT_EQ(s->state(), 1) << &c - cases << " Start must be pressed again to choose";
        EXPECT_EQ(s->timer(), 600);
        EXPECT_EQ(s->end_selected(), c.end) << &c - cases;
    }
}

TEST(GameOver, BackChoosesTheEndRowAtThePromptAndReturnsFromTheCountdown) {
    auto s = at_prompt();
    // At the prompt Back selects the end row and chooses it in the same tick.
    s->menu_event(menu::Back{});
    s->tick(NONE);
    EXPECT_EQ(s->state(), 3);
    EXPECT_EQ(s->outcome(), game_over::END);

    s = at_prompt();
    // The first 600 ticks reach the countdown, and the next 10 tick within it.
    for (int t = 0; t < 610; ++t) s->tick(NONE);
    ASSERT_EQ(s->state(), 2);
    s->menu_event(menu::Back{});
    s->tick(NONE);
    EXPECT_EQ(s->state(), 1);
    // Back from the countdown leaves the end row selected, but it still has to be chosen.
    EXPECT_TRUE(s->end_selected());

    // Without texts Back still ends.
    auto bare = std::make_unique<GameOver>(boxed(1, no_texts()));
    for (int t = 0; t < 14; ++t) bare->tick(NONE);
    // This click lies on the menu's continue row, yet without texts nothing answers the pointer.
    bare->menu_event(menu::Click{100, 120, false});
    bare->tick(NONE);
    EXPECT_EQ(bare->state(), 1) << "no texts: the pointer is ignored";
    bare->menu_event(menu::Back{});
    bare->tick(NONE);
    EXPECT_EQ(bare->state(), 3);
    EXPECT_EQ(bare->outcome(), game_over::END);
}

TEST(GameOver, ThePointerChoosesTheMenuRows) {
    // The menu block sits at column 8, y 112, 23 columns wide.
    struct Case {
        menu::MenuEvent event;
        bool end;
        int state;
    };
    // Column 8 is x 64, and 23 columns of 8 pixels reach x 247. The continue row, row 1, covers y
    // 120 to 127, and the end row, row 3, covers y 136 to 143. Clicks inside a row choose it.
    // Hover only selects, and Scroll does nothing.
    const Case cases[] = {
        {menu::Click{64, 120, false}, false, 3},
        {menu::Click{247, 127, false}, false, 3},
        {menu::Click{100, 136, false}, true, 3},
        {menu::Click{100, 143, true}, true, 3},
        {menu::Click{63, 120, false}, false, 1},
        {menu::Click{248, 120, false}, false, 1},
        {menu::Click{100, 119, false}, false, 1},
        {menu::Click{100, 128, false}, false, 1},
        {menu::Click{100, 144, false}, false, 1},
        {menu::Hover{100, 140}, true, 1},
        {menu::Scroll{1}, false, 1},
    };
    for (const Case& c : cases) {
        auto s = at_prompt();
        s->menu_event(c.event);
        s->tick(NONE);
        EXPECT_EQ(s->end_selected(), c.end) << &c - cases;
        EXPECT_EQ(s->state(), c.state) << &c - cases;
    }
    auto s = at_prompt();
    s->menu_event(menu::Hover{100, 140});
    // Hovering back onto the continue row clears the end selection that the first hover made.
    s->menu_event(menu::Hover{100, 122});
    EXPECT_FALSE(s->end_selected());
}

TEST(GameOver, TheScoresAndTheMenuAsDrawn) {
    struct Case {
        std::uint8_t continues;
        bool end;
        char digit;
    };
    // With 12 continues the digit is capped at '9'.
    for (const Case c : {Case{2, false, '2'}, Case{12, true, '9'}, Case{9, false, '9'}}) {
        auto s = at_prompt(c.continues);
        s->game_mut()->combat.status.stage_score = 20500;
        s->game_mut()->high_score = 10000;
        if (c.end) s->tick(press(bit(B::Down)));
        const std::size_t w = fx::MENU_WIDTH;
        Image expected = fx::menu();
        expected[20] = 0x61;
        expected[21] = 0x6F;
        expected[w + 12] = static_cast<std::uint8_t>(c.digit);
        // Both cursor cells are blanked first, then the selected row's cell gets '>'.
        expected[w + 1] = ' ';
        expected[3 * w + 1] = ' ';
        expected[(c.end ? 3 : 1) * w + 1] = '>';
        Image menu;
        for (std::size_t i = 0; i < expected.size(); ++i) menu.push_back(s->menu_byte(i));
        EXPECT_EQ(menu, expected);
        Image scores;
        for (std::size_t i = 0; i < fx::scores().size(); ++i) scores.push_back(s->score_byte(i));
        std::string text(scores.begin(), scores.end());
        // Each score row is 22 bytes, so the SCORE row begins at byte 44. TOP shows the larger of
        // the high score and the stage score, here 20500.
        EXPECT_EQ(text.substr(0, 22), "TOP          20500    ");
        EXPECT_EQ(text.substr(44, 22), "SCORE        20500    ");
    }
    auto s = at_prompt();
    s->game_mut()->combat.status.stage_score = 700;
    // Numbers end at column 17 of their row. 10000 fills columns 13 to 17, and 700 fills 15 to 17,
    // putting its '7' at byte 44+15.
    EXPECT_EQ(s->score_byte(10 + 3), '1') << "the larger: the high score";
    EXPECT_EQ(s->score_byte(44 + 10 + 5), '7');
}

TEST(GameOver, WritesPastASmallBlockAreSkipped) {
    // Scores 4 x 4 (16 bytes: neither number fits), menu 5 x 2 (the digit at
    // byte 17 and the end row's cursor fall outside).
    Image small = image();
    // The width and height fields, less one, go in bytes 7 and 9, and their high bytes in 6 and 8
    // are cleared.
    const auto size = [&](std::uint32_t block, std::uint8_t w, std::uint8_t h) {
        small[block + 7] = static_cast<std::uint8_t>(w - 1);
        small[block + 9] = static_cast<std::uint8_t>(h - 1);
        small[block + 6] = small[block + 8] = 0;
    };
    size(game_over::SCORES, 4, 4);
    size(game_over::MENU, 5, 2);
    support::force_release_crc(small);
    // The image is kept in static storage so it lasts for the rest of the test.
    static const Image kept = small;
    GameOver s(boxed(3, kept));
    s.game_mut()->combat.status.stage_score = 99999;
    const Image scores = fx::scores();
    // Neither number's columns, starting at 13 or later, fit in a row 4 bytes wide, so all 16
    // bytes stay as the fixture had them.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(s.score_byte(i), scores[i]) << i;
    Image menu = fx::menu();
    menu.resize(10);
    // With width 5, the cursor for row 1, column 1 falls at byte 6.
    menu[6] = '>';
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(s.menu_byte(i), menu[i]) << i;
    render::Frame f;
    for (int t = 0; t < 14; ++t) s.tick(NONE);
    s.draw(f);
    s.tick(press(input::mask(B::Down)));
    // At width 5, the end row's cursor cell, 3·5+1 = 16, lies past the 10-byte block. The continue
    // row's cursor is still cleared.
    EXPECT_EQ(s.menu_byte(6), ' ') << "the end row's cursor would be at byte 16";
    // Drawing with the clipped blocks must still work after the row change.
    s.draw(f);
}

// The rolling digit's 8x8 box: for each row, the glyph row it shows.
std::vector<std::uint8_t> box_rows(const render::Frame& f) {
    // The box is at x 280 to 287, y 200 to 207. A white pixel sets its bit, with the leftmost
    // pixel as the high bit, and every other pixel must be grey.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 8; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < 8; ++x) {
            const render::Color c = support::at(f, static_cast<std::size_t>(280 + x), static_cast<std::size_t>(200 + y));
            if (c == render::Color{255, 255, 255}) bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
            else EXPECT_EQ(c, GREY);
        }
        rows.push_back(bits);
    }
    return rows;
}

TEST(GameOver, TheCountdownsDigitRollsDuringTheLastEightTicksOfEach) {
    auto s = at_prompt();
    for (int t = 0; t < 600; ++t) s->tick(NONE);
    ASSERT_EQ(s->state(), 2);
    const text::Font& font = *s->game()->font;
    // The character map gives the glyph index, and the glyph yields its eight rows of bits.
    const auto glyph = [&](char ch) { return *font.glyphs[font.char_map[static_cast<std::uint8_t>(ch)]]; };
    struct Case {
        std::uint16_t t;
        char top;
        char next;
        unsigned shift;
    };
    // Each digit lasts 68 ticks. From tick 60 of a period the digit scrolls up one row per tick.
    // At t 63 the shift is 4, so the box shows rows 4 to 7 of '9' above rows 0 to 3 of '8'. '0'
    // arrives at 612, which is 9·68, and from 672 it rolls into another '0'.
    const Case cases[] = {{0, '9', '8', 0}, {59, '9', '8', 0}, {60, '9', '8', 1}, {63, '9', '8', 4},
                          {67, '9', '8', 8}, {68, '8', '7', 0}, {612, '0', '0', 0}, {671, '0', '0', 0}, {672, '0', '0', 1}};
    std::uint16_t at = 0;
    for (const Case& c : cases) {
        // The timer only moves forward, so the cases must be listed in ascending order.
        while (at < c.t) {
            s->tick(NONE);
            ++at;
        }
        ASSERT_EQ(s->timer(), c.t);
        render::Frame f;
        s->draw(f);
        std::vector<std::uint8_t> expected;
        for (unsigned y = 0; y < 8; ++y) {
            const unsigned r = y + c.shift;
            expected.push_back(r < 8 ? glyph(c.top)[r] : glyph(c.next)[r - 8]);
        }
        EXPECT_EQ(box_rows(f), expected) << c.t;
    }
}

TEST(GameOver, WithoutTextsTheScreenIsGreyAndUnfaded) {
    GameOver s(boxed(1, no_texts()));
    render::Frame f;
    s.draw(f);
    // Without texts the very first draw is fully grey, with no fade-in step 0.
    EXPECT_EQ(support::count(f, 0, 0, 320, 224, GREY), 320 * 224) << "not faded at the start";
    const Ticked r = [&] {
        Ticked out;
        for (int t = 0; t < 14 + 600 + 5; ++t) s.tick(NONE);
        // The ticks field is reused here to hold the state.
        out.ticks = s.state();
        return out;
    }();
    EXPECT_EQ(r.ticks, 2) << "timings run as usual";
    // A screen with no game starts at the title. It never hands over and makes no sound.
    GameOver none(nullptr);
    EXPECT_EQ(none.state(), 4);
    render::Frame g;
    none.draw(g);
    EXPECT_EQ(support::count(g, 0, 0, 320, 224, GREY), 320 * 224);
    for (int t = 0; t < 400; ++t) EXPECT_FALSE(none.tick(NONE));
    EXPECT_TRUE(none.take_audio().empty());
}

TEST(GameOver, ThePromptFadesInAndTheTitleAloneSitsLower) {
    GameOver s(boxed(1));
    render::Frame black;
    s.draw(black);
    // Fade-in step 0 draws every pixel black.
    EXPECT_EQ(support::count(black, 0, 0, 320, 224, {0, 0, 0}), 320 * 224) << "fade-in step 0";
    for (int t = 0; t < 14; ++t) s.tick(NONE);
    render::Frame prompt;
    s.draw(prompt);
    // The title: 9 characters at twice the size, centred: x 88..231, y 32..47;
    // its shadow reaches x 84 and y 51.
    const auto ink = [](const render::Frame& f, int x, int y, int w, int h) {
        return w * h - support::count(f, x, y, w, h, GREY);
    };
    const render::Color gold{255, 182, 36};
    // 9 double-size characters are 144 pixels wide, and (320 − 144) / 2 gives x 88.
    EXPECT_GT(support::count(prompt, 88, 32, 144, 16, gold), 0);
    // All gold lies inside the title and its shadow, a 148 × 20 box from x 84 and y 32.
    EXPECT_EQ(support::count(prompt, 0, 0, 320, 224, gold), support::count(prompt, 84, 32, 148, 20, gold));
    // Nothing but grey appears above y 28.
    EXPECT_EQ(ink(prompt, 0, 0, 320, 28), 0);
    EXPECT_GT(support::count(prompt, 40, 64, 176, 24, {255, 255, 255}), 0) << "scores";
    EXPECT_GT(support::count(prompt, 64, 112, 184, 32, {255, 255, 255}), 0) << "menu";
    EXPECT_EQ(ink(prompt, 80, 176, 72, 8), 0) << "no countdown caption before the countdown";

    GameOver title(boxed(0));
    for (int t = 0; t < 14; ++t) title.tick(NONE);
    render::Frame alone;
    title.draw(alone);
    // On its own the title is drawn 64 pixels lower, at y 96, with no shadow and no white text.
    EXPECT_EQ(support::count(alone, 0, 0, 320, 224, gold), support::count(alone, 88, 96, 144, 16, gold));
    EXPECT_GT(support::count(alone, 88, 96, 144, 16, gold), 0);
    EXPECT_EQ(support::count(alone, 0, 0, 320, 224, {0, 0, 0}), 0) << "no shadow";
    EXPECT_EQ(support::count(alone, 0, 0, 320, 224, {255, 255, 255}), 0);
}

TEST(GameOver, ATickAndADrawAllocateNothing) {
    auto s = at_prompt();
    // After 650 ticks the screen is 50 ticks into the countdown, so the loop below ticks and draws
    // the countdown, rolling digit included.
    for (int t = 0; t < 650; ++t) s->tick(NONE);
    render::Frame frame;
    // A first draw before counting keeps any one-time growth of the frame out of the count.
    s->draw(frame);
    const support::AllocationCount count;
    for (int t = 0; t < 10; ++t) {
        s->tick(NONE);
        s->draw(frame);
    }
    EXPECT_EQ(count.count(), 0u);
}

}  // namespace
