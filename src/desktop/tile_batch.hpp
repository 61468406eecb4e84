#pragma once

// A frame of 8x8 indexed tiles drawn on the GPU from an atlas of colour
// indices and a per-line palette texture, instead of composing RGB on the CPU.
// Only the rendering benchmark uses it, proving it against `Batch::cpu_draw`,
// the reference drawing of the same command list; gameplay never does.

#include <SDL.h>
#include <SDL_opengl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "desktop/gl.hpp"
#include "desktop/presentation.hpp"
#include "desktop/transfer.hpp"
#include "video/render.hpp"

namespace desktop::tile_batch {

// One tile to draw.
struct Command {
    std::uint32_t tile = 0;     // index into the batch's tiles
    std::uint32_t palette = 0;  // index into the batch's palettes, also its colour line
    // Top-left pixel in console coordinates: x 0 is the left edge of the
    // central 320 columns.
    std::int32_t x = 0;
    std::int32_t y = 0;
    render::Flip flip{};
    // Bit n shows screen row n from the top as drawn; 255 the whole tile.
    std::uint8_t rows = 0xFF;
    // The first frame line not drawn; 224 for no clip.
    std::size_t end = render::HEIGHT;
};

struct Batch {
    std::size_t width = render::WIDTH;
    std::vector<render::Tile> tiles;
    std::vector<render::Palette> palettes;
    // Colour-line changes in line order.
    std::vector<render::CramChange> changes;
    // Painter's order.
    std::vector<Command> commands;
    render::Color backdrop{};

    // The reference drawing.
    void cpu_draw(render::Frame& frame) const;
    // The palette texture: for each frame line 0..223 every palette's 16
    // colours as they stand on that line, RGB.
    std::vector<std::uint8_t> palette_rgb() const;
    // `palette_rgb` into `out`, reusing its storage.
    void palette_rgb(std::vector<std::uint8_t>& out) const;
};

// The built-in shader sources.
std::string_view vertex_source();
std::string_view fragment_source();

// The GL state the compositor touches, put back when the guard ends.
class State {
public:
    using TexCoord4f = void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
    static constexpr std::size_t FLAG_COUNT = 5;
    static const std::array<GLenum, FLAG_COUNT> FLAGS;

    State(const gl::Functions& gl, TexCoord4f tex_coord);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

private:
    const gl::Functions& gl_;
    TexCoord4f tex_coord_;
    GLint program_ = 0;
    std::array<GLint, 4> viewport_{};
    GLint unit_ = GL_TEXTURE0;
    std::array<GLint, 2> bound_{};
    std::array<bool, FLAG_COUNT> enabled_{};
    std::array<GLfloat, 4> coords_{};
};

class GpuBatch {
public:
    // Both textures built from the batch, in the GL context of SDL's "opengl"
    // renderer.
    static Result<GpuBatch> create(SDL_Renderer* canvas, const Batch& batch);

    GpuBatch(GpuBatch&& other) noexcept;
    GpuBatch& operator=(GpuBatch&& other) noexcept;
    GpuBatch(const GpuBatch&) = delete;
    GpuBatch& operator=(const GpuBatch&) = delete;
    // Deletes both textures and the program: drop it before the renderer.
    ~GpuBatch();

    // New palette contents of the same shape.
    Result<transfer::Transfer> upload_palettes(SDL_Renderer* canvas, const Batch& batch);
    // The batch's commands into `rect` (output pixels, top-left origin), in
    // one draw call.
    Result<void> draw(SDL_Renderer* canvas, const presentation::Rect& rect, const Batch& batch);

    std::size_t palette_upload_bytes() const { return palette_count_ * 16 * render::HEIGHT * 3; }
    std::size_t atlas_upload_bytes() const { return 128 * atlas_height_; }
    // "{vendor} / {renderer} / {version}".
    std::string description() const;

private:
    using Begin = void(APIENTRY*)(GLenum);
    using Vertex2f = void(APIENTRY*)(GLfloat, GLfloat);
    using End = void(APIENTRY*)();

    GpuBatch() = default;
    void release();

    gl::Functions gl_;
    GLuint program_ = 0;
    GLuint atlas_ = 0;
    GLuint palettes_ = 0;
    std::size_t atlas_height_ = 8;
    std::size_t tile_count_ = 0;
    std::size_t palette_count_ = 0;
    std::vector<std::uint8_t> palette_rgb_;
    Begin begin_ = nullptr;
    Vertex2f vertex2f_ = nullptr;
    State::TexCoord4f tex_coord4f_ = nullptr;
    End end_ = nullptr;
};

}  // namespace desktop::tile_batch
