#pragma once

// The art and palette animation of a ninjutsu cast. Nothing is drawn or
// animated yet: the effects stay in their initial state.

#include <array>
#include <cstdint>

#include "cart/rom.hpp"
#include "video/render.hpp"

namespace ninjutsu_fx {

using ColourLines = std::array<std::array<std::uint16_t, 16>, 4>;

struct Effects {
    // While set the game shows `lines` instead of its own colour lines.
    bool palette_override = false;
    ColourLines lines{};
    std::int32_t shake = 0;  // vertical offset in pixels

    void tick(rom::Image image, std::uint8_t kind, bool waiting_done, std::uint16_t animator_counter,
              std::int32_t x, std::int32_t y, std::int32_t camera_x, std::int32_t camera_y, bool facing_left,
              const ColourLines& working);
    void draw(render::Frame& frame, const render::Lines& palettes, std::int32_t camera_x,
              std::int32_t camera_y) const;

    friend bool operator==(const Effects&, const Effects&) = default;
};

}  // namespace ninjutsu_fx
