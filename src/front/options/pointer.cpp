// The options screen under the mouse: hovering moves the cursor, clicks act
// on the row as its buttons would, the wheel moves through the rows.

#include <algorithm>
#include <variant>

#include "front/options_screen.hpp"

namespace options {

namespace {

using input::Button;

// The tab bar's boxes.
constexpr std::int32_t TAB_TOP = 12, TAB_BOTTOM = 27;
// Inclusive columns matching the tab boxes draw() paints: 112 + 64 - 1 = 175 and 184 + 112 - 1 =
// 295.
constexpr std::int32_t GAME_TAB_LEFT = 112, GAME_TAB_RIGHT = 175;
constexpr std::int32_t DISPLAY_TAB_LEFT = 184, DISPLAY_TAB_RIGHT = 295;
// Rows are hit between these columns.
constexpr std::int32_t ROWS_LEFT = 24, ROWS_RIGHT = 303;
// BACK ends and RESET DISPLAY starts on the DISPLAY tab's last line.
constexpr std::int32_t BACK_RIGHT = 111, RESET_LEFT = 120;
// GAME rows are 16 lines; the CONTROLS row also takes the diagram below it.
constexpr std::int32_t GAME_ROW_HEIGHT = 16;
constexpr std::int32_t CONTROLS_BOTTOM = 127;
// Sound-test rows: play left of this column, step the index right of it.
constexpr std::int32_t PLAY_RIGHT = 119;

// Both bounds count as inside.
bool within(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

// Rows above BACK are matched by line alone, since pointer() has already limited x to 24..303. On
// the shared last line (184..195), columns 112..119 between BACK and RESET DISPLAY hit nothing.
std::optional<std::size_t> display_row_at(std::int32_t x, std::int32_t y) {
    for (std::size_t r = 0; r < display::BACK; ++r)
        if (within(y, display::TOPS[r], display::TOPS[r] + display::ROW_HEIGHT - 1)) return r;
    if (!within(y, display::TOPS[display::BACK], display::TOPS[display::BACK] + display::ROW_HEIGHT - 1))
        return std::nullopt;
    if (x <= BACK_RIGHT) return display::BACK;
    if (x >= RESET_LEFT) return display::RESET;
    return std::nullopt;
}

std::optional<std::size_t> game_row_at(std::int32_t y) {
    for (std::size_t r = 0; r < GAME_ROWS; ++r) {
        // CONTROLS reaches down to CONTROLS_BOTTOM, so the diagram below it also selects CONTROLS.
        const std::int32_t bottom = r == CONTROLS ? CONTROLS_BOTTOM : GAME_TOPS[r] + GAME_ROW_HEIGHT - 1;
        if (within(y, GAME_TOPS[r], bottom)) return r;
    }
    return std::nullopt;
}

}  // namespace

void OptionsScreen::menu_event(const menu::MenuEvent& event) {
    // Back leaves even during a fade. Every other event waits until the screen has fully faded in.
    if (std::holds_alternative<menu::Back>(event)) {
        exit();
        return;
    }
    if (!faded_in()) return;
    if (const auto* scroll = std::get_if<menu::Scroll>(&event)) {
        state_.tab_focus = false;
        state_.repeat_ticks = 0;
        // Scrolling clamps at the first and last row instead of moving onto the tab bar as the
        // keys do.
        const auto move = [&](std::size_t at, std::size_t rows) {
            return static_cast<std::size_t>(
                std::clamp<std::int64_t>(static_cast<std::int64_t>(at) + scroll->delta, 0,
                                         static_cast<std::int64_t>(rows) - 1));
        };
        if (state_.tab == Tab::Display)
            state_.display_row = move(state_.display_row, display::ROWS);
        else
            select_item(move(state_.game_item, GAME_ROWS));
        return;
    }
    // A hover passes no button, so it only moves the cursor. A click passes whether it used the
    // alternate button.
    if (const auto* hover = std::get_if<menu::Hover>(&event)) pointer(hover->x, hover->y, std::nullopt);
    if (const auto* click = std::get_if<menu::Click>(&event)) pointer(click->x, click->y, click->alternate);
}

void OptionsScreen::pointer(std::int32_t x, std::int32_t y, std::optional<bool> secondary) {
    if (within(y, TAB_TOP, TAB_BOTTOM)) {
        std::optional<Tab> tab;
        if (within(x, GAME_TAB_LEFT, GAME_TAB_RIGHT)) tab = Tab::Game;
        if (within(x, DISPLAY_TAB_LEFT, DISPLAY_TAB_RIGHT)) tab = Tab::Display;
        if (tab) {
            state_.tab_focus = true;
            state_.repeat_ticks = 0;
            state_.shuriken_wait = 0;
            // Comparing the optional with false is true only for a primary click. A hover or a
            // secondary click just focuses the tab bar.
            if (secondary == false) show_tab(*tab);
            return;
        }
    }
    if (!within(x, ROWS_LEFT, ROWS_RIGHT)) return;
    if (state_.tab == Tab::Display)
        pointer_display(x, y, secondary);
    else
        pointer_game(x, y, secondary);
}

void OptionsScreen::pointer_display(std::int32_t x, std::int32_t y, std::optional<bool> secondary) {
    const auto row = display_row_at(x, y);
    if (!row) return;
    state_.display_row = *row;
    state_.tab_focus = false;
    state_.repeat_ticks = 0;
    // Hovering stops here; only clicks act on the row.
    if (!secondary) return;
    const bool slider = (*row == display::CURVATURE || *row == display::SCANLINES) &&
                        within(x, display::SLIDER_X, display::SLIDER_X + display::SLIDER_WIDTH - 1);
    if (slider) {
        const bool curvature_off =
            *row == display::CURVATURE && (!state_.display.crt || state_.crt_error.has_value());
        // A secondary click steps down. A primary click sets the slider from x only when settings
        // are known and, for CURVATURE, the CRT is on with no error. Otherwise it goes through
        // display_step, where display::step makes its own checks.
        if (*secondary)
            display_step(-1);
        else if (!state_.display_known || curvature_off)
            display_step(1);
        else if (display::set_slider(state_.display, *row, x))
            state_.display_dirty = true;
    } else if (*row < display::BACK) {
        // Left of the slider column counts as the left arrow: a click at x 133 steps -1, and one
        // at 250 steps +1.
        display_step(x < display::SLIDER_X || *secondary ? -1 : 1);
    } else if (*row == display::BACK) {
        exit();
    } else {
        reset_display();
    }
}

void OptionsScreen::pointer_game(std::int32_t x, std::int32_t y, std::optional<bool> secondary) {
    const auto row = game_row_at(y);
    if (!row) return;
    select_item(*row);
    state_.tab_focus = false;
    state_.repeat_ticks = 0;
    // A click on the diagram, below the CONTROLS row's first 16 lines, only selects the row.
    if (!secondary || y >= GAME_TOPS[*row] + GAME_ROW_HEIGHT) return;
    Button button = Button::Right;
    switch (*row) {
        case MUSIC:
        case EFFECTS:
        case VOICE:
            // Sound rows split by column: play left of 120, step down from 120 to 215, and step up
            // from 216. A secondary click stops.
            button = *secondary           ? Button::Jump
                     : x <= PLAY_RIGHT    ? Button::Attack
                     : x < display::SLIDER_X ? Button::Left
                                          : Button::Right;
            break;
        case BACK: button = Button::Start; break;
        default: button = x < display::SLIDER_X || *secondary ? Button::Left : Button::Right; break;
    }
    // The click becomes a one-button press run through the same menu() the keys use.
    menu(input::mask(button));
}

}  // namespace options
