// The practice screen's picture: the title, the choice of kind or the stage
// list with each stage's lock, kind or best time, and the hint lines.

#include "base/fixed_text.hpp"
#include "base/utf8.hpp"
#include "front/list_screen.hpp"
#include "game/practice/rules.hpp"
#include "front/practice_screen.hpp"

namespace practice {

namespace {

using list_screen::BACKGROUND;
using list_screen::BRIGHT;
using list_screen::GOLD;
using list_screen::HIGHLIGHT;
// The colour of a locked stage's name and its "LOCKED" mark.
constexpr render::Color LOCKED{128, 140, 160};

// Counted in characters, so a full hint at x 24 ends by pixel 24 + 34 × 8 = 296.
constexpr std::size_t HINT_LENGTH = 34;
// The right-hand column ends here: "LOCKED" is 48 pixels wide, so it starts at 240.
constexpr std::int32_t RIGHT_EDGE = 288;

using Line = FixedText<48>;

// Eight pixels per byte, which matches text() only for ASCII.
std::int32_t width_of(std::string_view text) { return 8 * static_cast<std::int32_t>(text.size()); }

}  // namespace

// Each UTF-8 sequence advances one 8-pixel cell, and the floor of 1 keeps the loop moving on bad
// bytes. A hyphen is drawn as a 4×1 bar in the middle of the cell, and bytes 0x80 and above draw
// tile 0.
void PracticeScreen::text(render::Frame& frame, std::int32_t x, std::int32_t y, std::string_view s,
                          render::Color color) const {
    const text::Font& font = front_.font;
    const text::TileStyle style{std::nullopt, 1, color};
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t run = std::max<std::size_t>(1, utf8::sequence_length(s.substr(i)));
        if (s[i] == '-') {
            frame.rect(x + 2, y + 4, 4, 1, color);
        } else {
            for (std::size_t b = 0; b < run && i + b < s.size(); ++b) {
                const auto byte = static_cast<unsigned char>(s[i + b]);
                const std::uint16_t tile = byte < 0x80 ? font.char_map[byte] : std::uint16_t{0};
                font.draw_tile(frame, tile, x + 8 * static_cast<std::int32_t>(b), y, style);
            }
        }
        x += 8;
        i += run;
    }
}

void PracticeScreen::draw(render::Frame& frame) const {
    frame.clear(BACKGROUND);
    const std::string_view title = mode_ == CHOICE ? "PRACTICE" : mode_ == TIME_TRIAL ? "TIME TRIAL" : "EXPLORE";
    text(frame, 24, 16, title, GOLD);
    text(frame, 184, 16, "A/ESC/VIEW BACK", BRIGHT);

    if (mode_ == CHOICE) {
        text(frame, 24, 36, "SELECT A PRACTICE MODE", BRIGHT);
        for (std::size_t row = 0; row < 2; ++row) {
            const std::int32_t t = menu_.y + menu_.row_height * static_cast<std::int32_t>(row);
            if (menu_.selected == row) frame.rect(22, t, 276, 18, HIGHLIGHT);
            text(frame, 28, t + 5, row == 0 ? "EXPLORE" : "TIME TRIAL", BRIGHT);
        }
    } else {
        draw_stages(frame);
    }

    // A status message takes the place of the mode's default hint.
    std::string_view hint = status_;
    if (hint.empty()) {
        if (mode_ == CHOICE)
            hint = menu_.selected == 0 ? "EXPLORE STAGES WITHOUT ENEMIES" : "RACE THE GHOST OF YOUR BEST TIME";
        else if (mode_ == TIME_TRIAL) hint = "RACE YOUR BEST GHOST. START: RACE";
        else hint = "NO ENEMIES. START: EXPLORE";
    }
    // The first 34 characters, not bytes.
    std::size_t cut = 0;
    // For a 40-byte ASCII hint the loop stops with cut = 34; the min() below guards a sequence
    // length that runs past the end.
    for (std::size_t chars = 0; cut < hint.size() && chars < HINT_LENGTH; ++chars)
        cut += std::max<std::size_t>(1, utf8::sequence_length(hint.substr(cut)));
    text(frame, 24, 196, hint.substr(0, std::min(cut, hint.size())), GOLD);
    text(frame, 24, 212, "UP/DOWN SELECT  ENTER/START CHOOSE", BRIGHT);
}

void PracticeScreen::draw_stages(render::Frame& frame) const {
    text(frame, 24, 36, mode_ == TIME_TRIAL ? "STAGE              BEST TIME" : "SELECT A STAGE TO PRACTICE", BRIGHT);
    // Draws at most `visible` rows starting at the scroll top, stopping at the end of the list.
    for (std::size_t i = 0; i < menu_.visible && menu_.top + i < stages_.size(); ++i) {
        const std::size_t k = menu_.top + i;
        const stage::id::StageId& s = stages_[k];
        const std::int32_t t = menu_.y + menu_.row_height * static_cast<std::int32_t>(i);
        if (k == menu_.selected) frame.rect(22, t, 276, 18, HIGHLIGHT);
        const bool open = unlocked(data_, s);
        const render::Color c = open ? BRIGHT : LOCKED;
        text(frame, 28, t + 5, Line::formatted("STAGE {}-{}", s.round, s.substage).view(), c);
        Line right;
        if (!open) right = "LOCKED";
        else if (mode_ != TIME_TRIAL) right = "EXPLORE";
        else right = best_times_[k].empty() ? Line("--:--.--") : Line(best_times_[k].view());
        text(frame, RIGHT_EDGE - width_of(right.view()), t + 5, right.view(), c);
    }
    // The arrows mark stages scrolled off above and below the list.
    if (menu_.top > 0) text(frame, 280, 46, "^", BRIGHT);
    if (menu_.top + menu_.visible < stages_.size()) text(frame, 280, 184, "V", BRIGHT);
}

}  // namespace practice
