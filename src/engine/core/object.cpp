/*
 * Keeps a tree of objects with their components, activity and transforms. Local pose is the
 * source; world values are caches that a move marks stale down the tree and refresh_world works
 * out again from the parent. Activity is cached in the same direction: refresh_hierarchy combines
 * an object's own flag with its parent's result, drives component creation and liveness, then goes
 * on to the children. The world is told of changes that affect its own books.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace zd {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

// Runs before the members are destroyed, so while the components go down, handles to this object
// already read empty.
Object::~Object() { life_->alive = false; }

void Object::set_name(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    world_->shape_changed();
}

void Object::set_tag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    world_->shape_changed();
}

// A pending ancestor counts too: a child answers true even when its own flag is clear.
bool Object::destroy_pending() const {
    for (const Object* o = this; o; o = o->parent_)
        if (o->destroy_pending_) return true;
    return false;
}

void Object::set_active(bool on) {
    if (on == active_self_) return;
    active_self_ = on;
    // An object still being built (loader, copy) is configured, not switched.
    if (born_ && world_->trace().enabled()) world_->trace().emit("active", {{"path", path()}, {"on", on}});
    if (born_) refresh_hierarchy();
}

// The parent's cached result must be settled first, hence parents before children. With an
// unchanged result the subtree is not visited, since nothing below depends on anything else here.
void Object::refresh_hierarchy() {
    bool want = born_ && !destroy_pending_ && active_self_ && (!parent_ || parent_->active_in_hierarchy_);
    if (want == active_in_hierarchy_) return;
    active_in_hierarchy_ = want;
    if (want) {
        // Index loops: a hook may add components or children.
        for (std::size_t i = 0; i < components_.size() && active_in_hierarchy_; ++i) {
            Component* c = components_[i].get();
            if (c->removed_) continue;
            if (!c->created_) {
                // Set before the hook, so that a nested refresh started by on_created cannot
                // create the component twice.
                c->created_ = true;
                Registry::label_handles(*c);  // fields are filled by now
                c->on_created();
            }
            c->refresh_live();
        }
    } else {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            world_->scheduler().stop_all(*c);
            c->refresh_live();
        }
    }
    // Children read the flag as it is now; if a hook has switched this object back, they follow
    // that newer state.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_hierarchy();
}

// Refuses itself and its own descendants, which would close a loop. The world pose is read before
// the move, because afterwards the same local values mean something else under the new parent.
void Object::set_parent(Object* parent, bool keep_world) {
    if (parent == parent_ || parent == this || (parent && parent->is_descendant_of(this))) return;
    world_->hierarchy_reordered();
    vec3 wp = position();
    quat wr = rotation();
    vec3 ws = lossy_scale();
    auto self = world_->detach(this);
    world_->adopt(std::move(self), parent);
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        vec3 ps = parent ? parent->lossy_scale() : vec3(1);
        vec3 ls;
        // World scale 6 under a parent scale of 2 gives local 3. A parent axis of 0 cannot be
        // divided by, so the world value is taken as it is.
        for (int i = 0; i < 3; ++i) ls[i] = ps[i] != 0 ? ws[i] / ps[i] : ws[i];
        set_local_scale(ls);
    }
    refresh_hierarchy();
}

Object* Object::find_child(std::string_view n) const {
    for (auto& c : children_)
        if (c->name_ == n) return c.get();
    return nullptr;
}

// From this object, "../Door//Knob" goes to the parent, its child Door, then Knob; the empty part
// is skipped. A leading slash is therefore ignored, an empty path gives this object, and climbing
// above a root gives null.
Object* Object::find_relative(std::string_view p) {
    Object* cur = this;
    while (!p.empty() && cur) {
        std::size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..")
            cur = cur->parent_;
        else
            cur = cur->find_child(part);
    }
    return cur;
}

std::string Object::path() const {
    std::string p = parent_ ? parent_->path() : std::string();
    return p + "/" + name_;
}

std::size_t Object::sibling_index() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

// Strict: an object is not its own descendant, so set_parent tests that case separately.
bool Object::is_descendant_of(const Object* other) const {
    for (const Object* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

mat4 Object::local_matrix() const {
    settle();
    mat4 m = glm::translate(mat4(1), local_pos_) * glm::mat4_cast(local_rot_);
    return glm::scale(m, local_scale_);
}

void Object::moved() {
    // Rests on the rule that everything below a stale object is stale too. Repeated moves between
    // two refreshes stop here.
    if (world_dirty_) return;
    world_dirty_ = true;
    if (move_watchers_ > 0) world_->object_moved(*this);
    for (auto& c : children_) c->moved();
}

void Object::refresh_world() const {
    settle();
    if (parent_) {
        // Must come before the direct reads of the parent's world_rot_ and world_scale_, which
        // need the parent brought up to date.
        const mat4& pm = parent_->world_matrix();
        world_pos_ = vec3(pm * vec4(local_pos_, 1));
        world_rot_ = parent_->world_rot_ * local_rot_;
        world_scale_ = parent_->world_scale_ * local_scale_;
    } else {
        world_pos_ = local_pos_;
        world_rot_ = local_rot_;
        world_scale_ = local_scale_;
    }
    world_dirty_ = false;
    matrix_fresh_ = false;
    inverse_fresh_ = false;
}

void Object::refresh_matrix() const {
    // The parent has not moved since this object's refresh (a move above
    // marks this object stale), so its matrix is the one the position used.
    world_matrix_ = parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
    matrix_fresh_ = true;
}

// For callers that have just written the new world value themselves: this object stays current and
// only its matrices and descendants go stale.
void Object::moved_in_place() {
    matrix_fresh_ = false;
    inverse_fresh_ = false;
    if (move_watchers_ > 0) world_->object_moved(*this);
    for (auto& c : children_) c->moved();
}

// An object whose world values are current has a current parent (a stale one
// would have made it stale too), so the new world position or rotation is
// worked out at once, as refresh_world would, and the other values stay.
void Object::set_position(vec3 p) {
    settle();
    // With an unturned, unscaled parent at (10, 0, 0), p = (12, 0, 0) is stored as (2, 0, 0).
    local_pos_ = parent_ ? vec3(parent_->world_inverse() * vec4(p, 1)) : p;
    if (world_dirty_) return;
    world_pos_ = parent_ ? vec3(parent_->world_matrix() * vec4(local_pos_, 1)) : local_pos_;
    moved_in_place();
}

void Object::set_rotation(quat q) {
    settle();
    // Under a parent turned 90 degrees about Y, a world turn of 120 is stored as 30. Normalising
    // keeps rounding errors from building up over repeated turns.
    local_rot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    if (world_dirty_) return;
    world_rot_ = parent_ ? parent_->world_rot_ * local_rot_ : local_rot_;
    moved_in_place();
}

// In object space d is turned by the rotation but not scaled, so its length is kept in world
// units.
void Object::translate(vec3 d, bool world_space) {
    if (world_space)
        set_position(position() + d);
    else
        set_position(position() + rotation() * d);
}

void Object::rotate(vec3 degrees, bool world_space) {
    settle();
    quat r = euler_degrees(degrees);
    if (world_space)
        set_rotation(r * rotation());
    else
        set_local_rotation(local_rot_ * r);
}

void Object::look_at(vec3 target, vec3 up) {
    vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    set_rotation(look_rotation(dir, up));
}

vec3 Object::transform_point(vec3 local) const { return vec3(world_matrix() * vec4(local, 1)); }

vec3 Object::inverse_transform_point(vec3 w) const { return vec3(world_inverse() * vec4(w, 1)); }

// The object and time pointers are set before on_attached, which may use both. On an inactive
// object creation waits until refresh_hierarchy finds it active.
Component* Object::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->time_ = &world_->time();
    if (!raw->info_) raw->info_ = Registry::global().find(std::type_index(typeid(*raw)));
    components_.push_back(std::move(c));
    world_->shape_changed();
    raw->on_attached();
    // Only the first contact listener on a watched object is reported to the world; later ones
    // just raise the count.
    if ((raw->frame_hooks_ & kHookContacts) && contact_listeners_++ == 0 && move_watchers_ > 0)
        world_->object_listens(*this);
    if (active_in_hierarchy_) {
        raw->created_ = true;
        Registry::label_handles(*raw);
        raw->on_created();
        raw->refresh_live();
    }
    return raw;
}

Component* Object::add_component(const ClassInfo& info) {
    if (!info.make) return nullptr;
    auto c = info.make();
    c->info_ = &info;
    // Has to precede attach, which reads the contact bit from this mask.
    c->frame_hooks_ = info.frame_hooks;
    return attach(std::move(c));
}

Component* Object::get_component(std::string_view class_name) const {
    for (auto& c : components_)
        if (!c->removed_ && c->info_ && c->info_->is_a(class_name)) return c.get();
    return nullptr;
}

void Object::remove_component(Component* c) {
    if (!c || c->removed_ || &c->object() != this) return;
    c->removed_ = true;
    c->refresh_live();
    // Gone at the end of the frame; its sequences and delayed calls end now.
    world_->scheduler().stop_all(*c);
    world_->scheduler().cancel_calls(*c, {});
    // Only queued: the component stays in components_ for now, so an index loop further up the
    // stack is not shifted.
    world_->queue_component_removal(*c);
}

// Returns how many components had the operation. The size is read again each round, so components
// added by an operation are reached as well.
int Object::send_message(std::string_view operation, const Arg& arg) {
    int n = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->removed_ || !c->info_) continue;
        const OperationInfo* op = c->info_->operation(operation);
        if (!op) continue;
        c->run_operation(*op, arg);
        ++n;
    }
    return n;
}

void Object::destroy(float delay) { world_->destroy(this, delay); }

}  // namespace zd
