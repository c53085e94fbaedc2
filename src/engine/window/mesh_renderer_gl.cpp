/*
 * Uploads a fine and a coarse mesh for each shape once, then draws a frame's runs as instanced
 * calls with one shader program. init must succeed before draw, and the GL context must be current
 * for both and for destruction. A draw starts the timer, sets up the scene, sends the instance
 * data that is new, walks the runs in their given order and puts the GL state back for the UI. The
 * vertex arrays hold the mesh layout, while the instance pointers are set anew for each run.
 * Locals in draw mirror the culling, depth and blend state, so they must agree with what GL was
 * last told.
 */
#include "engine/window/mesh_renderer_gl.h"

#include <algorithm>
#include <string>

#include "engine/trace/log.h"
#include "engine/window/gl.h"
#include "engine/window/shader.h"

namespace zd::gfx {
namespace {

// Locations 0 and 1 come from the mesh buffer, 2 to 7 from the instance buffer; the matrix takes
// up four locations, 2 to 5, which is why the colour sits at 6. The inverse transpose keeps
// normals at right angles to the surface when a model is scaled unevenly. In shoulder, light of
// 1.35 is 0.6 over the knee and comes out near 0.75 + 0.3 * 0.865 = 1.01, while 0.5 passes
// unchanged.
const char* kVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;
layout(location = 6) in vec4 i_colour;
layout(location = 7) in float i_unlit;
uniform mat4 u_viewproj;
uniform vec3 u_eye;
uniform vec3 u_light_dir;
uniform vec3 u_light_colour;
uniform vec3 u_ambient;
// The colour as lit (or as given, unlit), how much of the haze it takes and
// its distance: the fewer values each pixel interpolates, the cheaper it is.
out vec4 v_colour;
out float v_haze;
out float v_distance;
// Light above about 0.75 rolls off towards 1.05 instead of clipping, so a
// sunlit lawn keeps its colour and its shading.
vec3 shoulder(vec3 x) {
    vec3 over = max(x - 0.75, 0.0);
    return min(x, vec3(0.75)) + 0.3 * (1.0 - exp(-over / 0.3));
}
void main() {
    mat3 nm = transpose(inverse(mat3(i_model)));
    vec3 n = normalize(nm * a_normal);
    // Lit at the corners: the faces of boxes and planes are flat, so that is
    // exact for them, and the round shapes are fine enough not to show it.
    // A software rasteriser spends most of a frame on each pixel's work.
    float ndl = dot(n, -u_light_dir);
    float diffuse = max(ndl, 0.0);
    // Half-Lambert keeps the turn into shade soft; a sky-to-ground ambient
    // gives the shaded side some shape instead of one flat tone.
    float soft = ndl * 0.5 + 0.5;
    vec3 ambient = u_ambient * mix(0.8, 1.1, n.y * 0.5 + 0.5);
    vec3 light = ambient + u_light_colour * (0.65 * diffuse + 0.25 * soft * soft);
    v_colour = vec4(mix(i_colour.rgb * shoulder(light), i_colour.rgb, i_unlit), i_colour.a);
    v_haze = 0.45 * (1.0 - i_unlit);  // unlit things (trails, signs) keep their colour
    vec4 world = i_model * vec4(a_pos, 1.0);
    v_distance = length(world.xyz - u_eye);
    gl_Position = u_viewproj * world;
}
)";

// Squaring the fog keeps near things clear: halfway through the range a lit surface takes 0.25 *
// 0.45, about 11 percent, of the fog colour, and at the far end 45 percent. Alpha is left alone.
const char* kFragment = R"(
in vec4 v_colour;
in float v_haze;
in float v_distance;
uniform vec3 u_fog_colour;
uniform vec2 u_fog_range;  // scale and offset: 0 where the haze starts, 1 where it is full
out vec4 frag;
void main() {
    // Far things fade a little towards the sky: depth on a flat-coloured world.
    float fog = clamp(v_distance * u_fog_range.x + u_fog_range.y, 0.0, 1.0);
    frag = vec4(mix(v_colour.rgb, u_fog_colour, fog * fog * v_haze), v_colour.a);
}
)";

// GPU timing: core in GL 3.3; on GLES 3.0 and WebGL 2 only through the
// disjoint timer query extension, whose results a disjoint event spoils.
bool timer_queries_available() {
#if defined(__EMSCRIPTEN__) || defined(ZD_GLES)
    // A core profile lists its extensions one at a time by index, so each name is compared whole.
    int n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (int i = 0; i < n; ++i) {
        const char* e =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<unsigned>(i)));
        if (e && (std::string(e) == "GL_EXT_disjoint_timer_query" ||
                  std::string(e) == "GL_EXT_disjoint_timer_query_webgl2"))
            return true;
    }
    return false;
#else
    return true;
#endif
}

// Triangles handed to a software rasteriser between flushes.
constexpr long kFlushTriangles = 8000;

#ifndef GL_TIME_ELAPSED
// The ES headers give this name with an EXT suffix only; the value is the same.
#define GL_TIME_ELAPSED 0x88BF
#endif

}  // namespace

// GL names start at 0 here, so a renderer whose init failed or never ran deletes nothing it did
// not create.
GlMeshRenderer::~GlMeshRenderer() {
    for (auto& lods : meshes_)
        for (auto& m : lods) {
            if (m.vao) glDeleteVertexArrays(1, &m.vao);
            if (m.vbo) glDeleteBuffers(1, &m.vbo);
            if (m.ebo) glDeleteBuffers(1, &m.ebo);
        }
    if (kept_vbo_) glDeleteBuffers(1, &kept_vbo_);
    if (frame_vbo_) glDeleteBuffers(1, &frame_vbo_);
    if (timer_) glDeleteQueries(static_cast<int>(queries_.size()), queries_.data());
    if (program_) glDeleteProgram(program_);
}

bool GlMeshRenderer::init() {
    program_ = link_program(compile_shader(GL_VERTEX_SHADER, kVertex, "mesh"),
                            compile_shader(GL_FRAGMENT_SHADER, kFragment, "mesh"), "mesh");
    // Leaves before any buffer is made, so a failed init has no meshes to draw with.
    if (!program_) return false;
    loc_viewproj_ = glGetUniformLocation(program_, "u_viewproj");
    loc_light_dir_ = glGetUniformLocation(program_, "u_light_dir");
    loc_light_col_ = glGetUniformLocation(program_, "u_light_colour");
    loc_ambient_ = glGetUniformLocation(program_, "u_ambient");
    loc_eye_ = glGetUniformLocation(program_, "u_eye");
    loc_fog_colour_ = glGetUniformLocation(program_, "u_fog_colour");
    loc_fog_range_ = glGetUniformLocation(program_, "u_fog_range");

    glGenBuffers(1, &kept_vbo_);
    glGenBuffers(1, &frame_vbo_);
    for (int i = 0; i < static_cast<int>(Shape::Count); ++i)
        for (int coarse = 0; coarse < 2; ++coarse) {
            // The second index picks the detail, 0 for fine and 1 for coarse; draw uses the same
            // order to look a mesh up.
            MeshData data = make_shape(static_cast<Shape>(i), coarse == 1);
            ShapeMesh& m = meshes_[static_cast<std::size_t>(i)][static_cast<std::size_t>(coarse)];
            glGenVertexArrays(1, &m.vao);
            glBindVertexArray(m.vao);
            glGenBuffers(1, &m.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                         data.vertices.data(), GL_STATIC_DRAW);
            // Each vertex is six floats, position then normal, so the normal starts 12 bytes into
            // a 24-byte stride.
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                  reinterpret_cast<void*>(3 * sizeof(float)));
            glGenBuffers(1, &m.ebo);
            // The vertex array bound above remembers this index buffer, so draw binds just the
            // vertex array to get both.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            m.index_count = static_cast<int>(data.indices.size());
            // The per-instance attributes: pointed at a run's place in a buffer by each draw.
            for (unsigned a = 2; a <= 7; ++a) {
                // A divisor of 1 steps the attribute once per instance instead of once per vertex.
                // Both settings are stored in the vertex array and need no repeating in draw.
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
        }
    // Unbound so that later buffer bindings elsewhere cannot alter the last mesh's vertex array.
    glBindVertexArray(0);
    timer_ = timer_queries_available();
    software_ = software_rasteriser();
    if (timer_) glGenQueries(static_cast<int>(queries_.size()), queries_.data());
    return true;
}

// Points attributes 2 to 7 at instance `first` of the buffer. The offset goes into the pointers
// because GL 3.3 and ES 3.0 have no draw call that takes a base instance. The pointers are stored
// in the bound vertex array, so the run's mesh must be bound first. With 21 floats an instance
// takes 84 bytes: for first = 10 the matrix starts at byte 840, its second column at 856, the
// colour at 904 and unlit at 920.
void GlMeshRenderer::point_instances(unsigned buffer, std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    const std::size_t base = first * kInstanceFloats * sizeof(float);
    for (int col = 0; col < 4; ++col)
        glVertexAttribPointer(
            static_cast<unsigned>(2 + col), 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + static_cast<std::size_t>(col * 4) * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + 16 * sizeof(float)));
    glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + 20 * sizeof(float)));
}

void GlMeshRenderer::begin_scene(const ViewSetup& view, const SceneLighting& light) {
    glViewport(0, 0, view.width, view.height);
    glClearColor(view.clear_colour.r, view.clear_colour.g, view.clear_colour.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Matches the culling flag draw starts from.
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // One winding serves the whole scene, since pack_instance has already undone the flip of
    // mirrored models.
    glFrontFace(front_faces_clockwise(view.view, view.projection) ? GL_CW : GL_CCW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    mat4 vp = view.projection * view.view;
    glUniformMatrix4fv(loc_viewproj_, 1, GL_FALSE, &vp[0][0]);
    glUniform3fv(loc_light_dir_, 1, &light.direction[0]);
    glUniform3fv(loc_light_col_, 1, &light.colour[0]);
    glUniform3fv(loc_ambient_, 1, &light.ambient[0]);
    // The last column of the inverted view matrix is the eye's place in the world.
    vec3 eye = vec3(glm::inverse(view.view)[3]);
    glUniform3fv(loc_eye_, 1, &eye[0]);
    // Fading towards the clear colour lets distant things melt into the background.
    glUniform3fv(loc_fog_colour_, 1, &view.clear_colour[0]);
    // Turns the two distances into the shader's scale and offset. From 60 to 1000 the scale is
    // 1/940, so a distance of 530 gives 470/940 = 0.5. The floor of 1 avoids dividing by zero or a
    // negative range when the end is not beyond the start.
    const float haze = 1.0f / std::max(view.fog_end - view.fog_start, 1.0f);
    glUniform2f(loc_fog_range_, haze, -view.fog_start * haze);
}

void GlMeshRenderer::end_scene() {
    // glClear obeys the depth mask: left off after a translucent last run, it would keep this
    // frame's depths into the next.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);  // as the UI drawn next expects
    glBindVertexArray(0);
    glUseProgram(0);
}

// Begins timing with the next of four queries taken in turn, after collecting what that query
// measured four draws ago.
void GlMeshRenderer::start_timer() {
    if (!timer_) return;
    // The oldest query's answer, when the GPU has it by now: a frame or two
    // late, but never waited for.
    unsigned& q = queries_[next_query_];
    if (query_used_[next_query_]) {
        int ready = 0;
        glGetQueryObjectiv(q, GL_QUERY_RESULT_AVAILABLE, &ready);
        // A result that is not ready is dropped, since the query is about to be used again;
        // gpu_ms_ then keeps its earlier value.
        if (ready) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
            gpu_ms_ = static_cast<float>(static_cast<double>(ns) / 1e6);
#ifdef GL_GPU_DISJOINT_EXT
            int disjoint = 0;
            // The clock was disturbed while measuring, so the time just stored is replaced by the
            // "not known" value.
            glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);
            if (disjoint) gpu_ms_ = -1;
#endif
        }
        query_used_[next_query_] = false;
    }
    glBeginQuery(GL_TIME_ELAPSED, q);
}

// Must follow start_timer in the same draw, as next_query_ still names the query begun there.
// Marking it used lets start_timer read it when its turn comes round.
void GlMeshRenderer::stop_timer() {
    if (!timer_) return;
    glEndQuery(GL_TIME_ELAPSED);
    query_used_[next_query_] = true;
    next_query_ = (next_query_ + 1) % queries_.size();
}

int GlMeshRenderer::draw(const ViewSetup& view, const SceneLighting& light, const DrawList& list) {
    start_timer();
    begin_scene(view, light);
    // Both versions start at 0, so a list must move its version on when it first gets kept
    // instances, or they are not sent.
    if (list.kept_version != kept_version_) {
        // Only when the layout of what stays put changed.
        glBindBuffer(GL_ARRAY_BUFFER, kept_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.kept.size() * sizeof(float)),
                     list.kept.data(), GL_STATIC_DRAW);
        kept_version_ = list.kept_version;
    }
    if (!list.frame.empty()) {
        // A fresh store each frame: the driver need not wait for last frame's draws.
        glBindBuffer(GL_ARRAY_BUFFER, frame_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.frame.size() * sizeof(float)),
                     list.frame.data(), GL_STREAM_DRAW);
    }
    int calls = 0;
    triangles_ = 0;
    int bound_mesh = -1;
    bool depth_writes = true, culling = false;
    long flush_due = kFlushTriangles;
    // These two calls bring GL in line with depth_writes = true, as begin_scene leaves blending
    // on.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (const DrawRun& run : list.runs) {
        // One number per shape and detail, so shape 3 coarse is 7; runs that share it in a row
        // skip the rebinding.
        const int mesh_index = static_cast<int>(run.shape) * 2 + (run.coarse ? 1 : 0);
        const ShapeMesh& mesh = meshes_[static_cast<std::size_t>(run.shape)][run.coarse ? 1 : 0];
        if (mesh_index != bound_mesh) {
            glBindVertexArray(mesh.vao);
            bound_mesh = mesh_index;
        }
        // The closed shapes' far sides are hidden by their near ones: leaving
        // them out halves what a software rasteriser sets up and fills. A
        // plane is seen from both sides.
        if (closed_shape(run.shape) != culling) {
            culling = !culling;
            if (culling)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        // Translucent parts blend over what is drawn but hide nothing behind
        // them; opaque ones need no blending, which a software rasteriser
        // pays for at every pixel.
        if (run.translucent == depth_writes) {
            // The two flags are equal exactly when the state is wrong for the run: translucent
            // with writes on, or opaque with writes off.
            depth_writes = !run.translucent;
            glDepthMask(depth_writes ? GL_TRUE : GL_FALSE);
            if (depth_writes)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
        }
        point_instances(run.kept ? kept_vbo_ : frame_vbo_, run.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(run.count));
        // A mesh of 36 indices drawn 100 times counts as 12 * 100 = 1200 triangles.
        const long triangles = static_cast<long>(mesh.index_count / 3) * run.count;
        triangles_ += triangles;
        ++calls;
        // A software rasteriser fills the tiles only once it is flushed, and
        // meanwhile the game's thread sets up the triangles alone: handing it
        // the frame in parts lets its threads fill one part while the next
        // is set up.
        flush_due -= triangles;
        // Checked after whole runs, so a large run is not split. Two runs of 5000 take the count
        // from 8000 to 3000 to -2000 and flush after the second; the excess is not carried over.
        if (software_ && flush_due <= 0) {
            glFlush();
            flush_due = kFlushTriangles;
        }
    }
    end_scene();
    stop_timer();
    return calls;
}

}  // namespace zd::gfx
