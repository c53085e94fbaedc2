#include "engine/window/mesh_renderer_gl.h"

#include <algorithm>
#include <string>

#include "engine/trace/log.h"
#include "engine/window/gl.h"
#include "engine/window/shader.h"

namespace zd::gfx {
namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;
layout(location = 6) in vec4 i_colour;
layout(location = 7) in float i_unlit;
uniform mat4 u_viewproj;
uniform vec3 u_eye;
out vec3 v_normal;
out vec4 v_colour;
out float v_unlit;
out float v_distance;
void main() {
    mat3 nm = transpose(inverse(mat3(i_model)));
    v_normal = normalize(nm * a_normal);
    v_colour = i_colour;
    v_unlit = i_unlit;
    vec4 world = i_model * vec4(a_pos, 1.0);
    v_distance = length(world.xyz - u_eye);
    gl_Position = u_viewproj * world;
}
)";

const char* kFragment = R"(
in vec3 v_normal;
in vec4 v_colour;
in float v_unlit;
in float v_distance;
uniform vec3 u_light_dir;
uniform vec3 u_light_colour;
uniform vec3 u_ambient;
uniform vec3 u_fog_colour;
uniform vec2 u_fog_range;
out vec4 frag;
// Light above about 0.75 rolls off towards 1.05 instead of clipping, so a
// sunlit lawn keeps its colour and its shading.
vec3 shoulder(vec3 x) {
    vec3 over = max(x - 0.75, 0.0);
    return min(x, vec3(0.75)) + 0.3 * (1.0 - exp(-over / 0.3));
}
void main() {
    vec3 n = normalize(v_normal);
    float ndl = dot(n, -u_light_dir);
    float diffuse = max(ndl, 0.0);
    // Half-Lambert keeps the turn into shade soft; a sky-to-ground ambient
    // gives the shaded side some shape instead of one flat tone.
    float soft = ndl * 0.5 + 0.5;
    vec3 ambient = u_ambient * mix(0.8, 1.1, n.y * 0.5 + 0.5);
    vec3 light = ambient + u_light_colour * (0.65 * diffuse + 0.25 * soft * soft);
    vec3 lit = v_colour.rgb * shoulder(light);
    // Far things fade a little towards the sky: depth on a flat-coloured world.
    float fog = clamp((v_distance - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 1.0), 0.0, 1.0);
    lit = mix(lit, u_fog_colour, fog * fog * 0.45);
    frag = vec4(mix(lit, v_colour.rgb, v_unlit), v_colour.a);
}
)";

}  // namespace

GlMeshRenderer::~GlMeshRenderer() {
    for (auto& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    if (program_) glDeleteProgram(program_);
}

bool GlMeshRenderer::init() {
    program_ = link_program(compile_shader(GL_VERTEX_SHADER, kVertex, "mesh"),
                            compile_shader(GL_FRAGMENT_SHADER, kFragment, "mesh"), "mesh");
    if (!program_) return false;
    loc_viewproj_ = glGetUniformLocation(program_, "u_viewproj");
    loc_light_dir_ = glGetUniformLocation(program_, "u_light_dir");
    loc_light_col_ = glGetUniformLocation(program_, "u_light_colour");
    loc_ambient_ = glGetUniformLocation(program_, "u_ambient");
    loc_eye_ = glGetUniformLocation(program_, "u_eye");
    loc_fog_colour_ = glGetUniformLocation(program_, "u_fog_colour");
    loc_fog_range_ = glGetUniformLocation(program_, "u_fog_range");

    glGenBuffers(1, &instance_vbo_);
    for (int i = 0; i < static_cast<int>(Shape::Count); ++i) {
        MeshData data = make_shape(static_cast<Shape>(i));
        ShapeMesh& m = meshes_[static_cast<std::size_t>(i)];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glGenBuffers(1, &m.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.index_count = static_cast<int>(data.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        const GLsizei stride = kInstanceFloats * sizeof(float);
        for (int col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(static_cast<unsigned>(2 + col));
            glVertexAttribPointer(
                static_cast<unsigned>(2 + col), 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(static_cast<std::size_t>(col * 4) * sizeof(float)));
            glVertexAttribDivisor(static_cast<unsigned>(2 + col), 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(16 * sizeof(float)));
        glVertexAttribDivisor(6, 1);
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(20 * sizeof(float)));
        glVertexAttribDivisor(7, 1);
    }
    glBindVertexArray(0);
    return true;
}

int GlMeshRenderer::draw(const ViewSetup& view, const SceneLighting& light,
                         std::vector<DrawInstance>& instances) {
    glViewport(0, 0, view.width, view.height);
    glClearColor(view.clear_colour.r, view.clear_colour.g, view.clear_colour.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (instances.empty()) return 0;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    mat4 vp = view.projection * view.view;
    glUniformMatrix4fv(loc_viewproj_, 1, GL_FALSE, &vp[0][0]);
    glUniform3fv(loc_light_dir_, 1, &light.direction[0]);
    glUniform3fv(loc_light_col_, 1, &light.colour[0]);
    glUniform3fv(loc_ambient_, 1, &light.ambient[0]);
    vec3 eye = vec3(glm::inverse(view.view)[3]);
    glUniform3fv(loc_eye_, 1, &eye[0]);
    glUniform3fv(loc_fog_colour_, 1, &view.clear_colour[0]);
    glUniform2f(loc_fog_range_, view.fog_start, view.fog_end);

    build_batches(instances, staging_, batches_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(float)),
                 staging_.data(), GL_STREAM_DRAW);
    int calls = 0;
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (const DrawBatch& b : batches_) {
        ShapeMesh& mesh = meshes_[static_cast<std::size_t>(b.shape)];
        glBindVertexArray(mesh.vao);
        // Translucent parts blend over what is drawn but hide nothing behind them.
        glDepthMask(b.translucent ? GL_FALSE : GL_TRUE);
        // Point this shape's instance attributes at its run of the buffer.
        std::size_t base = b.first * kInstanceFloats * sizeof(float);
        for (int col = 0; col < 4; ++col)
            glVertexAttribPointer(
                static_cast<unsigned>(2 + col), 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + static_cast<std::size_t>(col * 4) * sizeof(float)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + 16 * sizeof(float)));
        glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + 20 * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++calls;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    return calls;
}

}  // namespace zd::gfx
