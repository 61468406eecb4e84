/*
 * Turns Dear ImGui's draw data into SDL geometry calls, and draws that geometry through an SDL
 * renderer. submit converts each draw list's vertices once into a scratch list. Then, for each
 * command, it sets a pixel clip rectangle, builds that command's 32-bit indices and passes both to
 * Canvas::geometry with the texture its id names. RendererCanvas forwards clips and geometry to
 * the SDL renderer and reads sizes from the renderer's window.
 */
#include "desktop/gui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace desktop::gui {
namespace {

// Truncated toward zero, kept inside int's range.
int whole_pixels(float v) {
    // A NaN cannot be cast, and ±2e9 stays inside int. The cast truncates toward zero, so 3.7
    // gives 3 and -1.5 gives -1.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}

std::uint8_t channel(ImU32 colour, unsigned shift) { return static_cast<std::uint8_t>((colour >> shift) & 0xFFu); }

// Entry n - 1's pointer is null while that image is unset, and larger ids also give null, so both
// draw in vertex colours.
SDL_Texture* texture_for(ImTextureID id, SDL_Texture* font, std::span<const Texture> images) {
    const auto n = reinterpret_cast<std::uintptr_t>(id);
    if (n == 0) return font;
    if (n <= images.size()) return images[n - 1].get();
    return nullptr;
}

}  // namespace

std::pair<int, int> RendererCanvas::window_size() {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

std::pair<int, int> RendererCanvas::drawable_size() {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

void RendererCanvas::set_clip(const SDL_Rect* rect) { SDL_RenderSetClipRect(renderer_, rect); }

Result<void> RendererCanvas::geometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                                      std::span<const std::int32_t> indices) {
    // Nothing to draw returns success without calling the renderer.
    if (vertices.empty() || indices.empty()) return {};
    constexpr int STRIDE = sizeof(SDL_Vertex);
    // Each array is read from inside the interleaved SDL_Vertex list, stepping one whole vertex at
    // a time, with 4-byte indices to match the int32 scratch list.
    if (SDL_RenderGeometryRaw(renderer_, texture, &vertices[0].position.x, STRIDE, &vertices[0].color, STRIDE,
                              &vertices[0].tex_coord.x, STRIDE, static_cast<int>(vertices.size()), indices.data(),
                              static_cast<int>(indices.size()), sizeof(std::int32_t)) != 0) {
        return fail(SDL_GetError());
    }
    return {};
}

Result<void> submit(const ImDrawData& data, Canvas& canvas, SDL_Texture* font, std::span<const Texture> images,
                    std::vector<SDL_Vertex>& vertices, std::vector<std::int32_t>& indices) {
    const ImVec2 offset = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        vertices.clear();
        for (const ImDrawVert& v : list.VtxBuffer) {
            // With DisplayPos (0, 0) and FramebufferScale 2, a vertex at (10, 5) lands at pixel
            // (20, 10).
            vertices.push_back(SDL_Vertex{
                {(v.pos.x - offset.x) * scale.x, (v.pos.y - offset.y) * scale.y},
                {channel(v.col, IM_COL32_R_SHIFT), channel(v.col, IM_COL32_G_SHIFT), channel(v.col, IM_COL32_B_SHIFT),
                 channel(v.col, IM_COL32_A_SHIFT)},
                {v.uv.x, v.uv.y},
            });
        }
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // Callback commands are skipped, not run.
            if (cmd.UserCallback != nullptr) continue;
            const ImVec4 clip = cmd.ClipRect;
            const float width = (clip.z - clip.x) * scale.x;
            const float height = (clip.w - clip.y) * scale.y;
            // Negated so that a NaN size is skipped too, along with clips under one pixel.
            if (!(width >= 1.0f) || !(height >= 1.0f)) continue;
            const SDL_Rect rect{whole_pixels((clip.x - offset.x) * scale.x),
                                whole_pixels((clip.y - offset.y) * scale.y), whole_pixels(width),
                                whole_pixels(height)};
            canvas.set_clip(&rect);
            indices.clear();
            // The vertex list spans the whole draw list, so each index is shifted by VtxOffset:
            // index 3 with VtxOffset 100 becomes 103.
            const auto first = static_cast<std::size_t>(cmd.IdxOffset);
            for (std::size_t i = 0; i < cmd.ElemCount; ++i) {
                const unsigned index = list.IdxBuffer[static_cast<int>(first + i)];
                indices.push_back(static_cast<std::int32_t>(index + cmd.VtxOffset));
            }
            if (auto drawn = canvas.geometry(texture_for(cmd.TextureId, font, images), vertices, indices); !drawn) {
                return drawn;
            }
        }
    }
    canvas.set_clip(nullptr);
    return {};
}

}  // namespace desktop::gui
