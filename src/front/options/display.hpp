#pragma once

// The options screen's DISPLAY tab: its eleven rows, which of them can
// change, how a step changes the shell's presentation settings, and the
// texts shown for a row's value and help.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/fixed_text.hpp"
#include "settings/display.hpp"

namespace options::display {

using Settings = settings::display::DisplaySettings;

enum Row : std::size_t {
    FULLSCREEN,
    WINDOW,
    VIEW,
    ASPECT,
    PIXEL_SCALE,
    WAVES,
    CRT_FILTER,
    CURVATURE,
    SCANLINES,
    BACK,
    RESET,
};
inline constexpr std::size_t ROWS = 11;
inline constexpr std::array<std::string_view, ROWS> LABELS{
    "FULLSCREEN", "WINDOW", "VIEW", "ASPECT", "PIXEL SCALE", "WAVES", "CRT FILTER", "CURVATURE", "SCANLINES", "BACK",
    "RESET DISPLAY",
};
// Top line of each row; BACK and RESET DISPLAY share a line.
inline constexpr std::array<std::int32_t, ROWS> TOPS{44, 56, 68, 96, 108, 136, 148, 160, 172, 184, 184};
inline constexpr std::int32_t ROW_HEIGHT = 12;
// The sliders of CURVATURE and SCANLINES.
inline constexpr std::int32_t SLIDER_X = 216;
inline constexpr std::int32_t SLIDER_WIDTH = 64;

// What the shell has told the screen about presentation.
struct Context {
    bool known = false;      // settings arrived at least once
    bool crt_error = false;  // the CRT pass cannot run
};

// Rows that only switch something on or off: a held direction does not
// repeat on them.
bool on_off(std::size_t row);
// Whether the row can change now; unavailable rows are dim.
bool available(std::size_t row, const Settings& s, Context context);
// One step of the row by `delta` (nothing for 0 or before the shell spoke);
// true when the settings changed.
bool step(Settings& s, std::size_t row, std::int32_t delta, Context context);
// A slider clicked at `x` (216..279) sets its value directly; true when it changed.
bool set_slider(Settings& s, std::size_t row, std::int32_t x);
// The slider bar's width for a value 0..100: 64 pixels at 100.
std::int32_t bar_width(std::uint8_t value);

// The value shown for rows 0..8.
FixedText<16> value(std::size_t row, const Settings& s, Context context);
// The second help line with the row selected.
std::string_view help(std::size_t row, const Settings& s, Context context);

}  // namespace options::display
