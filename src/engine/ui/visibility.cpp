#include "engine/ui/visibility.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace zd {

namespace {

bool live(const Component* c) {
    return c && c->active_and_enabled();
}

bool under(const Object& o, const Object& ancestor) {
    for (const Object* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// Whether a node draws anything of its own: a picture, a label or the parts
// of a slider, scrollbar or dropdown.
bool draws(const Object& o) {
    return live(o.get_component<UiImage>()) || live(o.get_component<Text>()) ||
           live(o.get_component<Slider>()) || live(o.get_component<Scrollbar>()) ||
           live(o.get_component<Dropdown>());
}

// The strongest alpha of what a node itself draws; 0 when it draws nothing.
float drawn_alpha(const UiNode& n) {
    float a = 0;
    const Object& o = *n.object;
    if (const UiImage* img = o.get_component<UiImage>(); live(img) && img->fillAmount > 0)
        a = std::max(a, img->color.a);
    if (const Text* t = o.get_component<Text>(); live(t) && !t->text().empty())
        a = std::max(a, t->color.a);
    if (const Slider* sl = o.get_component<Slider>(); live(sl))
        a = std::max({a, sl->fillColor.a, sl->handleColor.a});
    if (const Scrollbar* sb = o.get_component<Scrollbar>(); live(sb)) a = std::max(a, sb->handleColor.a);
    if (const Dropdown* dd = o.get_component<Dropdown>(); live(dd)) a = std::max(a, dd->textColor.a);
    return a * n.alpha;
}

// The part of an image's rect that it fills.
ScreenRect filled_rect(const UiNode& n, const UiImage& img) {
    ScreenRect r = img.drawn_rect(n.frame.rect);
    r.w *= std::clamp(img.fillAmount, 0.0f, 1.0f);
    return r;
}

}  // namespace

namespace {

// The checks for an element drawn at rect, just before the node `above`
// (nodes.end(): above all the UI); `self` the node range of its own drawing.
Visibility sight(World& world, const Object& obj, const ScreenRect& r, const std::vector<UiNode>& nodes,
                 std::vector<UiNode>::const_iterator above, std::vector<UiNode>::const_iterator self_end,
                 bool self_drawn) {
    // The path is only worked out for an element that is not seen.
    auto unseen = [&](std::string why, Object* cover = nullptr) {
        return Visibility{false, obj.path() + " " + std::move(why), cover};
    };
    if (r.w < 1 || r.h < 1) return unseen("has no size on the screen");
    ScreenSize s = screen_size(world);
    vec2 centre = r.centre();
    if (!ScreenRect{0, 0, float(s.w), float(s.h)}.contains(centre)) return unseen("lies outside the screen");

    // What it draws: itself and everything under it (a button's label).
    if (!self_drawn) {
        float alpha = 0;
        bool any = false;
        for (auto it = above; it != self_end; ++it) {
            alpha = std::max(alpha, drawn_alpha(*it));
            any = any || draws(*it->object);
        }
        if (!any) return unseen("draws nothing");
        if (alpha <= 0) return unseen("is fully transparent");
    }

    // Images drawn later lie above it.
    for (auto it = self_end; it != nodes.end(); ++it) {
        if (under(*it->object, obj)) continue;
        const UiImage* img = it->object->get_component<UiImage>();
        if (!live(img) || img->color.a * it->alpha < kCoveringAlpha) continue;
        if (!filled_rect(*it, *img).contains(centre)) continue;
        return unseen("is covered by " + it->object->path(), it->object);
    }
    return {};
}

}  // namespace

Visibility ui_visibility(World& world, const Object& obj, const std::vector<UiNode>* given) {
    if (!obj.active_in_hierarchy()) return {false, obj.path() + " is not active", nullptr};
    std::vector<UiNode> own;
    if (!given) own = collect_ui_nodes(world);
    const std::vector<UiNode>& nodes = given ? *given : own;
    auto at = std::find_if(nodes.begin(), nodes.end(), [&](const UiNode& n) { return n.object == &obj; });
    if (at == nodes.end()) return {false, obj.path() + " is on no canvas that is drawn", nullptr};
    auto end = at;
    while (end != nodes.end() && under(*end->object, obj)) ++end;
    return sight(world, obj, at->frame.rect, nodes, at, end, false);
}

Visibility ui_visibility(World& world, const Object& obj, ScreenRect on_screen, const std::vector<UiNode>* given) {
    if (!obj.active_in_hierarchy()) return {false, obj.path() + " is not active", nullptr};
    std::vector<UiNode> own;
    if (!given) own = collect_ui_nodes(world);
    const std::vector<UiNode>& nodes = given ? *given : own;
    return sight(world, obj, on_screen, nodes, nodes.begin(), nodes.begin(), true);
}

}  // namespace zd
