#pragma once

// The screens between rounds: the game's picture fading out after a cleared
// stage, the round-clear tally with the boss portrait and the bonus count,
// and the round card that shows the coming round on its map. One mode holds
// the suspended game through all of them and finally hands back the next
// stage's game, the ending, or the held game itself.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "front/held_screen.hpp"
#include "video/render.hpp"
#include "video/text.hpp"
#include "video/vdp.hpp"

namespace round_screens {

// Text blocks: the clear title and the tally sheet.
inline constexpr std::uint32_t CLEAR_TITLE = 0xECB6;
inline constexpr std::uint32_t TALLY_SHEET = 0xECCC;
// The pointer to the boss portraits' table (art bank $2C), the portraits'
// map header and palette set.
inline constexpr std::uint32_t PORTRAIT_TABLE = 0x8002C;
inline constexpr std::uint32_t PORTRAIT_MAP = 0xF40E;
inline constexpr std::uint16_t PORTRAIT_PALETTES = 0x46;
// The counting sound of the tally.
inline constexpr std::uint32_t COUNT_SOUND = rom::address::SELECT_CUE;
// Rows of the music sound-test table.
inline constexpr std::uint8_t CARD_MUSIC = 9;
inline constexpr std::uint8_t CLEAR_MUSIC = 10;

// The round card's tables.
inline constexpr std::array<std::uint32_t, 4> CARD_ART{0x3A1D4, 0xBE8C, 0xC1FC, 0xD372};
inline constexpr std::uint32_t CARD_MAP = 0xE90E;
inline constexpr std::uint32_t CARD_LZ_MAP = 0xE950;
inline constexpr std::uint16_t CARD_PALETTES = 9;
inline constexpr std::uint32_t CARD_LINES = 0xBA54;       // + 4r: lines 1..3
inline constexpr std::uint32_t CARD_LAST_LINE = 0xBA70;   // + 2r: line 3 again
inline constexpr std::uint32_t CARD_PAN = 0xBA7E;         // + 4r: pan distance
inline constexpr std::uint32_t CARD_MARKERS = 0xEB34;     // + 8m: X, Y, tile
inline constexpr std::uint32_t CARD_FRAMES = 0xEB24;      // + 4k: byte maps
inline constexpr std::uint32_t CARD_TITLES = 0xBE70;      // + 4r
inline constexpr std::uint32_t CARD_SUBTITLES = 0xEC84;   // + 4r
inline constexpr std::uint16_t MARKER_MAPPING = 880;
// The card has a marker record for each of seven rounds.
inline constexpr std::uint8_t CARD_ROUNDS = 7;

// Timers of the states that count down.
inline constexpr std::uint16_t PORTRAIT_TICKS = 140;
inline constexpr std::uint16_t SHEET_TICKS = 119;
inline constexpr std::uint16_t FINISHED_TICKS = 137;
inline constexpr std::uint16_t CARD_TICKS = 641;
// Jump, Attack, Start and Ninjutsu newly pressed skip a screen.
inline constexpr std::uint16_t SKIP = 0x00F0;

// The two text styles of these screens.
inline constexpr render::Color TITLE_COLOR{255, 182, 36};
// Draws a text block at the place its plane A address gives: the title style
// at scale 2 (`large`), the font style otherwise; only the first `count`
// characters.
void draw_block(render::Frame& frame, const text::Font& font, std::span<const std::uint8_t> bytes,
                const text::TextBlock& block, bool large, std::size_t count);

// What moves on round index r's card, read once when the card is built so
// that animating it reads no table: the pan distance, the x offsets of
// mapping 880's pieces and the markers' X words (each 0 when unreadable).
struct CardMotion {
    std::uint16_t pan = 0;
    std::size_t pieces = 0;  // of mapping 880; 0 when it cannot be read
    std::array<std::int32_t, 80> piece_x{};
    std::array<std::uint16_t, CARD_ROUNDS> marker_x{};

    static CardMotion read(rom::Image image, std::uint8_t r);
};

// The card picture of round index r (0-based) as it stands when the card
// starts, absent when r is 7 or more or anything it needs cannot be read.
std::optional<vdp::Vdp> build_card(rom::Image image, std::uint8_t r);
// Pan, markers and the animated map area at `elapsed` ticks into the card.
void animate_card(vdp::Vdp& card, const CardMotion& motion, rom::Image image, std::uint8_t r, std::uint32_t elapsed);
// The boss portrait of the tally for round index r (0..5), or absent.
std::optional<vdp::Vdp> boss_portrait(rom::Image image, std::uint8_t r);

// The five bonuses in counting order, and whether the perfect one was earned.
struct Bonuses {
    std::array<std::uint32_t, 5> values{};  // star, ninjutsu, health, full health, perfect
    bool perfect = false;
};
Bonuses bonuses(const game::Game& game);
// One counting step: the amount taken from the first bonus that is not 0.
std::uint32_t count_step(Bonuses& bonuses);
// What one counted amount does to the game: score, high score, an extra
// life and the stock, lives and score candidates of its run.
void credit(game::Game& game, std::uint32_t amount);

class StageClear final : public front_end::HeldScreen {
public:
    // The screen over the game whose stage was cleared, fading it out.
    static std::unique_ptr<modes::Mode> suspend(std::unique_ptr<modes::Mode> game);
    // The round card in front of a game that is about to start; the game
    // itself comes back after it.
    static std::unique_ptr<modes::Mode> round_card(std::unique_ptr<modes::Mode> holding_game);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override;

    std::uint16_t state() const { return state_; }
    std::uint16_t timer() const { return timer_; }
    std::uint32_t ticks() const { return ticks_; }
    const render::Fade& fade() const { return fade_; }
    const std::optional<stage::id::StageId>& stage() const { return stage_; }
    const Bonuses& tally() const { return bonuses_; }
    const std::optional<vdp::Vdp>& portrait() const { return portrait_; }
    const std::optional<vdp::Vdp>& card() const { return card_; }
    const std::array<std::optional<text::TextBlock>, 2>& tally_texts() const { return tally_texts_; }
    const std::array<std::optional<text::TextBlock>, 2>& card_texts() const { return card_texts_; }
    // The sheet's bytes as drawn now: the numbers written in where they fit.
    std::vector<std::uint8_t> sheet() const;

private:
    explicit StageClear(std::unique_ptr<modes::Mode> held);

    void begin(std::uint16_t state, std::uint16_t timer);
    void music(std::uint8_t row);
    void build_card_texts();
    // The next stage's game, or the message why it cannot be loaded.
    std::optional<modes::ModeChange> load(stage::id::StageId stage);
    std::optional<modes::ModeChange> count();
    // A timed state ends on a skip or when its timer runs out; the fade-out
    // state `fading` follows.
    void fade_out_after(bool skip, std::uint16_t fading);
    void draw_tally(render::Frame& frame, const text::Font* font) const;
    void draw_card(render::Frame& frame, const text::Font* font) const;

    std::array<std::optional<text::TextBlock>, 2> tally_texts_;
    std::optional<vdp::Vdp> portrait_;
    std::array<std::optional<text::TextBlock>, 2> card_texts_;
    std::optional<vdp::Vdp> card_;
    CardMotion motion_;
    Bonuses bonuses_;
    std::uint16_t state_ = 0;
    std::uint16_t timer_ = 0;
    std::optional<stage::id::StageId> stage_;
    std::uint32_t ticks_ = 0;
    render::Fade fade_ = render::Fade::Out(0);
    bool returns_game_ = false;
};

}  // namespace round_screens
