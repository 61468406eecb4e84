#pragma once

// Builder preset of the intro's and the story's data, on top of "front":
// palette sets $42, $44 and $45, the logo's colour tables at $FD3A and
// $FD5A, the scene sprites at $FFBC, the scenes' art in bank $24 and at
// $102DC, their maps (one of them the title picture's, shared), the map
// drawn part-way down a frame, the story's background and its Latin text.
// A converted Japanese image carries the Japanese text and glyphs in its
// second MiB.

#include "game/modes/front_state.hpp"
#include "support/cart/cartridge.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace support::cinema {

inline constexpr std::uint32_t LOGO_LIT = 0xFD3A;
inline constexpr std::uint32_t LOGO_SHADE = 0xFD5A;
inline constexpr std::uint32_t SCENE_SPRITES = 0xFFBC;
inline constexpr std::uint32_t LATE_ART = 0x102DC;
inline constexpr std::uint32_t FIRST_BACK_MAP = 0x4992C;
inline constexpr std::uint32_t FIRST_FRONT_MAP = 0x49E36;
inline constexpr std::uint32_t TRANSFER_MAP = 0x4A218;
inline constexpr std::uint32_t SECOND_BACK_MAP = 0x4A414;
inline constexpr std::uint32_t SECOND_FRONT_MAP = 0x4A7F6;
inline constexpr std::uint32_t STORY_MAP = 0x4952C;
inline constexpr std::uint32_t STORY_TEXT = 0x8326;
// In the Japanese dump's own addresses.
inline constexpr std::uint32_t JAPANESE_TEXT = 0x81CC;
inline constexpr std::uint32_t JAPANESE_GLYPHS = 0x3ABDA;

inline constexpr std::uint16_t TRANSFER_WIDTH = 16;
inline constexpr std::uint16_t TRANSFER_HEIGHT = 12;
inline constexpr std::uint16_t TRANSFER_VRAM = 0xC200;  // plane A row 4

std::uint16_t lit(unsigned i);
std::uint16_t shade(unsigned i);
// The 25 rows of the Latin story.
std::vector<std::string> latin_rows();
// The 21 rows of the Japanese story, glyph codes without the ending 0.
std::vector<std::vector<std::uint8_t>> japanese_rows();
// Pixel row `row` of Japanese glyph g, bit 15 the leftmost pixel.
std::uint16_t glyph_row(unsigned g, unsigned row);

// The converted 2 MiB image of the "cinema" preset: "J" at $1F0, the second
// MiB the same cartridge as a Japanese dump (its CRC forced) with `text`
// at $81CC and the glyphs at $3ABDA.
std::vector<std::uint8_t> japanese_image(std::span<const std::uint8_t> text);
// The front-end state of a full game on `image` from the given frame
// counter; throws when the font does not load.
front_end::Front front(const std::vector<std::uint8_t>& image, std::uint16_t frame_counter = 0);

// `japanese_rows`, each ended by its 0.
std::vector<std::uint8_t> japanese_text();

}  // namespace support::cinema
