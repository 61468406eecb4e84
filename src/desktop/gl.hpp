#pragma once

// The OpenGL entry points the desktop's own GL passes call, looked up through
// SDL in the context of SDL's "opengl" renderer. Nothing links against the
// system's GL library: whatever SDL loaded is what runs.

#include <SDL.h>
#include <SDL_opengl.h>

#include "base/result.hpp"

namespace desktop::gl {

struct Functions {
    // OpenGL 1.0 and 1.1 calls have no pointer types in the headers.
    GLenum(APIENTRY* get_error)() = nullptr;
    void(APIENTRY* get_integerv)(GLenum, GLint*) = nullptr;
    void(APIENTRY* get_floatv)(GLenum, GLfloat*) = nullptr;
    const GLubyte*(APIENTRY* get_string)(GLenum) = nullptr;
    GLboolean(APIENTRY* is_enabled)(GLenum) = nullptr;
    void(APIENTRY* enable)(GLenum) = nullptr;
    void(APIENTRY* disable)(GLenum) = nullptr;
    void(APIENTRY* viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void(APIENTRY* finish)() = nullptr;
    void(APIENTRY* pixel_storei)(GLenum, GLint) = nullptr;
    void(APIENTRY* gen_textures)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* delete_textures)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* bind_texture)(GLenum, GLuint) = nullptr;
    void(APIENTRY* tex_image_2d)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                 const void*) = nullptr;
    void(APIENTRY* tex_sub_image_2d)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                     const void*) = nullptr;
    void(APIENTRY* tex_parameteri)(GLenum, GLenum, GLint) = nullptr;
    PFNGLACTIVETEXTUREPROC active_texture = nullptr;
    PFNGLBINDBUFFERPROC bind_buffer = nullptr;
    PFNGLCREATEPROGRAMPROC create_program = nullptr;
    PFNGLDELETEPROGRAMPROC delete_program = nullptr;
    PFNGLCREATESHADERPROC create_shader = nullptr;
    PFNGLDELETESHADERPROC delete_shader = nullptr;
    PFNGLSHADERSOURCEPROC shader_source = nullptr;
    PFNGLCOMPILESHADERPROC compile_shader = nullptr;
    PFNGLGETSHADERIVPROC get_shaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC get_shader_info_log = nullptr;
    PFNGLATTACHSHADERPROC attach_shader = nullptr;
    PFNGLLINKPROGRAMPROC link_program = nullptr;
    PFNGLGETPROGRAMIVPROC get_programiv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC get_program_info_log = nullptr;
    PFNGLUSEPROGRAMPROC use_program = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC get_uniform_location = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLUNIFORM1FPROC uniform1f = nullptr;
    PFNGLUNIFORM2FPROC uniform2f = nullptr;

    // One GL integer state value.
    GLint integer(GLenum name) const {
        GLint value = 0;
        get_integerv(name, &value);
        return value;
    }
};

// Looks every entry point up; one that the driver lacks fails with its name.
// Needs SDL's GL library loaded (an "opengl" renderer or window exists).
Result<Functions> load();

// A set GL error flag as "OpenGL error 0x{:04x}"; reading clears it.
Result<void> check_error(const Functions& gl);

// Runs the renderer's queued 2-D drawing, so GL work that follows lands on
// top of it; SDL's text when that fails.
Result<void> flush(SDL_Renderer* renderer);

}  // namespace desktop::gl
