// The options screen on the front-end preset: its fade, cursor and tabs, the
// GAME rows and the sound test with both hidden features, the DISPLAY tab's
// contract with the shell, the pointer, and images that lack its tables.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "front/options_screen.hpp"
#include "front/router.hpp"
#include "game/modes.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/front.hpp"
#include "support/front/options_fixture.hpp"

namespace {

using input::Button;
using options::OptionsScreen;
using options::Tab;
using Bytes = std::vector<std::uint8_t>;
namespace disp = options::display;

// Turns a Button into its bit in an input mask.
constexpr std::uint16_t m(Button b) { return input::mask(b); }

// The front-end preset's sound-test commands.
constexpr std::uint8_t music_command(unsigned row) { return static_cast<std::uint8_t>(row < 28 ? 0x81 + row : 0x81); }
constexpr std::uint8_t effect_command(unsigned row) { return static_cast<std::uint8_t>(0x9D + row); }  // rows 0..59
constexpr std::uint8_t voice_command(unsigned row) { return static_cast<std::uint8_t>(0xDA + row); }

// A fresh copy of the front-end preset image, which tests may alter before building a screen.
Bytes preset() { return support::preset_image("front"); }

using support::options_screen::front;
using support::options_screen::ready;
using support::options_screen::tap;

// Only moves down, so the target must not lie above the current GAME row.
void to_item(OptionsScreen& s, std::size_t item) {
    while (s.state().game_item < item) tap(s, Button::Down);
}

// Passes the shell's display settings and optional CRT text to the screen, as the shell would.
void settings_known(OptionsScreen& s, const disp::Settings& d = {}, std::optional<std::string> crt = std::nullopt) {
    s.display_context(d, crt);
}

// The front state's music is set so the test can see create() clear it and queue the stop command.
TEST(OptionsScreen, ConstructionStopsSoundAndFadesIn) {
    auto f = front(preset());
    f.music = 0x85;
    auto s = OptionsScreen::create(f);
    EXPECT_EQ(s.name(), "Options");
    EXPECT_FALSE(s.screen().front.music);
    EXPECT_EQ(s.screen().fade, render::Fade::In(0));
    EXPECT_TRUE(s.state().art);
    // Every effect command the preset's rows name.
    EXPECT_TRUE(s.state().extra_effects.empty());
    EXPECT_EQ(s.take_audio(), Bytes{0xFF});
    // Nothing but Start acts while fading in.
    for (int t = 0; t < 13; ++t) s.tick({m(Button::Down), m(Button::Down)});
    EXPECT_EQ(s.state().game_item, 0u);
    EXPECT_EQ(s.screen().fade, render::Fade::In(13));
    s.tick({m(Button::Down), m(Button::Down)});
    EXPECT_EQ(s.state().game_item, 1u);
}

// Effect rows are 16 bytes each, their first byte a command. Row 3 holds 0xA0 and row 10 holds
// 0xA7 in the preset. Overwriting both leaves those commands unnamed, so they become extras in
// ascending order.
TEST(OptionsScreen, ExtraEffectsAreTheCommandsNoRowNames) {
    auto image = preset();
    image[options::EFFECT_TEST + 16 * 3] = 0xDA;   // $A0 no longer named
    image[options::EFFECT_TEST + 16 * 10] = 0x00;  // $A7 neither
    const auto s = OptionsScreen::create(front(image));
    EXPECT_EQ(s.state().extra_effects, (Bytes{0xA0, 0xA7}));
}

// Start pressed mid-fade begins the fade-out at a level tied to how far the fade-in got (Out(9)
// here), not from full brightness.
TEST(OptionsScreen, StartDuringTheFadeInLeavesFromWhereItIs) {
    auto s = OptionsScreen::create(front(preset()));
    for (int t = 0; t < 4; ++t) s.tick({});
    EXPECT_FALSE(s.tick({m(Button::Start), m(Button::Start)}));
    EXPECT_EQ(s.screen().fade, render::Fade::Out(9));
    EXPECT_EQ(s.screen().next, front_end::ScreenCode::Title);
    // One stop from construction and one from leaving.
    EXPECT_EQ(s.take_audio(), (Bytes{0xFF, 0xFF}));
    // Further Starts neither restart the fade nor queue sound; the change is returned only once
    // the fade-out ends.
    for (int t = 0; t < 4; ++t) EXPECT_FALSE(s.tick({m(Button::Start), m(Button::Start)}));
    auto change = s.tick({});
    ASSERT_TRUE(change);
    const auto* replace = std::get_if<modes::change::Replace>(&change->value);
    ASSERT_TRUE(replace);
    EXPECT_EQ(replace->next->name(), "Title");
    EXPECT_TRUE(s.take_audio().empty());
}

// Each route must set Title as the next screen and end its audio with the stop command. Later Back
// and Start inputs must queue nothing, showing the exit happens once.
TEST(OptionsScreen, EveryWayOutStopsSoundAndLeavesOnce) {
    struct Case {
        const char* name;
        std::function<void(OptionsScreen&)> leave;
    };
    const Case cases[] = {
        {"start", [](OptionsScreen& s) { tap(s, Button::Start); }},
        {"back event", [](OptionsScreen& s) { s.menu_event(menu::Back{}); }},
        {"GAME BACK row", [](OptionsScreen& s) { to_item(s, options::BACK); tap(s, Button::Jump); }},
        {"DISPLAY BACK row",
         [](OptionsScreen& s) {
             // From FULLSCREEN, Up reaches the tab bar and a second Up wraps to RESET DISPLAY.
             // Left then moves to BACK, which shares that line.
             tap(s, Button::Y);
             tap(s, Button::Up);    // the tab bar
             tap(s, Button::Up);    // RESET DISPLAY
             tap(s, Button::Left);  // BACK
             tap(s, Button::Attack);
         }},
        {"click on BACK", [](OptionsScreen& s) { s.menu_event(menu::Click{40, 185, false}); }},
    };
    for (const auto& c : cases) {
        auto s = ready();
        c.leave(s);
        EXPECT_EQ(s.screen().next, front_end::ScreenCode::Title) << c.name;
        auto audio = s.take_audio();
        ASSERT_FALSE(audio.empty()) << c.name;
        EXPECT_EQ(audio.back(), 0xFF) << c.name;
        s.menu_event(menu::Back{});
        tap(s, Button::Start);
        EXPECT_TRUE(s.take_audio().empty()) << c.name;
    }
    // The back event works during the fade-in too.
    auto s = OptionsScreen::create(front(preset()));
    s.tick({});
    s.menu_event(menu::Back{});
    EXPECT_EQ(s.screen().fade, render::Fade::Out(13));
}

TEST(OptionsScreen, CursorMovesBetweenRowsAndTheTabBar) {
    auto s = ready();
    tap(s, Button::Up);
    EXPECT_TRUE(s.state().tab_focus);
    tap(s, Button::Down);
    EXPECT_FALSE(s.state().tab_focus);
    EXPECT_EQ(s.state().game_item, options::LEVEL);
    // Up from LEVEL reaches the tab bar, and a second Up wraps to the last row, BACK. Down from
    // BACK returns to the bar.
    tap(s, Button::Up);
    tap(s, Button::Up);
    EXPECT_FALSE(s.state().tab_focus);
    EXPECT_EQ(s.state().game_item, options::BACK);
    tap(s, Button::Down);
    EXPECT_TRUE(s.state().tab_focus);

    // On the tab bar Right shows DISPLAY (stopping sound), Up goes to RESET DISPLAY.
    tap(s, Button::Right);
    EXPECT_EQ(s.state().tab, Tab::Display);
    EXPECT_EQ(s.take_audio(), Bytes{0xFF});
    tap(s, Button::Up);
    EXPECT_EQ(s.state().display_row, disp::RESET);
    tap(s, Button::Down);
    EXPECT_TRUE(s.state().tab_focus);
    tap(s, Button::Down);
    EXPECT_EQ(s.state().display_row, disp::FULLSCREEN);

    // X shows GAME; X again changes nothing and stops nothing.
    tap(s, Button::X);
    EXPECT_EQ(s.state().tab, Tab::Game);
    EXPECT_EQ(s.take_audio(), Bytes{0xFF});
    tap(s, Button::X);
    EXPECT_TRUE(s.take_audio().empty());
    // With X and Y pressed together, the screen ends on DISPLAY.
    tap(s, m(Button::X) | m(Button::Y));
    EXPECT_EQ(s.state().tab, Tab::Display);
}

// After the first press, a held Down moves on ticks 32, 36 and 40.
TEST(OptionsScreen, HeldDirectionsRepeatAfter32TicksThenEvery4) {
    auto s = ready();
    const input::Input down{m(Button::Down), m(Button::Down)};
    const input::Input held{m(Button::Down), 0};
    s.tick(down);
    std::vector<int> moves;
    for (int t = 1; t <= 40; ++t) {
        const auto before = s.state().game_item;
        s.tick(held);
        if (s.state().game_item != before) moves.push_back(t);
    }
    EXPECT_EQ(moves, (std::vector<int>{32, 36, 40}));

    // On DISPLAY's on/off rows a held Right switches once; a held Down repeats.
    auto d = ready();
    settings_known(d);
    tap(d, Button::Y);
    const input::Input right{m(Button::Right), m(Button::Right)};
    // Right on FULLSCREEN toggles it. Holding Right for 40 more ticks must not toggle it back.
    d.tick(right);
    EXPECT_TRUE(d.state().display.fullscreen);
    for (int t = 0; t < 40; ++t) d.tick({m(Button::Right), 0});
    EXPECT_TRUE(d.state().display.fullscreen);
    // This Down moves to WINDOW; 32 held ticks then repeat once more, to VIEW.
    d.tick(down);
    for (int t = 0; t < 32; ++t) d.tick(held);
    EXPECT_EQ(d.state().display_row, disp::VIEW);
}

// The shown order is levels 1, 0, 2, 3. Right from level 0 (position 1) gives position 2, level 2.
// Left from level 1 (position 0) wraps to position 3, level 3. Ninjutsu steps forward like Right,
// and Attack steps back like Left.
TEST(OptionsScreen, LevelFollowsTheCartridgesShownOrder) {
    auto s = ready();
    struct Case {
        Button button;
        std::uint8_t from, to;
    };
    // Positions: level 1, 0, 2, 3.
    for (const Case c : {Case{Button::Right, 0, 2}, Case{Button::Left, 0, 1}, Case{Button::Left, 1, 3},
                         Case{Button::Ninjutsu, 3, 1}, Case{Button::Attack, 2, 0}}) {
        auto o = s.options().value();
        o.level = c.from;
        s.set_options(o);
        tap(s, c.button);
        EXPECT_EQ(s.options()->level, c.to) << int{c.from};
    }
    // Out-of-range bytes: position $FF + 1 wraps to 0, and only a level's low two bits count.
    auto image = preset();
    // Every level claims position 0xFF, and positions hold 0xF4 to 0xF7. Right from level 0 gives
    // position 0, byte 0xF4, low two bits 0, so level 0.
    for (std::uint32_t k = 0; k < 4; ++k) {
        image[options::LEVEL_POSITIONS + k] = 0xFF;
        image[options::POSITION_LEVELS + k] = static_cast<std::uint8_t>(0xF4 + k);
    }
    auto odd = ready(image);
    tap(odd, Button::Right);
    EXPECT_EQ(odd.options()->level, 0);
    tap(odd, Button::Left);
    EXPECT_EQ(odd.options()->level, 2);
}

// The shuriken choice 8 sits between 2 and 3 in the cycle, and 7 wraps to 0. The six control
// layouts wrap too: Left from 0 gives 5, and two Rights from 5 give 1.
TEST(OptionsScreen, ShurikensAndControlsCycleBothWays) {
    auto s = ready();
    to_item(s, options::SHURIKENS);
    struct Case {
        Button button;
        std::uint8_t from, to;
    };
    for (const Case c : {Case{Button::Right, 0, 1}, Case{Button::Left, 0, 7}, Case{Button::Right, 2, 8},
                         Case{Button::Right, 8, 3}, Case{Button::Left, 3, 8}, Case{Button::Right, 7, 0}}) {
        auto o = s.options().value();
        o.shurikens = c.from;
        s.set_options(o);
        tap(s, c.button);
        EXPECT_EQ(s.options()->shurikens, c.to) << int{c.from};
    }
    tap(s, Button::Down);
    tap(s, Button::Left);
    EXPECT_EQ(s.options()->control, 5);
    tap(s, Button::Right);
    tap(s, Button::Right);
    EXPECT_EQ(s.options()->control, 1);
}

// With choice 0 empty, resting on SHURIKENS counts quiet ticks. The release tick plus the 234 loop
// ticks make 235, so the 236th tick grants infinite shurikens and plays the voice.
TEST(OptionsScreen, WaitingOnAnEmptyChoiceGivesInfiniteShurikens) {
    auto image = preset();
    image[options::START_AMMO] = 0;  // choice 0 starts empty
    auto s = ready(image);
    tap(s, Button::Down);
    ASSERT_EQ(s.state().game_item, options::SHURIKENS);
    // The release tick after the move counted as the first quiet tick.
    for (int t = 2; t < 236; ++t) s.tick({});
    EXPECT_FALSE(s.options()->infinite);
    EXPECT_TRUE(s.take_audio().empty());
    s.tick({});
    EXPECT_TRUE(s.options()->infinite);
    EXPECT_EQ(s.take_audio(), Bytes{voice_command(12)});  // the byte at $6036
    // The grant plays once, not on every later quiet tick.
    for (int t = 0; t < 300; ++t) s.tick({});
    EXPECT_TRUE(s.take_audio().empty());
    // Any step along the cycle switches it off again.
    tap(s, Button::Right);
    EXPECT_FALSE(s.options()->infinite);

    // With another S.E. index the wait starts over instead.
    auto other = ready(image);
    to_item(other, options::EFFECTS);
    tap(other, Button::Right);
    tap(other, Button::Up);
    tap(other, Button::Up);
    tap(other, Button::Up);
    ASSERT_EQ(other.state().game_item, options::SHURIKENS);
    for (int t = 0; t < 300; ++t) other.tick({});
    EXPECT_FALSE(other.options()->infinite);
    EXPECT_LT(other.state().shuriken_wait, 236);

    // A choice that starts with shurikens clears a stored infinite setting.
    auto stored = ready();
    auto o = stored.options().value();
    o.infinite = true;
    stored.set_options(o);
    // Arriving on SHURIKENS with the preset's choice 0 clears the stored flag without any step.
    tap(stored, Button::Down);
    EXPECT_FALSE(stored.options()->infinite);
}

TEST(OptionsScreen, SoundTestPlaysStopsAndSteps) {
    auto s = ready();
    to_item(s, options::MUSIC);
    struct Step {
        Button button;
        Bytes audio;
        std::string_view status;
    };
    // The MUSIC index starts at 1. Attack plays, Jump stops with 0xFF, and Ninjutsu fades with
    // 0xFC, each with its own status.
    const Step music[] = {
        {Button::Attack, {music_command(1)}, "LAST PLAYED: MUSIC 01"},
        {Button::Jump, {0xFF}, "SOUND TEST STOPPED"},
        {Button::Ninjutsu, {0xFC}, "MUSIC FADING OUT"},
    };
    for (const auto& step : music) {
        tap(s, step.button);
        EXPECT_EQ(s.take_audio(), step.audio);
        EXPECT_EQ(s.state().status.view(), step.status);
    }
    // From 1, Left reaches 0 and then wraps to 28, the last of 29 rows; Right wraps back to 0.
    tap(s, Button::Left);
    tap(s, Button::Left);
    EXPECT_EQ(s.state().music, 28);
    tap(s, Button::Right);
    EXPECT_EQ(s.state().music, 0);
    // Moving to another row forgets the status.
    tap(s, Button::Down);
    EXPECT_TRUE(s.state().status.empty());
    // The effect index also starts at 1. Its stop command, 0xFD, differs from the music one.
    tap(s, Button::Attack);
    EXPECT_EQ(s.take_audio(), Bytes{effect_command(1)});
    EXPECT_EQ(s.state().status.view(), "LAST PLAYED: S.E. 01");
    tap(s, Button::Jump);
    EXPECT_EQ(s.take_audio(), Bytes{0xFD});
    EXPECT_EQ(s.state().status.view(), "EFFECTS AND VOICES STOPPED");
    tap(s, Button::Down);
    tap(s, Button::Right);
    tap(s, Button::Attack);
    EXPECT_EQ(s.take_audio(), Bytes{voice_command(2)});
    EXPECT_EQ(s.state().status.view(), "LAST PLAYED: VOICE 02");
    tap(s, Button::Jump);
    EXPECT_EQ(s.take_audio(), Bytes{0xFD});
}

TEST(OptionsScreen, SoundTestSkipsMarkedRowsAndReachesExtraEffects) {
    auto image = preset();
    // A nonzero second byte in a 16-byte row marks it to be skipped.
    for (unsigned row : {27u, 28u}) image[options::MUSIC_TEST + 16 * row + 1] = 1;
    image[options::EFFECT_TEST + 16 * 2 + 1] = 1;
    image[options::EFFECT_TEST + 16 * 3] = 0xDA;  // $A0 is an extra effect
    const auto rom = std::span<const std::uint8_t>(image);
    // Rows 27 and 28 are skipped, so stepping back from 0 lands on 26 and stepping on from 26
    // wraps to 0. A delta of 0 stays put.
    EXPECT_EQ(OptionsScreen::step_sound(rom, options::MUSIC_TEST, 29, 0, -1), 26);
    EXPECT_EQ(OptionsScreen::step_sound(rom, options::MUSIC_TEST, 29, 26, 1), 0);
    EXPECT_EQ(OptionsScreen::step_sound(rom, options::MUSIC_TEST, 29, 5, 0), 5);
    // Effect row 2 is skipped, so 1 steps to 3. Index 66 is reachable both by wrapping down from 0
    // and as the last index before wrapping up.
    EXPECT_EQ(OptionsScreen::step_sound(rom, options::EFFECT_TEST, 67, 1, 1), 3);
    EXPECT_EQ(OptionsScreen::step_sound(rom, options::EFFECT_TEST, 67, 0, -1), 66);
    EXPECT_EQ(OptionsScreen::step_sound(rom, options::EFFECT_TEST, 67, 66, 1), 0);
    // Every row skipped: 29 steps around the table end where they started.
    for (unsigned row = 0; row < 29; ++row) image[options::MUSIC_TEST + 16 * row + 1] = 1;
    // With every row skipped, the search stops after one full turn and returns the start instead
    // of looping.
    EXPECT_EQ(OptionsScreen::step_sound(rom, options::MUSIC_TEST, 29, 7, -1), 7);

    auto s = ready(image);
    to_item(s, options::EFFECTS);
    // From effect index 1, two Lefts reach 66, which plays the extra command 0xA0 while still
    // showing S.E. 66.
    tap(s, Button::Left);
    tap(s, Button::Left);
    EXPECT_EQ(s.state().effect, 66);
    tap(s, Button::Attack);
    EXPECT_EQ(s.take_audio(), Bytes{0xA0});
    EXPECT_EQ(s.state().status.view(), "LAST PLAYED: S.E. 66");
}

// Plays music row `row` from the MUSIC row.
void play_music(OptionsScreen& s, std::uint16_t row) {
    while (s.state().music < row) tap(s, Button::Right);
    while (s.state().music > row) tap(s, Button::Left);
    tap(s, Button::Attack);
}

// Playing these five rows in order, from the start of the visit, sets invincibility and follows
// them with one effect.
TEST(OptionsScreen, TheHiddenSequenceMakesThePlayerInvincible) {
    // Rows 4, 2, 9, 0 and 15 hold the sequence's commands.
    const std::uint16_t sequence[] = {4, 2, 9, 0, 15};
    auto s = ready();
    to_item(s, options::MUSIC);
    for (auto row : sequence) play_music(s, row);
    EXPECT_TRUE(s.options()->invincible);
    Bytes expected;
    for (auto row : sequence) expected.push_back(music_command(row));
    expected.push_back(effect_command(14));  // the byte at $5C36
    EXPECT_EQ(s.take_audio(), expected);
    // Once per visit.
    for (auto row : sequence) play_music(s, row);
    EXPECT_EQ(s.take_audio().size(), 5u);

    // A wrong first play disarms it even when the right five follow.
    auto wrong = ready();
    to_item(wrong, options::MUSIC);
    play_music(wrong, 3);
    for (auto row : sequence) play_music(wrong, row);
    EXPECT_FALSE(wrong.options()->invincible);
    EXPECT_EQ(wrong.take_audio().size(), 6u);
}

TEST(OptionsScreen, DisplayTabWaitsForTheShellAndHandsEditsOverOnce) {
    auto s = ready();
    tap(s, Button::Y);
    s.take_audio();
    // Until the shell supplies settings, edits are refused and nothing is queued for it.
    tap(s, Button::Right);
    EXPECT_FALSE(s.state().display.fullscreen);
    EXPECT_FALSE(s.take_display_settings());

    disp::Settings shell;
    shell.scale = 4;
    settings_known(s, shell);
    EXPECT_EQ(s.state().display.scale, 4u);
    // Right on FULLSCREEN toggles it and marks the settings as awaiting pickup.
    tap(s, Button::Right);
    EXPECT_TRUE(s.state().display_dirty);
    // The shell's copy does not overwrite a pending edit.
    shell.scale = 6;
    settings_known(s, shell);
    EXPECT_TRUE(s.state().display.fullscreen);
    EXPECT_EQ(s.state().display.scale, 4u);
    // Taking hands the edit over once and clears the pending mark, so the next shell copy replaces
    // the settings whole.
    const auto taken = s.take_display_settings();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->fullscreen);
    EXPECT_FALSE(s.take_display_settings());
    settings_known(s, shell);
    EXPECT_EQ(s.state().display, shell);

    // RESET DISPLAY: nothing to hand over while the settings are the defaults.
    settings_known(s, disp::Settings{});
    tap(s, Button::Up);
    tap(s, Button::Up);
    ASSERT_EQ(s.state().display_row, disp::RESET);
    // RESET DISPLAY on settings already equal to the defaults marks nothing. Once the shell
    // reports other settings, Jump on RESET queues the defaults.
    tap(s, Button::Attack);
    EXPECT_FALSE(s.state().display_dirty);
    settings_known(s, shell);
    tap(s, Button::Jump);
    EXPECT_EQ(s.take_display_settings(), disp::Settings{});
}

TEST(OptionsScreen, PointerActsOnRowsTabsAndSliders) {
    auto s = ready();
    // Events wait for the fade-in.
    auto early = OptionsScreen::create(front(preset()));
    early.menu_event(menu::Click{200, 16, false});
    EXPECT_EQ(early.state().tab, Tab::Game);

    s.menu_event(menu::Hover{150, 20});
    EXPECT_TRUE(s.state().tab_focus);
    // A click with the flag set leaves the tab as it is; on the sound row below, the same flag
    // stops playback.
    s.menu_event(menu::Click{200, 16, true});
    EXPECT_EQ(s.state().tab, Tab::Game);
    s.menu_event(menu::Click{200, 16, false});
    EXPECT_EQ(s.state().tab, Tab::Display);
    EXPECT_EQ(s.take_audio(), Bytes{0xFF});

    disp::Settings shell;
    shell.crt = true;
    settings_known(s, shell);
    struct Case {
        std::int32_t x;
        std::uint8_t curvature;
    };
    // The slider spans x 216 to 279. The tested points fit (x − 216) · 100 / 63 rounded down: 248
    // gives 50, 279 gives 100, and 250 on the scanlines slider gives 53.
    for (const Case c : {Case{248, 50}, Case{279, 100}, Case{216, 0}}) {
        s.menu_event(menu::Click{c.x, 165, false});
        EXPECT_EQ(s.state().display_row, disp::CURVATURE);
        EXPECT_EQ(s.state().display.crt_curvature, c.curvature) << c.x;
    }
    s.menu_event(menu::Click{250, 165, true});
    EXPECT_EQ(s.state().display.crt_curvature, 0);
    s.menu_event(menu::Click{250, 175, false});
    EXPECT_EQ(s.state().display.scanlines, 53);
    // Left of the sliders a click steps down, right of them up.
    s.menu_event(menu::Click{100, 175, false});
    EXPECT_EQ(s.state().display.scanlines, 52);
    s.menu_event(menu::Click{290, 175, false});
    EXPECT_EQ(s.state().display.scanlines, 53);
    // Between BACK and RESET DISPLAY nothing is hit.
    s.menu_event(menu::Hover{115, 190});
    EXPECT_EQ(s.state().display_row, disp::SCANLINES);
    // Scrolling clamps to the first and last DISPLAY rows rather than wrapping.
    s.menu_event(menu::Scroll{-20});
    EXPECT_EQ(s.state().display_row, 0u);
    s.menu_event(menu::Scroll{30});
    EXPECT_EQ(s.state().display_row, disp::RESET);

    // GAME rows: the sound-test row plays left of x 120; CONTROLS hovers
    // over its diagram but acts only on its first 16 lines.
    s.menu_event(menu::Click{150, 16, false});
    // Clicking GAME queues a stop; this discards it before the sound checks.
    s.take_audio();
    s.menu_event(menu::Click{60, 140, false});
    EXPECT_EQ(s.state().game_item, options::MUSIC);
    EXPECT_EQ(s.take_audio(), Bytes{music_command(1)});
    // At x 150 the click steps the index, here from 1 to 0, instead of playing.
    s.menu_event(menu::Click{150, 140, false});
    EXPECT_EQ(s.state().music, 0);
    s.menu_event(menu::Click{60, 140, true});
    EXPECT_EQ(s.take_audio(), Bytes{0xFF});
    // A click inside the diagram selects CONTROLS without changing it; a click on the row's own
    // line steps the layout.
    s.menu_event(menu::Click{250, 100, false});
    EXPECT_EQ(s.state().game_item, options::CONTROLS);
    EXPECT_EQ(s.options()->control, 0);
    s.menu_event(menu::Click{250, 70, false});
    EXPECT_EQ(s.options()->control, 1);
    s.menu_event(menu::Click{20, 70, false});  // left of the rows
    EXPECT_EQ(s.options()->control, 1);
    s.menu_event(menu::Scroll{-1});
    EXPECT_EQ(s.state().game_item, options::SHURIKENS);
}

// Each truncated image must still fade in, step every row, play or skip each sound row, and draw
// without art.
TEST(OptionsScreen, ImagesWithoutItsTablesStillWork) {
    // An image that ends before every table: the font comes from the preset.
    const auto full = preset();
    for (const std::size_t size : {std::size_t{0}, std::size_t{0x5990}, std::size_t{0x8AC9}}) {
        auto s = OptionsScreen::create(front(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size))));
        EXPECT_FALSE(s.state().art) << size;
        for (int t = 0; t < 14; ++t) s.tick({});
        EXPECT_EQ(s.take_audio(), Bytes{0xFF});
        // Every effect command is an extra one when no row can be read.
        EXPECT_EQ(s.state().extra_effects.size(), size < options::EFFECT_TEST ? 60u : 0u) << size;
        tap(s, Button::Right);
        tap(s, Button::Down);
        // 300 quiet ticks on SHURIKENS exercise the infinite-shuriken wait without the start-ammo
        // table.
        for (int t = 0; t < 300; ++t) s.tick({});
        tap(s, Button::Left);
        tap(s, Button::Down);
        tap(s, Button::Down);
        tap(s, Button::Attack);  // no command unless the row is inside
        EXPECT_EQ(s.state().status.view(), "LAST PLAYED: MUSIC 01") << size;
        // Up to 0x5996 the music row lies outside the image, so playing it queues nothing while
        // the status still updates.
        EXPECT_EQ(s.take_audio().empty(), size <= 0x5996) << size;
        tap(s, Button::Down);
        tap(s, Button::Left);
        tap(s, Button::Attack);
        EXPECT_EQ(s.state().status.view(), "LAST PLAYED: S.E. 00") << size;
        tap(s, Button::Down);
        tap(s, Button::Attack);
        EXPECT_EQ(s.state().status.view(), "LAST PLAYED: VOICE 01") << size;
        render::Frame frame;
        s.draw(frame);
    }
}

// The router builds the options screen for the title's request. A Start, then a quiet tick for the
// short fade-out, replaces it with Title.
TEST(OptionsRouting, TheTitlesOptionsRowOpensTheScreenAndStartReturns) {
    auto change = front_end::go(front(preset()), front_end::ScreenCode::Options);
    modes::Modes stack(std::move(std::get<modes::change::Replace>(change.value).next));
    EXPECT_EQ(stack.name(), "Options");
    stack.tick({m(Button::Start), m(Button::Start)});
    stack.tick({});
    EXPECT_EQ(stack.name(), "Title");
}

}  // namespace
