// The pause panel's states, pointer handling and picture.

#include "front/pause_screen.hpp"

#include <algorithm>
#include <utility>

#include "game/modes/front_state.hpp"
#include "front/screen_text.hpp"
#include "front/screens.hpp"
#include "game/game.hpp"
#include "video/text.hpp"

namespace pause_screen {

namespace {

// The values matter outside this file: the header's checkpoint test reads state 4 (LEAVING) with
// counter 0, which is true only on the first tick of the quit fade.
enum State : std::uint8_t {
    OPENING = 0,
    SETTLING = 1,
    MENU = 2,
    QUESTION = 3,
    LEAVING = 4,
    CLOSING = 5,
};

// The panel opens over eight steps and one more; settling takes eight.
constexpr std::uint8_t OPEN_STEPS = 8;
// Closing counts down from 8 to 0, and the held game comes back on the tick after the count
// reaches 0, so the panel rolls shut over nine ticks.
constexpr std::uint8_t CLOSE_STEPS = 8;
// Row 3, columns 19..26: the high score, eight digits.
constexpr std::size_t SCORE_ROW = 3;
constexpr std::size_t SCORE_COLUMN = 19;
// The score is written over row 3 columns 19..26, and the panel width check of 27 keeps it inside
// the row.
constexpr std::uint16_t SCORE_DIGITS = 8;
// Row 7, column 1: the selected ninjutsu's description.
constexpr std::size_t DESCRIPTION_ROW = 7;
constexpr std::size_t DESCRIPTION_COLUMN = 1;
// The prompt line, 80 pixels under the panel's first line; the two prompts
// are centred on 320 pixels.
constexpr std::int32_t PROMPT_Y = 81;
// The hint is 15 characters, 120 pixels, so (320 − 120) / 2 = 100; the question is 27 characters,
// 216 pixels, so (320 − 216) / 2 = 52.
constexpr std::int32_t HINT_X = 100;
constexpr std::int32_t QUESTION_X = 52;
// Sound bytes queued between two takes at most: the pause, a change per tick
// and the closing ones.
constexpr std::size_t AUDIO_ROOM = 8;

constexpr std::uint16_t bit(input::Button b) { return input::mask(b); }

}  // namespace

std::unique_ptr<modes::Mode> Pause::suspend(std::unique_ptr<modes::Mode> game) {
    return std::make_unique<Pause>(std::move(game));
}

// Without a game, or without a usable panel, the screen starts in CLOSING with counter 0, so its
// first tick hands the held mode straight back.
Pause::Pause(std::unique_ptr<modes::Mode> held) : HeldScreen(std::move(held)) {
    audio_.reserve(AUDIO_ROOM);
    const game::Game* g = game();
    if (!g) {
        state_ = CLOSING;
        return;
    }
    const rom::Image image = *g->rom;
    // A block too small for nine rows and the high score counts as missing.
    if (auto block = text::TextBlock::read(image, PANEL);
        block && block->height >= PANEL_ROWS && block->width >= PANEL_MIN_WIDTH) {
        const std::size_t w = block->width;
        width_ = w;
        // Derives the panel's top text row, in 8-pixel lines, from the block's VRAM address. For
        // example 0xB300 + 0x5000 = 0x10300, shifted right by 7 gives 0x206, and masking with
        // 0x1FF gives row 6. The mask drops the carry past 16 bits.
        row_ = ((std::uint32_t{block->vram} + 0x5000u) >> 7) & 0x1FFu;
        // Only the first nine rows are kept, even when the block is taller.
        text_.assign(block->bytes.begin(), block->bytes.begin() + static_cast<std::ptrdiff_t>(PANEL_ROWS * w));
        const std::string digits = text::blank_zeros(g->high_score, SCORE_DIGITS);
        std::copy(digits.begin(), digits.end(),
                  text_.begin() + static_cast<std::ptrdiff_t>(SCORE_ROW * w + SCORE_COLUMN));
    }
    // Counts only the leading descriptions that lie wholly inside the image. shown() falls back to
    // the panel's own bytes for a selection at or past this count.
    for (std::size_t i = 0; i < DESCRIPTION_COUNT; ++i) {
        const std::size_t at = DESCRIPTIONS + DESCRIPTION_SIZE * i;
        if (at + DESCRIPTION_SIZE > image.size()) break;
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), DESCRIPTION_SIZE, descriptions_[i].begin());
        description_count_ = i + 1;
    }
    queue(PAUSE_SOUND);
    if (text_.empty()) state_ = CLOSING;
}

std::optional<modes::ModeChange> Pause::tick(const input::Input& input) {
    if (game::Game* g = game_mut()) {
        // The stage's tile animations and colour effects run on while paused.
        g->viewer.refresh_effects(false, true);
        if (!g->viewer.sounds.empty()) {
            g->extend_cues(g->viewer.sounds);
            g->viewer.sounds.clear();
        }
    }
    // Clicks from menu_event are merged with the pad for one tick only, then cleared.
    const std::uint16_t b = static_cast<std::uint16_t>(pointer_buttons_ | input.pressed);
    pointer_buttons_ = 0;
    const auto has = [b](input::Button button) { return (b & bit(button)) != 0; };
    switch (state_) {
    case OPENING:
        // The counter runs 0→8, and the ninth tick moves to SETTLING with the counter left at 8.
        if (counter_ + 1 > OPEN_STEPS) state_ = SETTLING;
        counter_ = std::min<std::uint8_t>(static_cast<std::uint8_t>(counter_ + 1), OPEN_STEPS);
        return std::nullopt;
    case SETTLING:
        // The counter runs 8 down to 1, and the tick that sees 1 opens the menu and leaves the
        // counter at 0.
        if (counter_ < 2) state_ = MENU;
        counter_ = static_cast<std::uint8_t>(counter_ - 1);
        return std::nullopt;
    case MENU: {
        // Start is checked before Attack, so pressing both closes the panel.
        if (has(input::Button::Start)) {
            state_ = CLOSING;
            counter_ = CLOSE_STEPS;
            return std::nullopt;
        }
        if (has(input::Button::Attack)) {
            state_ = QUESTION;
            return std::nullopt;
        }
        const int dv = int{has(input::Button::Down)} - int{has(input::Button::Up)};
        const int dh = int{has(input::Button::Right)} - int{has(input::Button::Left)};
        // Vertical input wins over horizontal, and delta is always −1, 0 or 1.
        const int delta = dv != 0 ? dv : dh;
        game::Game* g = game_mut();
        if (delta != 0 && g) {
            std::uint8_t& kind = g->combat.weapons.ninjutsu_kind;
            // Adding 4 keeps the sum non-negative: kind 0 with delta −1 gives (0 + 4 − 1) % 4 = 3,
            // and kind 3 with +1 gives 0.
            kind = static_cast<std::uint8_t>((kind + 4 + delta) % 4);
            queue(CHANGE_SOUND);
        }
        return std::nullopt;
    }
    case QUESTION:
        if (has(input::Button::Jump)) {
            state_ = LEAVING;
            counter_ = 0;
        } else if (has(input::Button::Attack) || has(input::Button::Start)) {
            state_ = MENU;
        }
        return std::nullopt;
    case LEAVING:
        // Fades over counter values 0..14; leave() runs on the following tick, and while it
        // returns nothing the screen stays here, retrying every tick.
        if (counter_ < QUIT_STEPS) {
            ++counter_;
            return std::nullopt;
        }
        return leave();
    case CLOSING:
        if (counter_ > 0) {
            --counter_;
            return std::nullopt;
        }
        if (!held_) return std::nullopt;
        // The resume sound is queued only when a game is there to resume.
        if (game()) queue(RESUME_SOUND);
        return modes::ModeChange{modes::change::Replace{std::move(held_)}};
    default:
        return std::nullopt;
    }
}

std::optional<modes::ModeChange> Pause::leave() {
    game::Game* g = game_mut();
    if (!g) return std::nullopt;
    // STOP_ALL goes straight into audio_ as a byte, unlike the cue addresses passed to queue().
    audio_.push_back(STOP_ALL);
    if (g->session) return g->end_practice(false);
    return modes::ModeChange{modes::change::Replace{front_end::Title::menu(front_end::Front::from_game(*g))}};
}

void Pause::menu_event(const menu::MenuEvent& event) {
    if (state_ != MENU && state_ != QUESTION) return;
    if (std::holds_alternative<menu::Back>(event)) {
        // Back maps to Start in the menu (resume) and to Attack in the question (no).
        pointer_buttons_ |= bit(state_ == MENU ? input::Button::Start : input::Button::Attack);
        return;
    }
    const auto* click = std::get_if<menu::Click>(&event);
    if (!click || click->x < 16 || click->x >= 304) return;
    if (state_ == QUESTION) {
        pointer_buttons_ |= bit(click->x < 180 ? input::Button::Jump : input::Button::Attack);
        return;
    }
    // Bands below the panel top e: 57..64 is the ninjutsu line (left half or alternate click steps
    // left), 81..88 the prompt line drawn at PROMPT_Y (asks to quit), and 0..56 the rest of the
    // panel (resumes).
    const std::int64_t e = 8 * std::int64_t{row_};
    const std::int64_t y = click->y;
    if (y >= e + 57 && y < e + 65) {
        pointer_buttons_ |= bit(click->x < 160 || click->alternate ? input::Button::Left : input::Button::Right);
    } else if (y >= e + 81 && y < e + 89) {
        pointer_buttons_ |= bit(input::Button::Attack);
    } else if (y >= e && y < e + 57) {
        pointer_buttons_ |= bit(input::Button::Start);
    }
}

std::uint8_t Pause::shown(std::size_t i) const {
    const game::Game* g = game();
    const std::size_t from = DESCRIPTION_ROW * width_ + DESCRIPTION_COLUMN;
    // With width 40, the description occupies bytes 281..318; it is written in only when that
    // whole range fits in the panel.
    if (g && i >= from && i - from < DESCRIPTION_SIZE && from + DESCRIPTION_SIZE <= text_.size()) {
        const std::uint8_t selected = g->combat.weapons.ninjutsu_kind;
        if (selected < description_count_) return descriptions_[selected][i - from];
    }
    return text_[i];
}

void Pause::draw(render::Frame& frame) const {
    const game::Game* g = game();
    if (!g) return;
    g->draw(frame);
    if (g->font) {
        const text::Font& font = *g->font;
        const text::TileStyle style{font.colors[0], 1, font.colors[1]};
        const std::int32_t top = 8 * static_cast<std::int32_t>(row_);
        // A width of at least 1 keeps the modulo and division below from dividing by zero.
        const std::size_t w = width_ < 2 ? 1 : width_;
        // k is the number of top rows hidden: counter 0 gives k = 9 (nothing drawn) and counter 8
        // gives k = 1. The remaining rows are drawn shifted up, so the panel rolls open and shut.
        const std::size_t k = (state_ == OPENING || state_ == CLOSING) && counter_ < 10 ? 9u - counter_ : 0u;
        for (std::size_t i = k * w; i < text_.size(); ++i) {
            const std::size_t j = i - k * w;
            font.draw_tile(frame, screen_text::cell(font, shown(i)), 8 * static_cast<std::int32_t>(j % w),
                           top + 1 + 8 * static_cast<std::int32_t>(j / w), style);
        }
        if (state_ == MENU || state_ == QUESTION) {
            const std::string_view prompt = state_ == MENU ? QUIT_HINT : QUIT_QUESTION;
            const std::int32_t x = state_ == MENU ? HINT_X : QUESTION_X;
            for (std::size_t i = 0; i < prompt.size(); ++i) {
                font.draw_tile(frame, screen_text::plain_cell(font, static_cast<std::uint8_t>(prompt[i])),
                               x + 8 * static_cast<std::int32_t>(i), top + PROMPT_Y, style);
            }
        }
    }
    // The fade step follows the quit counter, 0..14.
    if (state_ == LEAVING) frame.fade(render::Fade::Out(counter_));
}

}  // namespace pause_screen
