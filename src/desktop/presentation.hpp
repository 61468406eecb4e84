#pragma once

// Where the 224-line picture goes in the window, how wide the frame is in
// widescreen, the output scale of high-resolution art, pointer positions back
// to menu coordinates, the window's size, icon and title, and the two CPU
// picture filters (scanlines, the grayed picture of an unfocused window).
// Sizes are the renderer's output pixels unless said otherwise.

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "settings/settings.hpp"
#include "video/render.hpp"

namespace desktop::presentation {

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 1;
    std::uint32_t height = 1;

    // The same rectangle for SDL's calls (sizes beyond an int held at its most).
    SDL_Rect sdl() const {
        constexpr std::uint32_t MOST = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
        return SDL_Rect{x, y, static_cast<int>(std::min(width, MOST)), static_cast<int>(std::min(height, MOST))};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The widest frame: the desktop's frames are 320..4096 pixels wide.
inline constexpr std::size_t MAX_FRAME_WIDTH = 4096;

// The widescreen frame's width for a w x h output.
std::size_t widescreen_width(std::uint32_t w, std::uint32_t h, const settings::Settings& settings);
// Where the game picture goes, centred between black bars.
Rect presentation_rect(std::uint32_t w, std::uint32_t h, const settings::Settings& settings);
// `presentation_rect` of the renderer's output size.
Result<Rect> game_rect(SDL_Renderer* renderer, const settings::Settings& settings);
// The smallest whole multiple of a frame `frame_width` x 224 that covers the
// picture, at least 1.
std::size_t picture_output_scale(const Rect& picture, std::size_t frame_width);

// Rebuilds the frame at the width the output asks for (keeping its art pack),
// copies the wave-smoothing flag and sets its output scale; true when the
// frame was rebuilt or its output scale changed.
bool fit_frame_to_output(render::Frame& frame, std::uint32_t w, std::uint32_t h, const settings::Settings& settings);
Result<bool> fit_frame_to_window(render::Frame& frame, SDL_Renderer* renderer, const settings::Settings& settings);

// A pointer at (x, y) window points as menu coordinates (x 0 at the left of
// the centred 320-pixel area), bent by the CRT pass's curvature k; none
// outside the picture.
std::optional<std::pair<std::int32_t, std::int32_t>> menu_point(double x, double y, std::uint32_t window_width,
                                                                 std::uint32_t window_height,
                                                                 std::uint32_t output_width,
                                                                 std::uint32_t output_height, const Rect& picture,
                                                                 std::size_t frame_width, double curvature);

// Fullscreen or windowed at scale x (398 or 320) by scale x 224 points; the
// renderer's clip and viewport reset.
Result<void> apply_window_settings(SDL_Renderer* renderer, const settings::Settings& settings);
Result<void> set_icon(SDL_Window* window);
Result<void> set_title(SDL_Renderer* renderer, std::string_view title);

// `pixels` (RGB24 rows of `width` pixels) with every second band of `scale`
// rows darkened by `strength` percent.
void scanlines(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t scale, std::uint8_t strength,
               std::vector<std::uint8_t>& out);
// `pixels` as gray at 60 % of their luma; a trailing partial pixel is dropped.
void gray_out(std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>& out);

}  // namespace desktop::presentation
