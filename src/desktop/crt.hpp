#pragma once

// The CRT pass: the game picture drawn through a cathode-ray-tube imitation
// instead of SDL's plain textured copy. It runs inside the GL context of SDL's
// own "opengl" renderer, which keeps owning the window and everything else it
// draws: every entry point flushes SDL's queued drawing first and leaves each
// piece of GL state it touches as it found it.

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "desktop/gl.hpp"
#include "desktop/presentation.hpp"

namespace desktop::crt {

// The built-in vertex stage: the incoming vertex as the position, and
// `screen_uv` (0, 0) at the viewport's top-left, (1, 1) at its bottom-right.
extern const std::string_view VERTEX_SOURCE;
// The fragment stage, crt.frag as built into the program.
std::string_view fragment_source();

// Compiles and links a program from GLSL sources. A stage that does not
// compile fails with "CRT shader: {info log}", a failed link with
// "CRT shader link: {info log}"; nothing is left behind either way.
Result<GLuint> compile_sources(const gl::Functions& gl, std::string_view vertex, std::string_view fragment);

// Tightly packed uploads from client memory for the guard's life: SDL may
// leave row strides or a pixel-unpack buffer behind after its own texture
// updates. The four unpack parameters and the buffer binding come back at
// the end.
class Unpack {
public:
    explicit Unpack(const gl::Functions& gl);
    ~Unpack();
    Unpack(const Unpack&) = delete;
    Unpack& operator=(const Unpack&) = delete;

private:
    const gl::Functions& gl_;
    GLint alignment_ = 4;
    GLint row_length_ = 0;
    GLint skip_rows_ = 0;
    GLint skip_pixels_ = 0;
    GLint buffer_ = 0;
};

class Crt {
public:
    // The pass for the renderer's GL context; the renderer must be SDL's
    // "opengl" one with the compatibility drawing calls.
    static Result<Crt> create(SDL_Renderer* canvas);

    Crt(Crt&& other) noexcept;
    Crt& operator=(Crt&& other) noexcept;
    Crt(const Crt&) = delete;
    Crt& operator=(const Crt&) = delete;
    // Deletes the texture and the program: drop the pass before the renderer.
    ~Crt();

    // The next picture: `width` x `height` RGB pixels, 3 bytes each, row by
    // row from the top. The texture is defined anew only when the size changes.
    Result<void> upload(SDL_Renderer* canvas, std::span<const std::uint8_t> rgb, std::size_t width,
                        std::size_t height);
    // Draws the last picture into `rect` (output pixels, top-left origin) with
    // `native_width` beams across, curvature and scanlines in percent.
    Result<void> draw(SDL_Renderer* canvas, const presentation::Rect& rect, std::size_t native_width,
                      std::uint8_t curvature, std::uint8_t scanlines);
    // Runs SDL's queue and waits until the GPU has drawn everything.
    Result<void> finish(SDL_Renderer* canvas);

    // The texture's size in texels; (0, 0) before the first upload.
    std::pair<std::size_t, std::size_t> size() const { return size_; }

private:
    using Begin = void(APIENTRY*)(GLenum);
    using Vertex2f = void(APIENTRY*)(GLfloat, GLfloat);
    using End = void(APIENTRY*)();

    Crt() = default;
    void release();

    gl::Functions gl_;
    GLuint program_ = 0;
    GLuint texture_ = 0;
    std::pair<std::size_t, std::size_t> size_{0, 0};
    GLint source_size_ = -1;
    GLint beam_size_ = -1;
    GLint viewport_size_ = -1;
    GLint curvature_ = -1;
    GLint scanlines_ = -1;
    Begin begin_ = nullptr;
    Vertex2f vertex2f_ = nullptr;
    End end_ = nullptr;
};

}  // namespace desktop::crt
