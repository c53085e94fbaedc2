// The version line shaders get per platform, without GL.
#include "engine/window/shader.h"

#include <gtest/gtest.h>

namespace {

using zd::gfx::GlslDialect;
using zd::gfx::shader_source;

TEST(ShaderSource, EachDialectGetsItsVersionLineFirstAndTheBodyUnchanged) {
    const std::string body = "in vec2 a_pos;\nvoid main() { gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
    struct Case {
        GlslDialect dialect;
        std::string head;  // everything before the body
    } cases[] = {
        {GlslDialect::Desktop330, "#version 330 core\n#line 1\n"},
        // ES has no default float precision in fragment shaders: without the
        // line, a fragment shader using float does not compile.
        {GlslDialect::Es300,
         "#version 300 es\nprecision highp float;\nprecision highp int;\n#line 1\n"},
    };
    for (const Case& c : cases) {
        std::string src = shader_source(body, c.dialect);
        // The version line must be the very first bytes of the source.
        EXPECT_EQ(src.rfind(c.head, 0), 0u) << src;
        EXPECT_EQ(src.substr(c.head.size()), body);
        EXPECT_EQ(src.find("#version"), src.rfind("#version")) << "one version line only";
    }
}

}  // namespace
