// The title's start state, fade-in, menu and dialog, idle countdown and
// picture.

#include "front/title_screen.hpp"

#include "input/input.hpp"

#include <algorithm>
#include <utility>

namespace front_end {

namespace {

// Menu rows with no saved run; SAVED_ROWS adds CONTINUE as the second row.
constexpr std::array<std::string_view, 6> PLAIN_ROWS{
    "NEW GAME", "PRACTICE", "OPTIONS", "ACHIEVEMENTS", "STATISTICS", "QUIT",
};
constexpr std::array<std::string_view, 7> SAVED_ROWS{
    "NEW GAME", "CONTINUE", "PRACTICE", "OPTIONS", "ACHIEVEMENTS", "STATISTICS", "QUIT",
};
// What each row of the saved-run list leads to; without a saved run the
// CONTINUE row is missing.
constexpr std::array<ScreenCode, 7> ROW_CODES{
    ScreenCode::NewGame,      ScreenCode::Continue,   ScreenCode::Practice, ScreenCode::Options,
    ScreenCode::Achievements, ScreenCode::Statistics, ScreenCode::Quit,
};
// Row 0 is a heading: dialog.selected 0 is CANCEL, 1 is NEW GAME, and draw passes selected + 1.
constexpr std::array<std::string_view, 3> DIALOG_ROWS{"REPLACE SAVE?", "CANCEL", "NEW GAME"};

// Length of the longest list. Selections are clamped below it and ROW_CODES is indexed with it.
constexpr std::size_t ROWS = 7;
// Ticks without input after the title appears: 29.
constexpr std::uint32_t QUIET_TICKS = 30;
// The cartridge undoes one frame-counter step on the 28th.
constexpr std::uint32_t FRAME_UNDO_TICK = 28;
constexpr std::uint32_t IDLE_START = 720;
// Set when the menu opens and on every tick it stays open.
constexpr std::uint32_t IDLE_MENU = 480;

// Any of these bits confirms the current row or dialog choice.
constexpr std::uint16_t CONFIRM = input::mask(input::Button::Jump) | input::mask(input::Button::Attack) |
                                  input::mask(input::Button::Start);
// Pointer rows count from 12 to 179 and are hit 12 pixels further right.
constexpr std::int32_t POINTER_LEFT = 12;
// Pointer x outside 12..179 is ignored; inside, x + 12 goes to the hit test.
constexpr std::int32_t POINTER_RIGHT = 179;
constexpr std::int32_t POINTER_SHIFT = 12;

constexpr std::size_t STATUS_CHARS = 36;
constexpr std::int32_t STATUS_X = 16;
constexpr std::int32_t STATUS_Y = 216;

// -1, 0 or +1: Right or Down forward, Up (or else Left) back.
std::int32_t step_of(std::uint16_t b) {
    // Up and Right together give 0, so opposite holds cancel out.
    const auto holds = [b](input::Button button) { return (b & input::mask(button)) != 0; };
    std::int32_t d = holds(input::Button::Right) || holds(input::Button::Down) ? 1 : 0;
    if (holds(input::Button::Up) || holds(input::Button::Left)) d -= 1;
    return d;
}

// The status line's grey follows the screen fade's brightness.
render::Color status_grey(const render::Fade& fade) {
    const unsigned s = fade.step;
    // Fading in, step 5 gives level 2 (grey 72); fading out, step 5 gives (14 - 5) / 2 = 4 (grey
    // 145). Step 14 or more is full brightness in and black out.
    const unsigned level = fade.kind == render::Fade::Kind::In ? std::min(s, 14u) / 2 : (s >= 14 ? 0 : 14 - s) / 2;
    const auto v = static_cast<std::uint8_t>(level * 255 / 7);
    return render::Color{v, v, v};
}

}  // namespace

// If the title picture can't be built, art stays empty and draw shows a black frame. Otherwise the
// caller's CRAM is where the fade starts.
TitleState TitleState::create(rom::Image image, const std::array<std::uint16_t, 64>& cram, std::uint16_t speed_mask) {
    TitleState out;
    if (auto art = title_art::TitleArt::title(image)) {
        out.art.emplace(*std::move(art));
        out.art->vdp.cram = cram;
        out.display.cram = cram;
        out.display.sprites = out.art->vdp.sprites;
        out.display.hscroll = out.art->vdp.hscroll;
    }
    out.fade_gate = speed_mask;
    return out;
}

std::optional<std::uint8_t> TitleState::music(rom::Image image) {
    // No music when the byte can't be read.
    if (const auto m = rom::byte(image, TITLE_MUSIC)) return *m;
    return std::nullopt;
}

std::span<const std::string_view> TitleState::items() const {
    if (saved_run) return SAVED_ROWS;
    return PLAIN_ROWS;
}

void TitleState::open_menu(rom::Image image, std::size_t menu_selected, std::size_t menu_top) {
    main.top = menu_top;
    // Selection is clamped to the last of 7 rows.
    main.show(std::min(menu_selected, ROWS - 1), ROWS);
    highlight = main.selected;
    idle = IDLE_MENU;
    // A frame that cannot be read is simply missing.
    if (art) (void)art->text(image, title_art::MENU_FRAME);
}

std::optional<TitleChoice> TitleState::tick(const TitleContext& context, std::uint16_t pressed,
                                            std::uint16_t& frame_counter, std::uint16_t& speed_mask) {
    // Snapshot taken before this tick's fade and animation, so draw shows the state the previous
    // tick left.
    if (art) {
        display.hscroll = art->vdp.hscroll;
        display.cram = art->vdp.cram;
        display.sprites = art->vdp.sprites;
    }
    // Ticks 0 to 29 ignore input; at tick 28 the caller's frame counter steps back once.
    if (context.ticks < QUIET_TICKS) {
        if (context.ticks == FRAME_UNDO_TICK) --frame_counter;
        return std::nullopt;
    }
    if (context.leaving) return std::nullopt;
    if (fading_in) {
        // The fade only steps on frames where the counter has none of the gate's bits set; with
        // gate 1, that is every second frame.
        if ((frame_counter & fade_gate) != 0) return std::nullopt;
        if (art && art->fade_in()) return std::nullopt;
        fading_in = false;
        // Clears the caller's speed mask once the fade is finished.
        speed_mask = 0;
    }
    if (art) art->animate(frame_counter);

    // Queued pointer presses count as this tick's buttons and are cleared here.
    const std::uint16_t b = pressed | std::exchange(pointer_presses, std::uint16_t{0});
    std::optional<TitleChoice> choice;
    if (!highlight) {
        if (b != 0) open_menu(context.image, context.menu_selected, context.menu_top);
    } else {
        const std::int32_t d = step_of(b);
        if (confirming) {
            // (selected + 2 + d) & 1 flips the choice for d = -1 or +1 and keeps it for 0.
            dialog.selected = (dialog.selected + static_cast<std::size_t>(2 + d)) & 1u;
            if ((b & CONFIRM) != 0) {
                if (dialog.selected == 1) choice = TitleChoice{ScreenCode::NewGame};
                confirming = false;
            }
        } else {
            const std::size_t n = rows();
            // This is (selected + n + d) % n: with n = 6, Up from row 0 goes to row 5.
            main.show((main.selected + n - 1 + static_cast<std::size_t>(d + 1)) % n, n);
            highlight = main.selected;
            if ((b & CONFIRM) != 0) choice = confirm_row();
        }
        // Reset on every tick while the menu is open, so the demo countdown only runs down while
        // the start text is shown.
        idle = IDLE_MENU;
    }

    const std::uint32_t old = idle;
    idle = old > 0 ? old - 1 : 0;
    // The tick the countdown reaches its last step starts the demo, unless a choice was already
    // made.
    if (old <= 1 && !choice) choice = TitleChoice{ScreenCode::Demo};
    return choice;
}

std::optional<TitleChoice> TitleState::confirm_row() {
    // Rows counted in the saved-run list.
    const std::size_t row = saved_run || main.selected == 0 ? main.selected : main.selected + 1;
    const ScreenCode code = ROW_CODES[std::min(row, ROWS - 1)];
    // NEW GAME over a saved run opens the dialog on CANCEL instead of choosing.
    if (code == ScreenCode::NewGame && saved_run) {
        confirming = true;
        dialog.selected = 0;
        dialog.top = 0;
        return std::nullopt;
    }
    // The flag is true only for these four codes.
    const bool remember = code == ScreenCode::Practice || code == ScreenCode::Options ||
                          code == ScreenCode::Achievements || code == ScreenCode::Statistics;
    return TitleChoice{code, remember};
}

void TitleState::menu_context(bool saved, std::string_view text) {
    saved_run = saved;
    const std::size_t n = rows();
    // The selection is clamped when switching to the shorter list, for example from row 6 down to
    // 5.
    main.show(std::min(main.selected, n - 1), n);
    if (highlight) highlight = main.selected;
    // Empty text keeps the previous status line.
    if (text.empty()) return;
    status.assign(text);
    // Only ASCII a to z are uppercased.
    for (char& c : status)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool TitleState::takes_events(const TitleContext& context) const {
    // Accepts events from tick 29, one tick before tick() starts acting on input.
    return !context.leaving && !fading_in && context.ticks >= QUIET_TICKS - 1;
}

void TitleState::pointer(std::int32_t x, std::int32_t y, bool press) {
    if (x < POINTER_LEFT || x > POINTER_RIGHT) return;
    menu::Menu& list = confirming ? dialog : main;
    const std::size_t count = confirming ? 2 : rows();
    const auto row = list.hit(x + POINTER_SHIFT, y, count);
    if (!row) return;
    list.selected = *row;
    // A press is queued as Start, which the next tick reads as a confirm.
    if (press) pointer_presses |= input::mask(input::Button::Start);
}

void TitleState::hover(std::int32_t x, std::int32_t y) {
    if (!highlight) return;
    pointer(x, y, false);
    // Keeps highlight in step with main even when the dialog is open.
    highlight = main.selected;
}

void TitleState::click(const TitleContext& context, std::int32_t x, std::int32_t y) {
    // The first click only opens the menu; it doesn't select a row.
    if (!highlight) {
        open_menu(context.image, context.menu_selected, context.menu_top);
        return;
    }
    pointer(x, y, true);
    highlight = main.selected;
}

void TitleState::scroll(std::int32_t delta) {
    if (!highlight) return;
    if (confirming)
        dialog.scroll(delta, 2);
    else
        main.scroll(delta, rows());
    highlight = main.selected;
}

void TitleState::back(rom::Image image) {
    if (!highlight) return;
    // Drops presses queued before the back so they can't confirm afterwards.
    pointer_presses = 0;
    if (confirming) {
        confirming = false;
        highlight = main.selected;
        return;
    }
    // The countdown runs on from where the menu left it.
    highlight.reset();
    // Redraws the start text over the menu frame.
    if (art) (void)art->text(image, title_art::START_TEXT);
}

void TitleState::draw(rom::Image image, render::Frame& frame, const render::Fade& fade, const text::Font& font) const {
    if (!art) {
        frame.clear(render::Color{});
        return;
    }
    // The menu goes into a working copy: the art itself never shows it.
    title_art::TitleArt work = *art;
    work.vdp.cram = display.cram;
    work.vdp.sprites = display.sprites;
    work.vdp.hscroll = display.hscroll;
    if (highlight) {
        // A menu that cannot be drawn is simply missing.
        if (confirming)
            (void)work.scrolling_menu(image, DIALOG_ROWS, 0, DIALOG_ROWS.size(), dialog.selected + 1);
        else
            (void)work.scrolling_menu(image, items(), main.top, main.visible, main.selected);
    }
    work.vdp.render(frame, fade);
    if (!highlight || confirming || status.empty()) return;
    // The status line is only shown with the main menu open, never over the dialog.
    const text::TileStyle style{std::nullopt, 1, status_grey(fade)};
    const std::size_t shown = std::min(status.size(), STATUS_CHARS);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<std::uint8_t>(status[i]);
        // Characters above 127 draw as tile 0.
        const std::uint16_t tile = c > 127 ? 0 : font.char_map[c];
        font.draw_tile(frame, tile, STATUS_X + 8 * static_cast<std::int32_t>(i), STATUS_Y, style);
    }
}

}  // namespace front_end
