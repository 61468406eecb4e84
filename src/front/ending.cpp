// The ending's state machine and picture.

#include "front/ending.hpp"

#include <algorithm>
#include <utility>

#include "base/utf8.hpp"
#include "front/router.hpp"
#include "game/game.hpp"

namespace ending {

namespace {

// The values rise in play order. tick compares them numerically (>= WALKING,
// ROLLED..CLOSING_FADE), so reordering them changes its behaviour.
enum State : std::uint8_t {
    CLIFF = 0,
    PAGES = 1,
    LAST_PAGE = 2,
    CLIFF_FADE = 3,
    BLACK = 4,
    ROLL = 5,
    ROLLED = 6,
    WAITING = 7,
    WALKING = 8,
    CLOSING_FADE = 9,
    CLOSED = 10,
};

// The cliff's colours are back when the pages start.
constexpr std::uint32_t PAGES_START = 1108;
constexpr std::uint32_t BLACK_TICKS = 120;
// Shown staff lines are staff_ticks / 64 + 1, so 130 staff ticks show 3 lines.
constexpr std::uint32_t TICKS_PER_STAFF_LINE = 64;
constexpr std::uint32_t ROLLED_TICKS = 64;
// The waiting state ends after this many ticks if Start is never pressed.
constexpr std::uint32_t WAIT_TICKS = 3600;
constexpr std::uint32_t WALK_TICKS = 320;
constexpr std::uint32_t CLOSED_TICKS = 60;
// The hero's starting x; tick adds one pixel for every two exit ticks.
constexpr std::int32_t HERO_X = 112;

constexpr render::Color WHITE{255, 255, 255};
// The cliff covers the text above this line.
constexpr std::int32_t CLIFF_LINES = 160;
constexpr std::int32_t LINE_SPACING = 24;
// Drawn in place of an undecodable byte. Being above 127, it maps to tile 0.
constexpr std::uint32_t U_REPLACEMENT = 0xFFFD;
constexpr std::int64_t BOTTOM = render::HEIGHT;

}  // namespace

std::unique_ptr<Ending> Ending::create(const game::Game& game) { return create(front_end::Front::from_game(game)); }

std::unique_ptr<Ending> Ending::create(front_end::Front front) {
    std::unique_ptr<Ending> e(new Ending(std::move(front)));
    // Room for the three sound commands, so that no tick allocates for them.
    e->audio_.reserve(3);
    // Without an image, the ending still steps through its states with no pages, staff, cliff or
    // sound.
    if (!e->front_.rom) return e;
    const rom::Image image = *e->front_.rom;
    e->timing_ = ending::timing(image);
    // Pages are built from the timing just read, so timing must come first.
    e->pages_ = ending::pages(image, e->timing_);
    e->staff_ = staff_roll(image);
    e->queue(START_SOUND);
    if (auto c = cliff::Cliff::load(image)) e->cliff_ = std::move(*c);
    return e;
}

// Resets ticks_, so each state's thresholds count from its own entry.
void Ending::enter(std::uint8_t state) {
    state_ = state;
    ticks_ = 0;
}

void Ending::queue(std::uint32_t address) {
    if (!front_.rom) return;
    // A failed read queues nothing.
    if (const auto b = rom::byte(*front_.rom, address)) audio_.push_back(*b);
}

std::vector<std::uint8_t> Ending::take_audio() { return std::exchange(audio_, {}); }

std::optional<modes::ModeChange> Ending::tick(const input::Input& input) {
    ++ticks_;
    // The fade advances every tick, except every 2nd tick in ROLL and every 4th in CLOSING_FADE,
    // making those fades 2 and 4 times slower.
    if (state_ == ROLL) {
        if (ticks_ % 2 == 0) fade_.advance();
    } else if (state_ == CLOSING_FADE) {
        if (ticks_ % 4 == 0) fade_.advance();
    } else {
        fade_.advance();
    }
    if (state_ >= WALKING) ++exit_ticks_;
    // The cliff animates only until the scene replaces it.
    if (!scene_ && cliff_) {
        ++cliff_ticks_;
        cliff::tick(*cliff_, cliff_ticks_);
    }
    // rule may enter a new state and reset ticks_, so the counting above uses the old state.
    std::optional<modes::ModeChange> change = rule(input);
    if (scene_) {
        // Clamped so an exhausted roll never asks for more lines than the staff holds.
        const std::size_t lines = std::min<std::size_t>(staff_.size(), staff_ticks_ / TICKS_PER_STAFF_LINE + 1);
        const bool closing = state_ >= ROLLED && state_ <= CLOSING_FADE;
        // After 40 exit ticks, x = 112 + 20 = 132.
        const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(HERO_X) + exit_ticks_ / 2);
        scene::tick(*scene_, lines, static_cast<std::uint16_t>(staff_ticks_ / 4), closing, x);
    }
    return change;
}

std::optional<modes::ModeChange> Ending::rule(const input::Input& input) {
    switch (state_) {
        case CLIFF:
            if (ticks_ >= PAGES_START) {
                enter(PAGES);
                page_ = 0;
                scroll_ = 0;
            }
            break;
        case PAGES:
            scroll_ += timing_.page_step;
            // Also ends when page_ is out of range, which covers an empty page list. Moving to the
            // next page resets ticks_ and scroll_ without changing state.
            if (page_ >= pages_.size() || ticks_ >= pages_[page_].duration) {
                if (page_ + 1 < pages_.size()) {
                    ++page_;
                    ticks_ = 0;
                    scroll_ = 0;
                } else {
                    enter(LAST_PAGE);
                }
            }
            break;
        case LAST_PAGE:
            if (ticks_ >= timing_.scene_wait) {
                enter(CLIFF_FADE);
                fade_ = render::Fade::Out(0);
            }
            break;
        case CLIFF_FADE:
            if (fade_.finished()) {
                enter(BLACK);
                queue(SCENE_SOUND);
                // The scene takes the cliff's place for good: were it missing,
                // the later fade-in must not bring the cliff back.
                cliff_.reset();
                // Cleared before loading, so a failed load leaves no scene and draw falls back to
                // the page path without the cliff.
                scene_.reset();
                if (front_.rom) {
                    if (auto s = scene::Scene::load(*front_.rom, staff_)) scene_ = std::move(*s);
                }
            }
            break;
        case BLACK:
            if (ticks_ >= BLACK_TICKS) {
                enter(ROLL);
                fade_ = render::Fade::In(0);
            }
            break;
        case ROLL:
            if (fade_.finished()) {
                ++staff_ticks_;
                // This stops once the next line would reach the end of the staff; with an empty
                // staff it happens on the first counted tick.
                if (staff_ticks_ / TICKS_PER_STAFF_LINE + 1 >= staff_.size()) enter(ROLLED);
            }
            break;
        case ROLLED:
            if (ticks_ >= ROLLED_TICKS) enter(WAITING);
            break;
        case WAITING:
            if (input.newly(input::Button::Start) || ticks_ >= WAIT_TICKS) enter(WALKING);
            break;
        case WALKING:
            if (ticks_ >= WALK_TICKS) {
                queue(CLOSING_SOUND);
                enter(CLOSING_FADE);
                fade_ = render::Fade::Out(0);
            }
            break;
        case CLOSING_FADE:
            if (fade_.finished()) enter(CLOSED);
            break;
        // Only CLOSED reaches here; after its wait, the front hands over to the boot logo.
        default:
            if (ticks_ >= CLOSED_TICKS) return front_end::go(front_, front_end::ScreenCode::TohlLogo);
            break;
    }
    return std::nullopt;
}

void Ending::draw(render::Frame& frame) const {
    if (scene_) {
        scene_->vdp.render(frame, fade_);
        return;
    }
    frame.clear(render::Color{0, 0, 0});
    // The cliff is drawn unfaded; fade_ is then applied to the whole frame, so the cliff and the
    // text fade together.
    if (cliff_) cliff_->vdp.render(frame, render::Fade::Out(0));
    draw_pages(frame);
    frame.fade(fade_);
}

void Ending::draw_pages(render::Frame& frame) const {
    const Page* page = nullptr;
    if (state_ == PAGES && page_ < pages_.size()) page = &pages_[page_];
    if (state_ == LAST_PAGE && !pages_.empty()) page = &pages_.back();
    if (!page) return;
    // scroll_ is 16.16, so this is whole pixels.
    const std::int64_t s = scroll_ / 65536;
    // The cliff's top 160 lines are laid over the text.
    const bool covered = cliff_.has_value();
    const auto dot = [&](std::int64_t x, std::int64_t y) {
        if (covered && y < CLIFF_LINES && x >= 0 && x < static_cast<std::int64_t>(render::WIDTH)) return;
        frame.pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), WHITE);
    };

    if (page->raw) {
        const rom::Image image = *front_.rom;
        for (std::size_t n = 0; n < page->raw->size(); ++n) {
            const std::int64_t rise = LINE_SPACING * static_cast<std::int64_t>(n) - s;
            if (rise < -80 || rise > -1) continue;
            const auto& line = (*page->raw)[n];
            for (std::size_t k = 0; k < line.size(); ++k) {
                for (std::int64_t r = 0; r < 16; ++r) {
                    const std::int64_t y = BOTTOM + rise + r;
                    if (y > BOTTOM - 1) continue;
                    // Each glyph is 32 bytes: 16 rows of one 16-bit word, with bit 15 the leftmost
                    // pixel. Glyph k starts at column 40 + 16k.
                    const auto word = rom::word(image, JAPANESE_GLYPHS + 32 * std::size_t{line[k]} + 2 * static_cast<std::size_t>(r));
                    if (!word) continue;
                    for (std::int64_t b = 0; b < 16; ++b) {
                        if ((unsigned{*word} >> (15 - b)) & 1u) dot(40 + 16 * static_cast<std::int64_t>(k) + b, y);
                    }
                }
            }
        }
        return;
    }

    const text::Font& font = front_.font;
    for (std::size_t d = 0; d < page->text.size(); ++d) {
        const std::int64_t rise = LINE_SPACING * static_cast<std::int64_t>(d) - s;
        // The 8-pixel text uses a narrower window, -72..-1.
        if (rise < -72 || rise > -1) continue;
        const std::int64_t top = BOTTOM + rise;
        std::string_view rest = page->text[d];
        for (std::int64_t i = 0; !rest.empty(); ++i) {
            const std::size_t n = utf8::sequence_length(rest);
            const char32_t c = n == 0 ? U_REPLACEMENT : utf8::code_point(rest, n);
            // An invalid sequence length of 0 consumes one byte, so the loop always advances.
            rest.remove_prefix(n == 0 ? 1 : n);
            const std::uint8_t tile = c < 128 ? font.char_map[c] : std::uint8_t{0};
            // The column i still advances past skipped characters, leaving a gap.
            if (tile >= font.glyphs.size() || !font.glyphs[tile]) continue;
            const text::Glyph& g = *font.glyphs[tile];
            for (std::int64_t r = 0; r < 8; ++r) {
                for (std::int64_t b = 0; b < 8; ++b) {
                    // Bit 7 of each glyph row is the leftmost pixel, and columns advance 8 pixels
                    // per character from 16.
                    if ((unsigned{g[static_cast<std::size_t>(r)]} >> (7 - b)) & 1u) dot(16 + 8 * i + b, top + r);
                }
            }
        }
    }
}

}  // namespace ending
