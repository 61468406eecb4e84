#pragma once

// The title screen's own state machine and picture: the title art fading in
// from the colours the previous screen left, its animation, the start text
// waiting for a button, the seven-row scrolling menu with its "REPLACE SAVE?"
// dialog, the idle countdown to the attract demo and the status line. The
// screen mode hosts it beside the screen core (front-end state, sound queue,
// tick counter, fade, pending code) and hands it the few values of those it
// reads and changes.

#include "cart/rom.hpp"
#include "front/menu.hpp"
#include "front/screen_code.hpp"
#include "front/title_art.hpp"
#include "video/render.hpp"
#include "video/text.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace front_end {

// The title music's sound byte.
inline constexpr std::uint32_t TITLE_MUSIC = rom::address::TITLE_MUSIC;

// What the title reads of the screen core and the front-end state on a tick
// or an event, and the two video counters it changes.
struct TitleContext {
    rom::Image image;
    std::uint32_t ticks = 0;  // the screen's tick counter, this tick's step included
    bool leaving = false;     // a successor is pending
    std::size_t menu_selected = 0;  // where the menu reopens
    std::size_t menu_top = 0;
};

// A confirmed row, or the idle countdown's end.
struct TitleChoice {
    ScreenCode code;
    // Store the main menu's selected and top rows in the front-end state and
    // have the title reopen at its menu.
    bool remember = false;
    friend bool operator==(const TitleChoice&, const TitleChoice&) = default;
};

struct TitleState {
    // What the console shows this tick, copied from the art each tick.
    struct Display {
        std::array<std::array<std::int16_t, 2>, render::HEIGHT> hscroll{};
        std::array<std::uint16_t, 64> cram{};
        std::array<std::array<std::uint16_t, 4>, 80> sprites{};
    };

    std::optional<std::size_t> highlight;  // none while the menu is hidden
    bool confirming = false;               // the "REPLACE SAVE?" dialog is open
    menu::Menu dialog{0, 0, 2, 160, 16};
    std::string status;  // upper case
    Display display;
    std::optional<title_art::TitleArt> art;  // none when it failed to load
    bool fading_in = true;
    std::uint16_t fade_gate = 0;  // the fade speed mask the title started with
    menu::Menu main{0, 0, 3, 144, 16};
    std::uint16_t pointer_presses = 0;  // buttons clicked in, added to the next tick's presses
    std::uint32_t idle = 720;           // ticks to the attract demo
    bool saved_run = false;

    // The start state: the art fading in from `cram` (the colours the previous
    // screen left; without art the display stays black) under `speed_mask`.
    static TitleState create(rom::Image image, const std::array<std::uint16_t, 64>& cram, std::uint16_t speed_mask);
    // The title music when the image holds it.
    static std::optional<std::uint8_t> music(rom::Image image);

    // Shows the menu at the remembered row and puts the menu frame over the
    // start text; the countdown restarts at 480.
    void open_menu(rom::Image image, std::size_t menu_selected, std::size_t menu_top);
    // The tick after the screen core's step; `pressed` the newly pressed
    // buttons. The fade-in's end zeroes `speed_mask`.
    std::optional<TitleChoice> tick(const TitleContext& context, std::uint16_t pressed, std::uint16_t& frame_counter,
                                    std::uint16_t& speed_mask);
    // Before every tick: whether a continue save exists, and a status line to
    // show (an empty one keeps the last).
    void menu_context(bool saved, std::string_view text);

    // Pointer and back input is taken only after the first 29 ticks, once the
    // fade-in is done and while no successor is pending.
    bool takes_events(const TitleContext& context) const;
    void hover(std::int32_t x, std::int32_t y);
    void click(const TitleContext& context, std::int32_t x, std::int32_t y);
    void scroll(std::int32_t delta);
    void back(rom::Image image);

    // Black without art; otherwise the art with this tick's display and the
    // open menu, through the screen's fade, then the status line.
    void draw(rom::Image image, render::Frame& frame, const render::Fade& fade, const text::Font& font) const;

    std::size_t rows() const { return saved_run ? 7 : 6; }
    // The main menu's row texts for the current save state.
    std::span<const std::string_view> items() const;

private:
    void pointer(std::int32_t x, std::int32_t y, bool press);
    std::optional<TitleChoice> confirm_row();
};

}  // namespace front_end
