/*
 * Fills a `Functions` table by looking up each GL entry point through SDL in the current GL
 * context, and fails naming the first one that is absent. Two small helpers turn GL's error flag
 * and SDL's render flush into `Result` failures.
 */
#include "desktop/gl.hpp"

#include <fmt/format.h>

namespace desktop::gl {
namespace {

// Stores the looked-up pointer and records only the first missing name, so one call per entry
// point is enough.
template <class Pointer>
bool find(Pointer& to, const char* name, const char*& missing) {
    to = reinterpret_cast<Pointer>(SDL_GL_GetProcAddress(name));
    if (to == nullptr && missing == nullptr) missing = name;
    return to != nullptr;
}

}  // namespace

// Every lookup runs even after one fails; the reported name is the first missing one in this
// order.
Result<Functions> load() {
    Functions f;
    const char* missing = nullptr;
    find(f.get_error, "glGetError", missing);
    find(f.get_integerv, "glGetIntegerv", missing);
    find(f.get_floatv, "glGetFloatv", missing);
    find(f.get_string, "glGetString", missing);
    find(f.is_enabled, "glIsEnabled", missing);
    find(f.enable, "glEnable", missing);
    find(f.disable, "glDisable", missing);
    find(f.viewport, "glViewport", missing);
    find(f.finish, "glFinish", missing);
    find(f.pixel_storei, "glPixelStorei", missing);
    find(f.gen_textures, "glGenTextures", missing);
    find(f.delete_textures, "glDeleteTextures", missing);
    find(f.bind_texture, "glBindTexture", missing);
    find(f.tex_image_2d, "glTexImage2D", missing);
    find(f.tex_sub_image_2d, "glTexSubImage2D", missing);
    find(f.tex_parameteri, "glTexParameteri", missing);
    find(f.active_texture, "glActiveTexture", missing);
    find(f.bind_buffer, "glBindBuffer", missing);
    find(f.create_program, "glCreateProgram", missing);
    find(f.delete_program, "glDeleteProgram", missing);
    find(f.create_shader, "glCreateShader", missing);
    find(f.delete_shader, "glDeleteShader", missing);
    find(f.shader_source, "glShaderSource", missing);
    find(f.compile_shader, "glCompileShader", missing);
    find(f.get_shaderiv, "glGetShaderiv", missing);
    find(f.get_shader_info_log, "glGetShaderInfoLog", missing);
    find(f.attach_shader, "glAttachShader", missing);
    find(f.link_program, "glLinkProgram", missing);
    find(f.get_programiv, "glGetProgramiv", missing);
    find(f.get_program_info_log, "glGetProgramInfoLog", missing);
    find(f.use_program, "glUseProgram", missing);
    find(f.get_uniform_location, "glGetUniformLocation", missing);
    find(f.uniform1i, "glUniform1i", missing);
    find(f.uniform1f, "glUniform1f", missing);
    find(f.uniform2f, "glUniform2f", missing);
    if (missing != nullptr) return fail(fmt::format("OpenGL function {} is unavailable", missing));
    return f;
}

Result<void> check_error(const Functions& gl) {
    // Only one flag is read per call; a driver holding several errors reports the next one on the
    // next call.
    const GLenum error = gl.get_error();
    if (error == GL_NO_ERROR) return {};
    // For example, `GL_INVALID_ENUM` reads as "OpenGL error 0x0500".
    return fail(fmt::format("OpenGL error 0x{:04x}", error));
}

Result<void> flush(SDL_Renderer* renderer) {
    // SDL_RenderFlush returns nonzero on failure, and SDL_GetError supplies the reason.
    if (SDL_RenderFlush(renderer) != 0) return fail(SDL_GetError());
    return {};
}

}  // namespace desktop::gl
