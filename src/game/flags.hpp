#pragma once

// The requests a tick leaves in `Game::flags` for the next mode ticks, and
// the section mode word of a boss part.

#include <cstdint>

namespace game {

// Request bits of `Game::flags`, served by the next mode ticks.
inline constexpr std::uint8_t LOSE_LIFE = 0x01;
inline constexpr std::uint8_t STAGE_CLEAR = 0x02;
inline constexpr std::uint8_t ENTER_PART = 0x08;

// Section mode word: a boss part.
inline constexpr std::uint16_t BOSS_PART = 0x1000;

}  // namespace game
