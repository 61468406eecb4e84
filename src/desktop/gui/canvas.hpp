#pragma once

// Dear ImGui's draw data as SDL geometry: the surface it is drawn on, and
// the conversion of draw lists into vertices, clip rectangles and 32-bit
// indices.

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace desktop::gui {

struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Dear ImGui's texture id n: 0 the font atlas, n >= 1 image n.
inline ImTextureID texture_id(std::size_t n) { return reinterpret_cast<ImTextureID>(n); }

// Where the GUI is drawn: the window's renderer (`RendererCanvas`), or
// whatever a test puts in its place.
class Canvas {
public:
    virtual ~Canvas() = default;
    // The window's size in points and its drawable's size in pixels.
    virtual std::pair<int, int> window_size() = 0;
    virtual std::pair<int, int> drawable_size() = 0;
    // `rect` in pixels; none for the whole output.
    virtual void set_clip(const SDL_Rect* rect) = 0;
    // Triangles given by `indices` into `vertices`, textured when `texture`
    // is set, else in their vertex colours.
    virtual Result<void> geometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                                  std::span<const std::int32_t> indices) = 0;
};

class RendererCanvas final : public Canvas {
public:
    explicit RendererCanvas(SDL_Renderer* renderer) : renderer_(renderer) {}

    std::pair<int, int> window_size() override;
    std::pair<int, int> drawable_size() override;
    void set_clip(const SDL_Rect* rect) override;
    Result<void> geometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                          std::span<const std::int32_t> indices) override;

private:
    SDL_Renderer* renderer_;
};

// Draws every list of `data` on `canvas`, then sets its clip to none; the
// first failing draw returns at once. Texture id 0 is `font`, id n >= 1 the
// filled entry n - 1 of `images`; other ids draw untextured. `vertices` and
// `indices` are scratch lists kept by the caller so that steady frames
// allocate nothing.
Result<void> submit(const ImDrawData& data, Canvas& canvas, SDL_Texture* font, std::span<const Texture> images,
                    std::vector<SDL_Vertex>& vertices, std::vector<std::int32_t>& indices);

}  // namespace desktop::gui
