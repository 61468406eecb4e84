#pragma once

// The pause screen: over the frozen game a panel of nine cartridge text rows
// rolls open with the high score and the selected ninjutsu's description;
// the D-pad picks the ninjutsu, Start gives the game back, B asks whether to
// quit and C fades out to the title's menu (or the practice result).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cart/addresses.hpp"
#include "front/held_screen.hpp"

// Named apart from the C library's pause().
namespace pause_screen {

// The panel's text block, the ninjutsu descriptions (38 bytes each, four).
inline constexpr std::uint32_t PANEL = 0xB286;
inline constexpr std::uint32_t DESCRIPTIONS = 0xB414;
inline constexpr std::size_t DESCRIPTION_SIZE = 38;
inline constexpr std::size_t DESCRIPTION_COUNT = 4;
// Sound bytes: the pause, the ninjutsu change (SoundEvent::SELECT) and the
// resume.
inline constexpr std::uint32_t PAUSE_SOUND = rom::address::PAUSE_CUE;
inline constexpr std::uint32_t CHANGE_SOUND = rom::address::SELECT_CUE;
inline constexpr std::uint32_t RESUME_SOUND = rom::address::RESUME_CUE;
inline constexpr std::uint8_t STOP_ALL = 0xFF;
// The panel's rows, and the columns the high score needs (row 3, 19..26).
inline constexpr std::size_t PANEL_ROWS = 9;
inline constexpr std::size_t PANEL_MIN_WIDTH = 27;
// Steps of the quit fade.
inline constexpr std::uint8_t QUIT_STEPS = 14;
inline constexpr double MUSIC_GAIN = 0.3;

inline constexpr std::string_view QUIT_HINT = "B: QUIT TO MENU";
inline constexpr std::string_view QUIT_QUESTION = "QUIT TO MENU? C: YES  B: NO";

class Pause final : public front_end::HeldScreen {
public:
    // The constructor the game's tick hands over when Start is pressed.
    static std::unique_ptr<modes::Mode> suspend(std::unique_ptr<modes::Mode> game);
    explicit Pause(std::unique_ptr<modes::Mode> held);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Pause"; }
    void menu_event(const menu::MenuEvent& event) override;
    bool checkpoint_requested() const override { return state_ == 4 && counter_ == 0; }
    double music_gain() const override { return MUSIC_GAIN; }

    std::uint8_t state() const { return state_; }
    std::uint8_t counter() const { return counter_; }
    std::uint32_t row() const { return row_; }
    std::size_t width() const { return width_; }
    const std::vector<std::uint8_t>& text() const { return text_; }
    std::size_t description_count() const { return description_count_; }
    // The panel's byte `i` as drawn: the selected description written in.
    std::uint8_t shown(std::size_t i) const;

private:
    std::optional<modes::ModeChange> leave();

    std::vector<std::uint8_t> text_;
    std::array<std::array<std::uint8_t, DESCRIPTION_SIZE>, DESCRIPTION_COUNT> descriptions_{};
    std::size_t description_count_ = 0;
    std::size_t width_ = 0;
    std::uint32_t row_ = 3;
    std::uint16_t pointer_buttons_ = 0;
    std::uint8_t state_ = 0;
    std::uint8_t counter_ = 0;
};

}  // namespace pause_screen
