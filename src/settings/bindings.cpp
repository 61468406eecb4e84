/*
 * Supplies the default keyboard and gamepad tables, turns them into Bindings, edits bindings so
 * that a name belongs to one button, and labels buttons under each control layout. from_table
 * starts from empty lists and fills the slot of each row's button. assign strips the name from
 * every list, ignoring ASCII case, before binding it alone. control_label takes the four
 * layout-dependent buttons from a layout row and every other button from the BUTTONS table.
 */
#include "settings/bindings.hpp"

#include <algorithm>

#include "settings/text.hpp"

namespace settings {

std::string_view name(Device device) { return device == Device::Keyboard ? "Keyboard" : "Gamepad"; }

std::span<const TableRow> default_keyboard_table() {
    using input::Button;
    // Function-local static arrays outlive the call, so the returned span and its string_view
    // names stay valid for the program's life.
    static const std::array<TableRow, 12> table{{
        {Button::Up, {"Up"}},
        {Button::Down, {"Down"}},
        {Button::Left, {"Left"}},
        {Button::Right, {"Right"}},
        {Button::Ninjutsu, {"A", "Z"}},
        {Button::Attack, {"S", "X"}},
        {Button::Jump, {"D", "C", "Space"}},
        {Button::Start, {"Return"}},
        {Button::X, {"Q"}},
        {Button::Y, {"W"}},
        {Button::Z, {"E"}},
        {Button::Mode, {"Tab"}},
    }};
    return table;
}

std::span<const TableRow> default_gamepad_table() {
    using input::Button;
    static const std::array<TableRow, 12> table{{
        {Button::Up, {"dpup"}},
        {Button::Down, {"dpdown"}},
        {Button::Left, {"dpleft"}},
        {Button::Right, {"dpright"}},
        {Button::Ninjutsu, {"x"}},
        {Button::Attack, {"a"}},
        {Button::Jump, {"b"}},
        {Button::Start, {"start"}},
        {Button::X, {"leftshoulder"}},
        {Button::Y, {"rightshoulder"}},
        {Button::Z, {"y"}},
        {Button::Mode, {"back"}},
    }};
    return table;
}

std::span<const TableRow> default_table(Device device) {
    // Any device other than Keyboard gets the gamepad table.
    return device == Device::Keyboard ? default_keyboard_table() : default_gamepad_table();
}

Bindings Bindings::from_table(std::span<const TableRow> table) {
    Bindings bindings;
    for (const TableRow& row : table) {
        // A button with no row keeps its empty list; a second row for the same button would
        // replace the first.
        bindings.set(row.button, std::vector<std::string>(row.names.begin(), row.names.end()));
    }
    return bindings;
}

void Bindings::set(input::Button button, std::vector<std::string> list) {
    // The button's value is its bit number and indexes the twelve lists directly.
    names[static_cast<std::size_t>(button)] = std::move(list);
}

void Bindings::assign(input::Button button, std::string_view name) {
    for (auto& list : names) {
        // Every list is searched, the button's own included; for example, assign(Jump, "space") on
        // the defaults removes "Space" from Jump's {"D", "C", "Space"}, and Jump ends as
        // {"space"}.
        std::erase_if(list, [&](const std::string& bound) { return text::equal_ignoring_ascii_case(bound, name); });
    }
    set(button, {std::string(name)});
}

std::string_view control_label(input::Button button, std::uint8_t layout) {
    // Jump, Attack, Ninjutsu and Y per layout; the layouts' meanings come
    // from the cartridge's control types.
    struct Labels {
        std::string_view jump, attack, ninjutsu, y;
    };
    static constexpr std::array<Labels, 6> LAYOUTS{{
        {"C (jump)", "B (attack)", "A (ninjutsu)", "Y (shuriken)"},
        {"C (attack)", "B (jump)", "A (ninjutsu)", "Y (shuriken)"},
        {"C (ninjutsu)", "B (jump)", "A (attack)", "Y (shuriken)"},
        {"C (ninjutsu)", "B (attack)", "A (jump)", "Y (shuriken)"},
        {"C (jump)", "B (melee)", "A (guard)", "Y (shuriken)"},
        {"C (jump)", "B (melee)", "A (ninjutsu)", "Y (guard)"},
    }};
    // Layout 6 or higher falls back to row 0.
    const Labels& labels = LAYOUTS[layout < LAYOUTS.size() ? layout : 0];
    switch (button) {
        case input::Button::Jump: return labels.jump;
        case input::Button::Attack: return labels.attack;
        case input::Button::Ninjutsu: return labels.ninjutsu;
        case input::Button::Y: return labels.y;
        default: break;
    }
    // Other buttons, such as Up or Start, keep their BUTTONS label; a button found in neither
    // place gets an empty view.
    for (const ButtonRow& row : BUTTONS) {
        if (row.button == button) return row.label;
    }
    return {};
}

}  // namespace settings
