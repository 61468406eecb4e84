#pragma once

// The rebinding wizard: one pass over the twelve buttons in the button
// table's order, each answered with a key, a controller button or a skip.
// It works on copies and changes the settings only when applied.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/bindings.hpp"
#include "settings/settings.hpp"

namespace settings {

class Rebinder {
public:
    static constexpr std::size_t STEPS = BUTTONS.size();

    // What the window title asks for: step `step` of `total` (from 1).
    struct Prompt {
        std::size_t step = 0;
        std::size_t total = STEPS;
        std::string_view label;

        friend bool operator==(const Prompt&, const Prompt&) = default;
    };

    // A wizard at its first step, with copies of both binding sets and the
    // settings' control layout for the labels.
    explicit Rebinder(const Settings& settings);

    // None once done.
    std::optional<Prompt> prompt() const;
    // Binds the name to the step's button on that device's copy (taking it
    // from any other button), then moves on; nothing once done.
    void assign(Device device, std::string_view name);
    // Moves on, leaving the step's button as it was.
    void skip();
    bool is_done() const { return step_ >= STEPS; }
    // Replaces the settings' keyboard and gamepad bindings with the copies.
    void apply(Settings& settings) const;

    std::size_t step() const { return step_; }
    const Bindings& keyboard() const { return keyboard_; }
    const Bindings& gamepad() const { return gamepad_; }

private:
    Bindings keyboard_;
    Bindings gamepad_;
    std::size_t step_ = 0;
    std::uint8_t control_ = 0;
};

}  // namespace settings
