#pragma once

// The twelve pad buttons bound to keyboard keys and controller buttons by
// name: SDL key names for the keyboard, SDL game-controller button names for
// controllers. Names keep the settings file readable; the desktop turns them
// into codes when it builds its input map.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/input.hpp"

namespace settings {

// One row of the button table: the button's key in the settings file, the
// button, and its label under the default control layout.
struct ButtonRow {
    std::string_view key;
    input::Button button;
    std::string_view label;
};

// The order of the [keyboard] and [gamepad] lines and of the wizard's steps.
inline constexpr std::array<ButtonRow, 12> BUTTONS{{
    {"up", input::Button::Up, "Up"},
    {"down", input::Button::Down, "Down"},
    {"left", input::Button::Left, "Left"},
    {"right", input::Button::Right, "Right"},
    {"a", input::Button::Ninjutsu, "A (ninjutsu)"},
    {"b", input::Button::Attack, "B (attack)"},
    {"c", input::Button::Jump, "C (jump)"},
    {"start", input::Button::Start, "Start"},
    {"x", input::Button::X, "X (shuriken)"},
    {"y", input::Button::Y, "Y (shuriken)"},
    {"z", input::Button::Z, "Z (ninjutsu)"},
    {"mode", input::Button::Mode, "Mode (cycle ninjutsu)"},
}};

// Which kind of input a binding is for.
enum class Device : std::uint8_t { Keyboard, Gamepad };

// "Keyboard" or "Gamepad".
std::string_view name(Device device);

// One row of a default table: a button and the names bound to it.
struct TableRow {
    input::Button button;
    std::vector<std::string_view> names;
};

// The keyboard's and the controllers' default tables.
std::span<const TableRow> default_keyboard_table();
std::span<const TableRow> default_gamepad_table();
std::span<const TableRow> default_table(Device device);

// Twelve lists of names, indexed by the button's bit number. An empty list
// leaves the button unbound; names stay exactly as written, in their order.
struct Bindings {
    std::array<std::vector<std::string>, 12> names;

    // Twelve empty lists, then each row's list for its button.
    static Bindings from_table(std::span<const TableRow> table);
    static Bindings default_keyboard() { return from_table(default_keyboard_table()); }
    static Bindings default_gamepad() { return from_table(default_gamepad_table()); }

    const std::vector<std::string>& get(input::Button button) const {
        return names[static_cast<std::size_t>(button)];
    }
    // Replaces the button's whole list; an empty list unbinds it.
    void set(input::Button button, std::vector<std::string> list);
    // Binds `name` to `button` alone: the name (ASCII case ignored) leaves
    // every list, then the button's list becomes just that name.
    void assign(input::Button button, std::string_view name);

    friend bool operator==(const Bindings&, const Bindings&) = default;
};

// The button's label under a control layout; layouts above 5 label like 0.
std::string_view control_label(input::Button button, std::uint8_t layout);

}  // namespace settings
