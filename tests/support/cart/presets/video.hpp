#pragma once

// Builder presets of the picture's own cartridge data: the font and its
// character map, the HUD art, tables and icons, front-end palettes.
//
// The contents are simple functions of the tile and position, exported so
// tests can tell which byte went where.

#include "support/cart/cartridge.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace support::video {

// Default layout of the presets.
inline constexpr std::uint16_t FONT_FIRST = 1;
inline constexpr std::uint16_t FONT_COUNT = 100;  // tiles 1..100
inline constexpr std::uint16_t HUD_ART_FIRST = 0x40;
inline constexpr std::uint16_t HUD_ART_COUNT = 0x32;  // tiles $40..$71

// Row r of the glyph of font tile t.
std::uint8_t glyph_row(unsigned t, unsigned r);
// Colour index of pixel (x, y) of HUD art tile k (counted from the art's first tile).
std::uint8_t hud_art_pixel(unsigned k, unsigned x, unsigned y);
// Colour index of pixel (x, y) of tile j of ninjutsu icon set s.
std::uint8_t icon_pixel(unsigned s, unsigned j, unsigned x, unsigned y);
// Tiles in the console's 4-bit format from a pixel function.
std::vector<std::uint8_t> tiles_of(unsigned count, std::uint8_t (*pixel)(unsigned, unsigned, unsigned));
// CRAM word of palette p, colour i ($42062 + 32p; palette 6 is the HUD's).
std::uint16_t palette_word(unsigned p, unsigned i);
// The tile the character map gives character c.
std::uint8_t char_tile(unsigned c);
// The nine HUD frame words at $A498.
std::array<std::uint16_t, 9> frame_words();

// $48E2: 256 bytes.
void char_map(Cartridge& c);
// $3A000: first tile, count - 1, glyphs.
void font(Cartridge& c, std::uint16_t first = FONT_FIRST, std::uint16_t count = FONT_COUNT);
// $3BFFA: first tile, count - 1, corlith art.
void hud_art(Cartridge& c, std::uint16_t first = HUD_ART_FIRST, std::uint16_t count = HUD_ART_COUNT);
// Palettes 0..7 (colour lines 0..7 at $42062, which replace the stage's
// defaults there) and the palette sets 0..3 at $41F1A.
void palettes(Cartridge& c);
// $A498: the frame words.
void words(Cartridge& c);
// Everything the font reads: the "font" preset.
void font_preset(Cartridge& c);

// Sizes and headers of the HUD tables, for corrupt variants.
struct HudLayout {
    std::uint16_t frame_width = 40;
    std::uint16_t frame_height = 3;
    std::uint16_t lives_width = 1;
    std::uint16_t table_a442_height = 3;
    std::uint16_t icon2_first = 0x72;
    std::uint16_t icon2_count = 6;
    std::size_t icon3_bytes = 6 * 32;
};

// Frame table byte i (row-major): a frame word (97 and up) or a character.
std::uint8_t frame_byte(unsigned i);

// The HUD's tables around $A34E, digits, health colours, lives block and icons.
void hud_tables(Cartridge& c, const HudLayout& layout = {});
// Everything the HUD reads (the font's data included): the "hud" preset.
void hud_preset(Cartridge& c);

// The hero's frames on top of the "player" animation preset: resident tiles
// 1..100 behind $80000, and for every frame f one DMA record that streams
// art block f to video-memory tile f + 1, the tile its mapping shows; with the
// cartridge's exceptions exercised:
// - frame 63 also streams art block 202 to tile 65, frame 64's tile, and
//   frame 64 streams its own block to tile 66 (frame 65's), and frame 65
//   its own to the unused tile 401;
// - frame 191 also streams art block 203 to tile 183 (frame 182's), and
//   frame 182 streams its own block to the unused tile 400.
struct PlayerFrames {
    std::uint32_t resident_block = 0;
    std::uint32_t art = 0;  // 204 blocks of 32 bytes
    std::array<std::uint32_t, 202> records{};  // each frame's first DMA record
};
inline constexpr std::uint16_t RESIDENT_FIRST = 1;
inline constexpr std::uint16_t RESIDENT_COUNT = 100;
std::uint8_t resident_pixel(unsigned tile, unsigned x, unsigned y);
std::uint8_t dma_pixel(unsigned block, unsigned x, unsigned y);
// The 32 bytes of a tile made from a pixel function.
std::array<std::uint8_t, 32> tile_bytes(unsigned k, std::uint8_t (*pixel)(unsigned, unsigned, unsigned));
PlayerFrames player_frames(Cartridge& c);

}  // namespace support::video
