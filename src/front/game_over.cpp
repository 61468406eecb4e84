// Game over and continue: the prompt, the countdown, the title and where
// each ends.

#include "front/game_over.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "cart/addresses.hpp"
#include "game/modes/front_state.hpp"
#include "front/round_screens.hpp"
#include "front/router.hpp"
#include "front/screen_text.hpp"
#include "game/game.hpp"

namespace game_over {

namespace {

// The order counts: draw shows the prompt screen for every state up to FADE_OUT and the title
// alone after it.
enum State : std::uint8_t {
    FADE_IN = 0,
    PROMPT = 1,
    COUNTING = 2,
    FADE_OUT = 3,
    TITLE_IN = 4,
    TITLE_SHOWN = 5,
    TITLE_OUT = 6,
};

// Scores row 0 columns 10..17 the top score, row 2 the score; menu row 1
// column 12 the continues digit, column 1 of rows 1 and 3 the cursor.
constexpr std::size_t SCORE_COLUMN = 10;
constexpr std::uint16_t SCORE_DIGITS = 8;
constexpr std::size_t DIGIT_COLUMN = 12;
constexpr std::size_t CURSOR_COLUMN = 1;
// The title's place on the game-over screen alone, lower than on the prompt.
constexpr std::int32_t TITLE_DROP = 64;
// The shadow's offset from the text.
constexpr std::int32_t SHADOW_DX = -4;
constexpr std::int32_t SHADOW_DY = 4;
// Music twice and a countdown sound at most between two takes.
constexpr std::size_t AUDIO_ROOM = 8;

constexpr std::uint16_t bit(input::Button b) { return input::mask(b); }
constexpr std::uint16_t UP_DOWN = bit(input::Button::Up) | bit(input::Button::Down);

struct Scores {
    std::string top;
    std::string score;
};

// The top score is the larger of the high score and this stage's score, so a new best shows at
// once. Both are eight characters from text::blank_zeros.
Scores scores_of(const game::Game& g) {
    const std::uint32_t score = g.combat.status.stage_score;
    return {text::blank_zeros(std::max(g.high_score, score), SCORE_DIGITS), text::blank_zeros(score, SCORE_DIGITS)};
}

// Whether the eight digits written at `at` fit in `size` bytes and cover `i`.
constexpr bool in_digits(std::size_t size, std::size_t at, std::size_t i) {
    // With size 40 and at 10, i = 10..17 is covered; with size 15 nothing is, as the digits would
    // not fit.
    return at + SCORE_DIGITS <= size && i >= at && i < at + SCORE_DIGITS;
}

// The score goes in after the top score, so it wins where a narrow block
// makes the two overlap.
std::uint8_t score_at(const text::TextBlock& block, const Scores& s, std::size_t i) {
    // For width 20 the score covers bytes 50..57.
    const std::size_t n = block.bytes.size();
    const std::size_t row2 = 2 * block.width + SCORE_COLUMN;
    if (in_digits(n, row2, i)) return static_cast<std::uint8_t>(s.score[i - row2]);
    if (in_digits(n, SCORE_COLUMN, i)) return static_cast<std::uint8_t>(s.top[i - SCORE_COLUMN]);
    return block.bytes[i];
}

// Row 1 column 12 shows the continues, capped at 9. The cursor goes to row 1 for continue or row 3
// for end, and the other cursor cell is blanked; with width 16 these are bytes 17 and 49.
std::uint8_t menu_at(const text::TextBlock& block, std::uint8_t continues, bool end, std::size_t i) {
    const std::size_t w = block.width;
    if (i == w + DIGIT_COLUMN) return static_cast<std::uint8_t>('0' + std::min<std::uint8_t>(continues, 9));
    if (i == w * (2 * std::size_t{end} + 1) + CURSOR_COLUMN) return '>';
    if (i == w + CURSOR_COLUMN || i == 3 * w + CURSOR_COLUMN) return ' ';
    return block.bytes[i];
}

// The title's left edge: centred on 320 pixels at 16 per character, rounded
// towards minus infinity.
std::int32_t title_x(std::size_t width) {
    // Width 12 gives (320 - 192) / 2 = 64; width 21 gives -8.
    const std::int64_t span = 320 - 16 * static_cast<std::int64_t>(width);
    return static_cast<std::int32_t>(span >= 0 ? span / 2 : -((-span + 1) / 2));
}

// Draws a block's codes from its plane position moved by (dx, dy).
template <class Code>
void draw_block(render::Frame& frame, const text::Font& font, const text::TextBlock& block, std::int32_t dx,
                std::int32_t dy, render::Color color, Code code) {
    // Blocks narrower than two are drawn one cell a row, at single scale with 8-pixel cells.
    const screen_text::Position p = screen_text::plane_position(block.vram);
    const std::size_t w = block.width < 2 ? 1 : block.width;
    const text::TileStyle style{std::nullopt, 1, color};
    for (std::size_t i = 0; i < block.bytes.size(); ++i) {
        font.draw_tile(frame, code(i), p.x + dx + 8 * static_cast<std::int32_t>(i % w),
                       p.y + dy + 8 * static_cast<std::int32_t>(i / w), style);
    }
}

}  // namespace

// All four blocks must read; otherwise there are no texts, and the screen draws only its
// background. Menu codes from 0x62 up are lowered by one here, once, so menu_at and the drawing
// both see the shifted codes.
std::optional<Texts> Texts::read(rom::Image image) {
    auto menu = text::TextBlock::read(image, MENU);
    auto title = text::TextBlock::read(image, TITLE);
    auto scores = text::TextBlock::read(image, SCORES);
    auto countdown = text::TextBlock::read(image, COUNTDOWN);
    if (!menu || !title || !scores || !countdown) return std::nullopt;
    for (std::uint8_t& b : menu->bytes)
        if (b >= 0x62) --b;
    return Texts{std::move(*title), std::move(*scores), std::move(*menu), std::move(*countdown)};
}

std::unique_ptr<modes::Mode> GameOver::suspend(std::unique_ptr<modes::Mode> game) {
    return std::make_unique<GameOver>(std::move(game));
}

// The prompt opens only for a held game with continues left; otherwise the screen goes straight to
// the game-over title. Without a game there are no texts.
GameOver::GameOver(std::unique_ptr<modes::Mode> held) : HeldScreen(std::move(held)) {
    audio_.reserve(AUDIO_ROOM);
    const game::Game* g = game();
    state_ = g && g->continues != 0 ? FADE_IN : TITLE_IN;
    if (g) texts_ = Texts::read(*g->rom);
}

// Rows are 16 bytes apart: row 3 is queued from MUSIC_ROWS + 48.
void GameOver::music(std::uint8_t row) { queue(rom::address::MUSIC_ROWS + 16u * std::uint32_t{row}); }

void GameOver::effect() { queue(COUNT_SOUND); }

// With no held game the screen stays where it is.
std::optional<modes::ModeChange> GameOver::to_boot_logo() const {
    const game::Game* g = game();
    if (!g) return std::nullopt;
    return front_end::go(front_end::Front::from_game(*g), front_end::ScreenCode::TohlLogo);
}

// The continued game opens on the round card, which replaces this screen.
std::optional<modes::ModeChange> GameOver::continue_game() {
    const game::Game* g = game();
    if (!g) return std::nullopt;
    auto loaded = g->continue_game();
    // A stage that cannot be reloaded is reported; the saved run stays.
    if (!loaded) {
        return modes::ModeChange{modes::change::LoadFailed{front_end::Front::from_game(*g), std::move(loaded).error()}};
    }
    return modes::ModeChange{modes::change::Replace{
        round_screens::StageClear::round_card(std::make_unique<game::Game>(std::move(*loaded)))}};
}

// Buttons from pointer events count as pressed for this tick only. Held buttons count as activity
// but not as choices. The fade advances before the switch, so a fade set here first moves on the
// next tick.
std::optional<modes::ModeChange> GameOver::tick(const input::Input& input) {
    const std::uint16_t b = static_cast<std::uint16_t>(pointer_buttons_ | input.pressed);
    pointer_buttons_ = 0;
    const std::uint16_t any = static_cast<std::uint16_t>(b | input.held);
    fade_.advance();
    const bool faded = fade_.finished();
    switch (state_) {
    case FADE_IN:
        if (faded) {
            music(PROMPT_MUSIC);
            state_ = PROMPT;
            timer_ = IDLE_TICKS;
        }
        return std::nullopt;
    case PROMPT:
        // Up or Down toggles between the two choices.
        if ((b & UP_DOWN) != 0) end_selected_ = !end_selected_;
        if ((b & bit(input::Button::Start)) != 0) {
            if (end_selected_) {
                outcome_ = END;
            } else {
                // Continuing spends one continue, never going below zero.
                if (game::Game* g = game_mut(); g && g->continues != 0) --g->continues;
                outcome_ = CONTINUE;
            }
            state_ = FADE_OUT;
            fade_ = render::Fade::Out(0);
        } else if (any != 0) {
            timer_ = IDLE_TICKS;
        } else if (timer_ >= 2) {
            --timer_;
        } else {
            effect();
            state_ = COUNTING;
            timer_ = 0;
        }
        return std::nullopt;
    case COUNTING:
        // Any input stops the countdown and returns to the prompt, toggling the choice if it was
        // Up or Down.
        if (any != 0) {
            if ((b & UP_DOWN) != 0) end_selected_ = !end_selected_;
            state_ = PROMPT;
            timer_ = IDLE_TICKS;
        } else if (++timer_ > COUNT_END) {
            state_ = FADE_OUT;
            outcome_ = RAN_OUT;
            fade_ = render::Fade::Out(0);
        } else if (timer_ <= 9 * DIGIT_TICKS && timer_ % DIGIT_TICKS == 0) {
            effect();
        }
        return std::nullopt;
    case FADE_OUT:
        if (!faded) return std::nullopt;
        // A countdown that ran out shows the game-over title instead of leaving. End goes to the
        // boot logo, and Continue reloads the stage.
        if (outcome_ == RAN_OUT) {
            state_ = TITLE_IN;
            fade_ = render::Fade::In(0);
            return std::nullopt;
        }
        return outcome_ == END ? to_boot_logo() : continue_game();
    case TITLE_IN:
        if (faded) {
            music(OVER_MUSIC);
            state_ = TITLE_SHOWN;
            timer_ = TITLE_TICKS;
        }
        return std::nullopt;
    case TITLE_SHOWN:
        // The title stays about TITLE_TICKS ticks unless a SKIP button is pressed.
        if (timer_ >= 2 && (b & SKIP) == 0) {
            --timer_;
        } else {
            state_ = TITLE_OUT;
            fade_ = render::Fade::Out(0);
        }
        return std::nullopt;
    case TITLE_OUT:
        return faded ? to_boot_logo() : std::nullopt;
    default:
        return std::nullopt;
    }
}

// Back picks End and presses Start, so it acts like choosing End on the next tick. Hover only
// moves the selection; a click also presses Start. The menu's cell position comes from its VRAM
// address: for 0xC18A, column (0xC18A >> 1) & 63 = 5 and top y ((0xC18A + 0x4000) >> 4) & 0xFF8 =
// 24.
void GameOver::menu_event(const menu::MenuEvent& event) {
    if (state_ != PROMPT && state_ != COUNTING) return;
    if (std::holds_alternative<menu::Back>(event)) {
        end_selected_ = true;
        pointer_buttons_ |= bit(input::Button::Start);
        return;
    }
    if (!texts_) return;
    std::int32_t x = 0;
    std::int32_t y = 0;
    const auto* click = std::get_if<menu::Click>(&event);
    if (click) {
        x = click->x;
        y = click->y;
    } else if (const auto* hover = std::get_if<menu::Hover>(&event)) {
        x = hover->x;
        y = hover->y;
    } else {
        return;
    }
    const std::uint32_t m = texts_->menu.vram;
    const std::int64_t c0 = (m >> 1) & 63u;
    const std::int64_t y0 = ((m + 0x4000u) >> 4) & 0xFF8u;
    const auto w = static_cast<std::int64_t>(texts_->menu.width);
    // Hits outside the block's columns, or on rows other than 1 and 3, are ignored; rows 1 and 3
    // are the continue and end lines where menu_at puts the cursor.
    if (x < 8 * c0 || x >= 8 * (c0 + w)) return;
    bool end = false;
    if (y >= y0 + 8 && y < y0 + 16) {
        end = false;
    } else if (y >= y0 + 24 && y < y0 + 32) {
        end = true;
    } else {
        return;
    }
    end_selected_ = end;
    if (click) pointer_buttons_ |= bit(input::Button::Start);
}

// Both byte readers give 0 while the texts or the game are missing.
std::uint8_t GameOver::score_byte(std::size_t i) const {
    const game::Game* g = game();
    if (!texts_ || !g) return 0;
    return score_at(texts_->scores, scores_of(*g), i);
}

std::uint8_t GameOver::menu_byte(std::size_t i) const {
    const game::Game* g = game();
    if (!texts_ || !g) return 0;
    return menu_at(texts_->menu, g->continues, end_selected_, i);
}

// A missing font leaves only the background and the fade. After FADE_OUT the title is drawn alone,
// TITLE_DROP pixels lower and without its shadow.
void GameOver::draw(render::Frame& frame) const {
    frame.clear(BACKGROUND);
    const game::Game* g = game();
    if (!g || !texts_) return;
    if (g->font) {
        const text::Font& font = *g->font;
        if (state_ <= FADE_OUT) {
            draw_prompt(frame, font);
        } else {
            const text::TextBlock& t = texts_->title;
            const std::size_t w = t.width < 2 ? 1 : t.width;
            const std::int32_t x0 = title_x(w);
            const screen_text::Position p = screen_text::plane_position(t.vram);
            const text::TileStyle style{std::nullopt, 2, TITLE_COLOR};
            for (std::size_t i = 0; i < t.bytes.size(); ++i) {
                font.draw_tile(frame, screen_text::plain_cell(font, t.bytes[i]),
                               x0 + 16 * static_cast<std::int32_t>(i % w),
                               p.y + TITLE_DROP + 16 * static_cast<std::int32_t>(i / w), style);
            }
        }
    }
    frame.fade(fade_);
}

// Needs a held game and texts, which draw checks first. Each text is drawn twice, the shadow first
// so the lit copy lands on top. The title is drawn at double scale with 16-pixel cells.
void GameOver::draw_prompt(render::Frame& frame, const text::Font& font) const {
    const game::Game& g = *game();
    const Texts& t = *texts_;
    {
        const std::size_t w = t.title.width < 2 ? 1 : t.title.width;
        const std::int32_t x0 = title_x(w);
        const std::int32_t y0 = screen_text::plane_position(t.title.vram).y;
        const text::TileStyle shadow{std::nullopt, 2, SHADOW};
        const text::TileStyle lit{std::nullopt, 2, TITLE_COLOR};
        for (std::size_t i = 0; i < t.title.bytes.size(); ++i) {
            const std::uint16_t cell = screen_text::plain_cell(font, t.title.bytes[i]);
            const std::int32_t x = x0 + 16 * static_cast<std::int32_t>(i % w);
            const std::int32_t y = y0 + 16 * static_cast<std::int32_t>(i / w);
            font.draw_tile(frame, cell, x + SHADOW_DX, y + SHADOW_DY, shadow);
            font.draw_tile(frame, cell, x, y, lit);
        }
    }
    const Scores s = scores_of(g);
    const auto score = [&](std::size_t i) { return screen_text::plain_cell(font, score_at(t.scores, s, i)); };
    draw_block(frame, font, t.scores, SHADOW_DX, SHADOW_DY, SHADOW, score);
    draw_block(frame, font, t.scores, 0, 0, WHITE, score);
    const auto menu = [&](std::size_t i) { return screen_text::cell(font, menu_at(t.menu, g.continues, end_selected_, i)); };
    draw_block(frame, font, t.menu, SHADOW_DX, SHADOW_DY, SHADOW, menu);
    draw_block(frame, font, t.menu, 0, 0, WHITE, menu);
    // The countdown line and the rolling digit show only while counting.
    if (state_ == COUNTING) {
        draw_block(frame, font, t.countdown, 0, 0, WHITE,
                   [&](std::size_t i) { return screen_text::plain_cell(font, t.countdown.bytes[i]); });
        draw_digit(frame, font);
    }
}

void GameOver::draw_digit(render::Frame& frame, const text::Font& font) const {
    // The digit rolls up and out of an 8x8 box while the next one rolls in.
    const std::uint16_t t = timer_;
    const unsigned count = t / DIGIT_TICKS;
    const unsigned q = count > 9 ? 0 : 9 - count;
    const unsigned phase = t % DIGIT_TICKS;
    const unsigned s = phase > 59 ? phase - 59 : 0;
    const auto glyph_row = [&](unsigned digit, unsigned r) -> std::uint8_t {
        // The character's tile is masked to 11 bits; a tile outside the glyph table, or one
        // without a glyph, gives an empty row.
        const std::uint16_t tile = font.char_map['0' + digit] & 0x7FFu;
        if (tile >= font.glyphs.size() || !font.glyphs[tile]) return 0;
        return (*font.glyphs[tile])[r];
    };
    for (unsigned y = 0; y < 8; ++y) {
        // Box row y shows row y + s of the leaving digit, or row y + s - 8 of
        // the coming one.
        const unsigned r = y + s;
        std::uint8_t bits = 0;
        if (r < 8) bits = glyph_row(q, r);
        else if (phase > 59) bits = glyph_row(q == 0 ? 0 : q - 1, r - 8);
        // Every pixel of the box is painted, ink in white and the rest in the background colour,
        // so the box is fully repainted each frame.
        for (unsigned x = 0; x < 8; ++x) {
            const bool ink = ((unsigned{bits} >> (7u - x)) & 1u) != 0;
            frame.pixel(DIGIT_X + static_cast<std::int32_t>(x), DIGIT_Y + static_cast<std::int32_t>(y),
                        ink ? WHITE : BACKGROUND);
        }
    }
}

}  // namespace game_over
