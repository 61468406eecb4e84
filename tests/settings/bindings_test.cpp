/*
 * Tests the settings side of controls: the default key and gamepad tables, reassigning a name so
 * that no other button keeps it, the labels shown for each control layout, the twelve-step
 * Rebinder with its apply rules, and copying the display fields between Settings and
 * DisplaySettings.
 */
#include "settings/bindings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/display.hpp"
#include "settings/rebinder.hpp"
#include "settings/settings.hpp"

namespace {

using input::Button;
using settings::Bindings;
using settings::Device;
using settings::Rebinder;
using Names = std::vector<std::string>;

TEST(Bindings, DefaultTablesFollowTheButtonBits) {
    const Bindings keyboard = Bindings::default_keyboard();
    EXPECT_EQ(keyboard.get(Button::Jump), (Names{"D", "C", "Space"}));
    EXPECT_EQ(keyboard.get(Button::Ninjutsu), (Names{"A", "Z"}));
    // names is indexed in button-bit order, so index 0 is Left.
    EXPECT_EQ(keyboard.names[0], Names{"Left"});
    const Bindings gamepad = Bindings::default_gamepad();
    EXPECT_EQ(gamepad.get(Button::Attack), Names{"a"});
    EXPECT_EQ(gamepad.get(Button::Mode), Names{"back"});
    // A table that names only some buttons leaves the others unbound.
    const Bindings partial = Bindings::from_table(std::vector<settings::TableRow>{{Button::Z, {"E"}}});
    EXPECT_EQ(partial.get(Button::Z), Names{"E"});
    EXPECT_TRUE(partial.get(Button::Up).empty());
}

TEST(Bindings, AssignTakesTheNameFromEveryButtonIgnoringCase) {
    struct Case {
        const char* what;
        Button button;
        const char* name;
        Names target;
        Button other;
        Names other_after;
    };
    // assign replaces the button's whole list with the new name and removes any case-insensitive
    // match from every other button. "space" takes "Space" from Jump, and "TAB" empties Mode.
    const Case cases[] = {
        {"space to Attack", Button::Attack, "space", {"space"}, Button::Jump, {"D", "C"}},
        {"a name the button holds among others", Button::Jump, "c", {"c"}, Button::Attack, {"S", "X"}},
        {"a new name", Button::Start, "Keypad Enter", {"Keypad Enter"}, Button::Mode, {"Tab"}},
        {"from another button entirely", Button::Up, "TAB", {"TAB"}, Button::Mode, {}},
    };
    for (const auto& c : cases) {
        Bindings b = Bindings::default_keyboard();
        b.assign(c.button, c.name);
        EXPECT_EQ(b.get(c.button), c.target) << c.what;
        EXPECT_EQ(b.get(c.other), c.other_after) << c.what;
    }
}

TEST(Bindings, SetReplacesTheWholeList) {
    settings::Settings s;
    s.keyboard.set(Button::Up, {});
    // An empty list is written to the ini as "none".
    EXPECT_NE(s.to_ini().find("\nup = none\n"), std::string::npos);
    s.keyboard.set(Button::Up, {"W", "I"});
    EXPECT_EQ(s.keyboard.get(Button::Up), (Names{"W", "I"}));
}

TEST(Bindings, ControlLabels) {
    struct Case {
        std::uint8_t layout;
        const char *jump, *attack, *ninjutsu, *y;
    };
    // Layouts 1 to 5 relabel C, B, A and Y, while layout 6 and 255 fall back to the labels of
    // layout 0. Mode, X and Left have the same label in every layout.
    const Case cases[] = {
        {0, "C (jump)", "B (attack)", "A (ninjutsu)", "Y (shuriken)"},
        {1, "C (attack)", "B (jump)", "A (ninjutsu)", "Y (shuriken)"},
        {2, "C (ninjutsu)", "B (jump)", "A (attack)", "Y (shuriken)"},
        {3, "C (ninjutsu)", "B (attack)", "A (jump)", "Y (shuriken)"},
        {4, "C (jump)", "B (melee)", "A (guard)", "Y (shuriken)"},
        {5, "C (jump)", "B (melee)", "A (ninjutsu)", "Y (guard)"},
        {6, "C (jump)", "B (attack)", "A (ninjutsu)", "Y (shuriken)"},
        {255, "C (jump)", "B (attack)", "A (ninjutsu)", "Y (shuriken)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings::control_label(Button::Jump, c.layout), c.jump) << int{c.layout};
        EXPECT_EQ(settings::control_label(Button::Attack, c.layout), c.attack) << int{c.layout};
        EXPECT_EQ(settings::control_label(Button::Ninjutsu, c.layout), c.ninjutsu) << int{c.layout};
        EXPECT_EQ(settings::control_label(Button::Y, c.layout), c.y) << int{c.layout};
        EXPECT_EQ(settings::control_label(Button::Mode, c.layout), "Mode (cycle ninjutsu)");
        EXPECT_EQ(settings::control_label(Button::X, c.layout), "X (shuriken)");
        EXPECT_EQ(settings::control_label(Button::Left, c.layout), "Left");
    }
    EXPECT_EQ(settings::name(Device::Keyboard), "Keyboard");
    EXPECT_EQ(settings::name(Device::Gamepad), "Gamepad");
}

TEST(Rebinder, WalksTheTwelveButtonsInTableOrder) {
    settings::Settings s;
    s.game.control = 4;
    Rebinder wizard(s);
    // A prompt is the 1-based step, the total of 12, and the label for that button under the
    // layout in game.control.
    ASSERT_EQ(wizard.prompt(), (Rebinder::Prompt{1, 12, "Up"}));
    for (int i = 0; i < 5; ++i) wizard.skip();
    EXPECT_EQ(wizard.prompt(), (Rebinder::Prompt{6, 12, "B (melee)"}));

    settings::Settings five;
    five.game.control = 5;
    Rebinder other(five);
    for (int i = 0; i < 9; ++i) other.skip();
    EXPECT_EQ(other.prompt(), (Rebinder::Prompt{10, 12, "Y (guard)"}));

    Rebinder full(settings::Settings{});
    // Eleven keys answer steps 1 to 11, the seventh being Jump. The twelfth step, Mode, is
    // answered on the gamepad.
    const char* keys[] = {"I", "K", "J", "L", "U", "O", "Space", "Return", "1", "2", "3"};
    for (const char* key : keys) full.assign(Device::Keyboard, key);
    EXPECT_EQ(full.prompt(), (Rebinder::Prompt{12, 12, "Mode (cycle ninjutsu)"}));
    full.assign(Device::Gamepad, "guide");
    EXPECT_EQ(full.prompt(), std::nullopt);
    EXPECT_TRUE(full.is_done());
    // Nothing happens once done.
    full.assign(Device::Keyboard, "Tab");
    full.skip();
    EXPECT_EQ(full.step(), 12u);

    settings::Settings applied;
    // apply only writes the device that answered each step. Buttons answered on the keyboard keep
    // their gamepad defaults, such as "dpup".
    full.apply(applied);
    EXPECT_EQ(applied.keyboard.get(Button::Up), Names{"I"});
    EXPECT_EQ(applied.keyboard.get(Button::Jump), Names{"Space"});
    // A button answered with a controller button keeps its keys, and the reverse.
    EXPECT_EQ(applied.keyboard.get(Button::Mode), Names{"Tab"});
    EXPECT_EQ(applied.gamepad.get(Button::Mode), Names{"guide"});
    EXPECT_EQ(applied.gamepad.get(Button::Up), Names{"dpup"});
}

TEST(Rebinder, ALaterButtonTakesAKeyFromAnEarlierOne) {
    Rebinder wizard(settings::Settings{});
    wizard.assign(Device::Keyboard, "W");  // up
    // The later step takes "W" regardless of case, and so do the defaults of buttons not yet
    // reached, such as Y.
    wizard.assign(Device::Keyboard, "w");  // down takes it
    settings::Settings s;
    wizard.apply(s);
    EXPECT_TRUE(s.keyboard.get(Button::Up).empty());
    EXPECT_EQ(s.keyboard.get(Button::Down), Names{"w"});
    // Y's default "W" went too.
    EXPECT_TRUE(s.keyboard.get(Button::Y).empty());
}

TEST(Rebinder, SkippingEverythingOrCancellingChangesNothing) {
    settings::Settings s;
    s.keyboard.set(Button::Start, {"P"});
    const settings::Settings before = s;
    Rebinder wizard(s);
    for (int i = 0; i < 12; ++i) wizard.skip();
    EXPECT_TRUE(wizard.is_done());
    // Skipped steps leave their buttons as they were, so a customised binding like Start = P
    // survives.
    wizard.apply(s);
    EXPECT_EQ(s, before);
}

TEST(DisplaySettings, CopiesTheNineDisplayFieldsBothWays) {
    // DisplaySettings built from a default Settings must equal a default DisplaySettings, so both
    // sets of defaults must agree.
    EXPECT_EQ(settings::display::DisplaySettings{}, settings::display::DisplaySettings(settings::Settings{}));
    const settings::display::DisplaySettings d;
    EXPECT_EQ(d.scale, 3u);
    EXPECT_TRUE(d.widescreen);
    EXPECT_EQ(d.crt_curvature, 25);

    settings::Settings source;
    source.scale = 7;
    source.fullscreen = true;
    source.widescreen = false;
    source.aspect = 1;
    source.integer_scale = false;
    source.smooth_wave_effects = false;
    source.scanlines = 30;
    source.crt = true;
    source.crt_curvature = 60;
    source.volume = 10;
    // The nine display fields are scale, fullscreen, widescreen, aspect, integer_scale,
    // smooth_wave_effects, scanlines, crt and crt_curvature. volume is not one of them.
    const settings::display::DisplaySettings copied(source);
    EXPECT_NE(copied, d);
    settings::Settings target;
    copied.apply(target);
    EXPECT_EQ(settings::display::DisplaySettings(target), copied);
    // Only the display part moves.
    EXPECT_EQ(target.volume, 100);
    target.volume = 10;
    // Once volume is set to match, target equals source, so apply wrote every display field and
    // nothing else.
    EXPECT_EQ(target, source);
}

}  // namespace
