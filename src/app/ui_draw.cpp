#include "app/ui_draw.h"

#include <imgui.h>

#include <algorithm>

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

ImVec2 aligned(const ScreenRect& r, ImVec2 size, TextAlign a) {
    int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - size.x) * 0.5f : r.x + r.w - size.x;
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.h - size.y) * 0.5f : r.y + r.h - size.y;
    return {x, y};
}

}  // namespace

UiPainter::~UiPainter() {
    for (auto& [sprite, tex] : textures_) glDeleteTextures(1, &tex);
}

unsigned UiPainter::texture_for(const SpriteAsset& sprite) {
    auto it = textures_.find(&sprite);
    if (it != textures_.end()) return it->second;
    const auto& px = sprite.pixels();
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
            dl->AddImage(tex, a, b, {0, 0}, {fill, 1}, to_imgui(item.colour));
        } else {
            dl->AddRectFilled(a, b, to_imgui(item.colour));
        }
    } else if (!item.text.empty()) {
        ImFont* font = window_.font_for(item.font_size > 0 ? item.font_size : 24);
        float size = item.font_size > 0 ? item.font_size : 24;
        float wrap = r.w > 0 ? r.w : 0;
        ImVec2 extent = font->CalcTextSizeA(size, 1e9f, wrap, item.text.c_str());
        ImVec2 at = aligned(r, extent, item.align);
        dl->AddText(font, size, at, to_imgui(item.colour), item.text.c_str(), nullptr, wrap);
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
