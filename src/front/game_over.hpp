#pragma once

// Game over and continue: over the game that ran out of lives, the game-over
// title, the scores and a two-row menu (continue or end) with the continues
// left; ten seconds without input start a countdown from 9 to 0. Continuing
// spends one and restarts the stage behind the round card; ending, running
// out or having no continue shows the title alone, then the boot logo.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cart/addresses.hpp"
#include "front/held_screen.hpp"
#include "video/render.hpp"
#include "video/text.hpp"

namespace game_over {

// Text blocks: the title, the scores, the menu and the countdown caption.
inline constexpr std::uint32_t TITLE = 0xFA80;
inline constexpr std::uint32_t SCORES = 0xFA94;
inline constexpr std::uint32_t MENU = 0xFAE0;
inline constexpr std::uint32_t COUNTDOWN = 0xFB46;
// The countdown's sound (SoundEvent::SELECT) and the music rows of the prompt
// and the game-over title.
inline constexpr std::uint32_t COUNT_SOUND = rom::address::SELECT_CUE;
inline constexpr std::uint8_t PROMPT_MUSIC = 14;
inline constexpr std::uint8_t OVER_MUSIC = 17;
// Ticks without input before the countdown, ticks per digit, the last count
// before it runs out, and the title's ticks.
inline constexpr std::uint16_t IDLE_TICKS = 600;
inline constexpr std::uint16_t DIGIT_TICKS = 68;
inline constexpr std::uint16_t COUNT_END = 672;
inline constexpr std::uint16_t TITLE_TICKS = 300;
// Jump, Attack, Start and Ninjutsu end the title.
inline constexpr std::uint16_t SKIP = 0x00F0;

inline constexpr render::Color BACKGROUND{36, 36, 36};
inline constexpr render::Color TITLE_COLOR{255, 182, 36};
inline constexpr render::Color WHITE{255, 255, 255};
inline constexpr render::Color SHADOW{0, 0, 0};
// The rolling digit's box.
inline constexpr std::int32_t DIGIT_X = 280;
inline constexpr std::int32_t DIGIT_Y = 200;

// The four blocks, read together or not at all; the menu's codes from $62 up
// are lowered by one as they are read.
struct Texts {
    text::TextBlock title;
    text::TextBlock scores;
    text::TextBlock menu;
    text::TextBlock countdown;

    static std::optional<Texts> read(rom::Image image);
};

// Why the prompt ended.
enum Outcome : std::uint8_t { CONTINUE = 0, END = 1, RAN_OUT = 2 };

class GameOver final : public front_end::HeldScreen {
public:
    // The constructor the game's tick hands over when the last life is lost.
    static std::unique_ptr<modes::Mode> suspend(std::unique_ptr<modes::Mode> game);
    explicit GameOver(std::unique_ptr<modes::Mode> held);

    // Queue the music command of a music sound-test row; the countdown sound.
    void music(std::uint8_t row);
    void effect();

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "GameOver"; }
    void menu_event(const menu::MenuEvent& event) override;

    std::uint8_t state() const { return state_; }
    Outcome outcome() const { return outcome_; }
    std::uint16_t timer() const { return timer_; }
    const render::Fade& fade() const { return fade_; }
    bool end_selected() const { return end_selected_; }
    const std::optional<Texts>& texts() const { return texts_; }
    // The scores' and the menu's byte `i` as drawn now.
    std::uint8_t score_byte(std::size_t i) const;
    std::uint8_t menu_byte(std::size_t i) const;

private:
    std::optional<modes::ModeChange> to_boot_logo() const;
    std::optional<modes::ModeChange> continue_game();
    void draw_prompt(render::Frame& frame, const text::Font& font) const;
    void draw_digit(render::Frame& frame, const text::Font& font) const;

    std::optional<Texts> texts_;
    std::uint8_t state_ = 0;
    Outcome outcome_ = CONTINUE;
    std::uint16_t timer_ = 0;
    std::uint16_t pointer_buttons_ = 0;
    render::Fade fade_ = render::Fade::In(0);
    bool end_selected_ = false;
};

}  // namespace game_over
