#include "app/ui_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/sprite_asset.h"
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
std::vector<TextLine> break_lines(const ImFont& font, float size, const std::string& text, float wrap) {
    std::vector<TextLine> lines;
    const char* s = text.c_str();
    const char* end = s + text.size();
    const float scale = size / font.FontSize;
    for (;;) {
        const char* eol = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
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

// A rounded-rect sprite drawn in nine pieces: the corners keep their shape
// and the edges stretch, as if the sprite were made at the rect's size. A
// stretched corner would turn a wide pill into a barrel on a square button.
void draw_nine_slice(ImDrawList* dl, ImTextureID tex, const SpriteAsset& sprite, ImVec2 a, ImVec2 b, ImU32 tint) {
    float sw = static_cast<float>(std::max(sprite.width, 1)), sh = static_cast<float>(std::max(sprite.height, 1));
    float radius = std::clamp(sprite.radius, 0.0f, 0.5f);
    float tex_corner = radius * std::min(sw, sh);
    float corner = std::min(radius * std::min(b.x - a.x, b.y - a.y), std::min(b.x - a.x, b.y - a.y) * 0.5f);
    if (corner < 0.5f || tex_corner < 0.5f) {
        dl->AddImage(tex, a, b, {0, 0}, {1, 1}, tint);
        return;
    }
    const float xs[4] = {a.x, a.x + corner, b.x - corner, b.x};
    const float ys[4] = {a.y, a.y + corner, b.y - corner, b.y};
    const float us[4] = {0, tex_corner / sw, 1 - tex_corner / sw, 1};
    const float vs[4] = {0, tex_corner / sh, 1 - tex_corner / sh, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            dl->AddImage(tex, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
                         {us[col + 1], vs[row + 1]}, tint);
        }
}

}  // namespace

UiPainter::~UiPainter() {
    for (auto& [sprite, tex] : textures_) glDeleteTextures(1, &tex);
}

unsigned UiPainter::texture_for(const SpriteAsset& sprite) {
    auto it = textures_.find(&sprite);
    if (it != textures_.end()) return it->second;
    // Clear pixels take the sprite's own colour: linear filtering then blends
    // an edge towards its fill, not towards black, and no dark rim shows.
    std::vector<std::uint8_t> px = sprite.pixels();
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const std::uint8_t fill[3] = {channel(sprite.colour.r), channel(sprite.colour.g), channel(sprite.colour.b)};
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sprite.width, sprite.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    textures_[&sprite] = tex;
    return tex;
}

void UiPainter::draw(const UiDrawItem& item) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const ScreenRect& c = item.clip;
    bool clipped = c.w > 0 && c.h > 0;
    if (clipped) dl->PushClipRect({c.x, c.y}, {c.x + c.w, c.y + c.h}, true);
    const ScreenRect& r = item.rect;
    if (item.kind == UiDrawItem::Rect) {
        float fill = std::clamp(item.fill, 0.0f, 1.0f);
        ImVec2 a{r.x, r.y}, b{r.x + r.w * fill, r.y + r.h};
        if (item.sprite) {
            auto tex = static_cast<ImTextureID>(reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture_for(*item.sprite))));
            if (item.sprite->shape == SpriteShape::RoundedRect)
                draw_nine_slice(dl, tex, *item.sprite, a, b, to_imgui(item.colour));
            else
                dl->AddImage(tex, a, b, {0, 0}, {fill, 1}, to_imgui(item.colour));
        } else {
            dl->AddRectFilled(a, b, to_imgui(item.colour));
        }
    } else if (!item.text.empty()) {
        float size = item.font_size > 0 ? item.font_size : 24;
        ImFont* font = window_.font_for(size);
        // Each line is placed on its own, so centred text stays centred when it wraps.
        std::vector<TextLine> lines = break_lines(*font, size, item.text, r.w > 0 ? r.w : 0);
        int col = static_cast<int>(item.align) % 3, row = static_cast<int>(item.align) / 3;
        float y = place(r.y, r.h, size * static_cast<float>(lines.size()), row);
        ImU32 colour = to_imgui(item.colour);
        // Light text gets a soft shadow so that it reads over a bright sky or lawn too.
        const Colour& k = item.colour;
        bool shadow = 0.3f * k.r + 0.59f * k.g + 0.11f * k.b > 0.6f && k.a > 0.05f;
        ImU32 shadow_colour = IM_COL32(0, 0, 0, static_cast<int>(std::clamp(k.a, 0.0f, 1.0f) * 90.0f));
        float offset = std::max(1.0f, std::round(size / 22.0f));
        for (const TextLine& line : lines) {
            float w = font->CalcTextSizeA(size, 1e9f, 0, line.begin, line.end).x;
            ImVec2 at{place(r.x, r.w, w, col), y};
            if (line.end > line.begin) {
                if (shadow) dl->AddText(font, size, {at.x + offset, at.y + offset}, shadow_colour, line.begin, line.end);
                dl->AddText(font, size, at, colour, line.begin, line.end);
            }
            y += size;
        }
    }
    if (clipped) dl->PopClipRect();
}

int UiPainter::paint(World& world) {
    for (const UiDrawItem& item : ui::collect_draw_list(world)) draw(item);
    if (Gui* gui = world.service<Gui>())
        for (const UiDrawItem& item : gui->commands()) draw(item);
    return 1;
}

}  // namespace zd::app
