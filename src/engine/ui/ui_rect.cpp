/*
 * Turns anchors, offsets and the object's own transform into screen rects. layout_of climbs from
 * an object to its root canvas, then walks back down, handing each element's frame to the next
 * one's layout as its parent. Nothing is cached here, so each call works from the values as they
 * are then.
 */
#include "engine/ui/ui_rect.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace zd {

void UiRect::set_offsets(vec2 omin, vec2 omax) {
    sizeDelta = omax - omin;
    // Keeps offset_min() equal to omin for any pivot: offsets (10, 10) and (-10, -10) give a
    // sizeDelta of -20 and, with a centred pivot, a position of 0.
    anchoredPosition = omin + sizeDelta * pivot;
}

void UiRect::stretch(vec2 omin, vec2 omax) {
    anchorMin = vec2(0);
    anchorMax = vec2(1);
    set_offsets(omin, omax);
}

LayoutFrame UiRect::layout(const LayoutFrame& parent) const {
    const ScreenRect& p = parent.rect;
    vec2 k = parent.scale;
    vec2 pmin = p.min();
    vec2 psize{p.w, p.h};
    vec2 a0 = pmin + anchorMin * psize;
    vec2 a1 = pmin + anchorMax * psize;
    // The anchors' span is in screen pixels already; only sizeDelta and the position are in
    // reference pixels and take the scale k.
    vec2 size = (a1 - a0) + sizeDelta * k;
    vec2 moved = anchoredPosition + vec2(object().local_position());
    vec2 pivot_at = a0 + (a1 - a0) * pivot + moved * k;
    vec2 s = vec2(object().local_scale());
    size *= s;
    vec2 top_left = pivot_at - size * pivot;
    // A negative scale or size flips the element; keep the rect well formed.
    ScreenRect r{top_left.x, top_left.y, size.x, size.y};
    if (r.w < 0) {
        // With a centred pivot at 100, a width of -40 puts x at 120; this makes it x 80, width 40.
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
    // Children get the scale without its sign, so a flipped parent does not mirror them.
    return {r, k * glm::abs(s)};
}

Canvas* root_canvas(const Object& obj) {
    Canvas* found = nullptr;
    for (const Object* o = &obj; o; o = o->parent())
        if (Canvas* c = o->get_component<Canvas>()) found = c;
    return found;
}

LayoutFrame layout_of(const Object& obj) {
    // The chain from the root canvas (or the root object) down to obj.
    std::vector<const Object*> chain;
    Canvas* canvas = root_canvas(obj);
    const Object* top = canvas ? &canvas->object() : nullptr;
    for (const Object* o = &obj; o; o = o->parent()) {
        chain.push_back(o);
        if (o == top) break;
    }
    ScreenSize s = screen_size(obj.world());
    LayoutFrame f{{0, 0, float(s.w), float(s.h)},
                  vec2(canvas ? canvas->scale_factor(s.w, s.h) : 1.0f)};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (*it == top) continue;  // the canvas itself covers the screen
        // An object without a UiRect passes its parent's frame on unchanged.
        if (const UiRect* r = (*it)->get_component<UiRect>()) f = r->layout(f);
    }
    return f;
}

ScreenRect UiRect::screen_rect() const {
    return layout_of(object()).rect;
}

void UiRect::describe(ClassBuilder<UiRect>& c) {
    c.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("sizeDelta", &UiRect::sizeDelta);
}

}  // namespace zd
