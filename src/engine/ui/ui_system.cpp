/*
 * Turns Input's pointers into presses, drags, releases and clicks on controls, and keeps the lists
 * of buttons and canvases. begin_frame hands each pointer to on_press, on_drag or on_release,
 * which share one record per pointer id, so a drag or an up goes to whatever took the down,
 * wherever the pointer is by then. Scripted presses are checked for reachability and then fed into
 * Input, so they take the same path at the next begin_frame; slide and choose set the control's
 * value directly. Controls and lists are held through references that are looked up again after
 * callbacks, which may destroy them.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace zd {

namespace {

bool live(const Component* c) {
    return c && c->active_and_enabled();
}

// A disabled control is passed over, so a second, enabled one on the same object can still answer.
Selectable* live_control(const Object& o) {
    for (auto& c : o.components())
        if (auto* s = component_cast<Selectable>(c.get()); live(s)) return s;  // live: not removed
    return nullptr;
}

}  // namespace

float UiSystem::min_touch_px() const {
    const Screen* s = world_.service<Screen>();
    // At a dpi_scale of 2 this is 96 pixels; without a Screen, or with a scale of 0 or less, it is
    // 48.
    return kMinTouchDp * (s && s->dpi_scale > 0 ? s->dpi_scale : 1.0f);
}

// --- buttons ---

void UiSystem::add_button(Button& b) {
    // Goes to the end whatever its place in the tree; the sort waits for the next refresh_buttons,
    // so that adding many buttons costs one sort.
    buttons_.emplace_back(&b);
    buttons_sorted_ = false;
}

namespace {

// Where an object's component stands in a depth-first walk: the sibling
// places from the root down, then 0 and the component's place (an object's
// own components come before anything of its children, which count from 1).
std::vector<std::size_t> walk_key(const Component& c) {
    // Built from the leaf up and then reversed. The second component of a root's third child gets
    // {1, 3, 0, 1} when the root is the first of its siblings. The 0 sorts the root's own
    // components, {1, 0, n}, before it.
    std::vector<std::size_t> key;
    const Object& o = c.object();
    std::size_t own = 0;
    for (auto& comp : o.components()) {
        if (comp.get() == &c) break;
        ++own;
    }
    key.push_back(own);
    key.push_back(0);
    for (const Object* p = &o; p; p = p->parent()) key.push_back(p->sibling_index() + 1);
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

void UiSystem::sort_buttons() {
    // Keys are worked out once per button, not in each comparison, since each one walks up to the
    // root. Buttons that are gone drop out here, which is why the dead count starts again at 0.
    std::vector<std::pair<std::vector<std::size_t>, CompRef<Button>>> keyed;
    keyed.reserve(buttons_.size());
    for (auto& r : buttons_)
        if (Button* b = r.try_get()) keyed.emplace_back(walk_key(*b), r);
    std::sort(keyed.begin(), keyed.end(), [](auto& x, auto& y) { return x.first < y.first; });
    buttons_.clear();
    for (auto& [key, ref] : keyed) buttons_.push_back(ref);
    buttons_sorted_ = true;
    buttons_order_ = world_.order_version();
    dead_buttons_ = 0;
}

void UiSystem::refresh_buttons() {
    if (!buttons_scanned_) {
        // Buttons made before this service was there: once, the whole world.
        buttons_scanned_ = true;
        // Buttons that announced themselves before the scan are found by it too; clearing first
        // keeps them from being listed twice.
        buttons_.clear();
        for (Button* b : world_.find_components<Button>(true)) buttons_.emplace_back(b);
        buttons_sorted_ = true;
        buttons_order_ = world_.order_version();
        live_fresh_ = false;
    }
    // Sorts again after an addition, after a change of the world's order, or when many entries are
    // dead: a list of 20 is cleaned once more than 18 are gone. The dead count is the one taken by
    // the last gather.
    if (!buttons_sorted_ || buttons_order_ != world_.order_version() ||
        dead_buttons_ > buttons_.size() / 2 + 8) {
        sort_buttons();
        // The kept live list follows the order of buttons_, so it has to be gathered anew.
        live_fresh_ = false;
    }
}

namespace {

// The buttons of a list that keep passes, in order, added to out; says how
// many of the list are gone.
template <class Keep>
std::size_t gather(const std::vector<CompRef<Button>>& list, std::vector<Button*>& out, Keep keep) {
    // Dead entries are counted but left in place; sort_buttons is what drops them.
    std::size_t dead = 0;
    for (auto& r : list) {
        Button* b = r.try_get();
        if (!b)
            ++dead;
        else if (keep(*b))
            out.push_back(b);
    }
    return dead;
}

}  // namespace

std::vector<Button*> UiSystem::buttons(bool include_inactive) {
    std::vector<Button*> out;
    buttons(out, include_inactive);
    return out;
}

void UiSystem::buttons(std::vector<Button*>& out, bool include_inactive) {
    refresh_buttons();
    out.clear();
    out.reserve(buttons_.size());
    // Only the object's activity is asked here, so a disabled button on an active object stays in
    // the list, unlike in live_buttons. A removed one is left out even while its reference still
    // resolves.
    dead_buttons_ = gather(buttons_, out, [&](const Button& b) {
        return !b.removed() && (include_inactive || b.object().active_in_hierarchy());
    });
}

// The result refers to a member that a later call may refill, so a caller that needs the list
// across changes has to copy it.
const std::vector<Button*>& UiSystem::live_buttons() {
    refresh_buttons();
    if (live_fresh_) return live_;
    // A button that stops being live (disabled, deactivated, removed or
    // destroyed) says so before it goes: no pointer kept here outlives it.
    live_.clear();
    dead_buttons_ = gather(buttons_, live_, [](const Button& b) { return b.active_and_enabled(); });
    live_fresh_ = true;
    return live_;
}

// --- canvases ---

void UiSystem::add_canvas(Canvas& c) {
    // The scan in begin_frame may bring a canvas that has announced itself already; it must be
    // listed only once.
    for (auto& r : canvases_)
        if (r.try_get() == &c) return;
    canvases_.emplace_back(&c);
}

void UiSystem::remove_canvas(Canvas& c) {
    // Also sweeps out references to canvases that are already gone.
    std::erase_if(canvases_,
                  [&](const CompRef<Canvas>& r) { return r.try_get() == &c || r.empty(); });
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    canvases(out);
    return out;
}

void UiSystem::canvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.try_get()) out.push_back(c);
}

void UiSystem::set_open_dropdown(Dropdown* d) {
    // At most one list is open: the old one is hidden before the new one takes its place. Setting
    // the same dropdown again leaves its list alone.
    if (Dropdown* old = open_.try_get(); old && old != d) old->hide_list();
    open_.set(d);
}

Dropdown* UiSystem::open_dropdown() const {
    Dropdown* d = open_.try_get();
    // open_ may still name a dropdown whose list has closed since, so expanded() decides.
    return d && d->expanded() ? d : nullptr;
}

// --- hit testing ---

UiSystem::Hit UiSystem::hit(const std::vector<UiNode>& nodes, vec2 p) const {
    float touch = min_touch_px();
    // Nodes come in drawing order, so walking backwards meets the topmost one first.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        Object& o = *it->object;
        const ScreenRect& r = it->frame.rect;
        // Neither a control's grown rect nor the rect itself holds p: nothing
        // here catches it, whatever the object carries.
        const bool in_grown = r.at_least(touch, touch).contains(p);
        const bool in_rect = r.contains(p);
        if (!in_grown && !in_rect) continue;
        bool catches = false;
        if (live_control(o)) {
            // A live control catches over its whole grown rect, even with no picture. One drawn 20
            // pixels wide with a touch size of 48 also answers 14 pixels beyond either side.
            catches = in_grown;
        } else if (in_rect) {
            const UiImage* img = o.get_component<UiImage>();
            const Text* txt = o.get_component<Text>();
            // The node's alpha multiplies the image's own, so a picture faded to 0 lets the
            // pointer through. Text has no such test.
            catches = (live(img) && img->raycastTarget && img->color.a * it->alpha > 0) ||
                      (live(txt) && txt->raycastTarget);
        }
        if (!catches) continue;
        Hit h{&o, nullptr};
        // The press goes to the nearest control at or above what caught it.
        for (Object* a = &o; a && !h.control; a = a->parent()) h.control = live_control(*a);
        return h;
    }
    return {};
}

Object* UiSystem::hit_test(vec2 p) const {
    return hit(collect_ui_nodes(world_), p).object;
}

Selectable* UiSystem::control_at(vec2 p) const {
    return hit(collect_ui_nodes(world_), p).control;
}

Selectable* UiSystem::control_at(vec2 p, const std::vector<UiNode>& nodes) const {
    return hit(nodes, p).control;
}

vec2 UiSystem::press_point(const Object& obj) {
    return layout_of(obj).rect.centre();
}

vec2 UiSystem::press_point(const Object& obj, const std::vector<UiNode>& nodes) {
    for (const UiNode& n : nodes)
        if (n.object == &obj) return n.frame.rect.centre();
    return press_point(obj);  // not drawn: laid out all the same
}

int UiSystem::list_item_at(vec2 p) const {
    Dropdown* d = open_dropdown();
    if (!d) return -1;
    auto rects = d->item_rects(layout_of(d->object()).rect, float(screen_size(world_).h));
    // Gives -1 both with no list open and with p on none of its options.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(p)) return int(i);
    return -1;
}

// --- the frame ---

void UiSystem::begin_frame(World&) {
    if (!scanned_) {
        // Canvases made before this service existed did not announce themselves.
        scanned_ = true;
        for (Canvas* c : world_.find_components<Canvas>()) add_canvas(*c);
    }
    Input* in = world_.service<Input>();
    if (!in) return;
    std::vector<Pointer> pointers = in->pointers();  // handlers may feed Input meanwhile
    for (const Pointer& p : pointers) {
        // Down and up can arrive in the same frame. The release is therefore tested apart from the
        // other two and after them, so that a quick tap still gets both.
        if (p.pressed)
            on_press(p.id, p.position);
        else if (p.down)
            on_drag(p.id, p.position);
        if (p.released) on_release(p.id, p.position);
    }
    // A scripted click's up follows once its down is in.
    std::erase_if(pending_ups_, [&](const Scripted& s) {
        const Pointer* p = in->pointer(s.id);
        if (!p || !p->down) return false;
        in->pointer_up(s.id, s.at);
        return true;
    });
}

void UiSystem::on_press(int id, vec2 p) {
    Press rec;
    last_pos_[id] = p;
    if (Dropdown* d = open_dropdown()) {
        // An open list takes every press: an option, or a press that closes it.
        int item = list_item_at(p);
        // The option is only remembered here; it is chosen on release. A press off the options
        // closes the list and leaves an empty record, so nothing under the list is pressed and the
        // release does nothing.
        if (item >= 0) {
            rec.list.set(d);
            rec.item = item;
        } else {
            d->hide_list();
            open_.reset();
        }
        presses_[id] = rec;
        return;
    }
    Selectable* c = hit(collect_ui_nodes(world_), p).control;
    if (c && c->is_interactable()) {
        selected_ = &c->object();
        rec.control.set(c);
        // The record and held_ are set before pointer_down runs, so that anything it calls sees
        // the press as under way.
        presses_[id] = rec;
        c->held_ = true;
        c->pointer_down(p, layout_of(c->object()).rect);
        if (!pressed.empty()) {
            // pointer_down may have destroyed the control, so c is not used again; the reference
            // tells whether it is still there.
            if (Selectable* still = rec.control.try_get()) pressed.emit(*still);
        }
    } else {
        // A control that is not interactable counts as empty space here: it clears the selection.
        // The empty record still marks the id as down.
        selected_.reset();
        presses_[id] = rec;
    }
}

void UiSystem::on_drag(int id, vec2 p) {
    auto it = presses_.find(id);
    if (it == presses_.end()) return;
    auto last = last_pos_.find(id);
    // A pointer that has not moved sends no drag, though begin_frame calls this in every frame it
    // is held.
    if (last != last_pos_.end() && last->second == p) return;
    last_pos_[id] = p;
    Selectable* c = it->second.control.try_get();
    if (c && c->draggable() && c->is_interactable())
        c->pointer_drag(p, layout_of(c->object()).rect);
}

void UiSystem::on_release(int id, vec2 p) {
    if (!presses_.count(id)) return;
    on_drag(id, p);  // a slider ends where the pointer came up
    // Looked up only now because the drag may have run callbacks that changed presses_.
    auto it = presses_.find(id);
    if (it == presses_.end()) return;
    // Copied and erased before any callback, so that the press is over by the time they run.
    Press rec = it->second;
    presses_.erase(it);
    last_pos_.erase(id);
    if (Dropdown* d = rec.list.try_get()) {
        // The up must land on the option that took the down: down on option 2 and up on option 3
        // chooses nothing and leaves the list open.
        if (d->expanded() && list_item_at(p) == rec.item) {
            // The list is closed and forgotten before the value changes, so what set_value sets
            // off finds no open list.
            d->hide_list();
            open_.reset();
            d->set_value(rec.item);
        }
        return;
    }
    Selectable* c = rec.control.try_get();
    if (!c) return;
    // The up always reaches the control that took the down, so that nothing
    // stays held; the click needs the pointer still over it.
    c->held_ = false;
    c->pointer_up();
    c = rec.control.try_get();  // the up's bindings may have removed it
    // Hit-tests the UI as it is after the up: a control that was moved, covered or disabled by
    // then gets no click.
    if (c && c->is_interactable() && control_at(p) == c) c->pointer_click();
}

// --- scripted pointer ---

UiResult UiSystem::check_reachable(Object& obj, Selectable*& out, vec2 offset) const {
    std::string path = obj.path();
    if (!obj.active_in_hierarchy()) return UiResult::fail(path + " is not active");
    Selectable* s = obj.get_component<Selectable>();
    if (!s) return UiResult::fail(path + " has no control to press");
    if (!s->enabled()) return UiResult::fail(path + ": its " + s->class_name() + " is disabled");
    if (!s->interactable) return UiResult::fail(path + " is not interactable");
    vec2 at = press_point(obj) + offset;
    ScreenSize sz = screen_size(world_);
    if (!ScreenRect{0, 0, float(sz.w), float(sz.h)}.contains(at))
        return UiResult::fail(path + " lies outside the screen");
    // Another dropdown's open list would take the press, even where it does not overlap obj.
    if (Dropdown* d = open_dropdown(); d && d != s)
        return UiResult::fail("the list of " + d->object().path() + " is open over " + path);
    // A press on an open list's option: the list takes it, wherever it lies.
    if (open_dropdown() == s && list_item_at(at) >= 0) {
        out = s;
        return {};
    }
    Hit h = hit(collect_ui_nodes(world_), at);
    // The nearest control above what was hit is compared, so a caption or picture on top of a
    // button does not count as covering it.
    if (h.control != s) {
        if (!h.object)
            return UiResult::fail("nothing catches the pointer at the centre of " + path);
        return UiResult::fail(path + " is covered by " + h.object->path());
    }
    out = s;
    return {};
}

UiResult UiSystem::press(Object& obj) {
    Input* in = world_.service<Input>();
    if (!in) return UiResult::fail("no input in this run");
    Selectable* s = nullptr;
    if (UiResult r = check_reachable(obj, s); !r) return r;
    // Each scripted pointer takes a new id, so several at once keep separate records in presses_.
    Scripted sp{next_pointer_++, press_point(obj)};
    in->pointer_down(sp.id, sp.at);
    pending_ups_.push_back(sp);
    return {};
}

UiResult UiSystem::tap(vec2 at) {
    Input* in = world_.service<Input>();
    if (!in) return UiResult::fail("no input in this run");
    ScreenSize sz = screen_size(world_);
    // Only the screen's bounds are checked; what lies at the point, if anything, does not matter.
    if (!ScreenRect{0, 0, float(sz.w), float(sz.h)}.contains(at)) return UiResult::fail("the point lies outside the screen");
    Scripted sp{next_pointer_++, at};
    in->pointer_down(sp.id, sp.at);
    pending_ups_.push_back(sp);
    return {};
}

void UiSystem::forget_dead_holds() {
    // A destroyed object's address may come back for a new one; its pointer goes up.
    Input* in = world_.service<Input>();
    // The up goes out at the pointer's last known place, since the object can no longer be laid
    // out.
    std::erase_if(held_, [&](const auto& h) {
        if (!h.second.obj.empty()) return false;
        if (in) in->pointer_up(h.second.id, h.second.at);
        return true;
    });
}

UiResult UiSystem::pointer_down(Object& obj, vec2 offset) {
    Input* in = world_.service<Input>();
    if (!in) return UiResult::fail("no input in this run");
    forget_dead_holds();
    if (held_.count(&obj)) return UiResult::fail(obj.path() + " is held down already");
    Selectable* s = nullptr;
    if (UiResult r = check_reachable(obj, s, offset); !r) return r;
    Scripted sp{next_pointer_++, press_point(obj) + offset};
    in->pointer_down(sp.id, sp.at);
    // The map's key is a bare address; this reference is what tells forget_dead_holds that the
    // object is gone.
    sp.obj = &obj;
    held_[&obj] = sp;
    return {};
}

UiResult UiSystem::pointer_drag(Object& obj, vec2 offset) {
    Input* in = world_.service<Input>();
    if (!in) return UiResult::fail("no input in this run");
    forget_dead_holds();
    auto it = held_.find(&obj);
    if (it == held_.end()) return UiResult::fail(obj.path() + " is not held down");
    // Offsets count from the control's centre as it is now and do not add up: drags of 10 and then
    // 20 leave the pointer 20 from the centre.
    it->second.at = press_point(obj) + offset;
    in->pointer_move(it->second.id, it->second.at);
    return {};
}

UiResult UiSystem::pointer_up(Object& obj, std::optional<vec2> offset) {
    Input* in = world_.service<Input>();
    if (!in) return UiResult::fail("no input in this run");
    forget_dead_holds();
    auto it = held_.find(&obj);
    if (it == held_.end()) return UiResult::fail(obj.path() + " is not held down");
    // Without an offset the pointer comes up where it last was, even if the control has moved
    // since.
    if (offset) it->second.at = press_point(obj) + *offset;
    in->pointer_up(it->second.id, it->second.at);
    held_.erase(it);
    return {};
}

// Sets the value without a pointer, so a covered or off-screen control can be set too; it only has
// to be active and interactable. A slider wins over a scrollbar on the same object.
UiResult UiSystem::slide(Object& obj, float value) {
    std::string path = obj.path();
    if (!obj.active_in_hierarchy()) return UiResult::fail(path + " is not active");
    Slider* sl = obj.get_component<Slider>();
    Scrollbar* sb = obj.get_component<Scrollbar>();
    Selectable* s = sl ? static_cast<Selectable*>(sl) : sb;
    if (!s) return UiResult::fail(path + " has no slider or scrollbar");
    if (!s->is_interactable()) return UiResult::fail(path + " is not interactable");
    if (sl)
        sl->set_value(value);
    else
        sb->set_value(value);
    return {};
}

UiResult UiSystem::choose(Object& obj, int index) {
    std::string path = obj.path();
    if (!obj.active_in_hierarchy()) return UiResult::fail(path + " is not active");
    Dropdown* d = obj.get_component<Dropdown>();
    if (!d) return UiResult::fail(path + " has no dropdown");
    if (!d->is_interactable()) return UiResult::fail(path + " is not interactable");
    // Three options accept 0 to 2.
    if (index < 0 || index >= int(d->options.size()))
        return UiResult::fail(path + " has no option " + std::to_string(index) + " (it has " +
                              std::to_string(d->options.size()) + ")");
    // An open list is hidden first, so it does not stay up over the new choice.
    d->hide_list();
    d->set_value(index);
    return {};
}

Object* UiSystem::find_bound_button(std::string_view cls, std::string_view op) const {
    for (Button* b : world_.find_components<Button>()) {
        if (!b->is_interactable()) continue;
        // Within a button the click bindings are searched first, then down, then up; the first
        // button with a match wins.
        for (const auto* list : {&b->onClick, &b->onDown, &b->onUp})
            for (const Binding& bind : *list) {
                if (bind.operation != op) continue;
                if (bind.component == cls) return &b->object();
                Object* t = bind.target.try_get();
                // The target's components are asked only when the binding names none itself; a
                // binding that names another component does not match.
                if (bind.component.empty() && t && t->get_component(cls)) return &b->object();
            }
    }
    return nullptr;
}

}  // namespace zd
