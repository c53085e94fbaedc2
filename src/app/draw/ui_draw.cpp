#include "app/draw/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/paint/text_block.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_asset.h"
#include "engine/render/text_mesh.h"
#include "engine/trace/log.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/gui.h"

namespace zd::app {

namespace {

Colour tinted(const Colour& a, const Colour& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

paint::Rect to_rect(const ScreenRect& r) {
    return {r.x, r.y, r.w, r.h};
}

// Rounded rects and circles are drawn as antialiased shapes at the size they
// appear, not as their small sprite stretched: corners keep their shape on a
// square button and their edges stay smooth at any scale. False for other
// sprites, which are drawn from their pixels.
bool draw_as_shape(paint::Painter& p, const SpriteAsset& sprite, const paint::Rect& r,
                   const Colour& tint, bool whole) {
    if (r.w <= 0 || r.h <= 0) return true;
    Colour fill = tinted(sprite.colour, tint);
    bool backed = sprite.background.a > 0.001f;
    if (sprite.shape == SpriteShape::RoundedRect) {
        if (backed) p.fill_rect(r, tinted(sprite.background, tint));
        p.fill_rect(r, fill, std::clamp(sprite.radius, 0.0f, 0.5f) * std::min(r.w, r.h));
        return true;
    }
    if (sprite.shape == SpriteShape::Circle && whole) {
        if (backed) p.fill_rect(r, tinted(sprite.background, tint));
        // The circle fills its rect, so a wide rect shows an ellipse, as the sprite would.
        p.fill_ellipse(r, fill);
        return true;
    }
    return false;
}

constexpr std::uint64_t kKeepPictureFrames = 600;

// Writing on the world is drawn from glyphs made at sizes an eighth apart,
// scaled to the size it shows at: a sign the camera moves past would else
// have its glyphs made again at every pixel size it passes through, and fill
// the atlas.
float raster_size(float px) {
    constexpr float kFrom = 12, kStep = 1.125f;
    if (px <= kFrom) return px;
    return kFrom * std::pow(kStep, std::round(std::log(px / kFrom) / std::log(kStep)));
}

}  // namespace

UiPainter::UiPainter() {
    std::string file = paint::find_ui_font();
    if (file.empty())
        log_error("no TrueType font found (fonts-dejavu-core): the UI shows no text");
    else if (!font_.load_file(file))
        log_error("the UI font: " + font_.error());
    painter_.set_font(&font_);
}

paint::Image UiPainter::image_of(const SpriteAsset& sprite) {
    Picture& pic = pictures_[sprite.serial];
    if (pic.rgba.empty()) {
        // Clear pixels take the sprite's own colour: linear filtering then blends
        // an edge towards its fill, not towards black, and no dark rim shows.
        pic.rgba = sprite.pixels();
        auto channel = [](float v) {
            return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        const std::uint8_t fill[3] = {channel(sprite.colour.r), channel(sprite.colour.g),
                                      channel(sprite.colour.b)};
        for (std::size_t i = 0; i + 3 < pic.rgba.size(); i += 4)
            if (pic.rgba[i + 3] == 0) std::copy_n(fill, 3, &pic.rgba[i]);
    }
    pic.used = frame_;
    return {sprite.serial, sprite.width, sprite.height, pic.rgba.data()};
}

void UiPainter::draw_text(const UiDrawItem& item) {
    const paint::TextBlock block =
        paint::lay_out_text(font_, item.text, item.font_size > 0 ? item.font_size : 24,
                            to_rect(item.rect), static_cast<int>(item.align));
    const float size = block.px;
    // Light text gets a soft shadow so that it reads over a bright sky or lawn too.
    const Colour& tc = item.colour;
    bool shadow = 0.3f * tc.r + 0.59f * tc.g + 0.11f * tc.b > 0.6f && tc.a > 0.05f;
    Colour shadow_colour{0, 0, 0, std::clamp(tc.a, 0.0f, 1.0f) * 90.0f / 255.0f};
    float offset = std::max(1.0f, std::round(size / 22.0f));
    std::string_view text = item.text;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        const paint::TextLine& line = block.lines[i];
        std::string_view s = text.substr(line.begin, line.end - line.begin);
        const vec2 at = block.line_at[i];
        if (!s.empty()) {
            if (shadow) painter_.text(at + vec2(offset), s, size, shadow_colour);
            painter_.text(at, s, size, tc);
        }
    }
}

void UiPainter::draw(const UiDrawItem& item) {
    const ScreenRect& c = item.clip;
    bool clipped = c.w > 0 && c.h > 0;
    if (clipped) painter_.push_clip(to_rect(c));
    if (item.kind == UiDrawItem::Rect) {
        float fill = std::clamp(item.fill, 0.0f, 1.0f);
        paint::Rect r{item.rect.x, item.rect.y, item.rect.w * fill, item.rect.h};
        if (!item.sprite)
            painter_.fill_rect(r, item.colour);
        else if (!draw_as_shape(painter_, *item.sprite, r, item.colour, fill >= 1.0f))
            painter_.image(r, image_of(*item.sprite), {0, 0}, {fill, 1}, item.colour);
    } else if (!item.text.empty()) {
        draw_text(item);
    }
    if (clipped) painter_.pop_clip();
}

void UiPainter::draw_world_text(World& world) {
    const Camera* cam = active_camera(world);
    const Screen* screen = world.service<Screen>();
    if (!cam || !screen || screen->width <= 0 || screen->height <= 0) return;
    const float width = static_cast<float>(screen->width),
                height = static_cast<float>(screen->height);
    const mat4 to_clip = cam->projection_matrix(width / height) * cam->view_matrix();
    const vec3 eye = cam->object().position();
    auto depth_of = [&](vec3 p) {
        const vec4 c = to_clip * vec4(p, 1);
        return std::clamp(c.z / c.w, -1.0f, 1.0f);
    };
    for (TextMesh* t : world.find_components<TextMesh>()) {
        if (!t->active_and_enabled() || t->text.empty()) continue;
        const Object& o = t->object();
        const vec3 anchor = o.position();
        // One-sided, as a board is: from behind there is nothing to read.
        if (glm::dot(o.forward(), anchor - eye) <= 0) continue;
        auto at = place_text(*t, *cam, screen->width, screen->height);
        // Too small to read, or so close it would fill the screen.
        if (!at || at->height < 4 || at->height > height * 0.5f) continue;
        // A label on a badge is a control (a door's number to tap): it shows
        // over everything, as the rest of the UI does. Writing on the world
        // is tested against the scene a line's height nearer the eye than it
        // stands: the board it is on never hides it, a roof or a wall in front does.
        const bool control = t->backgroundColor.a > 0.001f;
        const float pull = std::max(0.0f, t->characterSize);
        auto depth_at = [&](vec3 p) {
            if (control) return paint::kFrontDepth;
            const vec3 to_eye = eye - p;
            const float d = glm::length(to_eye);
            return depth_of(d > pull ? p + to_eye * (pull / d) : eye);
        };
        const vec2 c = at->centre;
        const float h = at->height, w = at->width;
        if (control) {
            // The badge is drawn square to the screen: the labels that have
            // one are kept square to the camera.
            paint::Rect badge{c.x - w * 0.5f, c.y - h * 0.65f, w, h * 1.3f};
            paint::Rect drop = badge;
            drop.y += h * 0.08f;
            painter_.fill_rect(drop, {0, 0, 0, 70.0f / 255.0f}, h * 0.65f);
            painter_.fill_rect(badge, t->backgroundColor, h * 0.65f);
            float line = std::max(1.0f, h * 0.08f);
            paint::Rect ring{badge.x + line * 0.5f, badge.y + line * 0.5f, badge.w - line,
                             badge.h - line};
            painter_.stroke_rect(ring, {1, 1, 1, 230.0f / 255.0f}, h * 0.65f - line * 0.5f, line);
        }
        // The line lies on its object's plane, read along its right, centred
        // on its position: on a board seen at a slant it narrows with the board.
        const float size = paint::Painter::text_px(control ? h : raster_size(h));
        const float metres = std::max(0.0f, t->characterSize) / size;
        const float tw = font_.measure(t->text, size);
        const vec3 right = o.right() * metres, up = o.up() * metres;
        const vec3 top_left = anchor - right * (tw * 0.5f) + up * (size * 0.5f);
        painter_.placed_text(t->text, size, t->color, [&](vec2 local, vec3& out) {
            const vec3 p = top_left + right * local.x - up * local.y;
            const vec4 clip = to_clip * vec4(p, 1);
            if (clip.w <= cam->near * 0.5f) return false;
            out = {(clip.x / clip.w + 1) * 0.5f * width, (1 - clip.y / clip.w) * 0.5f * height,
                   depth_at(p)};
            return true;
        });
    }
}

void UiPainter::paint(World& world, int width, int height) {
    ++frame_;
    painter_.begin_frame(width, height);
    draw_world_text(world);
    for (const UiDrawItem& item : ui::collect_draw_list(world)) draw(item);
    if (Gui* gui = world.service<Gui>())
        for (const UiDrawItem& item : gui->commands()) draw(item);
    for (auto it = pictures_.begin(); it != pictures_.end();)
        it = frame_ - it->second.used > kKeepPictureFrames ? pictures_.erase(it) : std::next(it);
}

}  // namespace zd::app
