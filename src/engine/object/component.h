#pragma once
// Base of every behaviour. The engine calls the on_* hooks in the order of the
// frame loop (see World::frame); a component never frees anything by hand.
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/handle.h"
#include "engine/reflect/arg.h"
#include "engine/time/sequence.h"

namespace zd {

class Object;
class World;
class Collider;
struct ClassInfo;
struct Time;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    World& world() const;
    const Time& time() const;
    const Life& life() const { return life_; }
    const ClassInfo* class_info() const { return info_; }
    // Registered class name, or "Component" for unregistered test classes.
    const std::string& class_name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool active_and_enabled() const { return live_; }

    // --- timed sequences ---
    // Starts a registered sequence by name. Does nothing (returns false) while
    // the object is inactive or when the name is unknown.
    bool start_sequence(std::string_view name);
    // Starts a sequence made by calling a member coroutine directly.
    bool start_sequence(Sequence seq, std::string_view name = {});
    void stop_sequences();
    int running_sequences() const { return running_sequences_; }

    // --- delayed calls ---
    // Calls the named operation after delay seconds of game time (0 = next frame).
    void invoke(std::string_view operation, float delay);
    void cancel_invoke(std::string_view operation = {});  // empty = all of this component
    bool is_invoking(std::string_view operation = {}) const;

    // Calls a registered operation of this component now. False when unknown.
    bool call(std::string_view operation, const Arg& arg = {});

protected:
    // Engine events. Time since the last frame is time().delta.
    virtual void on_created() {}        // once, when first active in the hierarchy
    virtual void on_enabled() {}        // each time it becomes enabled and active
    virtual void on_disabled() {}       // each time it stops being enabled and active
    virtual void on_first_active() {}   // once, before its first frame update
    virtual void on_frame() {}          // each frame
    virtual void on_physics_step() {}   // each physics step (0.02 s game time)
    virtual void on_after_frame() {}    // after every frame update of the frame
    virtual void on_gui() {}            // immediate GUI, once a frame
    virtual void on_destroyed() {}      // once, when destroyed (only if it was created)
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision_begin(Collider&) {}
    virtual void on_collision_end(Collider&) {}

private:
    friend class Object;
    friend class World;
    friend class Scheduler;
    friend class ComponentEvents;

    void refresh_live();

    Object* object_ = nullptr;
    const ClassInfo* info_ = nullptr;
    Life life_ = std::make_shared<LifeToken>();
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool removed_ = false;
    int update_slot_ = -1;
    int running_sequences_ = 0;
};

// Lets engine services deliver hooks that are protected to game code.
class ComponentEvents {
public:
    static void trigger_enter(Component& c, Collider& o) { c.on_trigger_enter(o); }
    static void trigger_stay(Component& c, Collider& o) { c.on_trigger_stay(o); }
    static void trigger_exit(Component& c, Collider& o) { c.on_trigger_exit(o); }
    static void collision_begin(Component& c, Collider& o) { c.on_collision_begin(o); }
    static void collision_end(Component& c, Collider& o) { c.on_collision_end(o); }
    static void gui(Component& c) { c.on_gui(); }
};

template <class T>
void CompRef<T>::set(T* c) {
    assign(static_cast<Component*>(c));
}

template <class T>
T* CompRef<T>::get() const {
    return static_cast<T*>(get_base());
}

template <class T>
T* CompRef<T>::try_get() const {
    return static_cast<T*>(try_get_base());
}

}  // namespace zd
