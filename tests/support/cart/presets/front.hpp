#pragma once

// Builder preset of the front-end screens' art: the boot logo's letters,
// sprites and wobble table, the title's logo, background picture, texts,
// menu header, logo sprites and colour tables, and palette set 4. It builds
// on the "font" preset (font, character map, palette sets 0..3), on
// "player-frames" (the title logo's tiles are the block that entry 0 of art
// bank 0 leads to, the hero's resident tiles) and on "sound" (the title
// music and the logo sound are bytes of the sound-test rows).
//
// The contents are simple functions of position, exported so tests can tell
// which byte went where.

#include "support/cart/cartridge.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace support::front {

inline constexpr std::uint32_t LETTERS = 0x7452;
inline constexpr std::uint32_t LOGO_SPRITES = 0x734A;  // four entries
inline constexpr std::uint32_t WOBBLE = 0x73E0;
inline constexpr std::uint32_t PALETTE_SET_4 = 0x41F2A;
inline constexpr std::uint32_t BACKGROUND_BANK = 0x24;
inline constexpr std::uint32_t PICTURE_HEADER = 0x49E3A;
inline constexpr std::uint32_t START_TEXT = 0x9080;
inline constexpr std::uint32_t MENU_FRAME = 0x909C;
inline constexpr std::uint32_t FOOT_TEXT = 0x90B8;
inline constexpr std::uint32_t MENU_HEADER = 0x90F8;
inline constexpr std::uint32_t TITLE_SPRITES = 0x78C4;  // six entries
// Longs: logo art, map 0, map 1, moving sprites, two 1-bit blocks, the
// options screen's block positions.
inline constexpr std::uint32_t LOGO_ART = 0x3E1AC;
inline constexpr std::uint32_t LOGO_MAP0 = 0x3E1B0;
inline constexpr std::uint32_t LOGO_MAP1 = 0x3E1B4;
inline constexpr std::uint32_t MOVING_SPRITES = 0x3E1B8;
inline constexpr std::uint32_t LAST_ONE_BPP = 0x3E1BC;
inline constexpr std::uint32_t FIRST_ONE_BPP = 0x3E1C0;
inline constexpr std::uint32_t OPTIONS_BLOCKS = 0x3E1C4;
inline constexpr std::uint32_t FLASH = 0x7B12;
inline constexpr std::uint32_t SHADE = 0x7B32;
inline constexpr std::uint32_t CYCLE = 0x7C40;
inline constexpr std::uint32_t TITLE_MUSIC = 0x5A56;
inline constexpr std::uint32_t LOGO_SOUND = 0x6046;

// Where the title's parts go in VRAM.
inline constexpr std::uint16_t LOGO_ART_TILE = 0x100;
inline constexpr std::uint16_t LOGO_ART_COUNT = 24;
inline constexpr std::uint16_t FIRST_ONE_BPP_TILE = 0x120;
inline constexpr std::uint16_t LAST_ONE_BPP_TILE = 0x130;
inline constexpr std::uint16_t ONE_BPP_COUNT = 8;
inline constexpr std::uint16_t BACKGROUND_TILE = 0x140;
inline constexpr std::uint16_t BACKGROUND_COUNT = 16;
inline constexpr std::uint16_t PICTURE_WIDTH = 24;  // cells
inline constexpr std::uint16_t PICTURE_HEIGHT = 12;

inline constexpr std::string_view START = "PRESS START";
inline constexpr std::string_view FOOT = "SYNTHETIC TITLE";
inline constexpr std::uint16_t TEXT_BASE = 0x8000;
// The menu's rows start at plane A column 4 and are 20 cells wide.
inline constexpr std::uint16_t MENU_VRAM = 0xC908;
inline constexpr std::uint16_t MENU_WIDTH = 20;

// Pixel (x, y) of boot-logo letter j (32x32, colour 0..14): a shape of 4x4
// blocks, so each row repeats four times.
std::uint8_t letter_pixel(unsigned j, unsigned x, unsigned y);
// The four letters as 2048 bytes.
std::vector<std::uint8_t> letters();
// Boot-logo sprites landed by the sliding variant.
std::array<std::array<std::uint16_t, 4>, 4> logo_sprites();
std::array<std::int8_t, 32> wobble();
// Colour tables of the title's animation.
std::uint16_t shade(unsigned i);
std::uint16_t flash(unsigned i);
std::uint16_t cycle(unsigned i);
// Cell i of the title's background picture, before its base.
std::uint16_t picture_cell(unsigned i);
// Sprite-table entries of the title's logo: six fixed, then fifteen moving.
std::array<std::uint16_t, 4> title_sprite(unsigned k);

// The VDP command that writes VRAM from `address`.
std::uint32_t write_command(std::uint16_t address);
// A map or text header: write command, base, width - 1, height - 1.
std::vector<std::uint8_t> header(std::uint16_t vram, std::uint16_t base, std::uint16_t width, std::uint16_t height);
// An art block placed in free space: its first tile, its last tile index,
// the compressed tiles. Returns its address.
std::uint32_t art_block(Cartridge& c, std::uint16_t tile, std::uint16_t count, std::span<const std::uint8_t> stream);

// The options screen's tables: where each level shows and the level at each
// position, the level names, the hidden music sequence, and the names of the
// pad's functions with their offsets per classic layout.
inline constexpr std::uint32_t LEVEL_POSITIONS = 0x8AC8;
inline constexpr std::uint32_t POSITION_LEVELS = 0x8ACC;
inline constexpr std::uint32_t LEVEL_NAMES = 0x8B42;
inline constexpr std::uint32_t SECRET_SEQUENCE = 0x8DAA;
inline constexpr std::uint32_t FUNCTION_OFFSETS = 0x8D3C;
inline constexpr std::uint32_t FUNCTION_NAMES = 0x8D4C;
// Level 1 shows first, then 0, 2 and 3.
inline constexpr std::array<std::uint8_t, 4> POSITION_OF_LEVEL{1, 0, 2, 3};
inline constexpr std::array<std::uint8_t, 4> LEVEL_AT_POSITION{1, 0, 2, 3};
// Eight bytes each, padded with spaces.
inline constexpr std::array<std::string_view, 4> LEVEL_NAME_TEXTS{"NORMAL  ", "EASY    ", "HARD    ", "EXPERT  "};
// Music commands: rows 4, 2, 9, 0 and 15 of the music test.
inline constexpr std::array<std::uint8_t, 5> SEQUENCE{0x85, 0x83, 0x8A, 0x81, 0x90};
inline constexpr std::array<std::string_view, 3> FUNCTION_NAME_TEXTS{"NINJUTSU", "ATTACK  ", "JUMP    "};
// Per classic layout, the offsets of pads A, B and C's names (and an unused byte).
inline constexpr std::array<std::array<std::uint8_t, 4>, 4> FUNCTION_OFFSET_BYTES{
    {{0, 8, 16, 0}, {16, 8, 0, 0}, {8, 0, 16, 0}, {8, 16, 0, 0}}};

// Everything above: the "front" preset, which also applies "option-tables".
void front_preset(Cartridge& c);

}  // namespace support::front
