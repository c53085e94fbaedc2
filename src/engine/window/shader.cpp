/*
 * Turns a version-less GLSL body into a linked program for the GL this build talks to.
 * compile_shader() puts the dialect's header in front and compiles one stage; link_program() takes
 * two such stages, either of which may be 0, so calls can be nested and checked once at the end.
 * Failures are logged under the given name and come back as 0.
 */
#include "engine/window/shader.h"

#include "engine/trace/log.h"
#include "engine/window/gl.h"

namespace zd::gfx {

bool software_rasteriser() {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Without a current context there is no renderer string.
    if (!r) return false;
    std::string name(r);
    // Looks for a part of the name, as renderer strings carry further details around it.
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

GlslDialect native_glsl_dialect() {
#if defined(__EMSCRIPTEN__) || defined(ZD_GLES)
    return GlslDialect::Es300;
#else
    return GlslDialect::Desktop330;
#endif
}

std::string shader_source(std::string_view body, GlslDialect dialect) {
    std::string out;
    if (dialect == GlslDialect::Es300)
        // highp for both stages: positions in pixels and texture coordinates
        // into a 1024-wide atlas lose too much at mediump.
        out = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    else
        out = "#version 330 core\n";
    out += "#line 1\n";
    out += body;
    return out;
}

unsigned compile_shader(unsigned kind, std::string_view body, std::string_view name) {
    std::string src = shader_source(body, native_glsl_dialect());
    // Points into src, which must live until glShaderSource() has copied it.
    const char* text = src.c_str();
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        // A message longer than 1023 characters is cut off.
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log_error("the " + std::string(name) + " shader does not compile: " + buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link_program(unsigned vertex, unsigned fragment, std::string_view name) {
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, vertex);
    glAttachShader(p, fragment);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log_error("the " + std::string(name) + " shader does not link: " + buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace zd::gfx
