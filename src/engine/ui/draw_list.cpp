#include "engine/ui/draw_list.h"

#include <algorithm>
#include <functional>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/world.h"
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

namespace {

using Parts = UiShapeMemo::Parts;
using Plan = UiShapeMemo::Plan;

// obj with its components as they are now (those taken off left out, as
// get_component leaves them out).
Parts parts_of(UiShapeMemo& m, Object& obj) {
    Parts p;
    p.object = &obj;
    p.groups_begin = static_cast<std::uint32_t>(m.groups.size());
    for (auto& comp : obj.components()) {
        Component* c = comp.get();
        if (c->removed()) continue;
        if (!p.canvas) p.canvas = component_cast<Canvas>(c);
        if (!p.rect) p.rect = component_cast<UiRect>(c);
        if (const CanvasGroup* g = component_cast<CanvasGroup>(c)) m.groups.push_back(g);
    }
    p.groups_end = static_cast<std::uint32_t>(m.groups.size());
    return p;
}

// Some component it names was taken off since.
bool stale(const UiShapeMemo& m, const Parts& p) {
    if ((p.canvas && p.canvas->removed()) || (p.rect && p.rect->removed())) return true;
    for (std::uint32_t i = p.groups_begin; i < p.groups_end; ++i)
        if (m.groups[i]->removed()) return true;
    return false;
}

// c's plan at the world's shape now. The reference holds until the next call.
Plan& plan_for(UiShapeMemo& m, World& world, Canvas* c) {
    if (!m.filled || m.shape != world.shape_version()) {
        m.plans.clear();
        m.groups.clear();
        m.cursor = 0;
        m.shape = world.shape_version();
        m.filled = true;
    }
    const std::size_t n = m.plans.size();
    for (std::size_t k = 0, at = m.cursor < n ? m.cursor : 0; k < n; ++k, at = at + 1 < n ? at + 1 : 0) {
        if (m.plans[at].canvas != c) continue;
        m.cursor = at + 1;
        return m.plans[at];
    }
    Plan& p = m.plans.emplace_back();
    p.canvas = c;
    for (Object* o = &c->object(); o; o = o->parent()) p.up.push_back(parts_of(m, *o));
    m.cursor = m.plans.size();
    return p;
}

// The same, with nothing from its object up taken off since it was made
// (else every plan is made again).
Plan& plan_up(UiShapeMemo& m, World& world, Canvas* c) {
    Plan* p = &plan_for(m, world, c);
    if (p->checked == m.look) return *p;
    for (const Parts& u : p->up)
        if (stale(m, u)) {
            m.filled = false;
            p = &plan_for(m, world, c);
            break;
        }
    p->checked = m.look;
    return *p;
}

void add_under(UiShapeMemo& m, Plan& p, Object& o, std::uint32_t parent) {
    const auto at = static_cast<std::uint32_t>(p.under.size());
    p.under.push_back(parts_of(m, o));
    p.under[at].parent = parent;
    for (std::size_t i = 0; i < o.child_count(); ++i) add_under(m, p, *o.child(i), at);
    p.under[at].end = static_cast<std::uint32_t>(p.under.size());
}

// What root_canvas(the plan's object) gives, and its place in the plan's up.
Canvas* outermost_canvas(const Plan& p, std::size_t& at) {
    Canvas* found = nullptr;
    at = p.up.size();
    for (std::size_t i = 0; i < p.up.size(); ++i)
        if (p.up[i].canvas) {
            found = p.up[i].canvas;
            at = i;
        }
    return found;
}

// What layout_of(the plan's object) gives, top at up[top_at].
LayoutFrame layout_up(const Plan& p, Canvas* top, std::size_t top_at, ScreenSize s) {
    LayoutFrame f{{0, 0, float(s.w), float(s.h)}, vec2(top ? top->scale_factor(s.w, s.h) : 1.0f)};
    // The canvas itself covers the screen.
    for (std::size_t j = top_at; j-- > 0;)
        if (p.up[j].rect) f = p.up[j].rect->layout(f);
    return f;
}

// alpha times that of the enabled groups on one object, in order.
float faded(const UiShapeMemo& m, const Parts& p, float alpha) {
    for (std::uint32_t i = p.groups_begin; i < p.groups_end; ++i) {
        const CanvasGroup& g = *m.groups[i];
        if (g.enabled()) alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
    }
    return alpha;
}

// What group_alpha(the plan's object) gives.
float alpha_up(const UiShapeMemo& m, const Plan& p) {
    float a = 1;
    for (const Parts& u : p.up) a = faded(m, u, a);
    return a;
}

// The nodes under the plan's canvas, depth first: parents before their
// children, an inactive object or a canvas of its own (drawn in its own
// place) left out with all under it. False when something on the way was
// taken off since the plan was made.
bool walk_under(UiShapeMemo& m, const Plan& p, const LayoutFrame& top, float top_alpha,
                const ScreenRect& screen, std::vector<UiNode>& nodes) {
    const std::size_t n = p.under.size();
    if (m.frames.size() < n) {
        m.frames.resize(n);
        m.alphas.resize(n);
    }
    for (std::uint32_t i = 0; i < n;) {
        const Parts& e = p.under[i];
        Object& o = *e.object;
        if (!o.active_in_hierarchy()) {
            i = e.end;
            continue;
        }
        if (stale(m, e)) return false;
        if (live(e.canvas) && e.canvas->overrideSorting) {
            i = e.end;
            continue;
        }
        const bool at_top = e.parent == UiShapeMemo::kTop;
        const LayoutFrame& parent = at_top ? top : m.frames[e.parent];
        LayoutFrame f = e.rect ? e.rect->layout(parent) : parent;
        float alpha = faded(m, e, at_top ? top_alpha : m.alphas[e.parent]);
        nodes.push_back({&o, f, screen, alpha});
        m.frames[i] = f;
        m.alphas[i] = alpha;
        ++i;
    }
    return true;
}

// The active canvases that sort alone, in drawing order: ui's last order
// while it holds, else own.
const std::vector<Canvas*>& drawing_order(World& world, UiSystem* ui, UiShapeMemo& m,
                                          std::vector<Canvas*>& own) {
    ++m.look;
    std::vector<Canvas*>& all = m.alone;
    if (ui)
        ui->canvases(all);
    else
        all = world.find_components<Canvas>();
    // Canvas::sorts_alone, from the plans.
    std::erase_if(all, [&](Canvas* c) {
        if (!live(c)) return true;
        if (c->overrideSorting) return false;
        std::size_t at;
        return outermost_canvas(plan_up(m, world, c), at) != c;
    });
    // The order depends on these canvases, their sortOrder and their places
    // in the hierarchy: while none changed, it is the one worked out last.
    std::vector<std::int32_t>& orders = m.orders;
    orders.clear();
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
    std::vector<Canvas*>& out = ui ? ui->canvas_order().sorted : own;
    out.clear();
    for (auto& k : keyed) out.push_back(k.second);
    if (ui) {
        UiSystem::CanvasOrder& memo = ui->canvas_order();
        memo.shape = world.shape_version();
        memo.from = all;
        memo.orders = orders;
        memo.filled = true;
    }
    return out;
}

}  // namespace

std::vector<Canvas*> sorted_canvases(World& world) {
    UiSystem* ui = world.service<UiSystem>();
    UiShapeMemo local;
    std::vector<Canvas*> own;
    return drawing_order(world, ui, ui ? ui->shape_memo() : local, own);
}

std::vector<UiNode> collect_ui_nodes(World& world) {
    std::vector<UiNode> nodes;
    // Room for as many as last time: the UI changes little from one look to the next.
    static thread_local std::size_t last_count = 0;
    nodes.reserve(last_count);
    UiSystem* ui = world.service<UiSystem>();
    UiShapeMemo local;  // a world without the UI system keeps nothing
    UiShapeMemo& m = ui ? ui->shape_memo() : local;
    ScreenSize s = screen_size(world);
    ScreenRect screen{0, 0, float(s.w), float(s.h)};
    std::vector<Canvas*> own;
    for (Canvas* c : drawing_order(world, ui, m, own)) {
        const std::size_t start = nodes.size();
        for (;;) {
            Plan& p = plan_up(m, world, c);
            std::size_t top_at;
            Canvas* top = outermost_canvas(p, top_at);
            const bool nested = top != c;
            LayoutFrame f = nested ? layout_up(p, top, top_at, s) : LayoutFrame{screen, vec2(c->scale_factor(s.w, s.h))};
            float alpha = alpha_up(m, p);
            nodes.push_back({&c->object(), f, screen, alpha});
            if (!p.under_filled) {
                Object& root = c->object();
                for (std::size_t i = 0; i < root.child_count(); ++i) add_under(m, p, *root.child(i), UiShapeMemo::kTop);
                p.under_filled = true;
            }
            if (walk_under(m, p, f, alpha, screen, nodes)) break;
            // Something under it was taken off this frame: every plan is made again.
            nodes.resize(start);
            m.filled = false;
        }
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
