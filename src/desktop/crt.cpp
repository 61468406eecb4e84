/*
 * Draws an RGB frame through a CRT-style GLSL 1.20 program on the same OpenGL context as SDL's
 * "opengl" renderer. create checks the backend, flushes SDL's queued drawing and loads the
 * immediate-mode entry points. It then compiles the program, makes a texture and looks up the
 * uniform locations. Each frame, upload puts pixels into the texture and draw renders a quad
 * covering the target rect. Both flush SDL first and save and restore any GL state they change, so
 * SDL's view of the context stays accurate. Crt owns its program and texture; a move zeroes the
 * source's handles, and release deletes only nonzero ones.
 */
#include "desktop/crt.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "base/checked.hpp"
#include "base/try.hpp"
#include "desktop/crt_frag.hpp"
#include "video/render.hpp"

namespace desktop::crt {

// Positions pass straight through. screen_uv maps clip-space -1..1 to 0..1 with y flipped: vertex
// (-1, 1) gives (0, 0) and (1, -1) gives (1, 1).
const std::string_view VERTEX_SOURCE =
    "#version 120\n"
    "varying vec2 screen_uv;\n"
    "void main() {\n"
    "    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);\n"
    "    screen_uv = vec2(gl_Vertex.x + 1.0, 1.0 - gl_Vertex.y) * 0.5;\n"
    "}\n";

std::string_view fragment_source() { return shaders::CRT_FRAG; }

namespace {

// A shader's or a program's info log, without the line ends and NULs the
// driver trails.
template <class GetParameter, class GetLog>
std::string info_log(GLuint object, GetParameter get_parameter, GetLog get_log) {
    GLint length = 0;
    get_parameter(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so the driver always has room to write a terminator even when the log is
    // empty.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    get_log(object, static_cast<GLsizei>(log.size()), &written, log.data());
    // The reported length is clamped into the buffer in case the driver returns a negative or
    // oversized count.
    log.resize(static_cast<std::size_t>(std::clamp<GLsizei>(written, 0, static_cast<GLsizei>(log.size()))));
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n' || log.back() == '\r' || log.back() == ' ')) {
        log.pop_back();
    }
    return log;
}

// What a failed object creation says: the GL error, or a plain text when the
// driver set none.
std::string creation_error(const gl::Functions& gl, const char* what) {
    if (auto checked = gl::check_error(gl); !checked) return checked.error();
    return fmt::format("OpenGL could not create a {}", what);
}

Result<void> add_stage(const gl::Functions& gl, GLuint program, GLenum stage, std::string_view source) {
    const GLuint shader = gl.create_shader(stage);
    if (shader == 0) return fail(creation_error(gl, "shader"));
    // The length is passed explicitly, so the string_view needs no NUL terminator.
    const GLchar* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    gl.shader_source(shader, 1, &text, &length);
    gl.compile_shader(shader);
    GLint compiled = GL_FALSE;
    gl.get_shaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // Only the shader is deleted here; compile_sources deletes the program.
    if (compiled != GL_TRUE) {
        std::string log = info_log(shader, gl.get_shaderiv, gl.get_shader_info_log);
        gl.delete_shader(shader);
        return fail("CRT shader: " + log);
    }
    gl.attach_shader(program, shader);
    // Flagged now, deleted with the program.
    gl.delete_shader(shader);
    return {};
}

bool is_opengl_renderer(SDL_Renderer* canvas, std::string& error) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(canvas, &info) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Any other backend name is refused, because the drawing below issues raw desktop GL calls on
    // SDL's context.
    if (info.name == nullptr || std::strcmp(info.name, "opengl") != 0) {
        error = "CRT requires the desktop OpenGL renderer.";
        return false;
    }
    return true;
}

}  // namespace

Result<GLuint> compile_sources(const gl::Functions& gl, std::string_view vertex, std::string_view fragment) {
    // Each length is later cast to GLint, so it must fit.
    if (vertex.size() > INT_MAX || fragment.size() > INT_MAX) return fail("CRT shader: source too long");
    const GLuint program = gl.create_program();
    if (program == 0) return fail(creation_error(gl, "shader program"));
    const std::array<std::pair<GLenum, std::string_view>, 2> stages{{{GL_VERTEX_SHADER, vertex},
                                                                     {GL_FRAGMENT_SHADER, fragment}}};
    // The vertex stage is added before the fragment stage. The first failure deletes the program
    // so nothing leaks.
    for (const auto& [stage, source] : stages) {
        if (auto added = add_stage(gl, program, stage, source); !added) {
            gl.delete_program(program);
            return fail(std::move(added).error());
        }
    }
    gl.link_program(program);
    GLint linked = GL_FALSE;
    gl.get_programiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::string log = info_log(program, gl.get_programiv, gl.get_program_info_log);
        gl.delete_program(program);
        return fail("CRT shader link: " + log);
    }
    return program;
}

// Saves four unpack settings and the pixel-unpack buffer binding, then sets tight packing and
// unbinds the buffer so upload pointers refer to client memory. Alignment 1 is needed because RGB
// rows need not be multiples of 4 bytes: width 250 gives 750-byte rows.
Unpack::Unpack(const gl::Functions& gl)
    : gl_(gl),
      alignment_(gl.integer(GL_UNPACK_ALIGNMENT)),
      row_length_(gl.integer(GL_UNPACK_ROW_LENGTH)),
      skip_rows_(gl.integer(GL_UNPACK_SKIP_ROWS)),
      skip_pixels_(gl.integer(GL_UNPACK_SKIP_PIXELS)),
      buffer_(gl.integer(GL_PIXEL_UNPACK_BUFFER_BINDING)) {
    gl_.bind_buffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl_.pixel_storei(GL_UNPACK_ALIGNMENT, 1);
    gl_.pixel_storei(GL_UNPACK_ROW_LENGTH, 0);
    gl_.pixel_storei(GL_UNPACK_SKIP_ROWS, 0);
    gl_.pixel_storei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Restores what the constructor saved, so SDL finds its unpack state as it left it.
Unpack::~Unpack() {
    gl_.pixel_storei(GL_UNPACK_ALIGNMENT, alignment_);
    gl_.pixel_storei(GL_UNPACK_ROW_LENGTH, row_length_);
    gl_.pixel_storei(GL_UNPACK_SKIP_ROWS, skip_rows_);
    gl_.pixel_storei(GL_UNPACK_SKIP_PIXELS, skip_pixels_);
    gl_.bind_buffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer_));
}

Result<Crt> Crt::create(SDL_Renderer* canvas) {
    if (std::string error; !is_opengl_renderer(canvas, error)) return fail(std::move(error));
    // SDL batches its draws; flushing first keeps them in order ahead of the GL calls made here.
    TRY(gl::flush(canvas));
    Crt crt;
    // These exist only in compatibility contexts, and each comes back null when missing.
    crt.begin_ = reinterpret_cast<Begin>(SDL_GL_GetProcAddress("glBegin"));
    crt.vertex2f_ = reinterpret_cast<Vertex2f>(SDL_GL_GetProcAddress("glVertex2f"));
    crt.end_ = reinterpret_cast<End>(SDL_GL_GetProcAddress("glEnd"));
    if (crt.begin_ == nullptr || crt.vertex2f_ == nullptr || crt.end_ == nullptr) {
        return fail("OpenGL compatibility drawing is unavailable.");
    }
    crt.gl_ = TRY(gl::load());
    const gl::Functions& gl = crt.gl_;
    crt.program_ = TRY(compile_sources(gl, VERTEX_SOURCE, fragment_source()));
    gl.gen_textures(1, &crt.texture_);
    // A name of 0 means glGenTextures produced nothing.
    if (crt.texture_ == 0) return fail(creation_error(gl, "texture"));
    if (auto checked = gl::check_error(gl); !checked) return fail(std::move(checked).error());
    // A uniform the compiler dropped gets location -1, and GL ignores uniform calls made with -1.
    crt.source_size_ = gl.get_uniform_location(crt.program_, "source_size");
    crt.beam_size_ = gl.get_uniform_location(crt.program_, "beam_size");
    crt.viewport_size_ = gl.get_uniform_location(crt.program_, "viewport_size");
    crt.curvature_ = gl.get_uniform_location(crt.program_, "curvature");
    crt.scanlines_ = gl.get_uniform_location(crt.program_, "scanlines");
    return crt;
}

// The source's handles are zeroed, so its destructor deletes nothing.
Crt::Crt(Crt&& other) noexcept
    : gl_(other.gl_),
      program_(std::exchange(other.program_, 0)),
      texture_(std::exchange(other.texture_, 0)),
      size_(other.size_),
      source_size_(other.source_size_),
      beam_size_(other.beam_size_),
      viewport_size_(other.viewport_size_),
      curvature_(other.curvature_),
      scanlines_(other.scanlines_),
      begin_(other.begin_),
      vertex2f_(other.vertex2f_),
      end_(other.end_) {}

Crt& Crt::operator=(Crt&& other) noexcept {
    if (this != &other) {
        // This object's own handles are freed before it takes the other's.
        release();
        gl_ = other.gl_;
        program_ = std::exchange(other.program_, 0);
        texture_ = std::exchange(other.texture_, 0);
        size_ = other.size_;
        source_size_ = other.source_size_;
        beam_size_ = other.beam_size_;
        viewport_size_ = other.viewport_size_;
        curvature_ = other.curvature_;
        scanlines_ = other.scanlines_;
        begin_ = other.begin_;
        vertex2f_ = other.vertex2f_;
        end_ = other.end_;
    }
    return *this;
}

Crt::~Crt() { release(); }

void Crt::release() {
    if (texture_ != 0) gl_.delete_textures(1, &texture_);
    if (program_ != 0) gl_.delete_program(program_);
    // Zeroed so a second release, such as the destructor after a move, does nothing.
    texture_ = 0;
    program_ = 0;
}

Result<void> Crt::upload(SDL_Renderer* canvas, std::span<const std::uint8_t> rgb, std::size_t width,
                         std::size_t height) {
    TRY(gl::flush(canvas));
    const auto pixels = checked::mul(width, height);
    const auto bytes = pixels ? checked::mul(*pixels, 3) : std::nullopt;
    // Requires nonzero sizes that fit GLsizei and an exact byte count. For example, 320 by 224
    // must be 215040 bytes.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX || bytes != rgb.size()) {
        return fail("Invalid CRT RGB frame dimensions");
    }
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    // SDL's current binding is saved so it can be restored after the upload.
    const GLint bound = gl_.integer(GL_TEXTURE_BINDING_2D);
    {
        const Unpack unpack(gl_);
        gl_.bind_texture(GL_TEXTURE_2D, texture_);
        // Storage is reallocated, and filtering and wrapping set, only when the size changes. A
        // same-size frame is overwritten in place.
        if (size_ != std::pair{width, height}) {
            gl_.tex_image_2d(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            size_ = {width, height};
        } else {
            gl_.tex_sub_image_2d(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        }
        // Restored inside the block, before the Unpack destructor restores the unpack settings.
        gl_.bind_texture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    return gl::check_error(gl_);
}

Result<void> Crt::draw(SDL_Renderer* canvas, const presentation::Rect& rect, std::size_t native_width,
                       std::uint8_t curvature, std::uint8_t scanlines) {
    int output_width = 0, output_height = 0;
    if (SDL_GetRendererOutputSize(canvas, &output_width, &output_height) != 0) return fail(SDL_GetError());
    TRY(gl::flush(canvas));

    // The program, viewport, active unit, unit 0 binding and four capabilities are saved, then
    // restored after drawing. Those capabilities are switched off so SDL's blending or clipping
    // cannot alter the quad.
    const GLint program = gl_.integer(GL_CURRENT_PROGRAM);
    std::array<GLint, 4> viewport{};
    gl_.get_integerv(GL_VIEWPORT, viewport.data());
    const GLint unit = gl_.integer(GL_ACTIVE_TEXTURE);
    // Switched to unit 0 first, so the binding saved next belongs to the unit this draw replaces.
    gl_.active_texture(GL_TEXTURE0);
    const GLint bound = gl_.integer(GL_TEXTURE_BINDING_2D);
    constexpr std::array<GLenum, 4> CAPABILITIES{GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE};
    std::array<bool, 4> enabled{};
    for (std::size_t i = 0; i < CAPABILITIES.size(); ++i) {
        enabled[i] = gl_.is_enabled(CAPABILITIES[i]) == GL_TRUE;
        gl_.disable(CAPABILITIES[i]);
    }

    // GL counts rows from the bottom.
    const SDL_Rect to = rect.sdl();
    // bottom = output height - y - height. For example, output 1080, y 60 and height 960 give 60.
    // The 64-bit sum cannot overflow before clamping.
    const auto bottom = std::clamp<std::int64_t>(std::int64_t{output_height} - to.y - to.h, INT_MIN, INT_MAX);
    gl_.viewport(to.x, static_cast<GLint>(bottom), to.w, to.h);
    gl_.use_program(program_);
    gl_.bind_texture(GL_TEXTURE_2D, texture_);
    gl_.uniform2f(source_size_, static_cast<GLfloat>(size_.first), static_cast<GLfloat>(size_.second));
    gl_.uniform2f(beam_size_, static_cast<GLfloat>(native_width), static_cast<GLfloat>(render::HEIGHT));
    gl_.uniform2f(viewport_size_, static_cast<GLfloat>(rect.width), static_cast<GLfloat>(rect.height));
    // Settings are clamped to 0..100. Curvature scales to at most 0.18 and scanlines to 0..1, so
    // 50 gives 0.09 and 0.5.
    gl_.uniform1f(curvature_, static_cast<GLfloat>(std::min<std::uint8_t>(curvature, 100)) * 0.0018f);
    gl_.uniform1f(scanlines_, static_cast<GLfloat>(std::min<std::uint8_t>(scanlines, 100)) / 100.0f);
    // Immediate vertices leave SDL's vertex arrays, buffers and matrices alone.
    begin_(GL_TRIANGLE_STRIP);
    // Four corners as a triangle strip cover the whole viewport, which was set to the target rect.
    vertex2f_(-1.0f, 1.0f);
    vertex2f_(-1.0f, -1.0f);
    vertex2f_(1.0f, 1.0f);
    vertex2f_(1.0f, -1.0f);
    end_();

    // The binding is restored while unit 0 is still active, then the saved unit is reselected.
    gl_.bind_texture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    gl_.active_texture(static_cast<GLenum>(unit));
    gl_.use_program(static_cast<GLuint>(program));
    gl_.viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Every capability was disabled above, so only those that were on are enabled again.
    for (std::size_t i = 0; i < CAPABILITIES.size(); ++i) {
        if (enabled[i]) gl_.enable(CAPABILITIES[i]);
    }
    return gl::check_error(gl_);
}

Result<void> Crt::finish(SDL_Renderer* canvas) {
    TRY(gl::flush(canvas));
    // Blocks until every GL command issued so far has completed.
    gl_.finish();
    return gl::check_error(gl_);
}

}  // namespace desktop::crt
