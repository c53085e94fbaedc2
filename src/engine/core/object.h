#pragma once
// A scene object: name, tag, own active flag, parent, ordered children, a
// transform and components. Objects are created and destroyed through World.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/arg.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace zd {

class World;
class Component;
struct ClassInfo;

// The tag of an object nobody tagged.
inline constexpr std::string_view kUntagged = "Untagged";

// Whoever put off writing an object's local pose until someone looks at it
// (an animator whose bones nobody watches: with no window, nobody ever
// does). Asked to write everything it owes at once.
class PendingPose {
  public:
    virtual void write_pending() = 0;

  protected:
    ~PendingPose() = default;
};

class Object {
public:
    Object(World& world, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    World& world() const { return *world_; }
    const Life& life() const { return life_; }
    bool destroyed() const { return !life_->alive; }
    // Destroyed during this frame (itself or an ancestor); gone at its end.
    bool destroy_pending() const;

    const std::string& name() const { return name_; }
    void set_name(std::string name);
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    // --- activation ---
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);
    // For loaders filling an unborn tree: the own active flag, without the
    // event that a change of a live object writes. Ignored once born.
    void set_active_unborn(bool on) {
        if (!born_) active_self_ = on;
    }
    // Survives scene loads (only meaningful on a root).
    bool persistent() const { return persistent_; }

    // --- hierarchy ---
    Object* parent() const { return parent_; }
    // Moves this object under parent (nullptr = a root). keep_world keeps the world pose.
    void set_parent(Object* parent, bool keep_world = true);
    std::size_t child_count() const { return children_.size(); }
    Object* child(std::size_t index) const {  // nullptr when out of range
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    Object* find_child(std::string_view name) const;
    // "A/B/C" below this object; "." and ".." allowed.
    Object* find_relative(std::string_view path);
    std::string path() const;  // "/Root/Child"
    std::size_t sibling_index() const;
    bool is_descendant_of(const Object* other) const;

    // --- transform ---
    // Every look at the transform, and every change to it, first has a pose
    // still owed to this object written (see put_off_pose).
    vec3 local_position() const {
        settle();
        return local_pos_;
    }
    quat local_rotation() const {
        settle();
        return local_rot_;
    }
    vec3 local_scale() const {
        settle();
        return local_scale_;
    }
    void set_local_position(vec3 p) {
        settle();
        local_pos_ = p;
        moved();
    }
    void set_local_rotation(quat q) {
        settle();
        local_rot_ = glm::normalize(q);
        moved();
    }
    void set_local_scale(vec3 s) {
        settle();
        local_scale_ = s;
        moved();
    }
    vec3 local_euler() const {
        settle();
        return to_euler_degrees(local_rot_);
    }
    void set_local_euler(vec3 degrees) {
        settle();
        local_rot_ = euler_degrees(degrees);
        moved();
    }
    // by owes this object a local pose and writes it when anyone looks at
    // the transform or changes it, here or below; the world values go stale
    // now, as a write would make them. Only for an object whose moves nobody
    // listens for (watched_below() is false): a listener would have to hear
    // of the move now. A pose owed by someone else is written first.
    void put_off_pose(PendingPose* by) {
        if (pending_pose_ != by) {
            settle();
            pending_pose_ = by;
        }
        moved();
    }
    // by no longer owes this object its pose (it is writing it).
    void pose_written(const PendingPose* by) {
        if (pending_pose_ == by) pending_pose_ = nullptr;
    }
    bool pose_pending_from(const PendingPose* by) const { return pending_pose_ == by; }
    // Someone listens for the moves of this object or of one below it.
    bool watched_below() const { return watched_below_ > 0; }
    void settle() const {
        if (pending_pose_) pending_pose_->write_pending();
    }

    // World values are kept on the object and worked out again only after it
    // or an ancestor moved.
    mat4 local_matrix() const;
    // The matrix is worked out on the first ask after a move: most moved
    // objects are asked only for their position and rotation (children's
    // refresh and transform_point ask it).
    const mat4& world_matrix() const {
        if (world_dirty_) refresh_world();
        if (!matrix_fresh_) refresh_matrix();
        return world_matrix_;
    }
    // Its inverse, likewise (children's set_position and
    // inverse_transform_point ask it).
    const mat4& world_inverse() const {
        if (!inverse_fresh_ || world_dirty_) {
            world_inverse_ = glm::inverse(world_matrix());
            inverse_fresh_ = true;
        }
        return world_inverse_;
    }
    vec3 position() const {
        if (world_dirty_) refresh_world();
        return world_pos_;
    }
    quat rotation() const {
        if (world_dirty_) refresh_world();
        return world_rot_;
    }
    vec3 lossy_scale() const {
        if (world_dirty_) refresh_world();
        return world_scale_;
    }
    // Whoever listens for moves (the physics world) hears of this object, and
    // of every descendant, when its world pose changes. Counted: one per listener.
    void watch_moves(bool on) {
        move_watchers_ += on ? 1 : -1;
        for (Object* o = this; o; o = o->parent_) o->watched_below_ += on ? 1 : -1;
    }
    // What the world's move watcher keeps for this object (the physics world:
    // its colliders here), so that it need not look among the components.
    void* move_note() const { return move_note_; }
    void set_move_note(void* note) { move_note_ = note; }
    // Some component here has trigger or collision hooks of its own.
    bool hears_contacts() const { return contact_listeners_ > 0; }
    void set_position(vec3 p);
    void set_rotation(quat q);
    vec3 euler() const { return to_euler_degrees(rotation()); }
    void set_euler(vec3 degrees) { set_rotation(euler_degrees(degrees)); }
    vec3 forward() const { return rotation() * kForward; }
    vec3 right() const { return rotation() * kRight; }
    vec3 up() const { return rotation() * kUp; }
    void translate(vec3 delta, bool world_space = false);
    void rotate(vec3 degrees, bool world_space = false);
    void look_at(vec3 target, vec3 up = kUp);
    vec3 transform_point(vec3 local) const;
    vec3 inverse_transform_point(vec3 world) const;
    vec3 transform_direction(vec3 local) const { return rotation() * local; }

    // --- components ---
    template <class T, class... Args>
    T* add_component(Args&&... args);
    // A new component of a registered class; nullptr when the class cannot be made.
    Component* add_component(const ClassInfo& info);
    template <class T>
    T* get_component() const;
    template <class T>
    std::vector<T*> get_components() const;
    // Calls f(T&) for each, in order, without making a list.
    template <class T, class F>
    void each_component(F&& f) const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    // The same, added to the end of out (one list for a whole walk).
    template <class T>
    void append_components_in_children(std::vector<T*>& out, bool include_inactive = false) const;
    Component* get_component(std::string_view class_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void remove_component(Component* c);  // destroyed at the end of the frame

    // Calls the named operation on every component that has it. Returns how many.
    int send_message(std::string_view operation, const Arg& arg = {});

    void destroy(float delay = 0);  // deferred; see World::destroy

private:
    friend class World;
    friend class Component;

    Component* attach(std::unique_ptr<Component> c);
    void refresh_hierarchy();  // recompute active_in_hierarchy_ and notify
    // Marks the world values of this object and its descendants stale. A stale
    // object's descendants are all stale already, so the walk stops there.
    void moved();
    // Its own position or rotation changed, already worked out into the world
    // values: the matrix goes stale, and so does everything below.
    void moved_in_place();
    void refresh_world() const;  // position, rotation and scale
    void refresh_matrix() const;

    World* world_;
    Life life_ = std::make_shared<LifeToken>();
    std::string name_;
    std::string tag_{kUntagged};
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool born_ = false;  // lifecycle events flow only once the object is born
    bool persistent_ = false;
    bool destroy_pending_ = false;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    vec3 local_pos_{0};
    quat local_rot_{1, 0, 0, 0};
    vec3 local_scale_{1};
    // The cached world pose; a stale parent is refreshed first.
    mutable bool world_dirty_ = false;
    int move_watchers_ = 0;
    int watched_below_ = 0;  // move_watchers_ here and in every descendant
    // Owes this object its local pose; the world values are stale meanwhile.
    mutable PendingPose* pending_pose_ = nullptr;
    void* move_note_ = nullptr;
    int contact_listeners_ = 0;  // components whose class has contact hooks
    mutable vec3 world_pos_{0};
    mutable quat world_rot_{1, 0, 0, 0};
    mutable vec3 world_scale_{1};
    mutable mat4 world_matrix_{1};
    mutable bool matrix_fresh_ = true;  // world_matrix_ is of the current pose
    mutable bool inverse_fresh_ = false;
    mutable mat4 world_inverse_{1};
};

}  // namespace zd

#include "engine/core/component.h"

namespace zd {

template <class T, class... Args>
T* Object::add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->frame_hooks_ = frame_hooks_of<T>();
    T* raw = c.get();
    attach(std::move(c));
    return raw;
}

template <class T>
T* Object::get_component() const {
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = component_cast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = component_cast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T, class F>
void Object::each_component(F&& f) const {
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = component_cast<T>(c.get())) f(*t);
}

template <class T>
T* Object::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (auto& ch : children_)
        if (T* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

template <class T>
void Object::append_components_in_children(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = component_cast<T>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->append_components_in_children<T>(out, include_inactive);
}

template <class T>
std::vector<T*> Object::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    append_components_in_children<T>(out, include_inactive);
    return out;
}

}  // namespace zd
