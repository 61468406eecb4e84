#pragma once

// Games on the "round-screens" images for the round screens' tests: the full
// game, and the short one whose round 1 has a single substage.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cart/stage/id.hpp"
#include "front/round_screens.hpp"
#include "game/game.hpp"

namespace support::round_screens {

// The preset's image with the first card art, and short_game(), built once.
const std::vector<std::uint8_t>& full_image();
const std::vector<std::uint8_t>& short_image();

// A copy of the game at the start of `stage` on `image`, an image that lives
// as long as the process (loaded once per image and stage); a load failure
// throws.
::game::Game game_on(const std::vector<std::uint8_t>& image, stage::id::StageId stage);
std::unique_ptr<::game::Game> boxed_game(const std::vector<std::uint8_t>& image, stage::id::StageId stage);

// Checks that a hand-over reported a stage it could not load: the loader's
// message, and the front end going on from `game` (its image, at least its
// score as the high score, the title opening at its menu). In the header:
// the support library is also linked into programs without gtest.
inline void expect_load_failed(const std::optional<modes::ModeChange>& change, const std::string& message,
                               const ::game::Game& game) {
    ASSERT_TRUE(change);
    const auto* failed = std::get_if<modes::change::LoadFailed>(&change->value);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, message);
    EXPECT_EQ(failed->front.rom, game.rom);
    EXPECT_GE(failed->front.high_score, game.combat.status.stage_score);
    EXPECT_TRUE(failed->front.resume_menu);
}

// The round screen a mode is.
inline ::round_screens::StageClear& screen(std::unique_ptr<modes::Mode>& m) {
    return dynamic_cast<::round_screens::StageClear&>(*m);
}

}  // namespace support::round_screens
