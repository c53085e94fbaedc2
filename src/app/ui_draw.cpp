#include "app/ui_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/object/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_asset.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/gui.h"
#include "engine/window/gl.h"

namespace zd::app {

namespace {

ImU32 to_imgui(const Colour& c) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Where along a span of `length` a piece of `size` starts: 0 start, 1 centre, 2 end.
float place(float start, float length, float size, int where) {
    return where == 0 ? start : where == 1 ? start + (length - size) * 0.5f : start + length - size;
}

struct TextLine {
    const char* begin;
    const char* end;
};

// The text broken at newlines and, with wrap > 0, between words so that no
// line is wider than wrap; spaces at a break are dropped.
std::vector<TextLine> break_lines(const ImFont& font, float size, const std::string& text,
                                  float wrap) {
    std::vector<TextLine> lines;
    const char* s = text.c_str();
    const char* end = s + text.size();
    const float scale = size / font.FontSize;
    for (;;) {
        const char* eol =
            static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
        if (!eol) eol = end;
        const char* p = s;
        do {
            const char* brk = wrap > 0 ? font.CalcWordWrapPositionA(scale, p, eol, wrap) : eol;
            if (brk <= p && p < eol) {
                // Not even one character fits: give it a line of its own.
                brk = p + 1;
                while (brk < eol && (static_cast<unsigned char>(*brk) & 0xC0) == 0x80) ++brk;
            }
            const char* line_end = brk;
            while (line_end > p && line_end[-1] == ' ') --line_end;
            lines.push_back({p, line_end});
            p = brk;
            while (p < eol && *p == ' ') ++p;
        } while (p < eol);
        if (eol == end) break;
        s = eol + 1;
    }
    return lines;
}

Colour tinted(const Colour& a, const Colour& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Rounded rects and circles are drawn as antialiased shapes at the size they
// appear, not as their small sprite stretched: corners keep their shape on a
// square button and their edges stay smooth at any scale. False for other
// sprites, which are drawn from their pixels.
bool draw_as_shape(ImDrawList* dl, const SpriteAsset& sprite, ImVec2 a, ImVec2 b,
                   const Colour& tint, bool whole) {
    float w = b.x - a.x, h = b.y - a.y;
    if (w <= 0 || h <= 0) return true;
    ImU32 fill = to_imgui(tinted(sprite.colour, tint));
    bool backed = sprite.background.a > 0.001f;
    if (sprite.shape == SpriteShape::RoundedRect) {
        if (backed) dl->AddRectFilled(a, b, to_imgui(tinted(sprite.background, tint)));
        float rounding = std::clamp(sprite.radius, 0.0f, 0.5f) * std::min(w, h);
        dl->AddRectFilled(a, b, fill, rounding);
        return true;
    }
    if (sprite.shape == SpriteShape::Circle && whole) {
        if (backed) dl->AddRectFilled(a, b, to_imgui(tinted(sprite.background, tint)));
        // The circle fills its rect, so a wide rect shows an ellipse, as the sprite would.
        ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
        int segments = std::clamp(static_cast<int>(std::max(w, h) * 0.5f), 24, 128);
        dl->PathClear();
        for (int i = 0; i < segments; ++i) {
            float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
            dl->PathLineTo({c.x + std::cos(t) * w * 0.5f, c.y + std::sin(t) * h * 0.5f});
        }
        dl->PathFillConvex(fill);
        return true;
    }
    return false;
}

}  // namespace

UiPainter::~UiPainter() {
    for (auto& [sprite, tex] : textures_) glDeleteTextures(1, &tex.id);
}

unsigned UiPainter::texture_for(const SpriteAsset& sprite) {
    auto it = textures_.find(&sprite);
    if (it != textures_.end() && it->second.serial == sprite.serial) return it->second.id;
    if (it != textures_.end()) {
        // A new sprite where a freed one lived: its picture, not the old one's.
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
    // Clear pixels take the sprite's own colour: linear filtering then blends
    // an edge towards its fill, not towards black, and no dark rim shows.
    std::vector<std::uint8_t> px = sprite.pixels();
    auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    const std::uint8_t fill[3] = {channel(sprite.colour.r), channel(sprite.colour.g),
                                  channel(sprite.colour.b)};
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i + 3] == 0) std::copy_n(fill, 3, &px[i]);
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sprite.width, sprite.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, px.data());
    textures_[&sprite] = {tex, sprite.serial};
    return tex;
}

void UiPainter::draw(const UiDrawItem& item) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // The UI is laid out in framebuffer pixels; ImGui draws in window points,
    // which are fewer on a high-density screen.
    ImVec2 fb = ImGui::GetIO().DisplayFramebufferScale;
    const float k = fb.x > 0 ? 1.0f / fb.x : 1.0f;
    auto points = [k](const ScreenRect& p) {
        return ScreenRect{p.x * k, p.y * k, p.w * k, p.h * k};
    };
    const ScreenRect c = points(item.clip);
    bool clipped = c.w > 0 && c.h > 0;
    if (clipped) dl->PushClipRect({c.x, c.y}, {c.x + c.w, c.y + c.h}, true);
    const ScreenRect r = points(item.rect);
    if (item.kind == UiDrawItem::Rect) {
        float fill = std::clamp(item.fill, 0.0f, 1.0f);
        ImVec2 a{r.x, r.y}, b{r.x + r.w * fill, r.y + r.h};
        if (item.sprite) {
            if (!draw_as_shape(dl, *item.sprite, a, b, item.colour, fill >= 1.0f)) {
                auto tex = static_cast<ImTextureID>(reinterpret_cast<void*>(
                    static_cast<std::uintptr_t>(texture_for(*item.sprite))));
                dl->AddImage(tex, a, b, {0, 0}, {fill, 1}, to_imgui(item.colour));
            }
        } else {
            dl->AddRectFilled(a, b, to_imgui(item.colour));
        }
    } else if (!item.text.empty()) {
        float pixels = item.font_size > 0 ? item.font_size : 24;
        // The font is picked by its size in pixels, so its glyphs stay sharp once scaled up.
        ImFont* font = window_.font_for(pixels);
        float size = pixels * k;
        // Each line is placed on its own, so centred text stays centred when it wraps.
        std::vector<TextLine> lines = break_lines(*font, size, item.text, r.w > 0 ? r.w : 0);
        int col = static_cast<int>(item.align) % 3, row = static_cast<int>(item.align) / 3;
        float y = place(r.y, r.h, size * static_cast<float>(lines.size()), row);
        ImU32 colour = to_imgui(item.colour);
        // Light text gets a soft shadow so that it reads over a bright sky or lawn too.
        const Colour& tc = item.colour;
        bool shadow = 0.3f * tc.r + 0.59f * tc.g + 0.11f * tc.b > 0.6f && tc.a > 0.05f;
        ImU32 shadow_colour =
            IM_COL32(0, 0, 0, static_cast<int>(std::clamp(tc.a, 0.0f, 1.0f) * 90.0f));
        float offset = std::max(1.0f, std::round(size / 22.0f));
        for (const TextLine& line : lines) {
            float w = font->CalcTextSizeA(size, 1e9f, 0, line.begin, line.end).x;
            ImVec2 at{place(r.x, r.w, w, col), y};
            if (line.end > line.begin) {
                if (shadow)
                    dl->AddText(font, size, {at.x + offset, at.y + offset}, shadow_colour,
                                line.begin, line.end);
                dl->AddText(font, size, at, colour, line.begin, line.end);
            }
            y += size;
        }
    }
    if (clipped) dl->PopClipRect();
}

void UiPainter::draw_world_text(World& world) {
    const Camera* cam = active_camera(world);
    const Screen* screen = world.service<Screen>();
    if (!cam || !screen) return;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    ImVec2 fb = ImGui::GetIO().DisplayFramebufferScale;
    const float k = fb.x > 0 ? 1.0f / fb.x : 1.0f;
    for (TextMesh* t : world.find_components<TextMesh>()) {
        if (!t->active_and_enabled() || t->text.empty()) continue;
        auto place = place_text(*t, *cam, screen->width, screen->height);
        // Too small to read, or so close it would fill the screen.
        if (!place || place->height < 4 || place->height > screen->height * 0.5f) continue;
        ImVec2 c{place->centre.x * k, place->centre.y * k};
        float h = place->height * k, w = place->width * k;
        if (t->backgroundColor.a > 0.001f) {
            ImVec2 a{c.x - w * 0.5f, c.y - h * 0.65f}, b{c.x + w * 0.5f, c.y + h * 0.65f};
            dl->AddRectFilled({a.x, a.y + h * 0.08f}, {b.x, b.y + h * 0.08f}, IM_COL32(0, 0, 0, 70), h * 0.65f);
            dl->AddRectFilled(a, b, to_imgui(t->backgroundColor), h * 0.65f);
            dl->AddRect(a, b, IM_COL32(255, 255, 255, 230), h * 0.65f, 0, std::max(1.0f, h * 0.08f));
        }
        ImFont* font = window_.font_for(place->height);
        ImVec2 size = font->CalcTextSizeA(h, 1e9f, 0, t->text.c_str());
        dl->AddText(font, h, {c.x - size.x * 0.5f, c.y - size.y * 0.5f}, to_imgui(t->color), t->text.c_str());
    }
}

int UiPainter::paint(World& world) {
    draw_world_text(world);
    for (const UiDrawItem& item : ui::collect_draw_list(world)) draw(item);
    if (Gui* gui = world.service<Gui>())
        for (const UiDrawItem& item : gui->commands()) draw(item);
    return 1;
}

}  // namespace zd::app
