/*
 * Computes pictures from a shape, colours and a few parameters. sample gives the colour at one
 * point in unit coordinates, using small hit tests from which the icons are composed; pixels calls
 * it four times per pixel and keeps the averaged bytes in pixels_. from_pixels fills that same
 * buffer directly, so decoded and generated pictures are read the same way. Set the fields before
 * the first call to pixels, because later changes do not alter bytes already stored.
 */
#include "engine/render/sprite_asset.h"

#include <algorithm>
#include <cmath>

namespace zd {

namespace {

struct Named {
    const char* name;
    int value;
};

// The numbers are cast straight to SpriteShape and SpriteIcon, so they must follow the order of
// the enumerators. SpriteIcon::None, value 0, has no entry and cannot be chosen by name.
constexpr Named kShapes[] = {{"solid", 0}, {"rounded_rect", 1}, {"circle", 2}, {"icon", 3}, {"gradient", 4}, {"stripes", 5}};
constexpr Named kIcons[] = {{"lock", 1},       {"sound", 2},   {"sound_off", 3},  {"pause", 4}, {"play", 5},
                            {"arrow_left", 6}, {"arrow_right", 7}, {"arrow_up", 8}, {"arrow_down", 9},
                            {"check", 10},     {"cross", 11},  {"star", 12}, {"gear", 13},
                            {"picture", 14}, {"camera", 15}};

template <std::size_t N>
bool lookup(const Named (&table)[N], const std::string& name, int& out) {
    for (auto& t : table)
        if (name == t.name) {
            out = t.value;
            return true;
        }
    return false;
}

bool in_box(float u, float v, float x0, float y0, float x1, float y1) { return u >= x0 && u <= x1 && v >= y0 && v <= y1; }

bool in_circle(float u, float v, float cx, float cy, float r) {
    float dx = u - cx, dy = v - cy;
    return dx * dx + dy * dy <= r * r;
}

// Compares squared distances, which avoids a square root; both rims count as inside.
bool in_ring(float u, float v, float cx, float cy, float r0, float r1) {
    float dx = u - cx, dy = v - cy, d2 = dx * dx + dy * dy;
    return d2 >= r0 * r0 && d2 <= r1 * r1;
}

// Inside the triangle a, b, c (either winding).
bool in_triangle(float u, float v, vec2 a, vec2 b, vec2 c) {
    // The sign of this cross product tells on which side of the line p-q the point lies. Three
    // agreeing signs mean inside, and zero counts with either sign, so points on an edge are
    // inside.
    auto side = [&](vec2 p, vec2 q) { return (q.x - p.x) * (v - p.y) - (q.y - p.y) * (u - p.x); };
    float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

// Distance from p to the segment a-b.
float segment_distance(float u, float v, vec2 a, vec2 b) {
    vec2 p(u, v), ab = b - a;
    // t is the nearest point's place along the segment, clamped so that a point beyond an end is
    // measured to that end. a and b must differ, as their squared distance is the divisor.
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

// The box is the back of the speaker and the two triangles together form the cone. Box and cone
// overlap from u 0.28 to 0.3, so no seam shows.
bool speaker(float u, float v) {
    return in_box(u, v, 0.12f, 0.38f, 0.3f, 0.62f) || in_triangle(u, v, {0.28f, 0.38f}, {0.5f, 0.18f}, {0.5f, 0.82f}) ||
           in_triangle(u, v, {0.28f, 0.62f}, {0.28f, 0.38f}, {0.5f, 0.82f});
}

bool icon_hit(SpriteIcon icon, float u, float v) {
    switch (icon) {
        case SpriteIcon::None: return false;
        case SpriteIcon::Lock:
            // The shackle is the upper half of a ring. It reaches down to v 0.46, just past the
            // body's top at 0.45, which leaves no gap.
            return in_box(u, v, 0.2f, 0.45f, 0.8f, 0.9f) || (v <= 0.46f && in_ring(u, v, 0.5f, 0.46f, 0.14f, 0.23f));
        case SpriteIcon::Sound:
            return speaker(u, v) || (u > 0.55f && (in_ring(u, v, 0.5f, 0.5f, 0.16f, 0.22f) || in_ring(u, v, 0.5f, 0.5f, 0.3f, 0.36f)));
        case SpriteIcon::SoundOff:
            return speaker(u, v) || segment_distance(u, v, {0.6f, 0.36f}, {0.88f, 0.64f}) < 0.04f ||
                   segment_distance(u, v, {0.6f, 0.64f}, {0.88f, 0.36f}) < 0.04f;
        case SpriteIcon::Pause: return in_box(u, v, 0.25f, 0.2f, 0.42f, 0.8f) || in_box(u, v, 0.58f, 0.2f, 0.75f, 0.8f);
        case SpriteIcon::Play: return in_triangle(u, v, {0.28f, 0.18f}, {0.28f, 0.82f}, {0.82f, 0.5f});
        case SpriteIcon::ArrowRight:
            return in_box(u, v, 0.15f, 0.42f, 0.55f, 0.58f) || in_triangle(u, v, {0.5f, 0.2f}, {0.5f, 0.8f}, {0.85f, 0.5f});
        // The other arrows reuse the right one by mirroring or swapping coordinates. For ArrowUp
        // the tip at (0.85, 0.5) is hit when 1 - v is 0.85, so at v 0.15, near the top.
        case SpriteIcon::ArrowLeft: return icon_hit(SpriteIcon::ArrowRight, 1 - u, v);
        case SpriteIcon::ArrowDown: return icon_hit(SpriteIcon::ArrowRight, v, u);
        case SpriteIcon::ArrowUp: return icon_hit(SpriteIcon::ArrowRight, 1 - v, u);
        case SpriteIcon::Check:
            return segment_distance(u, v, {0.2f, 0.52f}, {0.42f, 0.74f}) < 0.07f ||
                   segment_distance(u, v, {0.42f, 0.74f}, {0.82f, 0.28f}) < 0.07f;
        case SpriteIcon::Cross:
            return segment_distance(u, v, {0.22f, 0.22f}, {0.78f, 0.78f}) < 0.07f ||
                   segment_distance(u, v, {0.22f, 0.78f}, {0.78f, 0.22f}) < 0.07f;
        case SpriteIcon::Star: {
            // Five points, alternating outer and inner radius; the fan of triangles covers it.
            vec2 c(0.5f, 0.53f);
            for (int k = 0; k < 10; ++k) {
                // v runs downwards, so -90 degrees is the top of the picture and k = 0 starts at
                // the upper outer point, (0.5, 0.11).
                float a0 = glm::radians(-90.0f + 36.0f * static_cast<float>(k));
                float a1 = glm::radians(-90.0f + 36.0f * static_cast<float>(k + 1));
                float r0 = k % 2 ? 0.18f : 0.42f, r1 = k % 2 ? 0.42f : 0.18f;
                if (in_triangle(u, v, c, c + r0 * vec2(std::cos(a0), std::sin(a0)), c + r1 * vec2(std::cos(a1), std::sin(a1))))
                    return true;
            }
            return false;
        }
        case SpriteIcon::Gear: {
            // A wheel with a hole and eight square teeth.
            float dx = u - 0.5f, dy = v - 0.5f, r = std::sqrt(dx * dx + dy * dy);
            if (r < 0.13f || r > 0.44f) return false;
            if (r <= 0.31f) return true;
            // Scales the angle to 0..8, one unit for a tooth and the gap after it; the first half
            // of each unit is the tooth. An angle of 10 degrees gives 4.22, a tooth, and 30
            // degrees gives 4.67, a gap.
            float turns = (std::atan2(dy, dx) + 3.14159265f) / (2 * 3.14159265f) * 8.0f;
            return turns - std::floor(turns) < 0.5f;
        }
        case SpriteIcon::Picture:
            // A framed picture of two hills under the sun.
            if (in_box(u, v, 0.12f, 0.2f, 0.88f, 0.8f) && !in_box(u, v, 0.19f, 0.27f, 0.81f, 0.73f)) return true;
            return in_circle(u, v, 0.66f, 0.41f, 0.07f) ||
                   in_triangle(u, v, {0.23f, 0.73f}, {0.42f, 0.44f}, {0.61f, 0.73f}) ||
                   in_triangle(u, v, {0.47f, 0.73f}, {0.62f, 0.53f}, {0.77f, 0.73f});
        case SpriteIcon::Camera: {
            // A body with a bump on top and a ringed lens; the ring and the flash are background.
            bool body = in_box(u, v, 0.16f, 0.34f, 0.84f, 0.78f) || in_box(u, v, 0.36f, 0.24f, 0.6f, 0.35f);
            if (!body || in_ring(u, v, 0.5f, 0.56f, 0.1f, 0.16f) || in_circle(u, v, 0.74f, 0.42f, 0.035f)) return false;
            return true;
        }
    }
    return false;
}

Colour mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::uint8_t to_byte(float x) { return static_cast<std::uint8_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

bool sprite_shape_from_name(const std::string& name, SpriteShape& out) {
    int v;
    if (!lookup(kShapes, name, v)) return false;
    out = static_cast<SpriteShape>(v);
    return true;
}

bool sprite_icon_from_name(const std::string& name, SpriteIcon& out) {
    int v;
    if (!lookup(kIcons, name, v)) return false;
    out = static_cast<SpriteIcon>(v);
    return true;
}

std::string sprite_icon_names() {
    std::string out;
    for (const Named& n : kIcons) out += (out.empty() ? "" : ", ") + std::string(n.name);
    return out;
}

Colour SpriteAsset::sample(float u, float v) const {
    switch (shape) {
        case SpriteShape::Solid: return colour;
        case SpriteShape::RoundedRect: {
            float w = static_cast<float>(width), h = static_cast<float>(height);
            // Works in pixels so that corners stay circular on sprites that are not square. The
            // point is compared with the nearest point of the rectangle inset by r: at 100 x 40
            // and radius 0.25, r is 10, so pixel (2, 2) is measured from (10, 10) and 128 > 100
            // makes it background. Capping radius at 0.5 keeps r from passing w - r or h - r,
            // which std::clamp requires.
            float r = std::clamp(radius, 0.0f, 0.5f) * std::min(w, h);
            float x = u * w, y = v * h;
            float cx = std::clamp(x, r, w - r), cy = std::clamp(y, r, h - r);
            float dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r ? colour : background;
        }
        case SpriteShape::Circle: return in_circle(u, v, 0.5f, 0.5f, 0.5f) ? colour : background;
        case SpriteShape::Icon:
            // Outside the disc the result is fully clear, whatever background holds.
            if (disc && !in_circle(u, v, 0.5f, 0.5f, 0.5f)) return Colour{0, 0, 0, 0};
            return icon_hit(icon, u, v) ? colour : background;
        case SpriteShape::Gradient: return mix(colour, colour2, std::clamp(vertical ? v : u, 0.0f, 1.0f));
        case SpriteShape::Stripes: {
            float a = glm::radians(stripe_angle);
            float d = u * static_cast<float>(width) * std::cos(a) + v * static_cast<float>(height) * std::sin(a);
            float w = std::max(stripe_width, 1.0f);
            // floor keeps the stripes even where d is negative. At width 8, d = 3 gives 0 and
            // colour, while d = -3 gives -1 and colour2; truncating would give 0 for both and
            // double the stripe at zero.
            return static_cast<long>(std::floor(d / w)) % 2 == 0 ? colour : colour2;
        }
    }
    return colour;
}

std::shared_ptr<SpriteAsset> SpriteAsset::from_pixels(int w, int h, std::vector<std::uint8_t> rgba) {
    auto s = std::make_shared<SpriteAsset>();
    s->width = w;
    s->height = h;
    s->colour = Colour{0.5f, 0.5f, 0.5f, 1};
    // A buffer of the wrong size is dropped (2 x 2 needs 16 bytes). pixels_ then stays empty, and
    // pixels() generates a plain grey picture from the colour set above.
    if (rgba.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) s->pixels_ = std::move(rgba);
    return s;
}

const std::vector<std::uint8_t>& SpriteAsset::pixels() const {
    // A filled buffer is returned as it is, which also protects decoded pictures from being
    // redrawn; a size without area gives an empty buffer.
    if (!pixels_.empty() || width <= 0 || height <= 0) return pixels_;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Four samples a pixel keep the edges of shapes and icons smooth.
    constexpr float kOffsets[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (auto& o : kOffsets) {
                Colour c = sample((static_cast<float>(x) + o[0]) / static_cast<float>(width),
                                  (static_cast<float>(y) + o[1]) / static_cast<float>(height));
                acc[0] += c.r, acc[1] += c.g, acc[2] += c.b, acc[3] += c.a;
            }
            // Writes red, green, blue, alpha in turn. If two of the four samples hit an opaque
            // colour and two a clear background, alpha averages 0.5 and is stored as 128.
            for (float a : acc) pixels_[i++] = to_byte(a / 4);
        }
    return pixels_;
}

}  // namespace zd
