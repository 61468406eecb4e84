/*
 * Keeps pad input as a held mask plus the buttons newly pressed since the last tick. InputLatch
 * gathers held masks between ticks and hands out one Input per tick. Tape stores a script as runs
 * of one held mask, each ending at a tick count, and parse_tape builds a Tape from lines of "mask"
 * or "mask * count". Only a run's first tick carries presses: those bits held in this run but not
 * in the one before.
 */
#include "input/input.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <limits>

#include "base/number_text.hpp"

namespace input {

std::string_view name(Button button) {
    static constexpr std::array<std::string_view, 12> NAMES{
        "Left", "Right", "Up", "Down", "Jump", "Attack", "Start", "Ninjutsu", "X", "Y", "Z", "Mode",
    };
    // The button's value indexes this twelve-entry table, so it must lie below 12.
    return NAMES[static_cast<std::size_t>(button)];
}

void InputLatch::set_held(std::uint16_t held) {
    // Presses pile up over several set_held calls until take_tick clears them, so a button tapped
    // between ticks still counts.
    pressed_ = static_cast<std::uint16_t>(pressed_ | (held & ~held_));
    held_ = held;
}

Input InputLatch::take_tick() {
    Input tick{held_, pressed_};
    pressed_ = 0;
    return tick;
}

void InputLatch::clear() {
    held_ = 0;
    pressed_ = 0;
}

Input Tape::at(std::uint64_t t) const {
    // Runs stay sorted by end because append only grows the tape. With runs ending at 3 and 5, t=3
    // finds the second run: start 3 returns its presses, while t=4 returns held only. Past the end
    // yields an empty Input.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), t,
                                [](std::uint64_t tick, const Run& r) { return tick < r.end; });
    if (run == runs_.end()) return {};
    std::uint64_t start = run == runs_.begin() ? 0 : std::prev(run)->end;
    if (t == start) return run->first;
    return {run->first.held, 0};
}

void Tape::append(std::uint16_t mask, std::uint64_t count) {
    if (count == 0) return;
    std::uint64_t start = size();
    // The end is clamped so it never wraps, and a full tape drops further lines.
    std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - start;
    if (room == 0) return;
    std::uint64_t end = start + std::min(count, room);
    if (!runs_.empty() && runs_.back().first.held == mask) {
        // Nothing is newly pressed when the mask was already held: the line
        // continues the run before it.
        runs_.back().end = end;
        return;
    }
    std::uint16_t before = runs_.empty() ? 0 : runs_.back().first.held;
    runs_.push_back({end, Input{mask, static_cast<std::uint16_t>(mask & ~before)}});
}

namespace {

std::string_view trim(std::string_view s) {
    constexpr std::string_view SPACE = " \t\n\v\f\r";
    auto first = s.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(SPACE);
    return s.substr(first, last - first + 1);
}

}  // namespace

Result<Tape> parse_tape(std::string_view text) {
    Tape tape;
    std::uint64_t line_number = 0;
    while (!text.empty()) {
        auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++line_number;
        if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

        // A '#' starts a comment that runs to the line's end.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;

        std::string_view mask_text = line;
        std::uint64_t count = 1;
        if (auto star = line.find('*'); star != std::string_view::npos) {
            mask_text = trim(line.substr(0, star));
            auto parsed = number_text::parse_unsigned<std::uint64_t>(trim(line.substr(star + 1)));
            if (!parsed || *parsed == 0) return fail(fmt::format("invalid repeat count at line {}", line_number));
            count = *parsed;
        }

        std::optional<std::uint16_t> mask;
        // A "0x" prefix reads hex, anything else decimal.
        if (mask_text.starts_with("0x")) {
            mask = number_text::parse_unsigned<std::uint16_t>(mask_text.substr(2), 16);
        } else {
            mask = number_text::parse_unsigned<std::uint16_t>(mask_text);
        }
        if (!mask) return fail(fmt::format("invalid button mask at line {}", line_number));
        if (*mask > ALL_BUTTONS) return fail(fmt::format("unknown button bits at line {}", line_number));

        tape.append(*mask, count);
    }
    return tape;
}

}  // namespace input
