#pragma once

// The options screen: a GAME tab editing the game options the front-end
// state carries and testing the cartridge's music, effects and voices, and a
// DISPLAY tab editing the desktop's presentation settings, which the shell
// collects through the mode contract. Two hidden features of the cartridge
// game live here: a fixed five-track sequence played in the music test
// switches invincibility on, and waiting on an empty shuriken choice
// switches infinite shurikens on. Leaving stops all sound and fades to the
// title (code 5).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/fixed_text.hpp"
#include "cart/addresses.hpp"
#include "front/options/display.hpp"
#include "front/screen.hpp"
#include "front/title_art.hpp"
#include "game/modes/mode.hpp"

namespace options {

// Cartridge tables of the GAME tab.
inline constexpr std::uint32_t LEVEL_POSITIONS = 0x8AC8;  // where each level 0..3 shows
inline constexpr std::uint32_t POSITION_LEVELS = 0x8ACC;  // the level shown at each position
inline constexpr std::uint32_t LEVEL_NAMES = 0x8B42;      // 8 bytes per level
inline constexpr std::uint32_t SECRET_SEQUENCE = 0x8DAA;  // five music commands
inline constexpr std::uint32_t INVINCIBLE_SOUND = rom::address::PAUSE_CUE;
inline constexpr std::uint32_t INFINITE_SOUND = 0x6036;
inline constexpr std::uint32_t FUNCTION_OFFSETS = 0x8D3C;  // per classic layout, pads A, B, C
inline constexpr std::uint32_t FUNCTION_NAMES = 0x8D4C;    // 8 bytes per name

// Sound-test tables: 16-byte rows, byte 0 the command, byte 1 non-zero when
// the test skips the row, bytes 2..15 the name.
inline constexpr std::uint32_t MUSIC_TEST = rom::address::MUSIC_ROWS;
inline constexpr std::uint32_t EFFECT_TEST = rom::address::EFFECT_ROWS;
inline constexpr std::uint32_t VOICE_TEST = rom::address::VOICE_ROWS;
inline constexpr std::uint16_t MUSIC_ROWS = 29;
inline constexpr std::uint16_t EFFECT_ROWS = 66;
inline constexpr std::uint16_t VOICE_ROWS = 22;

// The S.E. index the infinite-shuriken wait must find: the one every visit
// starts on, so a fresh visit waiting on an empty choice succeeds.
inline constexpr std::uint16_t INFINITE_EFFECT_INDEX = 1;
// Quiet ticks on an empty shuriken choice before infinite shurikens.
inline constexpr std::uint16_t INFINITE_WAIT = 236;

enum class Tab : std::uint8_t { Game, Display };

enum GameRow : std::size_t { LEVEL, SHURIKENS, CONTROLS, MUSIC, EFFECTS, VOICE, BACK };
inline constexpr std::size_t GAME_ROWS = 7;
inline constexpr std::array<std::int32_t, GAME_ROWS> GAME_TOPS{32, 48, 64, 132, 148, 164, 180};

// Shuriken choices in the order the row cycles them; 8 is melee only.
inline constexpr std::array<std::uint8_t, 9> SHURIKEN_CYCLE{8, 3, 4, 5, 6, 7, 0, 1, 2};

// The texts of the control layouts 0..5.
std::string_view layout_label(std::uint8_t control);

struct OptionsState {
    bool sequence_armed = true;
    std::size_t sequence_count = 0;
    // Effect commands $9D..$D8 that no row of the effect test names.
    std::vector<std::uint8_t> extra_effects;
    FixedText<32> status;
    std::optional<std::string> crt_error;
    std::optional<title_art::TitleArt> art;
    // The art as drawn at full brightness, 0xRRGGBB row by row, and the
    // backdrop colour either side of it: the picture never changes while the
    // screen shows, so it is composed once. Empty without art.
    std::vector<std::uint32_t> picture;
    render::Color backdrop{};
    display::Settings display;
    std::size_t game_item = LEVEL;
    std::size_t display_row = display::FULLSCREEN;
    std::uint16_t music = 1;
    std::uint16_t effect = 1;
    std::uint16_t voice = 1;
    std::uint16_t repeat_ticks = 0;
    std::uint16_t last_directions = 0;
    std::uint16_t shuriken_wait = 0;
    Tab tab = Tab::Game;
    bool tab_focus = false;
    bool display_dirty = false;
    bool display_known = false;

    display::Context context() const { return {display_known, crt_error.has_value()}; }
};

class OptionsScreen final : public modes::Mode {
public:
    // Stops all sound and forgets the music playing, so the title restarts it.
    static OptionsScreen create(front_end::Front front);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Options"; }
    void menu_event(const menu::MenuEvent& event) override;
    void display_context(const display::Settings& settings, const std::optional<std::string>& crt_error) override;
    std::optional<display::Settings> take_display_settings() override;
    std::optional<GameOptions> options() const override { return screen_.front.options; }
    void set_options(const GameOptions& options) override;
    std::vector<std::uint8_t> take_audio() override { return screen_.take_audio(); }

    const front_end::Screen& screen() const { return screen_; }
    const OptionsState& state() const { return state_; }

    // The S.E. test's command at `index`: a row's command below 66, an extra
    // effect above; none when the row is outside the image.
    static std::optional<std::uint8_t> effect_command(std::span<const std::uint8_t> image,
                                                      std::span<const std::uint8_t> extras, std::uint16_t index);
    // A sound-test index moved by `delta`, skipping rows the test skips.
    static std::uint16_t step_sound(std::span<const std::uint8_t> image, std::uint32_t table, std::uint16_t rows,
                                    std::uint16_t index, std::int32_t delta);

private:
    explicit OptionsScreen(front_end::Front front);

    std::span<const std::uint8_t> image() const;
    bool faded_in() const;
    void exit();
    void push(std::uint8_t command) { screen_.audio.push_back(command); }
    void menu(std::uint16_t pressed);
    void show_tab(Tab tab);
    void select_item(std::size_t item);
    void display_step(std::int32_t delta);
    void reset_display();
    void game_row(std::uint16_t pressed, std::int32_t left_right);
    void shurikens(std::int32_t e);
    void check_sequence(std::optional<std::uint8_t> played);
    void pointer(std::int32_t x, std::int32_t y, std::optional<bool> secondary);
    void pointer_display(std::int32_t x, std::int32_t y, std::optional<bool> secondary);
    void pointer_game(std::int32_t x, std::int32_t y, std::optional<bool> secondary);

    void draw_display(render::Frame& frame) const;
    void draw_game(render::Frame& frame) const;

    front_end::Screen screen_;
    OptionsState state_;
};

}  // namespace options
