#pragma once

// Builder preset of the round screens: the clear title and the tally sheet,
// the boss portraits of rounds 1..6 with their map and palette set $46, and
// the round card's art, maps, palettes, pan distances, markers, animation
// frames and texts. It builds on "game" (the font, the stage tables, the
// sound-test rows).
//
// The card's first art block sits at $3A1D4, where the cartridge's font ends;
// the builder's font is longer and its glyphs there do not decode, so the
// preset leaves those bytes to the font and with_first_card_art() patches the
// block into a copy (the glyphs it covers change shape).
//
// The contents are simple functions of position, exported so tests can tell
// which byte went where.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::round_screens {

// Plane A places of the texts: column, row.
inline constexpr std::uint16_t TITLE_VRAM = 0xC000 + 128 * 2 + 2 * 8;   // x 64, y 16
inline constexpr std::uint16_t SHEET_VRAM = 0xC000 + 128 * 8 + 2 * 8;   // x 64, y 64
inline constexpr std::uint16_t CARD_TITLE_VRAM = 0xC000 + 128 * 20 + 2 * 4;   // x 32, y 160
inline constexpr std::uint16_t CARD_SUBTITLE_VRAM = 0xC000 + 128 * 24 + 2 * 4;  // x 32, y 192
inline constexpr std::string_view TITLE = "ROUND  CLEAR";
inline constexpr std::uint16_t SHEET_WIDTH = 24;
inline constexpr std::uint16_t SHEET_HEIGHT = 14;
// The sheet's labels, one per row; the numbers go in as the screen draws.
std::vector<std::uint8_t> sheet();

// Portraits: 8 tiles at tile $100 for round index r, a 4x2 map on plane B.
inline constexpr std::uint16_t PORTRAIT_TILE = 0x100;
inline constexpr std::uint16_t PORTRAIT_TILES = 8;
inline constexpr std::uint16_t PORTRAIT_VRAM = 0xE000 + 128 * 10 + 2 * 18;
inline constexpr std::uint16_t PORTRAIT_BASE = 0x2100;  // line 1, tile $100
inline constexpr std::uint16_t PORTRAIT_WIDTH = 4;
inline constexpr std::uint16_t PORTRAIT_HEIGHT = 2;
inline constexpr std::array<std::uint8_t, 4> PORTRAIT_LINES{60, 61, 62, 63};
std::uint8_t portrait_pixel(unsigned r, unsigned k, unsigned x, unsigned y);

// Card art: blocks at $3A1D4 (patched in), $BE8C, $C1FC, $D372 to these
// tiles, 4 tiles each.
inline constexpr std::array<std::uint16_t, 4> CARD_TILES{0x008, 0x010, 0x020, 0x030};
inline constexpr std::uint16_t CARD_ART_TILES = 4;
std::uint8_t card_pixel(unsigned block, unsigned k, unsigned x, unsigned y);
// The byte map at $E90E and the corlith one at $E950, both on plane B.
inline constexpr std::uint16_t MAP_VRAM = 0xE000;
inline constexpr std::uint16_t LZ_MAP_VRAM = 0xE000 + 128 * 4;
inline constexpr std::uint16_t MAP_BASE = 0x0010;
inline constexpr std::uint16_t LZ_MAP_BASE = 0x4020;  // line 2
inline constexpr std::uint16_t MAP_WIDTH = 8;
inline constexpr std::uint16_t MAP_HEIGHT = 4;
std::uint8_t map_byte(unsigned i);
std::uint8_t lz_map_byte(unsigned i);
inline constexpr std::array<std::uint8_t, 4> CARD_SET_LINES{64, 65, 66, 67};
// Per round index r: the palette numbers of lines 1..3, then line 3's second.
constexpr std::array<std::uint8_t, 3> card_lines(unsigned r) {
    return {static_cast<std::uint8_t>(70 + r), static_cast<std::uint8_t>(80 + r), static_cast<std::uint8_t>(90 + r)};
}
constexpr std::uint8_t card_last_line(unsigned r) { return static_cast<std::uint8_t>(20 + r); }
// Pan distances: 300 for round 1, 0 for round 2, 16 r after.
constexpr std::uint16_t pan(unsigned r) { return r == 0 ? 300 : r == 1 ? 0 : static_cast<std::uint16_t>(16 * r); }
// Marker records: X, Y, tile.
constexpr std::array<std::uint16_t, 3> marker(unsigned m) {
    return {static_cast<std::uint16_t>(40 + 32 * m), static_cast<std::uint16_t>(100 - 8 * m),
            static_cast<std::uint16_t>(0x0040 + 4 * m)};
}
// Mapping 880: two 1x1 pieces side by side.
struct Piece {
    std::int8_t x, y;
    std::uint16_t tile;
};
inline constexpr std::array<Piece, 2> MARKER_PIECES{{{-8, -8, 0x0000}, {0, -8, 0x0001}}};
// Animation frame k: a 2x2 byte map on plane B row 8, column 2.
inline constexpr std::uint16_t FRAME_VRAM = 0xE000 + 128 * 8 + 2 * 2;
inline constexpr std::uint16_t FRAME_BASE = 0x0030;
constexpr std::uint8_t frame_byte(unsigned k, unsigned i) { return static_cast<std::uint8_t>(1 + 4 * k + i); }
// The card's texts of round index r.
std::string card_title(unsigned r);
std::string card_subtitle(unsigned r);

// The card's tables with mapping 880 made of `pieces`, and, when asked, the
// first art block (a cartridge without the font).
void card_tables(Cartridge& c, std::span<const Piece> pieces, bool first_art);

// Everything above: the "round-screens" preset.
void round_screens_preset(Cartridge& c);

// A copy of `image` with the card's art block at $3A1D4 (CRC forced again).
std::vector<std::uint8_t> with_first_card_art(std::vector<std::uint8_t> image);
// The preset's image with the first card art, and with `rounds` rounds whose
// first has one substage, so that clearing 1-1 ends round 1.
std::vector<std::uint8_t> short_game(std::uint16_t rounds = 2);

}  // namespace support::round_screens
