// The practice screen: choosing the kind of practice and the stage.

#include "front/practice_screen.hpp"

#include <algorithm>

#include "base/fixed_text.hpp"
#include "cart/rom.hpp"
#include "front/list_screen.hpp"
#include "game/practice/rules.hpp"
#include "game/profile/run.hpp"
#include "front/screens.hpp"

namespace practice {

namespace {

using input::Button;

// The title's music: row 13 of the music sound test.
constexpr std::uint32_t TITLE_MUSIC = rom::address::TITLE_MUSIC;

// The list window: seven rows from y 56, 18 pixels apart, used by create and by the return to the
// choice.
constexpr std::size_t VISIBLE = 7;
constexpr std::int32_t LIST_Y = 56;
constexpr std::int32_t ROW_HEIGHT = 18;
// Held keys move on the press, then from the 24th tick every 5.
constexpr std::uint16_t REPEAT_DELAY = 24;
constexpr std::uint16_t REPEAT_EVERY = 5;

// Shown by choose for a locked stage; the next cursor move clears it.
constexpr std::string_view LOCKED_MESSAGE = "COMPLETE THIS STAGE IN NORMAL GAME";

constexpr std::uint16_t BACK_KEYS = input::mask(Button::Ninjutsu) | input::mask(Button::Mode);
constexpr std::uint16_t CHOOSE_KEYS =
    input::mask(Button::Jump) | input::mask(Button::Attack) | input::mask(Button::Start);

// Clamps at zero so create's cursor arithmetic cannot wrap on short lists.
std::size_t saturating_sub(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }

}  // namespace

std::unique_ptr<PracticeScreen> PracticeScreen::create(const front_end::Front& front, profile::Data data,
                                                       std::uint8_t mode,
                                                       std::optional<stage::id::StageId> preselected,
                                                       std::string_view status) {
    std::unique_ptr<PracticeScreen> s(new PracticeScreen());
    s->data_ = std::move(data);
    s->front_ = front;
    const rom::Image image = s->front_.rom ? rom::Image(*s->front_.rom) : rom::Image{};
    // A found byte is both queued for take_audio and recorded as the front's music; otherwise the
    // front's music is cleared.
    if (const auto music = rom::byte(image, TITLE_MUSIC)) {
        s->audio_.push_back(*music);
        s->front_.music = *music;
    } else {
        s->front_.music.reset();
    }
    if (auto all = stage::id::all_substages(image)) s->stages_ = std::move(*all);
    // Entry i is formatted here from the record under stage i's key, such as "3-2", and stays
    // empty without a valid one.
    s->best_times_.resize(s->stages_.size());
    for (std::size_t i = 0; i < s->stages_.size(); ++i) {
        const auto found = s->data_.time_trials.find(profile::stage_key(s->stages_[i]));
        if (found != s->data_.time_trials.end() && found->second.valid())
            s->best_times_[i].assign(time(found->second.ticks));
    }
    s->mode_ = mode;
    s->status_ = status;
    s->menu_ = menu::Menu{0, 0, VISIBLE, LIST_Y, ROW_HEIGHT};

    // The cursor opens on the stage matching round and substage, else on row 0. It is clamped to
    // the last row, and top keeps it in view: with 20 rows and index 10, selected is 10 and top is
    // min(13, 4) = 4.
    std::size_t index = 0;
    if (preselected) {
        const auto found = std::find_if(s->stages_.begin(), s->stages_.end(), [&](const stage::id::StageId& id) {
            return id.round == preselected->round && id.substage == preselected->substage;
        });
        if (found != s->stages_.end()) index = static_cast<std::size_t>(found - s->stages_.begin());
    }
    const std::size_t n = s->rows();
    s->menu_.selected = std::min(index, saturating_sub(n, 1));
    s->menu_.top = std::min(saturating_sub(n, VISIBLE), saturating_sub(s->menu_.selected, VISIBLE - 1));
    return s;
}

std::vector<std::uint8_t> PracticeScreen::take_audio() { return std::exchange(audio_, {}); }

// Wraps around: with 5 rows, up from 0 gives 4 and down from 4 gives 0. n is the divisor, so tick
// checks for rows first.
void PracticeScreen::step(std::int32_t d) {
    const std::size_t n = rows();
    const std::size_t next = d < 0 ? (menu_.selected + n - 1) % n : (menu_.selected + 1) % n;
    menu_.show(next, n);
}

std::optional<modes::ModeChange> PracticeScreen::tick(const input::Input& input) {
    const bool back = std::exchange(back_requested_, false);
    if ((input.pressed & BACK_KEYS) != 0 || back) {
        choose_requested_ = false;
        // Leaving a list reopens the choice with the cursor on the mode just left, TIME TRIAL
        // being row 1. Leaving the choice replaces this screen with the title menu.
        const std::uint8_t left = std::exchange(mode_, CHOICE);
        if (left == CHOICE) return modes::ModeChange{modes::change::Replace{front_end::Title::menu(front_)}};
        menu_ = menu::Menu{left == TIME_TRIAL ? std::size_t{1} : std::size_t{0}, 0, VISIBLE, LIST_Y, ROW_HEIGHT};
        status_.clear();
        repeat_dir_ = 0;
        repeat_ticks_ = 0;
        return std::nullopt;
    }

    const std::int32_t held = list_screen::vertical(input.held);
    const std::int32_t pressed = list_screen::vertical(input.pressed);
    std::int32_t d = pressed;
    // n is the count of earlier ticks in this held direction, the press tick included. Without a
    // new press, a held key moves again when n reaches 24, 29, 34 and so on.
    if (held == repeat_dir_) {
        const std::uint16_t n = repeat_ticks_;
        repeat_ticks_ = static_cast<std::uint16_t>(std::min(n + 1, 65535));
        if (n > REPEAT_DELAY - 1 && held != 0 && pressed == 0) d = (n - REPEAT_DELAY) % REPEAT_EVERY == 0 ? held : 0;
    } else {
        repeat_dir_ = held;
        repeat_ticks_ = 1;
    }
    if (d != 0) {
        if (rows() != 0) step(d);
        status_.clear();
    }

    // A click recorded by menu_event is chosen here, on the tick after it.
    if ((input.pressed & CHOOSE_KEYS) != 0 || std::exchange(choose_requested_, false)) return choose();
    return std::nullopt;
}

std::optional<modes::ModeChange> PracticeScreen::choose() {
    if (mode_ == CHOICE) {
        // Row 0 of the choice opens the EXPLORE list and row 1 the TIME TRIAL list, each at its
        // top.
        mode_ = menu_.selected == 0 ? EXPLORE : TIME_TRIAL;
        menu_.selected = 0;
        menu_.top = 0;
        status_.clear();
        return std::nullopt;
    }
    if (menu_.selected >= stages_.size()) return std::nullopt;
    const stage::id::StageId& stage = stages_[menu_.selected];
    // A locked stage stays on this screen and shows the message.
    if (!unlocked(data_, stage)) {
        status_ = LOCKED_MESSAGE;
        return std::nullopt;
    }
    return modes::ModeChange{modes::change::Practice{front_, mode_ == TIME_TRIAL, stage.round, stage.substage, 0}};
}

void PracticeScreen::menu_event(const menu::MenuEvent& event) {
    if (std::holds_alternative<menu::Back>(event)) {
        back_requested_ = true;
        choose_requested_ = false;
        return;
    }
    if (const auto* s = std::get_if<menu::Scroll>(&event)) {
        menu_.scroll(s->delta, rows());
        return;
    }
    const auto* click = std::get_if<menu::Click>(&event);
    // Any other event is read as a Click or a Hover position.
    const std::int32_t x = click ? click->x : std::get<menu::Hover>(event).x;
    const std::int32_t y = click ? click->y : std::get<menu::Hover>(event).y;
    // A click in the box x 184–303, y 8–31 asks to go back, like the back keys.
    if (click && y >= 8 && y <= 31 && x >= 184 && x <= 303) {
        back_requested_ = true;
        return;
    }
    // Hovering over a row moves the cursor; a click also asks tick to choose it.
    if (const auto row = menu_.hit(x, y, rows())) {
        menu_.selected = *row;
        if (click) choose_requested_ = true;
    }
}

}  // namespace practice
