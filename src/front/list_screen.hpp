#pragma once

// What the profile and practice screens share: their direct colours and the
// vertical direction a button mask asks for.

#include <cstdint>

#include "input/input.hpp"
#include "video/render.hpp"

namespace list_screen {

inline constexpr render::Color BACKGROUND{8, 12, 24};
inline constexpr render::Color GOLD{255, 210, 100};  // titles and headings
inline constexpr render::Color BRIGHT{220, 224, 232};
inline constexpr render::Color DIM{164, 176, 196};
inline constexpr render::Color HIGHLIGHT{48, 56, 80};  // the selected row

// +1 for Down, -1 for Up, 0 for both or neither.
constexpr std::int32_t vertical(std::uint16_t mask) {
    return ((mask & input::mask(input::Button::Down)) != 0 ? 1 : 0) -
           ((mask & input::mask(input::Button::Up)) != 0 ? 1 : 0);
}

}  // namespace list_screen
