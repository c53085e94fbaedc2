#pragma once
// Shaders are written once, without a version line, in the GLSL that desktop
// GL 3.3 core and GL ES 3.0 (WebGL 2) share; the line that names the dialect
// (and, for ES, the default float precision) is put in front when compiling.
#include <string>
#include <string_view>

namespace zd::gfx {

enum class GlslDialect { Desktop330, Es300 };

// The current context draws on the CPU (Mesa's llvmpipe and softpipe,
// SwiftShader).
bool software_rasteriser();

// The dialect of the GL this build talks to: ES on the browser build.
GlslDialect native_glsl_dialect();

// The full source: version line, precision line for ES, a #line so that the
// driver's error messages count lines of body, then body.
std::string shader_source(std::string_view body, GlslDialect dialect);

// Compiles one stage (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER) of body for the
// native dialect; 0 after logging the driver's message. Needs a current context.
unsigned compile_shader(unsigned kind, std::string_view body, std::string_view name);
// Links two compiled stages (deleted here, whatever happens); 0 after logging.
unsigned link_program(unsigned vertex, unsigned fragment, std::string_view name);

}  // namespace zd::gfx
