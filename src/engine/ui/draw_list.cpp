#include "engine/ui/draw_list.h"

#include <algorithm>
#include <functional>

#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

namespace zd {

namespace {

std::vector<std::size_t> hierarchy_key(const Object& o) {
    std::vector<std::size_t> key;
    for (const Object* p = &o; p; p = p->parent()) key.push_back(p->sibling_index());
    std::reverse(key.begin(), key.end());
    return key;
}

bool live(const Component* c) {
    return c && c->active_and_enabled();
}

Colour times(Colour c, float rgb, float a = 1) {
    return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * a};
}

UiDrawItem rect_item(const UiNode& n, ScreenRect r, Colour c) {
    UiDrawItem d;
    d.kind = UiDrawItem::Rect;
    d.rect = r;
    d.colour = c;
    d.colour.a *= n.alpha;
    d.clip = n.clip;
    d.path = n.object->path();
    return d;
}

UiDrawItem label_item(const UiNode& n, ScreenRect r, std::string text, float size, Colour c,
                      TextAlign align) {
    UiDrawItem d = rect_item(n, r, c);
    d.kind = UiDrawItem::Label;
    d.text = std::move(text);
    d.font_size = size;
    d.align = align;
    return d;
}

}  // namespace

std::vector<Canvas*> sorted_canvases(World& world) {
    std::vector<Canvas*> all;
    UiSystem* ui = world.service<UiSystem>();
    if (ui)
        all = ui->canvases();
    else
        all = world.find_components<Canvas>();
    std::erase_if(all, [](Canvas* c) { return !live(c) || !c->sorts_alone(); });
    // The order depends on these canvases, their sortOrder and their places
    // in the hierarchy: while none changed, it is the one worked out last.
    std::vector<std::int32_t> orders;
    orders.reserve(all.size());
    for (Canvas* c : all) orders.push_back(c->sortOrder);
    if (ui) {
        const UiSystem::CanvasOrder& last = ui->canvas_order();
        if (last.filled && last.shape == world.shape_version() && last.from == all && last.orders == orders)
            return last.sorted;
    }
    std::vector<std::pair<std::vector<std::size_t>, Canvas*>> keyed;
    for (Canvas* c : all) keyed.push_back({hierarchy_key(c->object()), c});
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) {
        if (a.second->sortOrder != b.second->sortOrder)
            return a.second->sortOrder < b.second->sortOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    for (auto& k : keyed) out.push_back(k.second);
    if (ui) {
        UiSystem::CanvasOrder& memo = ui->canvas_order();
        memo.shape = world.shape_version();
        memo.from = std::move(all);
        memo.orders = std::move(orders);
        memo.sorted = out;
        memo.filled = true;
    }
    return out;
}

namespace {

// The nodes under one canvas, depth first.
struct NodeWalk {
    std::vector<UiNode>& nodes;
    ScreenRect screen;

    void visit(Object& o, const LayoutFrame& parent, float alpha) {
        if (!o.active_in_hierarchy()) return;
        // A canvas of its own is drawn in its own place.
        if (const Canvas* c = o.get_component<Canvas>(); live(c) && c->overrideSorting) return;
        LayoutFrame f = parent;
        if (const UiRect* r = o.get_component<UiRect>()) f = r->layout(parent);
        o.each_component<CanvasGroup>([&](const CanvasGroup& g) {
            if (g.enabled()) alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
        });
        nodes.push_back({&o, f, screen, alpha});
        for (std::size_t i = 0; i < o.child_count(); ++i) visit(*o.child(i), f, alpha);
    }
};

}  // namespace

std::vector<UiNode> collect_ui_nodes(World& world) {
    std::vector<UiNode> nodes;
    // Room for as many as last time: the UI changes little from one look to the next.
    static thread_local std::size_t last_count = 0;
    nodes.reserve(last_count);
    ScreenSize s = screen_size(world);
    ScreenRect screen{0, 0, float(s.w), float(s.h)};
    NodeWalk walk{nodes, screen};
    for (Canvas* c : sorted_canvases(world)) {
        Object& root = c->object();
        bool nested = root_canvas(root) != c;
        LayoutFrame f = nested ? layout_of(root) : LayoutFrame{screen, vec2(c->scale_factor(s.w, s.h))};
        float alpha = group_alpha(root);
        nodes.push_back({&root, f, screen, alpha});
        for (std::size_t i = 0; i < root.child_count(); ++i) walk.visit(*root.child(i), f, alpha);
    }
    last_count = nodes.size();
    return nodes;
}

namespace ui {

std::vector<UiDrawItem> collect_draw_list(World& world) {
    std::vector<UiDrawItem> out;
    std::vector<UiNode> nodes = collect_ui_nodes(world);
    const UiNode* open_at = nullptr;
    Dropdown* open = nullptr;
    for (const UiNode& n : nodes) {
        Object& o = *n.object;
        const ScreenRect& r = n.frame.rect;
        Selectable* sel = o.get_component<Selectable>();
        if (!live(sel)) sel = nullptr;
        if (UiImage* img = o.get_component<UiImage>(); live(img)) {
            Colour c = img->color;
            // Controls show their state on their own picture.
            if (sel && !sel->interactable)
                c = times(c, 0.78f, 0.5f);
            else if (sel && sel->is_held())
                c = times(c, 0.78f);
            UiDrawItem d = rect_item(n, img->drawn_rect(r), c);
            d.sprite = img->sprite;
            d.fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
            out.push_back(std::move(d));
        }
        if (auto* sl = dynamic_cast<Slider*>(sel)) {
            float t = sl->normalized_value();
            out.push_back(rect_item(n, span_along(r, sl->direction, 0, t), sl->fillColor));
            float knob = std::min(r.w, r.h);
            float along = extent_along(r, sl->direction);
            float half = along > 0 ? knob * 0.5f / along : 0;
            out.push_back(
                rect_item(n, span_along(r, sl->direction, t - half, t + half), sl->handleColor));
        } else if (auto* sb = dynamic_cast<Scrollbar*>(sel)) {
            out.push_back(rect_item(n, sb->handle_rect(r), sb->handleColor));
        } else if (auto* tg = dynamic_cast<Toggle*>(sel); tg && tg->is_on()) {
            float in = std::min(r.w, r.h) * 0.25f;
            out.push_back(
                rect_item(n, {r.x + in, r.y + in, r.w - 2 * in, r.h - 2 * in}, tg->checkColor));
        } else if (auto* dd = dynamic_cast<Dropdown*>(sel)) {
            float pad = 8 * n.frame.scale.x;
            out.push_back(label_item(n, {r.x + pad, r.y, r.w - 2 * pad, r.h}, dd->caption(),
                                     float(dd->fontSize) * n.frame.scale.y, dd->textColor,
                                     TextAlign::Left));
            if (dd->expanded()) {
                open = dd;
                open_at = &n;
            }
        }
        if (Text* t = o.get_component<Text>(); live(t) && !t->text().empty())
            out.push_back(label_item(n, r, t->text(), float(t->fontSize) * n.frame.scale.y,
                                     t->color, t->alignment));
    }
    if (open) {
        const UiNode& n = *open_at;
        ScreenSize s = screen_size(world);
        auto rects = open->item_rects(n.frame.rect, float(s.h));
        float pad = 8 * n.frame.scale.x;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            Colour bg = int(i) == open->value() ? times(open->listColor, 0.85f) : open->listColor;
            out.push_back(rect_item(n, rects[i], bg));
            const ScreenRect& ir = rects[i];
            out.push_back(label_item(n, {ir.x + pad, ir.y, ir.w - 2 * pad, ir.h}, open->options[i],
                                     float(open->fontSize) * n.frame.scale.y, open->textColor,
                                     TextAlign::Left));
        }
    }
    return out;
}

}  // namespace ui
}  // namespace zd
