#pragma once

// The finished frame to the GPU and into the window, by one of two paths: the
// flat path (SDL's streaming RGB24 texture, copied nearest-neighbour into the
// game rectangle) or the CRT pass with its own texture. Each redraw uploads
// once, to whichever path is active then, so switching never shows the other
// path's stale picture. A CRT pass that fails is turned off for good and the
// flat path shows the same frame at once.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "desktop/crt.hpp"
#include "settings/settings.hpp"
#include "video/render.hpp"

namespace desktop::transfer {

// What one upload cost, for the performance overlay and the benchmark.
struct Transfer {
    // Producing the bytes on the CPU: graying and scanlines.
    float resolve_ms = 0.0f;
    // Texture uploads.
    float upload_ms = 0.0f;
    // Every byte sent, a failed CRT attempt included.
    std::size_t bytes = 0;
};

// The live CRT pass, or the text of why there is none.
using CrtPass = Result<crt::Crt>;

// The grayed and the scanline pictures, kept between frames so they are
// allocated only while they grow.
struct Buffers {
    std::vector<std::uint8_t> inactive;
    std::vector<std::uint8_t> scanlines;

    // Uploads the frame's picture (grayed when the window is unfocused) to the
    // CRT pass when the `crt` setting is on and the pass is live, else to
    // `texture` (the frame's output size, RGB24) with the CPU scanlines.
    Result<Transfer> upload(SDL_Renderer* renderer, SDL_Texture* texture, CrtPass& crt, const render::Frame& frame,
                            const settings::Settings& settings, bool focused);
};

// Draws the last upload into the game rectangle. When the CRT pass fails
// here, the frame goes up again by the flat path and is shown in this same
// redraw; that upload's cost is returned.
Result<std::optional<Transfer>> draw(SDL_Renderer* renderer, SDL_Texture* texture, CrtPass& crt,
                                     const render::Frame& frame, const settings::Settings& settings, bool focused,
                                     Buffers& buffers);

}  // namespace desktop::transfer
