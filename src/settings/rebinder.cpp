/*
 * Walks a step counter through BUTTONS, binding or skipping each step's button on private binding
 * copies that apply writes back into the settings.
 */
#include "settings/rebinder.hpp"

namespace settings {

Rebinder::Rebinder(const Settings& settings)
    : keyboard_(settings.keyboard), gamepad_(settings.gamepad), control_(settings.game.control) {}

std::optional<Rebinder::Prompt> Rebinder::prompt() const {
    if (is_done()) return std::nullopt;
    return Prompt{step_ + 1, STEPS, control_label(BUTTONS[step_].button, control_)};
}

void Rebinder::assign(Device device, std::string_view name) {
    // Answers after the last step are dropped, so step_ never indexes past BUTTONS.
    if (is_done()) return;
    (device == Device::Keyboard ? keyboard_ : gamepad_).assign(BUTTONS[step_].button, name);
    ++step_;
}

void Rebinder::skip() {
    if (!is_done()) ++step_;
}

void Rebinder::apply(Settings& settings) const {
    settings.keyboard = keyboard_;
    settings.gamepad = gamepad_;
}

}  // namespace settings
