#pragma once

// The front-end state carried from screen to screen: the cartridge image and
// font the screens read, the title menu to restore, the colours and video
// counters that carry the console's look across screens, and the counters and
// flags that decide which boot-logo variant, attract demo and title state
// come next.

#include "settings/game_options.hpp"
#include "video/text.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace game {
class Game;
}

namespace front_end {

struct Front {
    text::Font font;
    std::shared_ptr<const std::vector<std::uint8_t>> rom;
    // The title menu row and first visible row to restore.
    std::size_t menu_selected = 0;
    std::size_t menu_top = 0;
    // Colours handed to the next screen; all zero when none were handed over.
    std::array<std::uint16_t, 64> cram{};
    // Palette, parallax, priority, vegetation.
    std::array<bool, 4> effects{true, true, true, true};
    std::uint32_t high_score = 10000;
    // The music command last requested; none after the stop command.
    std::optional<std::uint8_t> music;
    // Its lowest bit picks the attract demo; a game keeps it and hands it back.
    std::uint16_t demo_count = 0;
    // The front VDP's fade speed mask and frame counter, carried along.
    std::uint16_t speed_mask = 0;
    std::uint16_t frame_counter = 0;
    // The generator that picks the boot-logo variant.
    std::uint16_t logo_seed = 0;
    // The five game option bytes a new game or practice attempt starts with.
    options::GameOptions options;
    // The title opens at its menu instead of waiting for a button.
    bool resume_menu = false;

    // The start-up state of a full game; fails with the font's load message.
    static Result<Front> load(std::shared_ptr<const std::vector<std::uint8_t>> image);
    // The state to go on with after a game: its image, font, effects, options
    // and demo counter, the larger of its score and high score, and the title
    // opening at its menu.
    static Front from_game(const game::Game& game);
};

}  // namespace front_end
