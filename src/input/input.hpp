#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"

// The game's view of the controller: twelve buttons, one tick's input as two
// masks, the desktop's event latch and the input tapes of headless runs.
namespace input {

enum class Button : std::uint8_t {
    Left = 0,
    Right = 1,
    Up = 2,
    Down = 3,
    Jump = 4,
    Attack = 5,
    Start = 6,
    Ninjutsu = 7,
    X = 8,
    Y = 9,
    Z = 10,
    Mode = 11,
};

inline constexpr std::array<Button, 12> BUTTONS{
    Button::Left, Button::Right, Button::Up,       Button::Down, Button::Jump, Button::Attack,
    Button::Start, Button::Ninjutsu, Button::X, Button::Y,    Button::Z,    Button::Mode,
};

// Bits 12..15 never name a button.
inline constexpr std::uint16_t ALL_BUTTONS = 0x0FFF;

constexpr std::uint16_t mask(Button button) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(button));
}

// The button's debug text ("Left", "Ninjutsu", ...).
std::string_view name(Button button);

// One tick: the buttons down during it and those that went down since the
// previous tick (a tap between two ticks is pressed without being held).
struct Input {
    std::uint16_t held = 0;
    std::uint16_t pressed = 0;

    bool holds(Button button) const { return (held & mask(button)) != 0; }
    bool newly(Button button) const { return (pressed & mask(button)) != 0; }
    friend bool operator==(const Input&, const Input&) = default;
};

// Turns asynchronous key and pad events into per-tick input.
class InputLatch {
public:
    void set_held(std::uint16_t held);
    Input take_tick();
    void clear();

private:
    std::uint16_t held_ = 0;
    std::uint16_t pressed_ = 0;
};

// An input tape: one Input per tick from tick 0. A line may repeat its mask up
// to 2^64 - 1 times, so the tape keeps runs rather than ticks: each run's
// first tick carries the line's newly pressed buttons, the rest only hold.
class Tape {
public:
    // The number of ticks; saturates at 2^64 - 1, which no run reaches.
    std::uint64_t size() const { return runs_.empty() ? 0 : runs_.back().end; }
    bool empty() const { return runs_.empty(); }
    // Tick t's input; no buttons past the end.
    Input at(std::uint64_t t) const;
    // Appends count ticks holding mask. Consecutive equal masks share a run.
    void append(std::uint16_t mask, std::uint64_t count);

private:
    struct Run {
        std::uint64_t end;  // one past the run's last tick
        Input first;
    };
    std::vector<Run> runs_;
};

// Parses a tape's text; the message names the failing line. The caller puts
// the file's path in front.
Result<Tape> parse_tape(std::string_view text);

}  // namespace input
