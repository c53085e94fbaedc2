#pragma once
// Base of every behaviour. The engine calls the on_* hooks in the order of the
// frame loop (see World::frame); a component never frees anything by hand.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/arg.h"
#include "engine/core/component_pool.h"
#include "engine/core/handle.h"
#include "engine/core/sequence.h"

namespace zd {

class Object;
class World;
class Collider;
struct ClassInfo;
struct OperationInfo;
struct Time;

// The per-frame hooks, as bits: the world lists a component for a hook only
// when its class overrides it, so empty hooks cost nothing each frame.
// kHookContacts stands for the trigger and collision hooks together: the
// physics world leaves out contacts that nobody on either side would hear.
enum FrameHook : std::uint8_t {
    kHookPhysicsStep = 1 << 0,
    kHookFrame = 1 << 1,
    kHookAfterFrame = 1 << 2,
    kHookGui = 1 << 3,
    kAllFrameHooks = kHookPhysicsStep | kHookFrame | kHookAfterFrame | kHookGui,
    kHookContacts = 1 << 4,
};
constexpr int kFrameHookCount = 4;

namespace detail {
template <class C>
struct FrameHooksOf;
}

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    // From the pools of component_pool.h: components of a class side by side.
    static void* operator new(std::size_t size) { return component_pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { component_pool::release(p, size); }
    // Over-aligned classes keep to the heap.
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    World& world() const;
    const Time& time() const { return *time_; }
    const Life& life() const { return life_; }
    const ClassInfo* class_info() const { return info_; }
    // Registered class name, or "Component" for unregistered test classes.
    const std::string& class_name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool active_and_enabled() const { return live_; }
    // Taken off its object (remove_component); gone at the end of the frame.
    bool removed() const { return removed_; }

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
    virtual void on_attached() {}       // once, when put on its object (maybe one still being built)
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
    template <class C>
    friend struct detail::FrameHooksOf;

    void refresh_live();
    void run_operation(const OperationInfo& op, const Arg& arg);

    Object* object_ = nullptr;
    const Time* time_ = nullptr;  // the world's: read in every hook, kept beside the hot flags
    const ClassInfo* info_ = nullptr;
    Life life_ = std::make_shared<LifeToken>();
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool removed_ = false;
    bool listed_ = false;  // in the world's live lists
    std::uint8_t frame_hooks_ = kAllFrameHooks | kHookContacts;  // which the world calls; see FrameHooksOf
    int hook_slot_[kFrameHookCount] = {-1, -1, -1, -1};  // place in each of the world's hook lists
    int running_sequences_ = 0;
    // The scheduler's book of this component: stopping its sequences moves it
    // to a new generation (theirs are older, so they stop), and its delayed
    // calls are listed by place, so neither looks at anybody else's.
    std::uint32_t sequence_generation_ = 0;
    std::vector<std::uint32_t> call_places_;
};

namespace detail {

// Which per-frame hooks C overrides. The hook as seen from C is Component's
// own exactly when &C::hook is reachable from here with Component's member
// type; an override anywhere below Component changes the type, or, when
// declared protected or private, makes the name unreachable from this friend.
// Either way it counts as overridden, so a doubt only costs a call.
template <class C>
struct FrameHooksOf {
    using Own = void (Component::*)();
#define ZD_INHERITS_HOOK(hook)                                                          \
    static constexpr bool inherits_##hook() {                                           \
        if constexpr (requires { &C::hook; }) return std::is_same_v<decltype(&C::hook), Own>; \
        return false;                                                                   \
    }
    ZD_INHERITS_HOOK(on_physics_step)
    ZD_INHERITS_HOOK(on_frame)
    ZD_INHERITS_HOOK(on_after_frame)
    ZD_INHERITS_HOOK(on_gui)
#undef ZD_INHERITS_HOOK
    using OwnContact = void (Component::*)(Collider&);
#define ZD_INHERITS_CONTACT(hook)                                                              \
    static constexpr bool inherits_##hook() {                                                  \
        if constexpr (requires { &C::hook; }) return std::is_same_v<decltype(&C::hook), OwnContact>; \
        return false;                                                                          \
    }
    ZD_INHERITS_CONTACT(on_trigger_enter)
    ZD_INHERITS_CONTACT(on_trigger_stay)
    ZD_INHERITS_CONTACT(on_trigger_exit)
    ZD_INHERITS_CONTACT(on_collision_begin)
    ZD_INHERITS_CONTACT(on_collision_end)
#undef ZD_INHERITS_CONTACT
    static constexpr bool hears_contacts() {
        return !(inherits_on_trigger_enter() && inherits_on_trigger_stay() && inherits_on_trigger_exit() &&
                 inherits_on_collision_begin() && inherits_on_collision_end());
    }
    static constexpr std::uint8_t value = static_cast<std::uint8_t>(
        (inherits_on_physics_step() ? 0 : kHookPhysicsStep) | (inherits_on_frame() ? 0 : kHookFrame) |
        (inherits_on_after_frame() ? 0 : kHookAfterFrame) | (inherits_on_gui() ? 0 : kHookGui) |
        (hears_contacts() ? kHookContacts : 0));
};

}  // namespace detail

template <class C>
constexpr std::uint8_t frame_hooks_of() {
    static_assert(std::is_base_of_v<Component, C>);
    return detail::FrameHooksOf<C>::value;
}

// Lets engine services deliver hooks that are protected to game code.
class ComponentEvents {
public:
    static void trigger_enter(Component& c, Collider& o) { c.on_trigger_enter(o); }
    static void trigger_stay(Component& c, Collider& o) { c.on_trigger_stay(o); }
    static void trigger_exit(Component& c, Collider& o) { c.on_trigger_exit(o); }
    static void collision_begin(Component& c, Collider& o) { c.on_collision_begin(o); }
    static void collision_end(Component& c, Collider& o) { c.on_collision_end(o); }
    // Its class has a trigger or collision hook of its own (without one
    // every delivery above is Component's empty hook).
    static bool hears_contacts(const Component& c) { return c.frame_hooks_ & kHookContacts; }
    static void gui(Component& c) { c.on_gui(); }
};

// dynamic_cast<T*>(c), remembered by c's concrete class: a class's
// components all sit at one offset from their T (or none is a T), so after
// the first of a class the answer is a look-up. Each thread keeps its own.
namespace detail {
template <class T>
struct CastMemo {
    static constexpr std::size_t kSlots = 64;
    static constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
    struct Slot {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    static inline thread_local Slot slots[kSlots] = {};
};
}  // namespace detail

template <class T, class C>
T* component_cast(C* c) {
    static_assert(std::is_base_of_v<Component, std::remove_const_t<C>>);
    if constexpr (std::is_base_of_v<std::remove_const_t<T>, std::remove_const_t<C>>) {
        return c;
    } else {
        if (!c) return nullptr;
        using Memo = detail::CastMemo<std::remove_const_t<T>>;
        const std::type_info* type = &typeid(*c);
        std::size_t at = (reinterpret_cast<std::uintptr_t>(type) >> 4) % Memo::kSlots;
        for (std::size_t probe = 0; probe < Memo::kSlots; ++probe, at = (at + 1) % Memo::kSlots) {
            auto& slot = Memo::slots[at];
            if (slot.type == type) {
                if (slot.offset == Memo::kNotOne) return nullptr;
                return reinterpret_cast<T*>(
                    reinterpret_cast<std::uintptr_t>(c) + static_cast<std::uintptr_t>(slot.offset));
            }
            if (!slot.type) {
                T* t = dynamic_cast<T*>(c);
                slot.offset = t ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(t) -
                                                              reinterpret_cast<std::uintptr_t>(c))
                                : Memo::kNotOne;
                slot.type = type;
                return t;
            }
        }
        return dynamic_cast<T*>(c);  // more classes than slots: no memo
    }
}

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
