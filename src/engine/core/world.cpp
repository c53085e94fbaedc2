/*
 * Drives the object tree one frame at a time. frame() advances the clock, then runs first-active
 * calls, fixed physics steps, frame hooks, scheduler phases and drawing, and frees what was doomed
 * only near its end. Each object is owned by its parent's child list or by roots_, while the hook
 * lists hold plain component pointers that unlist() blanks and compact_hook_lists() later closes
 * up. New trees are built unborn, filled in, and then activated by bring_to_life(). Callbacks may
 * create, activate or destroy objects at nearly every point, so loops work on moved-out batches,
 * indexes or life tokens.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "engine/core/registry.h"
#include "engine/trace/log.h"

namespace zd {

namespace detail {
// Each family has its own counter starting at 0, so slots are dense within a family and the same
// number may appear in both. The atomic increment keeps two threads from getting the same slot.
std::size_t new_type_slot(SlotFamily family) {
    static std::atomic<std::size_t> next[2];
    return next[static_cast<int>(family)]++;
}
}  // namespace detail

World::World() = default;

World::~World() {
    // Components may reach services and the scheduler while they go.
    while (!roots_.empty()) destroy_now(roots_.back().get());
    services_.clear();
}

// Negative scales become 0. The delta of the current frame is already computed and does not
// change, but the scheduler reads the scale itself, so a 0 set from on_frame holds back delayed
// calls in that same frame.
void World::set_time_scale(float scale) {
    if (scale < 0) scale = 0;
    if (scale == time_.time_scale) return;
    time_.time_scale = scale;
    if (trace_.enabled()) trace_.emit("timescale", {{"value", scale}});
}

// Leaves time_scale alone, so play resumes at the scale the game chose. A hold set in mid-frame
// zeroes the delta only from the next frame() on.
void World::set_held(bool held) {
    if (held == time_.held) return;
    time_.held = held;
    if (trace_.enabled()) trace_.emit("held", {{"on", held}});
}

namespace {
constexpr std::size_t kPrefetchAhead = 8;
// A list's index is also its bit position in frame_hooks_. component_live_changed() relies on this
// when it tests 1 << h, and the assertion below breaks the build if the two drift apart.
constexpr int kPhysicsList = 0, kFrameList = 1, kAfterFrameList = 2, kGuiList = 3;
static_assert(kHookPhysicsStep == 1 << kPhysicsList && kHookFrame == 1 << kFrameList &&
              kHookAfterFrame == 1 << kAfterFrameList && kHookGui == 1 << kGuiList);
}  // namespace

template <class F>
void World::each_live(int hook, F&& f) {
    // Components listed by a hook of this pass wait for the next one.
    auto& list = hook_lists_[hook];
    // The size is read once and entries are reached by index, because a hook may append to this
    // list and move its storage. Nothing may compact the list during the pass, or components would
    // be skipped.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Components live apart on the heap: ask for one a few places ahead
        // while this one runs.
        if (i + kPrefetchAhead < n) __builtin_prefetch(list[i + kPrefetchAhead]);
        Component* c = list[i];
        // An entry is null once its component was unlisted, perhaps by an earlier hook of this
        // very pass. A component that is live but has not yet had its first-active call is passed
        // over.
        if (c && c->started_ && c->live_) f(*c);
    }
}

void World::frame(float real_delta) {
    real_delta = std::clamp(real_delta, 0.0f, 10.0f);
    ++time_.frame;
    time_.unscaled_delta = real_delta;
    time_.real += real_delta;
    // Only game time gets the tighter clamp: a real frame of 0.5 s at scale 2 gives 1/3 x 2 =
    // 0.667 game seconds, while unscaled_delta stays 0.5.
    time_.delta = time_.held ? 0.0f : std::min(real_delta, Time::kMaxFrameDelta) * time_.time_scale;
    time_.game += time_.delta;
    // The first frame has no history, so it takes the delta as it is. Later, a smoothed 0.02
    // followed by a delta of 0.04 gives 0.016 + 0.008 = 0.024.
    time_.smooth_delta = time_.frame == 1 ? time_.delta : time_.smooth_delta * 0.8f + time_.delta * 0.2f;
    trace_.set_clock(time_.frame, time_.real, time_.game);

    for (auto& s : services_) s->begin_frame(*this);

    // Components that became active since the last frame start before their
    // first physics step, not one frame of steps later.
    run_starts();
    // Time short of a whole step carries over: a delta of 0.05 runs two steps and leaves 0.01 for
    // the next frame. At scale 1 the frame clamp limits this to 17 steps a frame.
    physics_accumulator_ += time_.delta;
    // A tiny slack so that 0.02-second frames give exactly one step each.
    while (physics_accumulator_ + 1e-5f >= Time::kPhysicsStep) {
        physics_accumulator_ -= Time::kPhysicsStep;
        ++time_.physics_steps;
        // While this is set, step_delta() returns the fixed step instead of the frame's delta, for
        // the component hooks and the services alike.
        time_.in_physics_step = true;
        each_live(kPhysicsList, [](Component& c) { c.on_physics_step(); });
        for (auto& s : services_) s->physics_step(*this, Time::kPhysicsStep);
        time_.in_physics_step = false;
    }
    // The slack can let a step run slightly early: 0.019995 passes the test and leaves -0.000005.
    // That tiny debt is dropped rather than carried.
    if (physics_accumulator_ < 0) physics_accumulator_ = 0;

    // Physics hooks may have activated components; they get their first-active call here, so they
    // can take part in this frame's on_frame pass.
    run_starts();
    each_live(kFrameList, [](Component& c) { c.on_frame(); });
    scheduler_.resume_frame_waits();
    scheduler_.fire_due_calls();
    each_live(kAfterFrameList, [](Component& c) { c.on_after_frame(); });
    for (auto& s : services_) s->render(*this);
    each_live(kGuiList, [](Component& c) { c.on_gui(); });
    for (auto& s : services_) s->frame_drawn(*this);
    scheduler_.resume_end_of_frame();
    // Destroying waits until every hook pass and scheduler phase is over, so objects doomed during
    // the frame stay in memory until here. Compacting follows because destroying blanks more list
    // entries.
    process_destroys();
    compact_hook_lists();
    for (auto& s : services_) s->end_frame(*this);
}

void World::notify_app_state(bool foreground) {
    if (trace_.enabled()) trace_.emit("app", {{"foreground", foreground}});
    for (auto& s : services_) s->app_state(*this, foreground);
}

void World::run_starts() {
    // First-active calls may activate more components: run until none is left.
    while (!starts_.empty()) {
        // The batch is moved out so that on_first_active can queue more starts without disturbing
        // this loop; the outer loop picks those up.
        auto batch = std::move(starts_);
        starts_.clear();
        for (auto& p : batch) {
            // The token is checked before the pointer is followed, as an earlier start in the
            // batch may have destroyed this component.
            if (!p.life->alive) continue;
            Component& c = *p.c;
            // Cleared before the checks below, so a component switched off before its start can be
            // queued again when it comes back.
            c.start_queued_ = false;
            if (c.started_ || !c.live_) continue;
            // Set before the call, so that queue_start() from inside the hook does nothing.
            c.started_ = true;
            c.on_first_active();
        }
    }
}

void World::queue_start(Component& c) {
    if (c.start_queued_ || c.started_) return;
    c.start_queued_ = true;
    starts_.push_back({&c, c.life()});
}

// Safe to repeat: listed_ keeps a component from entering the lists twice. The version still moves
// on every call, even when the lists do not change.
void World::component_live_changed(Component& c) {
    ++live_version_;
    if (c.live_) {
        if (c.listed_) return;
        c.listed_ = true;
        ++live_count_;
        for (int h = 0; h < kFrameHookCount; ++h) {
            if (!(c.frame_hooks_ & (1 << h))) continue;
            // Remembering the slot lets unlist() find the entry without a search;
            // compact_hook_lists() must update it whenever the entry moves.
            c.hook_slot_[h] = static_cast<int>(hook_lists_[h].size());
            hook_lists_[h].push_back(&c);
        }
    } else {
        unlist(c);
    }
}

void World::unlist(Component& c) {
    if (!c.listed_) return;
    c.listed_ = false;
    --live_count_;
    for (int h = 0; h < kFrameHookCount; ++h) {
        if (c.hook_slot_[h] < 0) continue;
        // The entry is blanked, not erased: a pass may be walking the list, and erasing would
        // shift the others away from their recorded slots.
        hook_lists_[h][static_cast<std::size_t>(c.hook_slot_[h])] = nullptr;
        c.hook_slot_[h] = -1;
        hook_list_dirty_[h] = true;
    }
}

// Keeps the order of the survivors: [A, null, C] becomes [A, C], and C's slot goes from 2 to 1. It
// must not run inside an each_live() pass.
void World::compact_hook_lists() {
    for (int h = 0; h < kFrameHookCount; ++h) {
        if (!hook_list_dirty_[h]) continue;
        auto& list = hook_lists_[h];
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[out] = list[i];
            list[out]->hook_slot_[h] = static_cast<int>(out);
            ++out;
        }
        list.resize(out);
        hook_list_dirty_[h] = false;
    }
}

Object* World::adopt(std::unique_ptr<Object> obj, Object* parent) {
    shape_changed();
    Object* raw = obj.get();
    raw->parent_ = parent;
    // Each ancestor's count covers its whole subtree, so the adopted tree's total is added all the
    // way up. detach() takes the same amount off again.
    for (Object* o = parent; o; o = o->parent_) o->watched_below_ += raw->watched_below_;
    raw->moved();
    if (parent)
        parent->children_.push_back(std::move(obj));
    else
        roots_.push_back(std::move(obj));
    return raw;
}

std::unique_ptr<Object> World::detach(Object* obj) {
    auto& list = obj->parent_ ? obj->parent_->children_ : roots_;
    // From the back: a world torn down from its last root finds each at once.
    auto rit = std::find_if(list.rbegin(), list.rend(), [obj](auto& p) { return p.get() == obj; });
    if (rit == list.rend()) return nullptr;
    shape_changed();
    // A reverse iterator's base() points one element past the one it refers to, hence the step
    // before converting. Erasing then keeps the siblings in order.
    auto it = std::next(rit).base();
    std::unique_ptr<Object> owned = std::move(*it);
    list.erase(it);
    // Must come before parent_ is cleared, since the walk starts from it.
    for (Object* o = obj->parent_; o; o = o->parent_) o->watched_below_ -= obj->watched_below_;
    obj->parent_ = nullptr;
    obj->moved();
    return owned;
}

Object* World::create_unborn(std::string name, Object* parent) {
    auto obj = std::make_unique<Object>(*this, std::move(name));
    return adopt(std::move(obj), parent);
}

Object* World::create_object(std::string name, Object* parent) {
    Object* o = create_unborn(std::move(name), parent);
    // Under an unborn parent the object stays unborn too; it comes to life with the tree when
    // bring_to_life() reaches it from above.
    if (!parent || parent->born_) bring_to_life(o);
    return o;
}

void World::bring_to_life(Object* root) {
    // Mark the whole tree born first, then activate from the top, so that every
    // object sees its parent's final state.
    std::function<void(Object&)> mark = [&](Object& o) {
        o.born_ = true;
        for (auto& c : o.children_) mark(*c);
    };
    mark(*root);
    root->refresh_hierarchy();
}

namespace {

// Copies the tree of src under a new unborn object; records the pairs.
Object* clone_tree(World& w, const Object& src, Object* parent, std::unordered_map<const Object*, Object*>& objs,
                   std::unordered_map<const Component*, Component*>& comps) {
    Object* dst = w.create_unborn(src.name(), parent);
    dst->set_tag(src.tag());
    dst->set_active(src.active_self());
    dst->set_local_position(src.local_position());
    dst->set_local_rotation(src.local_rotation());
    dst->set_local_scale(src.local_scale());
    objs[&src] = dst;
    for (auto& c : src.components()) {
        const ClassInfo* info = c->class_info();
        // A component that cannot be made is logged and left out of comps, so references to it in
        // the copy keep pointing at the original.
        if (!info || !info->make) {
            log_error("cannot copy " + c->class_name() + " on " + src.path() + ": class not registered");
            continue;
        }
        Component* nc = dst->add_component(*info);
        // Copied references still point into the template here; instantiate() redirects them once
        // the whole tree exists and every pair is known.
        Registry::copy_fields(*nc, *c);
        nc->set_enabled(c->enabled());
        comps[c.get()] = nc;
    }
    for (std::size_t i = 0; i < src.child_count(); ++i) clone_tree(w, *src.child(i), dst, objs, comps);
    return dst;
}

}  // namespace

Object* World::instantiate(const Object& original, Object* parent, std::optional<vec3> position,
                           std::optional<quat> rotation) {
    std::unordered_map<const Object*, Object*> objs;
    std::unordered_map<const Component*, Component*> comps;
    Object* copy = clone_tree(*this, original, parent, objs, comps);
    copy->set_name(original.name() + "(Clone)");
    // References into the template now point into the copy.
    for (auto& [src_c, dst_c] : comps) {
        const ClassInfo* info = dst_c->class_info();
        for (auto& f : info->fields) {
            if (f.kind != FieldKind::ObjectRef && f.kind != FieldKind::ComponentRef && f.kind != FieldKind::Binding)
                continue;
            void* m = f.access->member(*dst_c);
            std::size_t n = f.access->size(m);
            for (std::size_t i = 0; i < n; ++i) {
                void* e = f.access->element(m, i);
                if (f.kind == FieldKind::ObjectRef || f.kind == FieldKind::Binding) {
                    auto* ref = f.kind == FieldKind::Binding ? &static_cast<Binding*>(e)->target : static_cast<ObjectRef*>(e);
                    // Only targets inside the template are in the map. An empty reference, or one
                    // to an object elsewhere, finds nothing and stays as copied.
                    auto it = objs.find(ref->try_get());
                    if (it != objs.end()) *ref = ObjectRef(it->second);
                } else {
                    ComponentRefBase* ref = f.access->comp_ref(e);
                    auto it = comps.find(ref->try_get_base());
                    if (it != comps.end()) ref->assign(it->second);
                }
            }
        }
    }
    // The pose is set while the copy is unborn, so activation already sees it in place. Without
    // one, the copy keeps the original's local pose under its new parent.
    if (position) copy->set_position(*position);
    if (rotation) copy->set_rotation(*rotation);
    if (trace_.enabled()) trace_.emit("spawn", {{"path", copy->path()}, {"from", original.path()}});
    if (!parent || parent->born_) bring_to_life(copy);
    return copy;
}

void World::destroy(Object* obj, float delay) {
    if (!obj || obj->destroyed()) return;
    if (delay > 0) {
        // Due by game time: a delay of 2 asked at 10 falls due at 12, and waits longer if time is
        // frozen. Until then the object is not pending and lives on as usual.
        timed_destroys_.push_back({ObjectRef(obj), time_.game + delay});
        return;
    }
    if (obj->destroy_pending_) return;
    obj->destroy_pending_ = true;
    destroys_.push_back(ObjectRef(obj));
    // A doomed object's sequences and delayed calls end now: the phases left
    // in this frame must not run them.
    std::function<void(Object&)> silence = [&](Object& o) {
        for (auto& c : o.components_) {
            scheduler_.stop_all(*c);
            scheduler_.cancel_calls(*c, {});
        }
        for (auto& ch : o.children_) silence(*ch);
    };
    silence(*obj);
}

void World::queue_component_removal(Component& c) { removed_components_.push_back({&c, c.life()}); }

void World::process_destroys() {
    // A due entry goes through destroy() and so joins destroys_, which the loop below empties in
    // this same call. Its reference is reset so the erase drops it.
    for (auto& t : timed_destroys_)
        if (Object* o = t.obj.try_get(); o && time_.game + 1e-6 >= t.due) destroy(o), t.obj.reset();
    std::erase_if(timed_destroys_, [](const TimedDestroy& t) { return t.obj.empty(); });

    // Destroying may queue more (a hook destroys another object): loop.
    while (!destroys_.empty() || !removed_components_.empty()) {
        auto objs = std::move(destroys_);
        destroys_.clear();
        for (auto& ref : objs)
            if (Object* o = ref.try_get()) destroy_now(o);
        auto comps = std::move(removed_components_);
        removed_components_.clear();
        for (auto& p : comps) {
            // The component may have died with its object in the loop above, or been queued twice;
            // its pointer is then not to be followed.
            if (!p.life->alive) continue;
            Component* c = p.c;
            Object& owner = c->object();
            if (c->created_) c->on_destroyed();
            // Marked dead before it is freed, so holders of the token stop using the pointer. The
            // erase below frees the component, and c dangles after it.
            c->life_->alive = false;
            if (c->frame_hooks_ & kHookContacts) --owner.contact_listeners_;
            shape_changed();
            auto& list = owner.components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& u) { return u.get() == c; }), list.end());
        }
    }
}

void World::kill_tree(Object& obj) {
    // A pose still owed is written while the tree is whole: whoever owed it
    // then owes nothing to a dead object, and finds its targets again at
    // its next write, as it would have after writing this one.
    obj.settle();
    for (auto& ch : obj.children_) kill_tree(*ch);
    for (auto& c : obj.components_) {
        // Children go before their parent's components, and an object's own token falls last.
        // Nothing is freed here; that happens when the owning pointer is dropped.
        if (c->created_ && c->life_->alive) c->on_destroyed();
        c->life_->alive = false;
        unlist(*c);
    }
    obj.life_->alive = false;
}

void World::tear_down(Object& obj) {
    obj.destroy_pending_ = true;
    obj.refresh_hierarchy();  // disabled events while the tree is still whole
    kill_tree(obj);
    scheduler_.owners_destroyed();
}

void World::destroy_now(Object* obj) {
    if (!obj || obj->destroyed()) return;
    if (trace_.enabled()) trace_.emit("destroy", {{"path", obj->path()}});
    // The path is traced and the hooks run while the object still hangs in the tree; only then is
    // it cut loose and freed.
    tear_down(*obj);
    auto owned = detach(obj);
    owned.reset();
}

void World::destroy_immediate(Object* obj) { destroy_now(obj); }

void World::mark_persistent(Object* obj) {
    if (!obj) return;
    // The flag goes on the root because destroy_scene_objects() looks at roots only, so marking a
    // child keeps its whole tree.
    Object* root = obj;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

void World::destroy_scene_objects() {
    // Collected first, as the hooks run by tear_down() may add roots and move the list's storage.
    std::vector<Object*> doomed;
    for (auto& r : roots_)
        if (!r->persistent_) doomed.push_back(r.get());
    // Each is torn down in turn, as destroy_now would; the dead roots then
    // leave the list in one pass rather than one shift of it each.
    for (Object* o : doomed) {
        if (o->destroyed()) continue;
        if (trace_.enabled()) trace_.emit("destroy", {{"path", o->path()}});
        tear_down(*o);
    }
    shape_changed();
    // The dead are held here until roots_ is whole again, so their destructors do not run while
    // the list has moved-out gaps.
    std::vector<std::unique_ptr<Object>> dead;
    std::size_t out = 0;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i]->destroyed()) {
            dead.push_back(std::move(roots_[i]));
            continue;
        }
        if (out != i) roots_[out] = std::move(roots_[i]);
        ++out;
    }
    roots_.resize(out);
    for (auto& o : dead) o->parent_ = nullptr;
    dead.clear();  // freed in their order in the list
    compact_hook_lists();
}

Object* World::find(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    std::size_t slash = path.find('/');
    // For "/A/B/C" the root name is "A" and "B/C" is looked up below it. Roots may share a name:
    // if one lacks the rest of the path, the next is tried.
    std::string_view root_name = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != root_name || r->destroyed()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Object* o = r->find_relative(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

namespace {
// Depth-first, parents before children; by index, as fn may add children.
void walk_objects(Object& o, const std::function<void(Object&)>& fn) {
    fn(o);
    for (std::size_t i = 0; i < o.child_count(); ++i) walk_objects(*o.child(i), fn);
}
}  // namespace

bool World::reached(const Component& c, bool include_inactive) {
    // A removed component is never reached, even when inactive ones are asked for.
    if (c.removed_) return false;
    if (include_inactive) return true;
    // Every object up the chain: while a branch switches off, its parent
    // already counts as inactive before its children have heard.
    for (const Object* o = c.object_; o; o = o->parent_)
        if (!o->active_in_hierarchy_) return false;
    return true;
}

const std::vector<Object*>& World::tagged(std::string_view tag) const {
    static const std::vector<Object*> none;
    // Rebuilt only when the tree's shape has changed since the last build. The returned list is
    // good until the next rebuild, and it holds inactive objects too, so callers filter.
    if (!tag_index_.filled || tag_index_.version != shape_version_) {
        tag_index_.objects.clear();
        std::vector<Object*> stack;
        // Pushed in reverse because the stack pops from the end: roots A, B are pushed as B, A, so
        // A and its whole subtree come first. The lists thus follow tree order.
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            if (o->tag_ != kUntagged) tag_index_.objects[o->tag_].push_back(o);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
        }
        tag_index_.version = shape_version_;
        tag_index_.filled = true;
    }
    auto it = tag_index_.objects.find(std::string(tag));
    return it == tag_index_.objects.end() ? none : it->second;
}

void World::for_each_object(const std::function<void(Object&)>& fn) const {
    // Walked by index because fn may add roots, which can move the list's storage; roots added at
    // the end are visited too.
    for (std::size_t i = 0; i < roots_.size(); ++i) walk_objects(*roots_[i], fn);
}

std::size_t World::object_count() const {
    std::size_t n = 0;
    for_each_object([&](Object&) { ++n; });
    return n;
}

namespace {
bool find_tagged(Object& o, std::string_view tag, Object*& found) {
    // An inactive object hides its whole branch, so nothing below it is searched.
    if (!o.active_in_hierarchy()) return false;
    if (o.tag() == tag) {
        found = &o;
        return true;
    }
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (find_tagged(*o.child(i), tag, found)) return true;
    return false;
}
}  // namespace

Object* World::find_with_tag(std::string_view tag) const {
    if (tag == kUntagged) {
        // Nearly everything: not worth an index.
        Object* found = nullptr;
        for (auto& r : roots_)
            if (find_tagged(*r, tag, found)) break;
        return found;
    }
    for (Object* o : tagged(tag)) {
        // The first one on a branch that is active all the way up.
        bool active = true;
        for (const Object* p = o; p && active; p = p->parent_) active = p->active_in_hierarchy_;
        if (active) return o;
    }
    return nullptr;
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<Object*> out;
    // The index leaves untagged objects out, so asking tagged() for them would give an empty list;
    // the tree is walked instead.
    if (tag == kUntagged) {
        for_each_object([&](Object& o) {
            if (o.active_in_hierarchy() && o.tag() == tag) out.push_back(&o);
        });
        return out;
    }
    for (Object* o : tagged(tag))
        if (o->active_in_hierarchy()) out.push_back(o);
    return out;
}

}  // namespace zd
