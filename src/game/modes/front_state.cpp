// Building the front-end state from the image, and from a finished game.

#include "game/modes/front_state.hpp"

#include <algorithm>

#include "game/game.hpp"

namespace front_end {

Result<Front> Front::load(std::shared_ptr<const std::vector<std::uint8_t>> image) {
    // A null image fails before the font, which loads from it, is read.
    if (!image) return fail("no cartridge image");
    auto font = text::Font::load(*image);
    if (!font) return std::unexpected(std::move(font.error()));
    Front front;
    front.font = *std::move(font);
    front.rom = std::move(image);
    return front;
}

Front Front::from_game(const game::Game& game) {
    const viewer::Effects& e = game.viewer.effects;
    Front front;
    // A game without a font leaves the front's default font in place.
    if (game.font) front.font = *game.font;
    // The image pointer is shared with the game.
    front.rom = game.rom;
    // Palette, parallax, priority, vegetation: the index order Modes::new_game reads back.
    front.effects = {e.palette, e.parallax, e.priority, e.vegetation};
    front.high_score = std::max(game.combat.status.stage_score, game.high_score);
    front.demo_count = game.attract_counter;
    front.options = game.game_options;
    front.resume_menu = true;
    return front;
}

}  // namespace front_end
