/*
 * Turns shapes, pictures and text into one vertex list, one index list and a list of draw
 * commands. After begin_frame(), a drawing call skips what lies outside the clip, picks a texture
 * with use_texture(), appends vertices and indices, and adds the number of indices to the last
 * command. Texture 0 is the atlas with its glyphs, small images and white spot for plain shapes,
 * so a new command starts only around large images. path_ and normals_ are scratch space that the
 * next shape overwrites.
 */
#include "engine/paint/painter.h"

#include <algorithm>
#include <cmath>

#include "engine/paint/utf8.h"

namespace zd::paint {

namespace {

constexpr float kPi = 3.14159265358979f;
// Curves are cut into straight pieces that stray at most this far from them.
constexpr float kCurveError = 0.25f;

std::uint8_t channel(float v) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, where cutting off would give 127.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Pieces for an arc of `angle` radians of radius r.
int arc_segments(float r, float angle) {
    // A radius within the error needs no curve, and leaving here keeps a zero radius out of the
    // division.
    if (r <= kCurveError) return 1;
    // A chord across step radians strays r * (1 - cos(step / 2)) from its arc, solved here for the
    // error. With r = 8 the step is about 0.5, so a quarter circle of 1.57 takes 4 pieces.
    float step = 2.0f * std::acos(1.0f - kCurveError / r);
    return std::clamp(static_cast<int>(std::ceil(angle / step)), 2, 64);
}

// px is cut to an integer, so it should come from text_px(). At 512 or less it stays far below bit
// 63, which image_key() sets to keep pictures and glyphs apart in the atlas.
std::uint64_t glyph_key(char32_t cp, float px) {
    return (static_cast<std::uint64_t>(px) << 32) | static_cast<std::uint64_t>(cp);
}
std::uint64_t image_key(std::uint64_t key) {
    return key | (std::uint64_t{1} << 63);
}

// Points on top of the one before (where two arcs of a pill meet) would
// give an edge without a direction.
void drop_repeats(std::vector<vec2>& path, bool closed) {
    auto same = [](vec2 a, vec2 b) {
        return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f;
    };
    path.erase(std::unique(path.begin(), path.end(), same), path.end());
    if (closed && path.size() > 1 && same(path.front(), path.back())) path.pop_back();
}

}  // namespace

void Painter::begin_frame(int width, int height) {
    width_ = width;
    height_ = height;
    vertices_.clear();
    indices_.clear();
    cmds_.clear();
    large_.clear();
    clips_.clear();
    // The whole screen is the bottom clip, and pop_clip() leaves it in place however often it is
    // called.
    clips_.push_back({0, 0, static_cast<float>(width), static_cast<float>(height)});
    set_clip_edges();
    // glyphs_ holds copies of atlas positions, which mean nothing after a clear, so both are
    // emptied together.
    if (atlas_.begin_frame()) glyphs_.clear();
}

// Stores left, top, right and bottom of the current clip for vertex() to copy. As the clip travels
// with the vertices, changing it needs no new draw command, but each change of clips_ has to be
// followed by this call.
void Painter::set_clip_edges() {
    Rect k = clip();
    clip_edges_[0] = k.x;
    clip_edges_[1] = k.y;
    clip_edges_[2] = k.x + k.w;
    clip_edges_[3] = k.y + k.h;
}

void Painter::triangles(std::initializer_list<std::uint32_t> ix) {
    for (std::uint32_t i : ix) indices_.push_back(i);
}

void Painter::push_clip(const Rect& r) {
    Rect o = clips_.empty() ? r : clips_.back();
    float x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
    float x1 = std::min(o.x + o.w, r.x + r.w), y1 = std::min(o.y + o.h, r.y + r.h);
    // Clips nest by intersection: 80 to 150 inside 0 to 100 leaves 80 to 100. Without overlap the
    // size stops at 0, and outside() then rejects everything.
    clips_.push_back({x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)});
    set_clip_edges();
}

void Painter::pop_clip() {
    if (clips_.size() > 1) clips_.pop_back();
    set_clip_edges();
}

Rect Painter::clip() const {
    return clips_.empty() ? Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)}
                          : clips_.back();
}

// Touching counts as outside: a shape that ends at x = 100 shows nothing in a clip that begins
// there.
bool Painter::outside(float x0, float y0, float x1, float y1) const {
    Rect c = clip();
    return c.w <= 0 || c.h <= 0 || x1 <= c.x || y1 <= c.y || x0 >= c.x + c.w || y0 >= c.y + c.h;
}

// Has to run before indices are added, since drawing code raises cmds_.back().count and first is
// taken from the present end of indices_. A last command that never got an index is dropped, not
// left as an empty draw.
void Painter::use_texture(std::uint64_t texture, int w, int h) {
    if (!cmds_.empty() && cmds_.back().texture == texture) return;
    if (!cmds_.empty() && cmds_.back().count == 0) cmds_.pop_back();
    DrawCmd c;
    c.first = static_cast<std::uint32_t>(indices_.size());
    c.texture = texture;
    c.tex_w = w;
    c.tex_h = h;
    cmds_.push_back(c);
}

std::uint32_t Painter::vertex(vec2 p, vec2 uv, const std::uint8_t* rgba) {
    return vertex(vec3(p, kFrontDepth), uv, rgba);
}

std::uint32_t Painter::vertex(vec3 p, vec2 uv, const std::uint8_t* rgba) {
    Vertex& v = vertices_.emplace_back();
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.u = uv.x;
    v.v = uv.y;
    std::copy_n(rgba, 4, v.rgba);
    std::copy_n(clip_edges_, 4, v.clip);
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

std::uint32_t Painter::vertex(vec2 p, vec2 uv, Colour c) {
    const std::uint8_t rgba[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    return vertex(p, uv, rgba);
}

void Painter::quad(vec2 a, vec2 b, vec2 uv_a, vec2 uv_b, Colour c) {
    const std::uint8_t rgba[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    std::uint32_t i = vertex(a, uv_a, rgba);
    vertex({b.x, a.y}, {uv_b.x, uv_a.y}, rgba);
    vertex(b, uv_b, rgba);
    vertex({a.x, b.y}, {uv_a.x, uv_b.y}, rgba);
    // Both triangles share the diagonal from a to b. i is enough to name all four corners because
    // vertex() appends in sequence.
    triangles({i, i + 1, i + 2, i, i + 2, i + 3});
    cmds_.back().count += 6;
}

// Fills path_ with solid colour and gives it a one-pixel fade centred on the outline, which
// smooths the edge.
void Painter::fill_path(Colour c) {
    drop_repeats(path_, true);
    const std::size_t n = path_.size();
    if (n < 3 || c.a <= 0) return;
    use_texture(0, atlas_.width(), atlas_.height());
    // Clockwise on the screen (y down) has a positive area; the other way
    // round the normals turn inwards.
    float area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const vec2& p = path_[i];
        const vec2& q = path_[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    // The corners (0, 0), (1, 0), (1, 1), (0, 1) sum to 2, so side is 1 and the top edge's normal
    // is (0, -1), up and out of the shape.
    const float side = area >= 0 ? 1.0f : -1.0f;
    normals_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        vec2 d = path_[(i + 1) % n] - path_[i];
        float len = glm::length(d);
        normals_[i] = len > 0 ? side * vec2(d.y, -d.x) / len : vec2(0);
    }
    const vec2 white{atlas_.white_u(), atlas_.white_v()};
    const std::uint8_t solid[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    const std::uint8_t clear[4] = {solid[0], solid[1], solid[2], 0};
    const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The corner's offset: the mean of its edges' normals, lengthened so
        // that both edges move half a pixel.
        vec2 m = (normals_[(i + n - 1) % n] + normals_[i]) * 0.5f;
        // At a square's top-left corner the mean (-0.5, -0.5) has d2 = 0.5, so it doubles and is
        // then halved: half a pixel along both axes. The floor of 0.25 holds a very sharp corner's
        // offset to one pixel. A mean near zero, from edges that fold back, is not lengthened.
        float d2 = glm::dot(m, m);
        if (d2 > 1e-6f) m *= 1.0f / std::max(d2, 0.25f);
        m *= 0.5f;
        // Vertices go in pairs, solid inside at base + 2 * i and clear outside right after it; the
        // index loops below count on that order.
        vertex(path_[i] - m, white, solid);
        vertex(path_[i] + m, white, clear);
    }
    auto& cmd = cmds_.back();
    // A fan from the first corner covers a convex shape, which is what the callers build. The ring
    // of quads after it makes the fade. A square comes to 2 * 3 + 4 * 6 = 30 indices.
    for (std::uint32_t i = 2; i < n; ++i) triangles({base, base + (i - 1) * 2, base + i * 2});
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t j = (i + 1) % static_cast<std::uint32_t>(n);
        std::uint32_t ii = base + i * 2, jj = base + j * 2;
        triangles({ii, jj, jj + 1, ii, jj + 1, ii + 1});
    }
    cmd.count += static_cast<std::uint32_t>((n - 2) * 3 + n * 6);
}

// Draws path_ as a band with four vertices across at each point: clear, solid, solid, clear.
void Painter::stroke_path(Colour c, float thickness, bool closed) {
    drop_repeats(path_, closed);
    const std::size_t n = path_.size();
    if (n < 2 || c.a <= 0 || thickness <= 0) return;
    use_texture(0, atlas_.width(), atlas_.height());
    // A line thinner than a pixel is drawn a pixel wide and fainter.
    if (thickness < 1) c.a *= thickness;
    // The fade is centred on the nominal edge: for a thickness of 3, half is 1, so the line is
    // solid up to 1 and gone at 2, with the middle of the fade at 1.5. At a thickness of 1 or less
    // the solid part has no width.
    const float half = std::max(thickness * 0.5f - 0.5f, 0.0f);
    const std::size_t edges = closed ? n : n - 1;
    normals_.resize(n);
    for (std::size_t i = 0; i < edges; ++i) {
        vec2 d = path_[(i + 1) % n] - path_[i];
        float len = glm::length(d);
        normals_[i] = len > 0 ? vec2(d.y, -d.x) / len : vec2(0);
    }
    // An open path has one edge fewer than points, so the last point borrows the last edge's
    // normal. Both ends are cut square, with no fade beyond them.
    if (!closed) normals_[n - 1] = normals_[n - 2];
    const vec2 white{atlas_.white_u(), atlas_.white_v()};
    const std::uint8_t solid[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    const std::uint8_t clear[4] = {solid[0], solid[1], solid[2], 0};
    const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
    for (std::size_t i = 0; i < n; ++i) {
        vec2 m;
        if (!closed && (i == 0 || i == n - 1)) {
            m = normals_[i];
        } else {
            m = (normals_[(i + n - 1) % n] + normals_[i]) * 0.5f;
            float d2 = glm::dot(m, m);
            if (d2 > 1e-6f) m *= 1.0f / std::max(d2, 0.25f);
        }
        vertex(path_[i] + m * (half + 1), white, clear);
        vertex(path_[i] + m * half, white, solid);
        vertex(path_[i] - m * half, white, solid);
        vertex(path_[i] - m * (half + 1), white, clear);
    }
    auto& cmd = cmds_.back();
    for (std::uint32_t i = 0; i < edges; ++i) {
        std::uint32_t a = base + i * 4;
        std::uint32_t b = base + ((i + 1) % static_cast<std::uint32_t>(n)) * 4;
        // Three strips side by side, two triangles each, make 18 indices an edge. On a closed path
        // the modulo above ties the last edge to the first point.
        for (std::uint32_t k = 0; k < 3; ++k)
            triangles({a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1});
        cmd.count += 18;
    }
}

void Painter::path_rounded_rect(const Rect& r, float rounding) {
    path_.clear();
    // At most half the shorter side, so 50 on a 100 x 20 rect becomes 10 and makes a pill. Callers
    // turn away negative sizes first, which would put the upper bound below 0.
    rounding = std::clamp(rounding, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (rounding < 0.5f) {
        path_ = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        return;
    }
    const int seg = arc_segments(rounding, kPi * 0.5f);
    const vec2 centres[4] = {{r.x + rounding, r.y + rounding},
                             {r.x + r.w - rounding, r.y + rounding},
                             {r.x + r.w - rounding, r.y + r.h - rounding},
                             {r.x + rounding, r.y + r.h - rounding}};
    for (int corner = 0; corner < 4; ++corner) {
        // Top-left from 180 degrees, then on clockwise on the screen.
        float start = kPi * (1.0f + 0.5f * static_cast<float>(corner));
        // Both ends of each quarter are included, and the straight sides come from joining one
        // arc's end to the next one's start. Rounding 8 gives 5 points a corner, 20 in all.
        for (int i = 0; i <= seg; ++i) {
            float t = start + kPi * 0.5f * static_cast<float>(i) / static_cast<float>(seg);
            path_.push_back(centres[corner] + rounding * vec2(std::cos(t), std::sin(t)));
        }
    }
}

void Painter::path_ellipse(vec2 centre, vec2 radii) {
    path_.clear();
    // The larger radius sets the count. The loop stops short of a full turn because the closed
    // path returns to its first point by itself; a circle of radius 8 gets 16 points.
    int seg = 4 * arc_segments(std::max(radii.x, radii.y), kPi * 0.5f);
    for (int i = 0; i < seg; ++i) {
        float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(seg);
        path_.push_back(centre + radii * vec2(std::cos(t), std::sin(t)));
    }
}

void Painter::fill_rect(const Rect& r, Colour c, float rounding) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0 || outside(r.x, r.y, r.x + r.w, r.y + r.h)) return;
    if (rounding < 0.5f) {
        // Square corners on pixel edges: hard edges, as sharp as a scissor.
        use_texture(0, atlas_.width(), atlas_.height());
        vec2 w{atlas_.white_u(), atlas_.white_v()};
        quad({r.x, r.y}, {r.x + r.w, r.y + r.h}, w, w, c);
        return;
    }
    path_rounded_rect(r, rounding);
    fill_path(c);
}

void Painter::stroke_rect(const Rect& r, Colour c, float rounding, float thickness) {
    // The stroke is centred on the rect's outline, so part of it falls outside r and the test box
    // has to be larger.
    float t = thickness;
    if (r.w <= 0 || r.h <= 0 || outside(r.x - t, r.y - t, r.x + r.w + t, r.y + r.h + t)) return;
    path_rounded_rect(r, rounding);
    stroke_path(c, thickness, true);
}

void Painter::fill_ellipse(const Rect& r, Colour c) {
    if (r.w <= 0 || r.h <= 0 || outside(r.x, r.y, r.x + r.w, r.y + r.h)) return;
    path_ellipse({r.x + r.w * 0.5f, r.y + r.h * 0.5f}, {r.w * 0.5f, r.h * 0.5f});
    fill_path(c);
}

void Painter::fill_circle(vec2 centre, float radius, Colour c) {
    fill_ellipse({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, c);
}

void Painter::stroke_circle(vec2 centre, float radius, Colour c, float thickness) {
    float e = radius + thickness;
    if (radius <= 0 || outside(centre.x - e, centre.y - e, centre.x + e, centre.y + e)) return;
    path_ellipse(centre, {radius, radius});
    stroke_path(c, thickness, true);
}

void Painter::line(vec2 a, vec2 b, Colour c, float thickness) {
    // The stroke reaches past its centre line: at thickness 4 it turns clear 2.5 pixels away,
    // within the 5 allowed here.
    float e = thickness + 1;
    if (outside(std::min(a.x, b.x) - e, std::min(a.y, b.y) - e, std::max(a.x, b.x) + e,
                std::max(a.y, b.y) + e))
        return;
    path_ = {a, b};
    stroke_path(c, thickness, false);
}

void Painter::triangle(vec2 a, vec2 b, vec2 c, Colour colour) {
    if (outside(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                std::max({a.y, b.y, c.y})))
        return;
    path_ = {a, b, c};
    fill_path(colour);
}

void Painter::image(const Rect& r, const Image& img, vec2 uv0, vec2 uv1, Colour tint) {
    if (r.w <= 0 || r.h <= 0 || img.width <= 0 || img.height <= 0 || !img.rgba ||
        outside(r.x, r.y, r.x + r.w, r.y + r.h))
        return;
    vec2 size{static_cast<float>(img.width), static_cast<float>(img.height)};
    if (img.width <= kAtlasImageMax && img.height <= kAtlasImageMax) {
        const std::uint64_t key = image_key(img.key);
        const AtlasPiece* p = atlas_.find(key);
        // Pixels are copied on a key's first use. While the atlas keeps the piece img.rgba is not
        // copied again, so changed pixels need a new key to show.
        if (!p) {
            p = atlas_.add(key, img.width, img.height);
            if (!p) return;  // the atlas is full: cleared next frame
            atlas_.put(*p, img.rgba);
        }
        use_texture(0, atlas_.width(), atlas_.height());
        // Texture coordinates are in texels: a 32-wide image at x = 101 with uv0.x = 0.5 starts at
        // 101 + 16 = 117.
        vec2 at{static_cast<float>(p->x), static_cast<float>(p->y)};
        quad({r.x, r.y}, {r.x + r.w, r.y + r.h}, at + uv0 * size, at + uv1 * size, tint);
        return;
    }
    // Too big for the atlas, so the image is a texture of its own under its key, which must not be
    // 0, the atlas's number. large_ lists it once a frame however often it is drawn.
    if (std::none_of(large_.begin(), large_.end(),
                     [&](const LargeImage& l) { return l.image.key == img.key; }))
        large_.push_back({img});
    use_texture(img.key, img.width, img.height);
    quad({r.x, r.y}, {r.x + r.w, r.y + r.h}, uv0 * size, uv1 * size, tint);
}

void Painter::nine_slice(const Rect& r, const Image& img, const vec4& border, Colour tint) {
    if (img.width <= 0 || img.height <= 0) return;
    const float iw = static_cast<float>(img.width), ih = static_cast<float>(img.height);
    // Borders wider than the rect share it.
    float sx = std::min(1.0f, r.w / std::max(border.x + border.z, 1e-3f));
    float sy = std::min(1.0f, r.h / std::max(border.y + border.w, 1e-3f));
    // border is left, top, right, bottom in image pixels. With 20 + 20 on a rect at x = 0 and 30
    // wide, sx is 0.75 and xs is 0, 15, 15, 30; the empty middle column is skipped below. us and
    // vs keep the full borders, so corners shrink and are not cut.
    const float xs[4] = {r.x, r.x + border.x * sx, r.x + r.w - border.z * sx, r.x + r.w};
    const float ys[4] = {r.y, r.y + border.y * sy, r.y + r.h - border.w * sy, r.y + r.h};
    const float us[4] = {0, border.x / iw, 1 - border.z / iw, 1};
    const float vs[4] = {0, border.y / ih, 1 - border.w / ih, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                image({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, img, {us[i], vs[j]},
                      {us[i + 1], vs[j + 1]}, tint);
}

// Whole sizes let nearby sizes share glyphs and match the integer in glyph_key(): 13.4 gives 13
// and 600 gives 512.
float Painter::text_px(float px) {
    return std::clamp(std::round(px), 4.0f, 512.0f);
}

// Returns the cached glyph, or rasterises and packs it. nullptr means the atlas had no room; a new
// glyph is then not cached, so its next use tries again. One without texels, such as a space, is
// cached but takes no room in the atlas.
const Painter::Glyph* Painter::glyph(char32_t cp, float px) {
    const std::uint64_t key = glyph_key(cp, px);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) {
        // Noted as used, so that the atlas keeps it.
        if (!it->second.empty && !atlas_.find(key)) return nullptr;
        return &it->second;
    }
    GlyphBitmap bm = font_->rasterise(cp, px);
    Glyph g;
    g.x0 = bm.x0;
    g.y0 = bm.y0;
    if (bm.w > 0 && bm.h > 0) {
        const AtlasPiece* p = atlas_.add(key, bm.w, bm.h);
        if (!p) return nullptr;
        atlas_.put_alpha(*p, bm.alpha.data(), bm.w);
        g.piece = *p;
        g.empty = false;
    }
    return &(glyphs_[key] = g);
}

// Walks the line and hands emit each visible glyph's top-left corner, its size and its first atlas
// texel. Positions count from the line's own top left, so the caller decides where the line goes.
template <class Emit>
void Painter::each_glyph(std::string_view line, float px, Emit&& emit) {
    const float baseline = font_->ascent(px);
    float pen = 0;
    char32_t prev = 0;
    for (std::size_t i = 0; i < line.size();) {
        char32_t cp = font_->drawable(next_code_point(line, i));
        if (cp == '\n') continue;
        if (prev) pen += font_->kerning(prev, cp, px);
        prev = cp;
        const Glyph* g = glyph(cp, px);
        if (g && !g->empty) {
            // Whole pixels: the glyph's texels land on pixels one to one.
            vec2 a{std::round(pen) + static_cast<float>(g->x0),
                   baseline + static_cast<float>(g->y0)};
            vec2 size{static_cast<float>(g->piece.w), static_cast<float>(g->piece.h)};
            vec2 uv{static_cast<float>(g->piece.x), static_cast<float>(g->piece.y)};
            emit(a, size, uv);
        }
        // pen keeps its fraction and is rounded only for placing, so errors do not add up:
        // advances of 7.4 land at 0, 7 and 15. A glyph that found no room still moves the pen,
        // which keeps the rest in place.
        pen += font_->advance(cp, px);
    }
}

float Painter::text(vec2 top_left, std::string_view line, float px, Colour c) {
    if (!font_ || !font_->loaded() || line.empty()) return 0;
    px = text_px(px);
    const float width = font_->measure(line, px);
    // The width is returned even when nothing is drawn, so a caller's layout does not shift with
    // visibility.
    if (c.a <= 0 || outside(top_left.x, top_left.y, top_left.x + width, top_left.y + px))
        return width;
    use_texture(0, atlas_.width(), atlas_.height());
    // The origin is rounded like the pen, or a fractional position would blur every glyph.
    const vec2 origin{std::round(top_left.x), std::round(top_left.y)};
    each_glyph(line, px, [&](vec2 a, vec2 size, vec2 uv) {
        a += origin;
        if (!outside(a.x, a.y, a.x + size.x, a.y + size.y)) quad(a, a + size, uv, uv + size, c);
    });
    return width;
}

// Like text(), but each glyph corner goes through place, which turns a point on the flat line into
// a position with depth. The line as a whole is not tested against the clip, since where it lands
// is known only glyph by glyph.
float Painter::placed_text(std::string_view line, float px, Colour c, const PlaceFn& place) {
    if (!font_ || !font_->loaded() || line.empty()) return 0;
    px = text_px(px);
    const float width = font_->measure(line, px);
    if (c.a <= 0) return width;
    use_texture(0, atlas_.width(), atlas_.height());
    const std::uint8_t rgba[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    each_glyph(line, px, [&](vec2 a, vec2 size, vec2 uv) {
        const vec2 corner[4] = {a, {a.x + size.x, a.y}, a + size, {a.x, a.y + size.y}};
        const vec2 tex[4] = {uv, {uv.x + size.x, uv.y}, uv + size, {uv.x, uv.y + size.y}};
        vec3 at[4];
        // One refused corner drops the whole glyph, before any of its vertices are written.
        for (int k = 0; k < 4; ++k)
            if (!place(corner[k], at[k])) return;
        // A placed glyph may be turned or skewed, so the clip test uses the box round all four
        // corners.
        float x0 = at[0].x, y0 = at[0].y, x1 = x0, y1 = y0;
        for (const vec3& p : at) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (outside(x0, y0, x1, y1)) return;
        std::uint32_t i = vertex(at[0], tex[0], rgba);
        for (int k = 1; k < 4; ++k) vertex(at[k], tex[k], rgba);
        triangles({i, i + 1, i + 2, i, i + 2, i + 3});
        cmds_.back().count += 6;
    });
    return width;
}

}  // namespace zd::paint
