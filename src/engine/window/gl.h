#pragma once
// OpenGL entry points. On the desktop Mesa's libGL exports the 3.3 core ones,
// so we declare the prototypes and link it directly instead of carrying a
// loader; in the browser emscripten maps OpenGL ES 3.0 onto WebGL 2.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// The extensions' names after the core's types (not to be sorted above them).
#include <GLES2/gl2ext.h>
// WebGL 2 answers every query, the timer extension's too, through ES 3.0's
// one call, in 32 bits (a frame's nanoseconds fit).
inline void glGetQueryObjectiv(GLuint query, GLenum name, GLint* value) {
    GLuint u = 0;
    glGetQueryObjectuiv(query, name, &u);
    *value = static_cast<GLint>(u);
}
inline void glGetQueryObjectui64v(GLuint query, GLenum name, GLuint64* value) {
    GLuint u = 0;
    glGetQueryObjectuiv(query, name, &u);
    *value = u;
}
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif
