/*
 * Checks that the desktop input map turns setting names into SDL scancodes and controller buttons,
 * reports names it does not know on stderr, and merges held keys and virtual controllers into one
 * button mask. The InputMapPads fixture starts the game-controller subsystem; `attach` creates and
 * opens virtual controllers, and `press` and `stick` change their state. TearDown closes and
 * detaches every attached controller before shutting the subsystem down.
 */
#include "desktop/input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::input::HeldKeys;
using desktop::input::InputMap;
using input::Button;

// The game-controller subsystem with virtual controllers, detached and shut
// down at the end.
class InputMapPads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        // The instance id is read while the controller is still open, because detaching takes a
        // device index. The loop then looks for the index whose instance id matches.
        for (SDL_GameController* pad : pads_) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            SDL_GameControllerClose(pad);
            for (int i = 0; i < SDL_NumJoysticks(); ++i) {
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
            }
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Declares a gamepad-type virtual joystick with one axis and one button for each SDL
    // controller enum value, so the enums can serve directly as indices. It uses EXPECT rather
    // than ASSERT because gtest allows ASSERT only in functions returning void. Each pad is
    // recorded in `pads_` so TearDown can release it.
    SDL_GameController* attach(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_GameController* pad = SDL_GameControllerOpen(index);
        EXPECT_NE(pad, nullptr) << SDL_GetError();
        pads_.push_back(pad);
        return pad;
    }

    // The controller enum is passed as the joystick button index, which matches attach's layout.
    // SDL_GameControllerUpdate makes the new state visible to later reads in `mask`.
    static void press(SDL_GameController* pad, SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(pad), button, down ? 1 : 0);
        SDL_GameControllerUpdate();
    }
    static void stick(SDL_GameController* pad, SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(pad), axis, value);
        SDL_GameControllerUpdate();
    }

    // Controllers opened by attach, in order; TearDown closes and detaches each one.
    std::vector<SDL_GameController*> pads_;
};

// The map and what building it printed.
std::pair<InputMap, std::string> build(const settings::Settings& s) {
    ::testing::internal::CaptureStderr();
    // The map is built while stderr is captured, so any message about an unknown name ends up in
    // the returned string.
    InputMap map(s);
    return {std::move(map), ::testing::internal::GetCapturedStderr()};
}

TEST(InputMap, ConvertsTheDefaultNames) {
    // Default settings print nothing. Index 4 holds three keys, in the order D, C, SPACE.
    const auto [map, messages] = build(settings::Settings{});
    EXPECT_EQ(messages, "");
    EXPECT_EQ(map.keyboard[2], std::vector<SDL_Scancode>{SDL_SCANCODE_UP});
    EXPECT_EQ(map.keyboard[4], (std::vector<SDL_Scancode>{SDL_SCANCODE_D, SDL_SCANCODE_C, SDL_SCANCODE_SPACE}));
    EXPECT_EQ(map.keyboard[6], std::vector<SDL_Scancode>{SDL_SCANCODE_RETURN});
    EXPECT_EQ(map.gamepad[5], std::vector<SDL_GameControllerButton>{SDL_CONTROLLER_BUTTON_A});
    EXPECT_EQ(map.gamepad[11], std::vector<SDL_GameControllerButton>{SDL_CONTROLLER_BUTTON_BACK});
}

TEST(InputMap, UnknownNamesAreReportedAndOnlyAListOfThemFallsBack) {
    struct Case {
        const char* what;
        settings::Device device;
        std::vector<std::string> names;
        const char* message;
        std::vector<int> codes;
    };
    // A list falls back to the default only when every name in it is unknown. "Foo" alone gives
    // the default UP, "Foo" with "W" gives just W, and an empty list stays empty with no message.
    // The escaped tab in "bogus\t1" is printed as backslash-t.
    const Case cases[] = {
        {"only an unknown key", settings::Device::Keyboard, {"Foo"},
         "settings: unknown keyboard input \"Foo\" ignored\n", {SDL_SCANCODE_UP}},
        {"an unknown key and W", settings::Device::Keyboard, {"Foo", "W"},
         "settings: unknown keyboard input \"Foo\" ignored\n", {SDL_SCANCODE_W}},
        {"an unbound button", settings::Device::Keyboard, {}, "", {}},
        {"key names ignore case", settings::Device::Keyboard, {"keypad 8", "w"}, "",
         {SDL_SCANCODE_KP_8, SDL_SCANCODE_W}},
        {"an unknown pad button", settings::Device::Gamepad, {"bogus\t1"},
         "settings: unknown gamepad input \"bogus\\t1\" ignored\n", {SDL_CONTROLLER_BUTTON_DPAD_UP}},
        {"a pad button", settings::Device::Gamepad, {"guide"}, "", {SDL_CONTROLLER_BUTTON_GUIDE}},
    };
    for (const auto& c : cases) {
        settings::Settings s;
        (c.device == settings::Device::Keyboard ? s.keyboard : s.gamepad).set(Button::Up, c.names);
        const auto [map, messages] = build(s);
        EXPECT_EQ(messages, c.message) << c.what;
        std::vector<int> codes;
        if (c.device == settings::Device::Keyboard) {
            // Button::Up lands at index 2 in both tables.
            for (auto code : map.keyboard[2]) codes.push_back(code);
        } else {
            for (auto code : map.gamepad[2]) codes.push_back(code);
        }
        EXPECT_EQ(codes, c.codes) << c.what;
    }
}

// ESCAPE, F3 and F12 are reserved, while F4 and SPACE are not.
TEST(InputMap, ReservedKeys) {
    EXPECT_TRUE(desktop::input::is_reserved(SDL_SCANCODE_ESCAPE));
    EXPECT_TRUE(desktop::input::is_reserved(SDL_SCANCODE_F3));
    EXPECT_TRUE(desktop::input::is_reserved(SDL_SCANCODE_F12));
    EXPECT_FALSE(desktop::input::is_reserved(SDL_SCANCODE_F4));
    EXPECT_FALSE(desktop::input::is_reserved(SDL_SCANCODE_SPACE));
}

TEST_F(InputMapPads, KeyboardAndControllersMakeOneMask) {
    settings::Settings s;
    // An empty list unbinds Mode and does not fall back, as the unbound case above shows.
    s.keyboard.set(Button::Mode, {});
    const InputMap map(s);
    HeldKeys keys;
    keys.set(SDL_SCANCODE_SPACE);
    keys.set(SDL_SCANCODE_TAB);  // unbound now
    EXPECT_EQ(map.mask(keys, {}, ""), input::mask(Button::Jump));
    keys.set(SDL_SCANCODE_X);
    keys.set(SDL_SCANCODE_LEFT);
    keys.set(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(map.mask(keys, {}, ""),
              input::mask(Button::Jump) | input::mask(Button::Attack) | input::mask(Button::Left) |
                  input::mask(Button::Right));

    SDL_GameController* one = attach("Pad One");
    SDL_GameController* two = attach("Pad Two");
    const std::vector<SDL_GameController*> pads{one, two};
    press(one, SDL_CONTROLLER_BUTTON_A, true);
    press(two, SDL_CONTROLLER_BUTTON_START, true);
    const HeldKeys none;
    const auto attack = input::mask(Button::Attack), start = input::mask(Button::Start);
    // An empty filter takes every pad, and an exact name selects one pad. "Pad", a prefix of both
    // names, selects neither, so the filter matches whole names.
    EXPECT_EQ(map.mask(none, pads, ""), attack | start);
    EXPECT_EQ(map.mask(none, pads, "Pad One"), attack);
    EXPECT_EQ(map.mask(none, pads, "Pad Two"), start);
    EXPECT_EQ(map.mask(none, pads, "Pad"), 0);
    // The keyboard counts whatever the filter.
    EXPECT_EQ(map.mask(keys, pads, "Pad Two"), start | map.mask(keys, {}, ""));
}

TEST_F(InputMapPads, TheLeftStickActsBeyondItsThreshold) {
    const InputMap map(settings::Settings{});
    SDL_GameController* pad = attach("Stick");
    const std::vector<SDL_GameController*> pads{pad};
    const HeldKeys none;
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
        std::uint16_t mask;
    };
    // The threshold is exclusive: ±16000 sets nothing, while ±16001 sets Right or Left. Full
    // deflection on LEFTY gives Down or Up, and the right stick is ignored.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 16000, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 16001, input::mask(Button::Right)},
        {SDL_CONTROLLER_AXIS_LEFTX, -16000, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, -16001, input::mask(Button::Left)},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, input::mask(Button::Down)},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, input::mask(Button::Up)},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
    };
    for (const auto& c : cases) {
        stick(pad, c.axis, c.value);
        EXPECT_EQ(map.mask(none, pads, ""), c.mask) << c.axis << " " << c.value;
        // The axis is re-centred so the next case starts from rest.
        stick(pad, c.axis, 0);
    }
    // The stick acts even with every direction unbound.
    settings::Settings unbound;
    // Unbinding all four directions leaves the stick mapping in place, so 20000, beyond 16000,
    // still sets Right.
    for (Button b : {Button::Left, Button::Right, Button::Up, Button::Down}) unbound.gamepad.set(b, {});
    stick(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    EXPECT_EQ(InputMap(unbound).mask(none, pads, ""), input::mask(Button::Right));
}

}  // namespace
