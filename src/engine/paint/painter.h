#pragma once
// The 2D painter: rounded rects, circles and rings, lines, triangles,
// pictures and text into one vertex and index list a frame, drawn with one
// texture atlas (glyphs and small pictures) and one shader. Shapes with
// curved or slanted edges get a one-pixel fringe fading to clear, which
// smooths their edges without multisampling. Clip rects travel with each
// vertex (the shader drops what falls outside), so they cost no draw call;
// only a picture too big for the atlas starts a draw call of its own.
//
// Coordinates are framebuffer pixels, origin top-left, y down. Every vertex
// also carries a depth for the scene's depth test: the UI's stands in front
// of everything, placed text where its placing puts it.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/paint/atlas.h"
#include "engine/paint/font.h"

namespace zd::paint {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// The depth of the UI: in front of all the scene (clip space, -1 near .. 1 far).
inline constexpr float kFrontDepth = -1.0f;

struct Vertex {
    float x, y;
    float z;     // clip-space depth, tested against the scene's
    float u, v;  // texels of the command's texture
    std::uint8_t rgba[4];
    float clip[4];  // x0 y0 x1 y1: pixels outside are dropped
};

// A run of indices drawn with one texture.
struct DrawCmd {
    std::uint32_t first = 0, count = 0;
    std::uint64_t texture = 0;  // 0: the atlas, else an image's key
    int tex_w = 0, tex_h = 0;
};

// A picture to draw: its pixels stay valid (and the same under the same key)
// while the frame is painted and drawn. key is never 0.
struct Image {
    std::uint64_t key = 0;
    int width = 0, height = 0;
    const std::uint8_t* rgba = nullptr;  // width * height * 4, rows top down
};

// A picture too big for the atlas, used this frame: the GL side makes (or
// keeps) a texture for it.
struct LargeImage {
    Image image;
};

class Painter {
  public:
    // Pictures up to this size in either direction share the atlas.
    static constexpr int kAtlasImageMax = 256;

    void set_font(const Font* font) { font_ = font; }
    const Font* font() const { return font_; }

    // Starts a frame of a width x height target: empties the lists, lets the
    // atlas drop what went unused.
    void begin_frame(int width, int height);

    // Clip rects nest: each one pushed is cut to the one around it.
    void push_clip(const Rect& r);
    void pop_clip();
    Rect clip() const;

    void fill_rect(const Rect& r, Colour c, float rounding = 0);
    void stroke_rect(const Rect& r, Colour c, float rounding, float thickness);
    // An ellipse filling r (a circle when r is square).
    void fill_ellipse(const Rect& r, Colour c);
    void fill_circle(vec2 centre, float radius, Colour c);
    void stroke_circle(vec2 centre, float radius, Colour c, float thickness);
    void line(vec2 a, vec2 b, Colour c, float thickness = 1);
    void triangle(vec2 a, vec2 b, vec2 c, Colour colour);
    // The part [uv0, uv1] (0..1) of image over r, tinted.
    void image(const Rect& r, const Image& img, vec2 uv0, vec2 uv1, Colour tint);
    // image over r with its border (texels of the image: left, top, right,
    // bottom) kept at its size and the middle stretched.
    void nine_slice(const Rect& r, const Image& img, const vec4& border, Colour tint);

    // The size text of px pixels is drawn at: whole pixels, so that glyphs
    // are drawn texel for pixel and stay sharp. Measure with this size.
    static float text_px(float px);
    // One line of text with the top of its line at top_left; returns its width.
    float text(vec2 top_left, std::string_view line, float px, Colour c);
    // Where a point of a line laid out from the origin (its own pixels, y
    // down) lands on the target: x, y in pixels and its depth. False drops
    // the glyph it belongs to (behind the eye).
    using PlaceFn = std::function<bool(vec2 local, vec3& on_target)>;
    // One line of text whose glyphs' corners are placed one by one (text on a
    // board in the world, seen at a slant); returns its width in its own pixels.
    float placed_text(std::string_view line, float px, Colour c, const PlaceFn& place);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<DrawCmd>& commands() const { return cmds_; }
    const std::vector<LargeImage>& large_images() const { return large_; }
    Atlas& atlas() { return atlas_; }
    const Atlas& atlas() const { return atlas_; }
    int target_width() const { return width_; }
    int target_height() const { return height_; }

  private:
    struct Glyph {
        AtlasPiece piece;
        int x0 = 0, y0 = 0;
        bool empty = true;
    };
    const Glyph* glyph(char32_t cp, float px);
    void use_texture(std::uint64_t texture, int w, int h);
    std::uint32_t vertex(vec2 p, vec2 uv, Colour c);
    std::uint32_t vertex(vec2 p, vec2 uv, const std::uint8_t* rgba);
    std::uint32_t vertex(vec3 p, vec2 uv, const std::uint8_t* rgba);
    // Calls emit(top_left, size, uv) for each glyph of line with its top at y 0
    // and its pen from x 0, in whole pixels.
    template <class Emit>
    void each_glyph(std::string_view line, float px, Emit&& emit);
    void quad(vec2 a, vec2 b, vec2 uv_a, vec2 uv_b, Colour c);
    bool outside(float x0, float y0, float x1, float y1) const;
    // The path (clockwise on the screen) as a filled shape with soft edges.
    void fill_path(Colour c);
    void stroke_path(Colour c, float thickness, bool closed);
    void path_rounded_rect(const Rect& r, float rounding);
    void path_ellipse(vec2 centre, vec2 radii);
    void set_clip_edges();
    void triangles(std::initializer_list<std::uint32_t> ix);

    const Font* font_ = nullptr;
    Atlas atlas_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<DrawCmd> cmds_;
    std::vector<LargeImage> large_;
    std::vector<Rect> clips_;
    float clip_edges_[4] = {0, 0, 0, 0};  // the innermost clip, as vertices carry it
    std::vector<vec2> path_;
    std::vector<vec2> normals_;
    std::vector<std::uint8_t> scratch_;
    int width_ = 0, height_ = 0;
};

}  // namespace zd::paint
