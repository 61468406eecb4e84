/*
 * Turns the settings' key and gamepad names into SDL codes once, when an InputMap is built, and
 * later folds the held inputs into a button mask with one bit per button index. Names go through
 * SDL's own lookups, and names SDL does not know are reported on standard error and dropped. mask
 * takes held keys as a bitset indexed by scancode. It reads each controller's buttons and left
 * stick from SDL at the moment it is called.
 */
#include "desktop/input.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/quote.hpp"

namespace desktop::input {
namespace {

// SDL returns SDL_SCANCODE_UNKNOWN for a name it does not know, and that becomes no code.
std::optional<SDL_Scancode> key_code(const std::string& name) {
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return std::nullopt;
    return code;
}

// SDL_CONTROLLER_BUTTON_INVALID marks an unknown button name.
std::optional<SDL_GameControllerButton> pad_code(const std::string& name) {
    const SDL_GameControllerButton code = SDL_GameControllerGetButtonFromString(name.c_str());
    if (code == SDL_CONTROLLER_BUTTON_INVALID) return std::nullopt;
    return code;
}

// One device's twelve lists of codes. A non-empty list none of whose names
// converts falls back to the device's defaults for that button.
template <class Code, class Convert>
std::array<std::vector<Code>, 12> convert(const settings::Bindings& bindings, settings::Device device,
                                          Convert to_code) {
    const char* word = device == settings::Device::Keyboard ? "keyboard" : "gamepad";
    std::array<std::vector<Code>, 12> codes;
    // bit is the button index, and the codes in its list later set that bit of the mask.
    for (std::size_t bit = 0; bit < codes.size(); ++bit) {
        const auto& names = bindings.names[bit];
        for (const std::string& name : names) {
            if (const auto code = to_code(name)) {
                codes[bit].push_back(*code);
            } else {
                fmt::print(stderr, "settings: unknown {} input {} ignored\n", word, quote::debug(name));
            }
        }
        // An empty list stays empty, which leaves the button unbound. A list with any good name
        // keeps just its good names. For example, a keyboard list of only "Nonsense" prints a
        // warning and then takes that button's default keys.
        if (names.empty() || !codes[bit].empty()) continue;
        for (const settings::TableRow& row : settings::default_table(device)) {
            if (static_cast<std::size_t>(row.button) != bit) continue;
            for (std::string_view name : row.names) {
                // Default names SDL cannot convert are dropped without a message.
                if (const auto code = to_code(std::string(name))) codes[bit].push_back(*code);
            }
        }
    }
    return codes;
}

}  // namespace

// A linear search over RESERVED_KEYS.
bool is_reserved(SDL_Scancode key) { return std::ranges::find(RESERVED_KEYS, key) != RESERVED_KEYS.end(); }

InputMap::InputMap(const settings::Settings& settings)
    : keyboard(convert<SDL_Scancode>(settings.keyboard, settings::Device::Keyboard, key_code)),
      gamepad(convert<SDL_GameControllerButton>(settings.gamepad, settings::Device::Gamepad, pad_code)) {}

std::uint16_t InputMap::mask(const HeldKeys& held, std::span<SDL_GameController* const> controllers,
                             std::string_view filter) const {
    unsigned bits = 0;
    for (std::size_t bit = 0; bit < keyboard.size(); ++bit) {
        for (const SDL_Scancode key : keyboard[bit]) {
            if (held.test(static_cast<std::size_t>(key))) bits |= 1u << bit;
        }
    }
    for (SDL_GameController* pad : controllers) {
        // With a filter, a controller counts only if its name equals the filter exactly. A
        // controller without a name never matches a non-empty filter.
        if (!filter.empty()) {
            const char* name = SDL_GameControllerName(pad);
            if (std::string_view(name != nullptr ? name : "") != filter) continue;
        }
        for (std::size_t bit = 0; bit < gamepad.size(); ++bit) {
            for (const SDL_GameControllerButton button : gamepad[bit]) {
                if (SDL_GameControllerGetButton(pad, button) != 0) bits |= 1u << bit;
            }
        }
        // The stick acts whatever the bindings say.
        const Sint16 x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const Sint16 y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        // Only values strictly beyond the threshold count. SDL's y axis grows downward, so
        // negative y is Up.
        if (x < -STICK_THRESHOLD) bits |= ::input::mask(::input::Button::Left);
        if (x > STICK_THRESHOLD) bits |= ::input::mask(::input::Button::Right);
        if (y < -STICK_THRESHOLD) bits |= ::input::mask(::input::Button::Up);
        if (y > STICK_THRESHOLD) bits |= ::input::mask(::input::Button::Down);
    }
    return static_cast<std::uint16_t>(bits);
}

}  // namespace desktop::input
