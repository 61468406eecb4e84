#pragma once

// The cartridge's own lettering: the 1-bit font with three frame glyphs from
// the HUD art, the character map, the text blocks of the front-end screens,
// and the blank-zero number format of its counters.

#include "cart/addresses.hpp"
#include "video/render.hpp"
#include "cart/rom.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace text {

inline constexpr std::uint32_t CHAR_MAP = rom::address::CHARACTER_MAP;
inline constexpr std::uint32_t FONT = rom::address::FONT_ART;
inline constexpr std::uint32_t HUD_ART = rom::address::HUD_ART;
inline constexpr std::uint32_t FRAME_WORDS = rom::address::HUD_FRAME_WORDS;
inline constexpr std::uint32_t PAPER_COLOR = 0x42134;
inline constexpr std::uint32_t INK_COLOR = 0x42138;

// One glyph: eight row bytes, bit 7 the leftmost pixel, a set bit is ink.
using Glyph = std::array<std::uint8_t, 8>;

struct TileStyle {
    std::optional<render::Color> background;
    std::int32_t scale = 1;  // below 1 counts as 1
    render::Color color{};
};

// The HUD art block at $3BFFA: its first tile, last tile index and the
// decoded bytes (corlith, taken from where the image keeps $3BFFA).
struct HudArt {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    std::vector<std::uint8_t> bytes;
};
Result<HudArt> hud_art(rom::Image image);

struct Font {
    std::array<std::optional<Glyph>, 128> glyphs{};
    std::array<std::uint8_t, 128> char_map{};
    std::array<std::uint16_t, 9> words{};
    std::array<render::Color, 2> colors{};  // paper, ink

    static Result<Font> load(rom::Image image);
    // Bits 0-10 of `cell` name the tile; bit 11 mirrors left to right, bit 12
    // top to bottom.
    void draw_tile(render::Frame& frame, std::uint16_t cell, std::int32_t x, std::int32_t y,
                   const TileStyle& style) const;
};

struct TextBlock {
    std::vector<std::uint8_t> bytes;  // width x height, row by row
    std::size_t width = 0;
    std::size_t height = 0;
    std::uint16_t vram = 0;

    static Result<TextBlock> read(rom::Image image, std::uint32_t address);
};

// The VRAM address of a VDP write command.
constexpr std::uint16_t vram_address(std::uint32_t command) {
    return static_cast<std::uint16_t>(((command >> 16) & 0x3FFF) | ((command & 3) << 14));
}

// `value` in decimal, cut to its last `digits` characters, leading zeros blank.
std::string blank_zeros(std::uint32_t value, std::uint16_t digits);

}  // namespace text
