#pragma once

// Builder preset of the screens over a running game: the pause panel with the
// four ninjutsu descriptions, and the game-over title, scores, continue menu
// and countdown caption. It builds on "round-screens" (a continue shows the
// round card).
//
// The contents are simple functions of position, exported so tests can tell
// which byte went where.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::game_screens {

// The panel: window plane row 4 (8-pixel rows), 38 columns, 10 rows (one
// more than the pause shows).
inline constexpr std::uint16_t PANEL_VRAM = 0xB000 + 128 * 4;
inline constexpr std::uint32_t PANEL_ROW = 4;
inline constexpr std::uint16_t PANEL_WIDTH = 38;
inline constexpr std::uint16_t PANEL_HEIGHT = 10;
// Row r of the panel: a label, zeros where the high score goes (row 3), the
// special-word codes $61 and $69 at columns 36 and 37 of row 0.
std::vector<std::uint8_t> panel();
// Ninjutsu description i (38 bytes).
std::string description(unsigned i);

// Game over: plane A places (column, row) of the four blocks.
inline constexpr std::uint16_t TITLE_VRAM = 0xC000 + 128 * 4;                // y 32
inline constexpr std::uint16_t SCORES_VRAM = 0xC000 + 128 * 8 + 2 * 5;       // x 40, y 64
inline constexpr std::uint16_t MENU_VRAM = 0xC000 + 128 * 14 + 2 * 8;        // x 64, y 112
inline constexpr std::uint16_t COUNTDOWN_VRAM = 0xC000 + 128 * 22 + 2 * 10;  // x 80, y 176
inline constexpr std::string_view TITLE = "GAME OVER";
inline constexpr std::uint16_t SCORES_WIDTH = 22;
inline constexpr std::uint16_t MENU_WIDTH = 23;
inline constexpr std::string_view COUNTDOWN = "COUNTDOWN";
// The scores block: "TOP" and "SCORE" labels, zeros where the numbers go.
std::vector<std::uint8_t> scores();
// The menu block as stored (before the codes from $62 up are lowered): rows
// 1 and 3 the continue and end rows with a cursor column, row 1 a "0" at
// column 12, and the codes $62 and $70 at columns 20 and 21 of row 0.
std::vector<std::uint8_t> menu();

void game_screens_preset(Cartridge& c);

}  // namespace support::game_screens
