#pragma once

// A window on SDL's "opengl" renderer in a private X server, for pixel tests
// of the desktop's GL work. Starting the server and the software GL driver
// costs a good part of a second: a suite shares one.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/common/scoped_env.hpp"
#include "support/desktop/xvfb.hpp"

namespace support {

class GlWindow {
public:
    GlWindow(int width, int height);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Empty when the window and renderer are ready, else why not.
    const std::string& error() const { return error_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

    // Resizes the window and waits until the renderer's output follows;
    // false when it did not within a minute.
    bool resize(int width, int height);
    // Black everywhere, the draw colour left black.
    void clear();
    // The drawn picture (before presenting) inside the rectangle, RGB24 rows;
    // throws when SDL cannot read it.
    std::vector<std::uint8_t> read(const SDL_Rect& rect);
    std::array<std::uint8_t, 3> pixel(int x, int y);

private:
    std::unique_ptr<Xvfb> xvfb_;
    ScopedEnv driver_{{{"SDL_VIDEODRIVER", "x11"}, {"SDL_RENDER_DRIVER", "opengl"}}};
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string error_;
};

}  // namespace support
