// The round screens' states, what they hand over, and their picture.

#include "front/round_screens.hpp"

#include <algorithm>
#include <utility>

#include "cart/addresses.hpp"
#include "front/ending.hpp"
#include "game/game.hpp"

namespace round_screens {

namespace {

// draw and name depend on this order: GAME_FADE is checked first, states up to SHEET_FADE are the
// tally, and the states above it are the card.
enum State : std::uint16_t {
    GAME_FADE = 0,
    PORTRAIT = 1,
    SHEET = 2,
    COUNTING = 3,
    FINISHED = 4,
    SHEET_FADE = 5,
    CARD = 6,
    CARD_FADE = 7,
};

// Sound bytes one screen queues at most between two takes without growing
// its list: two music rows and a few counting sounds.
constexpr std::size_t AUDIO_ROOM = 16;

}  // namespace

void draw_block(render::Frame& frame, const text::Font& font, std::span<const std::uint8_t> bytes,
                const text::TextBlock& block, bool large, std::size_t count) {
    const std::uint32_t a = block.vram;
    // For example, a = 0xC10A gives x = 0x30428 & 0x1F8 = 40 and y = (0x1010A >> 4) & 0xFF8 = 16.
    const auto x = static_cast<std::int32_t>((a << 2) & 0x1F8u);
    const auto y = static_cast<std::int32_t>(((a + 0x4000u) >> 4) & 0xFF8u);
    // A width below 2 becomes 1, so i % w never divides by zero. Chars wrap into a new row every
    // w.
    const std::size_t w = block.width < 2 ? 1 : block.width;
    const std::int32_t s = large ? 16 : 8;
    const text::TileStyle style{std::nullopt, large ? 2 : 1, large ? TITLE_COLOR : font.colors[1]};
    // Drawing never goes past the end of bytes, however large count is.
    const std::size_t n = std::min(count, bytes.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        const std::uint16_t tile = b >= 0x80 ? 0 : font.char_map[b];
        font.draw_tile(frame, tile, x + static_cast<std::int32_t>(i % w) * s, y + static_cast<std::int32_t>(i / w) * s,
                       style);
    }
}

StageClear::StageClear(std::unique_ptr<modes::Mode> held) : HeldScreen(std::move(held)) {
    // Reserves room so the audio queued between takes does not grow the list.
    audio_.reserve(AUDIO_ROOM);
    game::Game* g = game_mut();
    // Without a game, stage_ stays empty and no text blocks are read.
    if (!g) return;
    // The count's extra lives queue their cue in the game.
    g->cues.reserve(game::CUE_LIMIT);
    const rom::Image image = *g->rom;
    if (auto title = text::TextBlock::read(image, CLEAR_TITLE)) tally_texts_[0] = std::move(*title);
    if (auto sheet = text::TextBlock::read(image, TALLY_SHEET)) tally_texts_[1] = std::move(*sheet);
    // An empty result sends GAME_FADE to the ending.
    stage_ = g->next_stage();
}

std::unique_ptr<modes::Mode> StageClear::suspend(std::unique_ptr<modes::Mode> game) {
    // The constructor is private, so the screen is built with new instead of make_unique. It
    // starts in GAME_FADE with timer 0 and Fade::Out(0).
    return std::unique_ptr<StageClear>(new StageClear(std::move(game)));
}

std::unique_ptr<modes::Mode> StageClear::round_card(std::unique_ptr<modes::Mode> holding_game) {
    std::unique_ptr<StageClear> screen(new StageClear(std::move(holding_game)));
    const game::Game* g = screen->game();
    // The card shows the game's own stage, the one about to start.
    screen->stage_ = g ? std::optional{g->stage} : std::nullopt;
    screen->returns_game_ = true;
    screen->begin(CARD, CARD_TICKS);
    return screen;
}

void StageClear::begin(std::uint16_t state, std::uint16_t timer) {
    state_ = state;
    timer_ = timer;
    // The pictures fade in and the three fade states fade out. SHEET, COUNTING and FINISHED keep
    // the fade they already have.
    if (state == PORTRAIT || state == CARD) fade_ = render::Fade::In(0);
    if (state == GAME_FADE || state == SHEET_FADE || state == CARD_FADE) fade_ = render::Fade::Out(0);
    const game::Game* g = game();
    if (state == PORTRAIT) {
        portrait_.reset();
        if (g) portrait_ = boss_portrait(*g->rom, static_cast<std::uint8_t>(g->stage.round - 1u));
        music(CLEAR_MUSIC);
    } else if (state == SHEET) {
        if (g) bonuses_ = bonuses(*g);
    } else if (state == CARD) {
        music(CARD_MUSIC);
        build_card_texts();
        // The card is cleared before it is rebuilt, and it stays empty without a game or stage_.
        card_.reset();
        if (g && stage_) {
            const auto r = static_cast<std::uint8_t>(stage_->round - 1u);
            card_ = build_card(*g->rom, r);
            motion_ = CardMotion::read(*g->rom, r);
        }
    }
}

// The row is masked to 0..15, with 16 bytes per row. For example, CLEAR_MUSIC 10 queues
// MUSIC_ROWS+160.
void StageClear::music(std::uint8_t row) { queue(rom::address::MUSIC_ROWS + 16u * (row & 15u)); }

std::optional<modes::ModeChange> StageClear::load(stage::id::StageId stage) {
    game::Game* g = game_mut();
    if (!g) return std::nullopt;
    auto loaded = g->load_next(stage);
    // A stage that cannot be loaded is reported; the run is not over, and
    // its saved run stays for a continue.
    if (!loaded) {
        return modes::ModeChange{modes::change::LoadFailed{front_end::Front::from_game(*g), std::move(loaded).error()}};
    }
    auto next = std::make_unique<game::Game>(std::move(*loaded));
    // The loaded game fades in from its first frame.
    next->entered_fade = render::Fade::In(0);
    return modes::ModeChange{modes::change::Replace{std::move(next)}};
}

std::optional<modes::ModeChange> StageClear::tick(const input::Input& input) {
    const bool skip = (input.pressed & SKIP) != 0;
    ++ticks_;
    // The card states advance the fade only every 4th tick.
    if ((state_ != CARD && state_ != CARD_FADE) || ticks_ % 4 == 0) fade_.advance();
    const bool faded = fade_.step >= render::FADE_STEPS;
    game::Game* g = game_mut();
    switch (state_) {
    case GAME_FADE:
        if (!faded || !g) return std::nullopt;
        if (!stage_) return modes::ModeChange{modes::change::Replace{ending::Ending::create(*g)}};
        // A next stage in the same round loads directly, with no tally or card.
        if (stage_->round == g->stage.round) return load(*stage_);
        begin(PORTRAIT, PORTRAIT_TICKS);
        return std::nullopt;
    case PORTRAIT:
        if (skip || timer_ < 2) begin(SHEET, SHEET_TICKS);
        else --timer_;
        return std::nullopt;
    case SHEET:
        if (skip || timer_ < 2) state_ = COUNTING;
        --timer_;
        return std::nullopt;
    case COUNTING:
        return count();
    case FINISHED:
        fade_out_after(skip, SHEET_FADE);
        return std::nullopt;
    case SHEET_FADE:
        if (!faded) return std::nullopt;
        if (g) {
            // These three flags are cleared before the card, so the next stage starts with them
            // false.
            g->threw = false;
            g->used_magic = false;
            g->damaged = false;
        }
        begin(CARD, CARD_TICKS);
        return std::nullopt;
    case CARD:
        if (card_ && g && stage_) {
            // Elapsed is CARD_TICKS - timer_, which is 0 on the first card tick.
            animate_card(*card_, motion_, *g->rom, static_cast<std::uint8_t>(stage_->round - 1u),
                         (CARD_TICKS - timer_) & 0xFFFFu);
        }
        fade_out_after(skip, CARD_FADE);
        return std::nullopt;
    case CARD_FADE:
        if (!faded) return std::nullopt;
        if (returns_game_) {
            if (!held_) return std::nullopt;
            if (game::Game* held = game_mut()) {
                held->entered_fade = render::Fade::In(0);
                // Setting pending to current makes the game queue its own music again after the
                // card's music.
                held->pending_music = held->current_music;
            }
            return modes::ModeChange{modes::change::Replace{std::move(held_)}};
        }
        // After a tally, the stage stored in stage_ is loaded.
        if (stage_ && g) return load(*stage_);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void StageClear::fade_out_after(bool skip, std::uint16_t fading) {
    // A timer below 2 ends the state on its last tick instead of counting down to 0.
    if (skip || timer_ < 2) {
        state_ = fading;
        fade_ = render::Fade::Out(0);
    } else {
        --timer_;
    }
}

std::optional<modes::ModeChange> StageClear::count() {
    // The counting sound plays every 8 ticks while amounts are credited each tick.
    if (ticks_ % 8 == 0) queue(COUNT_SOUND);
    const std::uint32_t amount = count_step(bonuses_);
    if (game::Game* g = game_mut()) credit(*g, amount);
    // Counting ends once count_step has drained all five values.
    if (bonuses_.values == std::array<std::uint32_t, 5>{}) {
        state_ = FINISHED;
        timer_ = FINISHED_TICKS;
    }
    return std::nullopt;
}

void StageClear::draw(render::Frame& frame) const {
    const game::Game* g = game();
    if (!g) {
        frame.clear(render::Color{0, 0, 0});
        return;
    }
    // The game's own picture shows under the first fade, and after that the tally or the card.
    if (state_ == GAME_FADE) {
        g->draw(frame);
    } else if (state_ <= SHEET_FADE) {
        frame.clear(render::Color{0, 0, 0});
        draw_tally(frame, g->font.get());
    } else {
        draw_card(frame, g->font.get());
    }
    // The fade is applied last, over whatever was drawn.
    frame.fade(fade_);
}

std::string_view StageClear::name() const {
    if (state_ == GAME_FADE) return "Game";
    return state_ <= SHEET_FADE ? "RoundClear" : "RoundCard";
}

}  // namespace round_screens
