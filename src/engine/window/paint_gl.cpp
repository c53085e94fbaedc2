/*
 * Uploads what the painter gathered for a frame and replays its command list in GL. init() must
 * succeed, with a context current, before draw() is called. draw() advances the frame counter,
 * brings the atlas texture up to date, finds or makes a texture for each large image, drops the
 * long unused ones, and only then sets state and issues the commands. One program and one vertex
 * layout serve atlas and large images alike; between commands only the bound texture and the size
 * that divides its pixel coordinates change.
 */
#include "engine/window/paint_gl.h"

#include <cstddef>
#include <vector>

#include "engine/window/gl.h"
#include "engine/window/shader.h"

namespace zd::gfx {
namespace {

// Positions come in target pixels with y down: on an 800 x 600 target, (200, 150) becomes (-0.5,
// 0.5). Texture coordinates come in texels, hence the division by u_tex_size. The flat clip
// rectangle is taken from one vertex of a triangle, not blended, so its vertices should carry the
// same one.
const char* kVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec4 a_clip;
layout(location = 4) in float a_depth;
uniform vec2 u_target;
uniform vec2 u_tex_size;
out vec2 v_uv;
out vec4 v_colour;
flat out vec4 v_clip;
void main() {
    v_uv = a_uv / u_tex_size;
    v_colour = a_colour;
    v_clip = a_clip;
    gl_Position = vec4(a_pos.x / u_target.x * 2.0 - 1.0, 1.0 - a_pos.y / u_target.y * 2.0, a_depth, 1.0);
}
)";

// The clip rectangle holds left, top, right, bottom, the last two exclusive. Fragment centres lie
// at halves, so a clip from x = 10 to 20 keeps columns 10 to 19.
const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
flat in vec4 v_clip;
uniform sampler2D u_tex;
uniform vec2 u_target;
out vec4 frag;
void main() {
    // The painter's y runs down from the top, GL's up from the bottom.
    vec2 p = vec2(gl_FragCoord.x, u_target.y - gl_FragCoord.y);
    if (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.z || p.y >= v_clip.w) discard;
    frag = v_colour * texture(u_tex, v_uv);
}
)";

// Acts on the texture bound at the time. The minifying filter has to be set: GL's default wants
// mipmaps, and only level 0 is uploaded here.
void set_sampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A texture of a picture too big for the atlas goes once it has not been
// drawn for this many frames.
constexpr std::uint64_t kKeepImageFrames = 120;

}  // namespace

// Needs the context that owns these objects to be current still. A painter whose init() failed
// holds only zeros and makes no GL call here.
GlPainter::~GlPainter() {
    for (auto& [key, t] : images_) glDeleteTextures(1, &t.id);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool GlPainter::init() {
    program_ = link_program(compile_shader(GL_VERTEX_SHADER, kVertex, "2D"),
                            compile_shader(GL_FRAGMENT_SHADER, kFragment, "2D"), "2D");
    // link_program() passes on a failed compile as 0 and frees the other stage, so this one test
    // covers both stages and the link.
    if (!program_) return false;
    loc_target_ = glGetUniformLocation(program_, "u_target");
    loc_tex_size_ = glGetUniformLocation(program_, "u_tex_size");
    loc_tex_ = glGetUniformLocation(program_, "u_tex");
    glGenVertexArrays(1, &vao_);
    // The vertex array records the attribute layout and the element buffer binding, but not the
    // plain GL_ARRAY_BUFFER binding, which is why draw() binds vbo_ again before filling it.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    using paint::Vertex;
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: 255 reaches the shader as 1.0, and the byte at the lowest address is red.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, clip)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, z)));
    glBindVertexArray(0);
    // Only the name and the sampling are set up here; upload_atlas() gives the texture its
    // storage.
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    set_sampling();
    return true;
}

void GlPainter::upload_atlas(paint::Atlas& atlas) {
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Set in case other code left a larger value: with 8, rows of an odd width would be read from
    // the wrong offsets.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int first = 0, end = 0;
    // Taken even when the whole atlas is about to be sent, in which case the range goes unused.
    atlas.take_dirty(first, end);
    if (atlas.generation() != atlas_generation_) {
        atlas_generation_ = atlas.generation();
        // A new generation may have another size, so the storage is made anew instead of being
        // written into.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width(), atlas.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, atlas.pixels().data());
    } else if (end > first) {
        // end is exclusive and rows go at full width. With first = 10 and a width of 1024, the
        // source starts 10 * 1024 * 4 = 40960 bytes in.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas.width(), end - first, GL_RGBA,
                        GL_UNSIGNED_BYTE,
                        atlas.pixels().data() + static_cast<std::size_t>(first) *
                                                    static_cast<std::size_t>(atlas.width()) * 4);
    }
}

// Pixels are read only when the key is not cached, so a picture whose content changes needs a new
// key to show it. image.rgba must hold width * height * 4 bytes without row padding.
unsigned GlPainter::texture_for(const paint::Image& image) {
    auto it = images_.find(image.key);
    if (it != images_.end()) {
        it->second.used = frame_;
        return it->second.id;
    }
    Texture t;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    set_sampling();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba);
    t.used = frame_;
    images_[image.key] = t;
    return t.id;
}

int GlPainter::draw(paint::Painter& painter) {
    ++frame_;
    paint::Atlas& atlas = painter.atlas();
    upload_atlas(atlas);
    // Maps image key to GL name for this frame. A command's nonzero texture is such a key, so its
    // picture must be among large_images(); a missing key would look up as 0.
    std::unordered_map<std::uint64_t, unsigned> textures;
    for (const paint::LargeImage& l : painter.large_images())
        textures[l.image.key] = texture_for(l.image);
    // Runs after texture_for() has stamped this frame's pictures, so none of those can go. One
    // last used in frame 100 survives frame 220 and is deleted in frame 221.
    for (auto it = images_.begin(); it != images_.end();) {
        if (frame_ - it->second.used > kKeepImageFrames) {
            glDeleteTextures(1, &it->second.id);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    // Comes after the clean-up so that unused textures age in frames that draw nothing, too.
    if (painter.indices().empty()) return 0;

    const int w = painter.target_width(), h = painter.target_height();
    glViewport(0, 0, w, h);
    // Tested against the scene just drawn, never written: the UI's depth is
    // the nearest there is, so only text standing in the world can be hidden.
    glEnable(GL_DEPTH_TEST);
    // a_depth reaches GL with w = 1, so -1 is the near plane. LEQUAL lets a fragment through that
    // ties with the scene.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is blended with straight alpha, but the alpha channel adds up coverage: 0.5 over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75, where a source factor of alpha would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(loc_target_, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(loc_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(painter.vertices().size() * sizeof(paint::Vertex)),
                 painter.vertices().data(), GL_STREAM_DRAW);
    // Goes to ebo_ through the vertex array bound above; that array must be bound first.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(painter.indices().size() * sizeof(std::uint32_t)),
                 painter.indices().data(), GL_STREAM_DRAW);
    int calls = 0;
    // The order of the commands is kept, since blending depends on what is already drawn.
    for (const paint::DrawCmd& c : painter.commands()) {
        if (c.count == 0) continue;
        if (c.texture == 0) {
            glBindTexture(GL_TEXTURE_2D, atlas_);
            glUniform2f(loc_tex_size_, static_cast<float>(atlas.width()),
                        static_cast<float>(atlas.height()));
        } else {
            glBindTexture(GL_TEXTURE_2D, textures[c.texture]);
            glUniform2f(loc_tex_size_, static_cast<float>(c.tex_w), static_cast<float>(c.tex_h));
        }
        // first counts indices while GL wants bytes: first = 6 becomes offset 24.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::size_t>(c.first) * sizeof(std::uint32_t)));
        ++calls;
    }
    // Unbound so that a later element buffer binding elsewhere does not change this vertex array.
    glBindVertexArray(0);
    glUseProgram(0);
    // As the scene expects them: its clear needs depth writes on.
    glDepthMask(GL_TRUE);
    // Only depth state, program and vertex array are put back; blending stays on and culling off
    // for whatever draws next.
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    return calls;
}

}  // namespace zd::gfx
