#pragma once

// SDL events as the GUI's inputs, and those inputs applied to Dear ImGui
// 1.86's input state.
//
// 1.86 has no event queue: it reads `MousePos`, `MouseDown`, `KeysDown`,
// the modifier flags and the wheel once per frame, at NewFrame. The keys
// live in `KeysDown`, indexed here by each key's SDL scancode, and the keys
// 1.86 names (Tab, arrows, Enter, A, C, V, X, Y, Z, ...) are found through
// `KeyMap`.

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace desktop::gui::input {

// The keys the GUI knows; every other key reaches it only as modifier states.
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Enter, Escape, Backspace, Tab, Space, Minus, Period, KeypadEnter,
    Insert, Home, PageUp, Delete, End, PageDown,
    RightArrow, LeftArrow, DownArrow, UpArrow,
    LeftCtrl, LeftShift, LeftAlt, RightCtrl, RightShift, RightAlt,
};

// The key a scancode types, if any: keypad minus and period type as the
// main keys; the GUI (Command) keys have no key of their own.
std::optional<Key> key_for(SDL_Scancode scancode);
// The `KeysDown` slot of a key: its own scancode on the main block.
SDL_Scancode slot(Key key);

// Pointer position in window points.
struct MouseMove {
    float x = 0;
    float y = 0;
    friend bool operator==(const MouseMove&, const MouseMove&) = default;
};
// Button 0 left, 1 right, 2 middle, 3 and 4 the extra buttons.
struct MouseButton {
    int button = 0;
    bool down = false;
    friend bool operator==(const MouseButton&, const MouseButton&) = default;
};
// Whole wheel steps, horizontal and vertical.
struct Wheel {
    float x = 0;
    float y = 0;
    friend bool operator==(const Wheel&, const Wheel&) = default;
};
struct Character {
    char32_t code = 0;
    friend bool operator==(const Character&, const Character&) = default;
};
// Either key of each pair held.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};
struct KeyChange {
    Key key = Key::A;
    bool down = false;
    friend bool operator==(const KeyChange&, const KeyChange&) = default;
};

using Input = std::variant<MouseMove, MouseButton, Wheel, Character, Modifiers, KeyChange>;

// Appends what `event` tells the GUI to `out`, in order: nothing for kinds
// it ignores; for a key with a scancode the modifier states, then the key
// when it has one. Text that is not UTF-8 gives U+FFFD per stray byte.
void translate(const SDL_Event& event, std::vector<Input>& out);

// The inputs between two frames, applied to 1.86's state. A GUI frame runs
// only on repaints, and a quick click or a synthetic key press (with the
// modifiers around it) arrives as press and release before the next frame:
// such a release is held back until one frame has seen the press, so it is
// never lost.
class State {
public:
    // Points `KeyMap` at the slots of the keys 1.86 names.
    static void map_keys(ImGuiIO& io);

    void apply(ImGuiIO& io, const Input& input);
    // After a frame: every press has been seen; held-back releases apply.
    void frame_done(ImGuiIO& io);

private:
    // Everything 1.86 holds down, numbered: the mouse buttons, the four
    // modifiers, then `KeysDown`.
    static constexpr std::size_t BUTTONS = 5;
    static constexpr std::size_t MODIFIERS = 4;
    static constexpr std::size_t KEY_SLOTS = 512;  // `KeysDown`'s size
    static constexpr std::size_t FIRST_KEY = BUTTONS + MODIFIERS;
    static constexpr std::size_t HELD = FIRST_KEY + KEY_SLOTS;

    static bool& held(ImGuiIO& io, std::size_t i);
    void change(ImGuiIO& io, std::size_t i, bool down);

    std::bitset<HELD> unseen_;
    std::bitset<HELD> release_;
};

}  // namespace desktop::gui::input
