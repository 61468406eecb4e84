#pragma once

// One line of text in the cartridge's font over the picture: each character
// drawn as the tile the font's character map names (tile 0 for characters
// outside it), 8 pixels apart, without a background.

#include <cstdint>
#include <string_view>

#include "video/render.hpp"
#include "video/text.hpp"

namespace game {

inline void letter(const text::Font& font, render::Frame& frame, std::string_view text, std::int32_t x,
                   std::int32_t y, render::Color color) {
    const text::TileStyle style{std::nullopt, 1, color};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        const std::uint16_t glyph = ch < 128 ? font.char_map[ch] : 0;
        font.draw_tile(frame, glyph, x + 8 * static_cast<std::int32_t>(i), y, style);
    }
}

}  // namespace game
