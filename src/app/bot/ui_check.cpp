/*
 * Compares what is drawn with what a player could read or reach, on every sixth call. look takes
 * the draw list and the UI nodes once, then goes through the items: labels are laid out again with
 * the loaded font and held against their rect and the controls over it, and rects that carry a
 * control are held against the panel beneath them. Items are tied back to their objects by path.
 * Each finding has a key in told_, which keeps it from being repeated and gives the count of
 * findings.
 */
#include "app/bot/ui_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/paint/text_block.h"
#include "engine/trace/log.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/visibility.h"

namespace zd::app::bot {

namespace {

constexpr float kSlack = 2;             // pixels a rect may stick out by
constexpr float kCoveredShare = 0.25f;  // of a text's box under a control

// Shared area in square pixels, 0 when the rects only touch or lie apart. Two 10 x 10 rects set 8
// pixels apart sideways share 2 x 10 = 20.
float overlap(const ScreenRect& a, const ScreenRect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

bool inside(const ScreenRect& in, const ScreenRect& out) {
    return in.x >= out.x - kSlack && in.y >= out.y - kSlack &&
           in.x + in.w <= out.x + out.w + kSlack && in.y + in.h <= out.y + out.h + kSlack;
}

std::string rect_text(const ScreenRect& r) {
    std::ostringstream s;
    s << int(r.x) << "," << int(r.y) << " " << int(r.w) << "x" << int(r.h);
    return s.str();
}

// The control an element belongs to: its own object's, or its parent's.
const Selectable* control_of(const Object* o) {
    // A disabled control on the object itself doesn't end the search; the parent is still tried.
    for (int up = 0; o && up < 2; ++up, o = o->parent())
        if (auto* s = o->get_component<Selectable>(); s && s->active_and_enabled()) return s;
    return nullptr;
}

}  // namespace

// font_ is set only once a font has loaded. Without it the label checks are skipped, while the
// panel check still runs.
UiCheck::UiCheck() {
    const std::string file = paint::find_ui_font();
    auto font = std::make_unique<paint::Font>();
    if (file.empty())
        log_error("ui check: no TrueType font found (fonts-dejavu-core): texts are not measured");
    else if (!font->load_file(file))
        log_error("ui check: the UI font: " + font->error() + ": texts are not measured");
    else
        font_ = std::move(font);
}

void UiCheck::look(World& world, const std::function<void(const std::string&)>& note) {
    if (++frame_ % kEveryFrames != 0) return;
    std::vector<UiDrawItem> items = ui::collect_draw_list(world);
    const std::vector<UiNode> nodes = collect_ui_nodes(world);
    auto object_of = [&](const UiDrawItem& it) {
        return it.path.empty() ? nullptr : world.find(it.path);
    };
    // The key starts with the kind of finding, so one text can be told once as cut and once as
    // covered, while the same finding on later looks stays silent.
    auto tell = [&](const std::string& key, const std::string& line) {
        if (told_.insert(key).second) note("ui: " + line);
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const UiDrawItem& it = items[i];
        if (it.colour.a < 0.05f) continue;
        Object* o = object_of(it);
        if (!o) continue;
        if (it.kind == UiDrawItem::Label && !it.text.empty() && font_) {
            // Laid out in the item's own rect and alignment, with 24 as the size when the item
            // gives none.
            const paint::TextBlock b =
                paint::lay_out_text(*font_, it.text, it.font_size > 0 ? it.font_size : 24,
                                    {it.rect.x, it.rect.y, it.rect.w, it.rect.h}, int(it.align));
            const std::string quoted = "\"" + it.text.substr(0, it.text.find('\n')) + "\"";
            // Height is tested first, so a text too tall and too wide at once is told as cut at
            // the bottom on that look.
            if (b.box.h > it.rect.h + kSlack)
                tell("cut:" + it.path,
                     quoted + " (" + it.path +
                         ") is cut off at the bottom: " + std::to_string(b.lines.size()) +
                         " lines of " + std::to_string(int(b.px)) + " px in " + rect_text(it.rect));
            else if (b.broken_word || b.box.w > it.rect.w + kSlack)
                tell("side:" + it.path,
                     quoted + " (" + it.path + ") is cut off at the side in " + rect_text(it.rect));
            // The box the text takes, as far as its rect goes.
            const float x0 = std::max(b.box.x, it.rect.x), y0 = std::max(b.box.y, it.rect.y);
            // Text laid out wholly beyond its rect gives a negative width or height here, which
            // overlap turns into 0.
            const ScreenRect box{x0, y0, std::min(b.box.x + b.box.w, it.rect.x + it.rect.w) - x0,
                                 std::min(b.box.y + b.box.h, it.rect.y + it.rect.h) - y0};
            // At least 1, so an empty box can't cause a division by zero below.
            const float area = std::max(1.0f, box.w * box.h);
            // Any control on it, drawn over or under: a knob under a name hides it as well.
            for (std::size_t j = 0; j < items.size(); ++j) {
                const UiDrawItem& over = items[j];
                if (j == i || over.kind != UiDrawItem::Rect || over.colour.a < 0.3f) continue;
                Object* oo = object_of(over);
                const Selectable* control = control_of(oo);
                if (!control) continue;
                const Object& co = control->object();
                // A button's own caption lies on the button by design, so a control that is the
                // text's object, above it or below it in the tree doesn't count as covering it.
                if (o == &co || o->is_descendant_of(&co) || co.is_descendant_of(o)) continue;
                // A control itself under a picture (a screen over the last one) hides nothing.
                if (!ui_visibility(world, co, &nodes)) continue;
                // For a text box of 100 x 20 pixels, a control over 30 x 20 of it takes 600 / 2000
                // = 0.3 and is told; one over exactly a quarter is not.
                if (overlap(box, over.rect) / area > kCoveredShare)
                    tell("covered:" + it.path + ":" + co.path(),
                         quoted + " (" + it.path + ") is covered by the control " + co.path());
            }
        }
        // A button on a panel stays inside it.
        if (it.kind == UiDrawItem::Rect && o->get_component<Selectable>()) {
            // Its panel: the nearest drawn picture above it, drawn before it.
            for (std::size_t j = i; j-- > 0;) {
                const UiDrawItem& under = items[j];
                if (under.kind != UiDrawItem::Rect || under.colour.a < 0.05f) continue;
                Object* po = object_of(under);
                // Only an ancestor can be the panel. A picture that belongs to an enabled control
                // is passed over, so a button nested in another control is measured against the
                // panel further down.
                if (!po || po == o || !o->is_descendant_of(po) || control_of(po)) continue;
                if (!inside(it.rect, under.rect))
                    tell("outside:" + it.path, it.path + " sticks out of its panel " + under.path +
                                                   " (" + rect_text(it.rect) + " on " +
                                                   rect_text(under.rect) + ")");
                // The search ends at the first panel found, whether or not the button fits, so
                // larger pictures behind it are never compared.
                break;
            }
        }
    }
}

}  // namespace zd::app::bot
