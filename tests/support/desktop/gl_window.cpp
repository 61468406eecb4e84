/*
 * Opens an SDL window and an accelerated renderer inside a private X server for pixel tests. The
 * constructor stops at the first failing step and records SDL's error, or its own, in error_,
 * leaving later handles null. The destructor frees only what was made, in reverse order. resize
 * waits until the renderer really has the new size, and read and pixel copy drawn pixels back as
 * RGB24.
 */
#include "support/desktop/gl_window.hpp"

#include <chrono>
#include <stdexcept>

namespace support {
GlWindow::GlWindow(int width, int height) : xvfb_(std::make_unique<Xvfb>()) {
    // An empty display name means the server never came up, so SDL is left untouched.
    if (xvfb_->display().empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    // Set as soon as the subsystem starts, so the destructor quits video even if a later step
    // fails.
    video_ = true;
    window_ = SDL_CreateWindow("gl", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
    if (window_ == nullptr) {
        error_ = SDL_GetError();
        return;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) {
        error_ = SDL_GetError();
        return;
    }
    // Resizing to the size the window was created with makes the constructor wait until the server
    // and driver have caught up.
    if (!resize(width, height)) error_ = "the renderer's output did not take the window's size";
}

GlWindow::~GlWindow() {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlWindow::resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    // The X server resizes the window, and the GL driver its buffers (at a
    // buffer swap), some time after SDL asks: wait until a clear reaches the
    // far corners.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Presenting swaps buffers, which is when the driver picks up the new size.
        SDL_RenderPresent(renderer_);
        // Pumping events lets SDL see the server's resize.
        SDL_PumpEvents();
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == width && h == height) {
            // A fresh viewport and no clip: a resize may leave SDL's old ones.
            SDL_RenderSetViewport(renderer_, nullptr);
            SDL_RenderSetClipRect(renderer_, nullptr);
            // Clears to the marker colour (1, 2, 3), then reads the top-right and bottom-left
            // pixels. Both match only once the buffer covers the full new size.
            SDL_SetRenderDrawColor(renderer_, 1, 2, 3, 255);
            SDL_RenderClear(renderer_);
            const std::array<std::uint8_t, 3> mark{1, 2, 3};
            if (pixel(width - 1, 0) == mark && pixel(0, height - 1) == mark) {
                // The marker colour is replaced with black before returning.
                clear();
                return true;
            }
        }
        // Waits 10 ms between checks until the one-minute deadline.
        SDL_Delay(10);
    }
    return false;
}

void GlWindow::clear() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

std::vector<std::uint8_t> GlWindow::read(const SDL_Rect& rect) {
    // Three bytes per pixel, with rows packed at a pitch of w*3, so a 4x2 rectangle gives 24
    // bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h) * 3);
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGB24, pixels.data(), rect.w * 3) != 0) {
        throw std::runtime_error(std::string("reading the window's pixels failed: ") + SDL_GetError());
    }
    return pixels;
}

std::array<std::uint8_t, 3> GlWindow::pixel(int x, int y) {
    const auto rgb = read(SDL_Rect{x, y, 1, 1});
    // The single pixel's red, green and blue bytes.
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace support
