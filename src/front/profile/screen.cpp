// The profile screen's state: its tabs, list cursors and input.

#include "front/profile/screen.hpp"

#include <algorithm>

#include "front/list_screen.hpp"
#include "game/profile/achievements.hpp"
#include "front/profile/presentation.hpp"
#include "front/screens.hpp"

namespace profile::screen {

namespace {

using input::Button;

// Achievements show seven rows from y 56 and statistics six from y 68, both 12 pixels apart.
// Descriptions and the status explanation wrap at 36 characters.
constexpr std::size_t ACHIEVEMENT_ROWS = 7;
constexpr std::int32_t ACHIEVEMENT_Y = 56;
constexpr std::size_t STATISTIC_ROWS = 6;
constexpr std::int32_t STATISTIC_Y = 68;
constexpr std::int32_t ROW_HEIGHT = 12;
constexpr std::size_t WRAP_WIDTH = 36;

// Held keys move on the press, then from the 20th tick every 4.
constexpr std::uint16_t REPEAT_DELAY = 20;
constexpr std::uint16_t REPEAT_EVERY = 4;

// Start, Ninjutsu or Mode leave for the title menu; Jump or Attack go forward a tab or toggle the
// detail pane.
constexpr std::uint16_t LEAVE = input::mask(Button::Start) | input::mask(Button::Ninjutsu) | input::mask(Button::Mode);
constexpr std::uint16_t B_KEYS = input::mask(Button::Jump) | input::mask(Button::Attack);

bool within(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

// Known store statuses get a longer text from a literal. Any other status, empty included, comes
// back as the same view, so the caller must keep it alive, as set_status does with status_.
std::string_view explain(std::string_view status) {
    if (status.starts_with("PROFILE SAVE ERROR"))
        return "YOUR PROFILE COULD NOT BE SAVED. PROGRESS IS KEPT FOR THIS SESSION. CHECK THAT THE FOLDER IS "
               "WRITABLE.";
    if (status.starts_with("NEWER PROFILE"))
        return "THIS PROFILE NEEDS A NEWER GAME VERSION. THE ORIGINAL FILE IS PRESERVED. NEW PROGRESS CANNOT BE "
               "SAVED.";
    if (status.starts_with("PROFILE DAMAGED"))
        return "YOUR PROFILE COULD NOT BE READ. THE ORIGINAL FILE IS PRESERVED. NEW PROGRESS CANNOT BE SAVED.";
    if (status.starts_with("PROFILE READ ERROR"))
        return "YOUR PROFILE COULD NOT BE OPENED. THE ORIGINAL FILE IS PRESERVED. NEW PROGRESS CANNOT BE SAVED.";
    return status;
}

std::unique_ptr<ProfileScreen> ProfileScreen::create(const front_end::Front& front, Data data,
                                                     std::string_view status, bool statistics) {
    std::unique_ptr<ProfileScreen> s(new ProfileScreen());
    s->data_ = std::move(data);
    s->front_ = front;
    s->statistics_ = statistics;
    const menu::Menu start{0, 0, statistics ? STATISTIC_ROWS : ACHIEVEMENT_ROWS,
                           statistics ? STATISTIC_Y : ACHIEVEMENT_Y, ROW_HEIGHT};
    s->views_.fill(start);
    s->tab_ = statistics && s->practice_run() ? 1 : 0;
    s->descriptions_.reserve(ACHIEVEMENTS.size());
    for (const Achievement& a : ACHIEVEMENTS) s->descriptions_.push_back(presentation::wrap(a.description, WRAP_WIDTH));
    s->set_status(status);
    s->show_details_ = !status.empty();
    return s;
}

void ProfileScreen::set_status(std::string_view status) {
    status_ = status;
    explanation_ = presentation::wrap(explain(status_), WRAP_WIDTH);
}

Filtered ProfileScreen::achievements() const {
    Filtered out;
    for (std::size_t i = 0; i < ACHIEVEMENTS.size(); ++i) {
        // Tab 0 passes every achievement, tab 1 only locked ones, tab 2 only unlocked ones.
        const bool pass = tab_ == 0 || (tab_ == 1 && !unlocked(i)) || (tab_ == 2 && unlocked(i));
        if (pass) out.indices[out.size++] = static_cast<std::uint8_t>(i);
    }
    return out;
}

std::size_t ProfileScreen::rows() const {
    // On the statistics screen, tab 2 lists the best round times and tabs 0 and 1 the ten metrics.
    if (statistics_) return tab_ == 2 ? profile::ROUNDS : METRICS.size();
    return achievements().size;
}

void ProfileScreen::keep_visible() {
    const std::size_t n = rows();
    view().show(std::min(view().selected, n == 0 ? 0 : n - 1), n);
}

void ProfileScreen::step(std::int32_t d) {
    const std::size_t n = rows();
    if (n == 0) return;
    const std::size_t next = d < 0 ? (view().selected + n - 1) % n : (view().selected + 1) % n;
    view().show(next, n);
}

void ProfileScreen::scroll(std::int32_t d) { view().scroll(d, rows()); }

void ProfileScreen::change_tab(std::size_t tab) {
    // Statistics tabs 0 and 1 list the same metrics, so switching between them carries the cursor
    // and window over; tab 2 keeps its own.
    if (statistics_ && tab_ <= 1 && tab <= 1) views_[tab] = views_[tab_];
    tab_ = tab;
    keep_visible();
    repeat_dir_ = 0;
    repeat_ticks_ = 0;
    show_details_ = false;
}

std::optional<modes::ModeChange> ProfileScreen::tick(const input::Input& input) {
    // A back request from menu_event leaves on the next tick, as the keys do.
    if ((input.pressed & LEAVE) != 0 || back_requested_)
        return modes::ModeChange{modes::change::Replace{front_end::Title::menu(front_)}};
    // Any key press marks the pointer position as stale.
    if (input.pressed != 0) pointer_.valid = false;

    const bool b_key = (input.pressed & B_KEYS) != 0;
    // Jump or Attack go forward a tab only when there is no status; with one, they toggle the
    // detail pane. Left and Right together cancel, and the + 3 keeps the index non-negative: Left
    // from tab 0 gives (0 - 1 + 3) % 3 = 2.
    const int forward = input.newly(Button::Right) || (status_.empty() && b_key) ? 1 : 0;
    const int backward = input.newly(Button::Left) ? 1 : 0;
    if (!status_.empty() && b_key) show_details_ = !show_details_;
    if (forward != backward)
        change_tab(static_cast<std::size_t>((static_cast<int>(tab_) + forward - backward + 3) % 3));

    const std::int32_t held = list_screen::vertical(input.held);
    // repeat_ticks_ is 0 on the press tick and counts up while the same direction is held. Without
    // a fresh press, moves repeat at 20, 24, 28 and so on.
    repeat_ticks_ = held != 0 && held == repeat_dir_ ? static_cast<std::uint16_t>(std::min(repeat_ticks_ + 1, 65535))
                                                      : std::uint16_t{0};
    repeat_dir_ = held;
    std::int32_t d = list_screen::vertical(input.pressed);
    if (d == 0 && repeat_ticks_ >= REPEAT_DELAY && repeat_ticks_ % REPEAT_EVERY == 0) d = held;
    if (d != 0) {
        step(d);
        show_details_ = false;
    }
    return std::nullopt;
}

void ProfileScreen::click_scroll_bar(std::int32_t y) {
    const menu::Menu& c = view();
    const auto visible = static_cast<std::int32_t>(c.visible);
    const auto n = static_cast<std::int32_t>(rows());
    const std::int32_t h = ROW_HEIGHT * visible;
    if (y < c.y || y >= c.y + h) return;
    // The track is the list height less a 12-pixel arrow cell at each end, and the thumb is its
    // share of rows but at least 8 pixels. With 7 rows of 12 the height is 84 and the track 60;
    // with 49 rows the thumb is 8, and at top 21 its offset is 52 * 21 / 42 = 26.
    const std::int32_t track = h - 24;
    const std::int32_t thumb = std::max(track * visible / n, 8);
    // n - visible is positive because menu_event calls this only when the rows exceed the window.
    const std::int32_t offset = (track - thumb) * static_cast<std::int32_t>(c.top) / (n - visible);
    const std::int32_t thumb_top = c.y + 12 + offset;
    std::int32_t amount = 0;
    // Arrow cells move one row, the track above or below the thumb moves a page of visible rows,
    // and the thumb itself moves nothing.
    if (y < c.y + 12) amount = -1;
    else if (y >= c.y + h - 12) amount = 1;
    else if (y < thumb_top) amount = -visible;
    else if (y >= thumb_top + thumb) amount = visible;
    scroll(amount);
    show_details_ = false;
}

void ProfileScreen::menu_event(const menu::MenuEvent& event) {
    if (std::holds_alternative<menu::Back>(event)) {
        back_requested_ = true;
        return;
    }
    if (const auto* s = std::get_if<menu::Scroll>(&event)) {
        scroll(s->delta);
        show_details_ = false;
        return;
    }
    std::int32_t x = 0, y = 0;
    const bool click = std::holds_alternative<menu::Click>(event);
    if (const auto* h = std::get_if<menu::Hover>(&event)) {
        x = h->x;
        y = h->y;
    } else {
        const auto& c = std::get<menu::Click>(event);
        x = c.x;
        y = c.y;
    }
    pointer_ = {true, x, y};
    if (click) {
        if (within(y, 4, 23) && within(x, 184, 303)) {
            back_requested_ = true;
            return;
        }
        if (!status_.empty() && within(y, 22, 33) && within(x, 16, 303)) {
            show_details_ = !show_details_;
            return;
        }
        // Clicks in the tab strip between the three tab boxes are swallowed without changing tab.
        if (within(y, 36, 51)) {
            if (within(x, 16, 95)) change_tab(0);
            else if (within(x, 104, 183)) change_tab(1);
            else if (within(x, 192, 303)) change_tab(2);
            return;
        }
        if (within(x, 296, 311) && rows() > view().visible) {
            click_scroll_bar(y);
            return;
        }
    }
    // Any other click or hover on a row selects it without choosing.
    if (const auto row = view().hit(x, y, rows())) {
        view().selected = *row;
        show_details_ = false;
    }
}

void ProfileScreen::menu_context(bool, std::string_view status) {
    // saved_run is unused. Only a changed status is rewrapped, opening the pane when non-empty; an
    // unchanged one leaves the pane as it was.
    if (status == status_) return;
    set_status(status);
    show_details_ = !status.empty();
}

}  // namespace profile::screen
