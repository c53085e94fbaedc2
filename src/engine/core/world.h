#pragma once
// The world: every object of the running scenes, the frame loop, time, the
// scheduler, the event stream, seeded randomness and the engine services.
//
// One frame, in this order:
//   services' begin_frame (input, UI pointer events; also at time scale 0)
//   physics steps of 0.02 s game time (physics-step updates, then simulation
//     and trigger / collision events in the services' physics_step)
//   first-active calls -> frame updates -> sequences -> delayed calls
//   after-frame updates -> render and immediate GUI -> end-of-frame waits
//   destruction of objects destroyed during the frame -> services' end_frame
//     (a pending scene load)
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/trace/trace.h"

namespace zd {

class World;

namespace detail {
// Each class's own small number in a family (services, the kinds of the
// world's kept lists), given on its first use: a world finds what it keeps
// per class by it, without hashing the class's name.
enum class SlotFamily { Service, Kind };
std::size_t new_type_slot(SlotFamily family);
template <SlotFamily F, class T>
std::size_t type_slot() {
    static const std::size_t slot = new_type_slot(F);
    return slot;
}
template <class S>
std::size_t service_slot() {
    return type_slot<SlotFamily::Service, S>();
}
}  // namespace detail

// An engine subsystem plugged into the frame loop.
class Service {
public:
    virtual ~Service() = default;
    virtual void begin_frame(World&) {}
    virtual void physics_step(World&, float /*step*/) {}
    virtual void render(World&) {}
    // The frame is drawn (render and immediate GUI), before end-of-frame waits
    // resume: what reads the finished frame back (screen captures) does it here.
    virtual void frame_drawn(World&) {}
    virtual void end_frame(World&) {}
    // The application went to the background (false) or came back (true).
    virtual void app_state(World&, bool /*foreground*/) {}
};

// Hears of objects that it watches (Object::watch_moves) when their world
// pose changes: once, until the object's world values are read again.
class MoveWatcher {
public:
    virtual ~MoveWatcher() = default;
    virtual void object_moved(Object&) = 0;
    // A watched object got its first component with contact hooks.
    virtual void object_listens(Object&) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Trace& trace() { return trace_; }
    Random& random() { return random_; }

    void set_time_scale(float scale);
    float time_scale() const { return time_.time_scale; }
    // Holds play (Time::held) from the next frame on, or lets it go on where it was.
    void set_held(bool held);
    bool held() const { return time_.held; }

    // Runs one frame of real_delta seconds.
    void frame(float real_delta);

    // --- objects ---
    // A new, active object; its components get their events as they are added.
    Object* create_object(std::string name, Object* parent = nullptr);
    // A new object whose lifecycle events wait for bring_to_life (loaders build
    // a whole tree, fill its fields, then bring it to life at once).
    Object* create_unborn(std::string name, Object* parent = nullptr);
    void bring_to_life(Object* root);

    // A copy of a template with its components' field values. References that
    // point inside the template point into the copy. pos/rot are world values.
    Object* instantiate(const Object& original, Object* parent = nullptr,
                        std::optional<vec3> position = std::nullopt,
                        std::optional<quat> rotation = std::nullopt);

    // Destroys at the end of the frame (or delay game seconds later).
    void destroy(Object* obj, float delay = 0);
    void destroy_immediate(Object* obj);
    // The root of obj survives scene loads from now on.
    void mark_persistent(Object* obj);
    // Destroys every root that is not persistent, now (scene change).
    void destroy_scene_objects();

    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    // Absolute path "/Root/Child", active or not. nullptr when absent.
    Object* find(std::string_view path) const;
    // First object active in the hierarchy with exactly this tag.
    Object* find_with_tag(std::string_view tag) const;
    std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    template <class T>
    T* find_component(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> find_components(bool include_inactive = false) const;
    // Depth-first, parents before children.
    void for_each_object(const std::function<void(Object&)>& fn) const;
    std::size_t object_count() const;

    // --- services ---
    template <class S, class... Args>
    S& add_service(Args&&... args);
    template <class S>
    S* service() const;
    const std::vector<std::unique_ptr<Service>>& services() const { return services_; }
    void notify_app_state(bool foreground);

    // --- used by Object and Component ---
    void component_live_changed(Component& c);
    void queue_start(Component& c);
    void queue_component_removal(Component& c);
    std::size_t live_component_count() const { return live_count_; }
    // Counts moves of objects to new parents: the order of existing objects
    // in a depth-first walk changes only then (new ones join at the end of their list).
    std::uint64_t order_version() const { return order_version_; }
    void hierarchy_reordered() { ++order_version_; }
    // Counts every change that a walk of the world could see apart from
    // activation and fields: objects come, go or move to a new parent, are
    // renamed or retagged, components come or go. Lists gathered by a walk
    // hold while it stays the same.
    std::uint64_t shape_version() const { return shape_version_; }
    void shape_changed() { ++shape_version_; }
    // Counts every time a component turns live or stops being live (enabled
    // on an active object, or not): what a walk of live components finds
    // holds while it and shape_version stay the same.
    std::uint64_t live_version() const { return live_version_; }
    void set_move_watcher(MoveWatcher* w) { move_watcher_ = w; }
    void object_moved(Object& o) {
        if (move_watcher_) move_watcher_->object_moved(o);
    }
    void object_listens(Object& o) {
        if (move_watcher_) move_watcher_->object_listens(o);
    }

private:
    friend class Object;

    void destroy_now(Object* obj);
    void tear_down(Object& obj);
    void kill_tree(Object& obj);
    void run_starts();
    void unlist(Component& c);
    void compact_hook_lists();
    void process_destroys();
    Object* adopt(std::unique_ptr<Object> obj, Object* parent);
    std::unique_ptr<Object> detach(Object* obj);
    template <class F>
    void each_live(int hook, F&& f);

    // Every component of one class, active or not, in depth-first order,
    // gathered by a walk and kept until the shape of the world changes.
    struct KindEntry {
        Component* component;
        void* as_kind;  // the same component as the class asked for
    };
    struct KindList {
        std::uint64_t version = 0;
        bool filled = false;
        std::vector<KindEntry> entries;
    };
    template <class T>
    const std::vector<KindEntry>& kind_list() const;
    // What a walk that skips inactive branches would reach: not removed, and
    // no object from its own up to the root inactive.
    static bool reached(const Component& c, bool include_inactive);
    // Every object with this tag, active or not, depth-first; kept likewise
    // (not for the untagged, which is nearly everything).
    const std::vector<Object*>& tagged(std::string_view tag) const;

    Time time_;
    Scheduler scheduler_{time_};
    Trace trace_;
    Random random_;
    float physics_accumulator_ = 0;

    std::vector<std::unique_ptr<Object>> roots_;
    // Per frame hook (bit index of FrameHook): the live components whose class
    // overrides it, in the order they became live; nullptr = removed slot.
    std::vector<Component*> hook_lists_[kFrameHookCount];
    bool hook_list_dirty_[kFrameHookCount] = {};
    std::size_t live_count_ = 0;
    struct Pending {
        Component* c;
        Life life;
    };
    std::vector<Pending> starts_;
    std::vector<ObjectRef> destroys_;
    struct TimedDestroy {
        ObjectRef obj;
        double due;
    };
    std::vector<TimedDestroy> timed_destroys_;
    std::vector<Pending> removed_components_;

    std::vector<std::unique_ptr<Service>> services_;
    MoveWatcher* move_watcher_ = nullptr;
    std::uint64_t order_version_ = 0;
    std::uint64_t shape_version_ = 0;
    std::uint64_t live_version_ = 0;
    // By the slot of each service class (service_slot), filled as added.
    std::vector<Service*> service_slots_;
    mutable std::deque<KindList> kind_lists_;  // by the kind's slot; growing keeps the lists in place
    struct TagIndex {
        std::uint64_t version = 0;
        bool filled = false;
        std::unordered_map<std::string, std::vector<Object*>> objects;
    };
    mutable TagIndex tag_index_;
};

template <class S, class... Args>
S& World::add_service(Args&&... args) {
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    const std::size_t slot = detail::service_slot<S>();
    if (service_slots_.size() <= slot) service_slots_.resize(slot + 1, nullptr);
    service_slots_[slot] = s.get();
    services_.push_back(std::move(s));
    return ref;
}

template <class S>
S* World::service() const {
    const std::size_t slot = detail::service_slot<S>();
    return slot < service_slots_.size() ? static_cast<S*>(service_slots_[slot]) : nullptr;
}

template <class T>
const std::vector<World::KindEntry>& World::kind_list() const {
    const std::size_t slot = detail::type_slot<detail::SlotFamily::Kind, T>();
    if (kind_lists_.size() <= slot) kind_lists_.resize(slot + 1);
    KindList& kl = kind_lists_[slot];
    if (kl.filled && kl.version == shape_version_) return kl.entries;
    kl.entries.clear();
    std::vector<const Object*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            if (auto* t = component_cast<T>(c.get())) kl.entries.push_back({c.get(), static_cast<void*>(t)});
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    kl.version = shape_version_;
    kl.filled = true;
    return kl.entries;
}

template <class T>
T* World::find_component(bool include_inactive) const {
    for (const KindEntry& e : kind_list<T>())
        if (reached(*e.component, include_inactive)) return static_cast<T*>(e.as_kind);
    return nullptr;
}

template <class T>
std::vector<T*> World::find_components(bool include_inactive) const {
    std::vector<T*> out;
    for (const KindEntry& e : kind_list<T>())
        if (reached(*e.component, include_inactive)) out.push_back(static_cast<T*>(e.as_kind));
    return out;
}

}  // namespace zd
