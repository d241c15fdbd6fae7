#pragma once
// The GL entry points the renderer and the window use: OpenGL 3.3 core through libepoxy on the
// desktop, WebGL 2 (OpenGL ES 3.0) straight from the browser build's own headers. What differs
// between the two contexts is answered here, so the renderer reads the same for both.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include "rt/render/GlShaders.h"

#include <string>

namespace rt::render::gl {

#if defined(__EMSCRIPTEN__)
// WebGL 2 is always OpenGL ES 3.0, which the shaders are written to pass.
inline bool ContextSupported(std::string&) { return true; }
inline const char* ContextShaderHeader() { return kEsShaderHeader; }
// GPU timer queries are an extension on ES 3.0 that WebGL 2 rarely offers: not measured.
inline bool HasTimerQueries() { return false; }
// The browser paces frames itself, and WebGL 2 may not wait on a fence (its longest client wait
// is 0): timed frames are not fenced there.
inline bool FramesFenced() { return false; }
#else
inline bool ContextSupported(std::string& fault) {
    if (epoxy_is_desktop_gl() && epoxy_gl_version() >= 33) return true;
    fault = "OpenGL 3.3 or newer is needed (this context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10) + ")";
    return false;
}
inline const char* ContextShaderHeader() { return kShaderHeader; }
// GL_TIME_ELAPSED is core in desktop GL 3.3; GLES 3.0 has it only as an extension.
inline bool HasTimerQueries() { return epoxy_is_desktop_gl() && epoxy_gl_version() >= 33; }
inline bool FramesFenced() { return true; }
#endif

} // namespace rt::render::gl

#if defined(__EMSCRIPTEN__)
// The timer-query calls of desktop GL, over ES 3.0's unsigned 32-bit query read (only reached
// where HasTimerQueries() says yes).
#ifndef GL_TIME_ELAPSED
#define GL_TIME_ELAPSED 0x88BF
#endif
inline void glGetQueryObjectiv(GLuint id, GLenum name, GLint* value) {
    GLuint v = 0;
    glGetQueryObjectuiv(id, name, &v);
    *value = static_cast<GLint>(v);
}
inline void glGetQueryObjectui64v(GLuint id, GLenum name, GLuint64* value) {
    GLuint v = 0;
    glGetQueryObjectuiv(id, name, &v);
    *value = v;
}
#endif
