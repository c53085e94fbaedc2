// The mirror of the scene's colliders in Bullet's world, and its sync.
// Each collider has a PhysicsBody: its Bullet object and the scene values it
// was last built from. A body waits in a queue when its object moved, its
// collider switched, or a watched field was written; sync() works out roles
// again where a collider or rigid body came or went (static, kinematic,
// dynamic; which collider a rigid body drives), then brings each queued body
// up to date: shape (shared by size), flags, mass, pose, in or out of the
// world. Steps and queries call it, so the mirror is current when they look.
#include <algorithm>
#include <cmath>

#include "engine/compat/bit.h"
#include "engine/core/object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_shapes.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/trace/log.h"

namespace zd {

namespace {

constexpr float kTeleportDistance = 2.0f;

template <class V>
bool finite(const V& v) {
    for (int i = 0; i < V::length(); ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

void PhysicsWorld::set_rigidbody(PhysicsBody& b, Rigidbody* rb) {
    if ((b.rigidbody != nullptr) != (rb != nullptr)) {
        auto by_id = [](const PhysicsBody* x, std::uint64_t id) { return x->id < id; };
        auto at = std::lower_bound(driven_.begin(), driven_.end(), b.id, by_id);
        if (rb)
            driven_.insert(at, &b);
        else if (at != driven_.end() && *at == &b)
            driven_.erase(at);
    }
    b.rigidbody = rb;
}

PhysicsBody* PhysicsWorld::find_body(std::uint64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

void PhysicsWorld::compact_bodies() {
    if (!bodies_holes_ && !bodies_unsorted_) return;
    if (bodies_holes_) std::erase(bodies_, nullptr);
    if (bodies_unsorted_)
        std::sort(bodies_.begin(), bodies_.end(), [](auto& x, auto& y) { return x->id < y->id; });
    for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot = i;
    bodies_holes_ = bodies_unsorted_ = false;
}

void PhysicsWorld::scan(World& world) {
    scanned_ = true;
    world.for_each_object([&](Object& o) {
        for (auto& c : o.components())
            if (auto* col = component_cast<Collider>(c.get()); col && col->active_and_enabled())
                attach(*col);
    });
}

// A rigid body drives the first solid collider of its object (or its first
// trigger when it has no solid one); the object's other colliders ride along
// as kinematic shapes.
void PhysicsWorld::resolve_roles() {
    auto objects = std::move(role_queue_);
    role_queue_.clear();
    for (auto& ref : objects)
        if (Object* o = ref.try_get()) resolve_object_roles(*o);
}

void PhysicsWorld::resolve_object_roles(Object& o) {
    Rigidbody* rb = nullptr;
    Collider* driver = nullptr;
    Collider* first = nullptr;
    for (Rigidbody* r : o.get_components<Rigidbody>()) {
        if (!rb) rb = r;
        if (r->physics_ == this) r->drives_collider_ = false;
    }
    for (Collider* c : o.get_components<Collider>()) {
        if (!first) first = c;
        if (!driver && !c->isTrigger) driver = c;
    }
    if (!driver) driver = first;
    for (auto& comp : o.components()) {
        auto* c = component_cast<Collider>(comp.get());
        if (!c || c->physics_ != this || !c->body_) continue;
        PhysicsBody* b = c->body_;
        BodyRole role = BodyRole::Static;
        Rigidbody* driven = nullptr;
        if (!rb && b->moved_once) role = BodyRole::Kinematic;
        if (rb) {
            if (driver == c) {
                role = rb->isKinematic ? BodyRole::Kinematic : BodyRole::Dynamic;
                driven = rb;
            } else {
                role = BodyRole::Kinematic;
            }
        }
        bool changed = role != b->role || driven != b->rigidbody || c->isTrigger != b->trigger;
        if (b->rigidbody && b->rigidbody != driven && b->rigidbody->driven_ == b)
            b->rigidbody->driven_ = nullptr;
        b->role = role;
        set_rigidbody(*b, driven);
        if (driven) {
            driven->drives_collider_ = true;
            driven->driven_ = b;
        }
        b->trigger = c->isTrigger;
        b->kinematic_flag = driven && driven->isKinematic;
        if (changed && b->in_world) remove(*b);  // re-inserted with its new groups and flags
        queue(*b);
    }
}

bool PhysicsWorld::update_shape(PhysicsBody& b, vec3 scale) {
    Collider& c = *b.collider;
    vec3 dims;
    switch (b.kind) {
        case ColliderShape::Box:
            dims = static_cast<BoxCollider&>(c).size;
            break;
        case ColliderShape::Sphere:
            dims = vec3(static_cast<SphereCollider&>(c).radius, 0, 0);
            break;
        case ColliderShape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            dims = vec3(cap.radius, cap.height, 0);
            break;
        }
    }
    if (b.shape && dims == b.dims && scale == b.scale) return false;
    vec3 s = glm::abs(scale);
    switch (b.kind) {
        case ColliderShape::Box:
            b.shape = shared_shape(b.kind, 0.5f * dims * s);
            break;
        case ColliderShape::Sphere:
            b.shape = shared_shape(
                b.kind, vec3(std::max(std::abs(dims.x) * std::max({s.x, s.y, s.z}), kMinExtent), 0, 0));
            break;
        case ColliderShape::Capsule:
            b.shape = shared_shape(b.kind, vec3(dims.x * std::max(s.x, s.z), dims.y * s.y, 0));
            break;
    }
    b.dims = dims;
    b.scale = scale;
    b.mass = -1;  // inertia depends on the shape
    return true;
}

// Bodies of one shape and size (a crowd's capsules, a row of like volumes)
// share one Bullet shape, which then stays in the cache for all of them.
// size: a box's half extents, a sphere's radius, a capsule's radius and
// height, as make_box, btSphereShape and make_capsule take them.
std::shared_ptr<btCollisionShape> PhysicsWorld::shared_shape(ColliderShape kind, vec3 size) {
    const ShapeKey key{static_cast<std::uint32_t>(kind), zd::bit_cast<std::uint32_t>(size.x),
                       zd::bit_cast<std::uint32_t>(size.y), zd::bit_cast<std::uint32_t>(size.z)};
    if (auto it = shapes_.find(key); it != shapes_.end())
        if (auto shape = it->second.lock()) return shape;
    btCollisionShape* made = nullptr;
    switch (kind) {
        case ColliderShape::Box:
            made = make_box(size).release();
            break;
        case ColliderShape::Sphere:
            made = new btSphereShape(size.x);
            break;
        case ColliderShape::Capsule:
            made = make_capsule(size.x, size.y).release();
            break;
    }
    std::shared_ptr<btCollisionShape> shape(made, [this, key](btCollisionShape* gone) {
        shapes_.erase(key);
        delete gone;
    });
    shapes_[key] = shape;
    return shape;
}

// Whether a collider or its body has fields that the Bullet object no longer matches.
bool PhysicsWorld::fields_changed(const PhysicsBody& b) const {
    const Collider& c = *b.collider;
    if (c.active_and_enabled() != b.in_world || c.isTrigger != b.trigger || c.center != b.center)
        return true;
    switch (b.kind) {
        case ColliderShape::Box:
            if (static_cast<const BoxCollider&>(c).size != b.dims) return true;
            break;
        case ColliderShape::Sphere:
            if (static_cast<const SphereCollider&>(c).radius != b.dims.x) return true;
            break;
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            if (cap.radius != b.dims.x || cap.height != b.dims.y) return true;
            break;
        }
    }
    if (const Rigidbody* rb = b.rigidbody) {
        if (rb->isKinematic != b.kinematic_flag) return true;
        if (b.role == BodyRole::Dynamic &&
            (std::max(rb->mass.get(), 1e-4f) != b.mass || rb->useGravity != b.use_gravity_flag ||
             rb->freezeRotation != b.freeze_rotation))
            return true;
    }
    return false;
}

void PhysicsWorld::sync() {
    // Collider and body fields are watched: while none was written anywhere,
    // no body can have changed but by moving or switching, which queue it.
    if (watched_writes() != fields_seen_) {
        fields_seen_ = watched_writes();
        for (auto& b : bodies_)
            if (b && b->queued < 0 && fields_changed(*b)) queue(*b);
    }
    sync_moved();
}

void PhysicsWorld::sync_moved() {
    // Field changes that move a collider between roles.
    for (PhysicsBody* b : queue_) {
        if (!b) continue;
        bool kinematic = b->rigidbody && b->rigidbody->isKinematic != b->kinematic_flag;
        if (b->collider->isTrigger != b->trigger || kinematic) queue_roles(*b->object);
    }
    if (!role_queue_.empty()) resolve_roles();
    // By index: nothing below adds to the queue, but stay safe if it did.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        PhysicsBody* b = queue_[i];
        if (!b) continue;
        b->queued = -1;
        sync_one(*b);
    }
    queue_.clear();
}

void PhysicsWorld::sync_one(PhysicsBody& b) {
    ++epoch_;
    if (!b.collider->active_and_enabled()) {
        remove(b);
        // Read the pose, so that the object's next move is heard again.
        (void)b.object->world_matrix();
        return;
    }
    sync_body(b);
}

void PhysicsWorld::sync_body(PhysicsBody& b) {
    Object& o = *b.object;
    vec3 scale = o.lossy_scale();
    vec3 pos = o.position();
    quat rot = o.rotation();
    vec3 center = b.collider->center;
    // A broken transform would poison Bullet's broadphase: leave the shape out.
    if (!finite(pos) || !finite(scale) || !finite(center) ||
        !finite(vec4(rot.x, rot.y, rot.z, rot.w))) {
        remove(b);
        if (!b.warned)
            log_warning("physics: " + o.path() +
                        " has a non-finite transform; its collider is ignored");
        b.warned = true;
        return;
    }

    bool reshaped = update_shape(b, scale);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape.get());
        info.m_friction = 0.6f;
        info.m_restitution = 0;
        // Bullet multiplies the two sides' rolling friction: the ground's is 1,
        // so a rolling body's own value decides.
        info.m_rollingFriction = 1;
        info.m_spinningFriction = 1;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
    } else if (reshaped) {
        if (b.in_world) remove(b);
        b.body->setCollisionShape(b.shape.get());
    }
    btRigidBody& body = *b.body;

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.role == BodyRole::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.role == BodyRole::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;

    if (b.role == BodyRole::Dynamic) {
        Rigidbody& rb = *b.rigidbody;
        float mass = std::max(rb.mass.get(), 1e-4f);
        if (mass != b.mass || !b.in_world) {
            btVector3 inertia(0, 0, 0);
            b.shape->calculateLocalInertia(mass, inertia);
            body.setCollisionFlags(flags);
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
            b.mass = mass;
        }
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
        b.freeze_rotation = rb.freezeRotation;
        b.use_gravity_flag = rb.useGravity;
        // Round things thrown on the ground roll out and stop rather than for ever.
        body.setRollingFriction(0.3f);
        body.setSpinningFriction(0.1f);
        vec3 half = glm::abs(b.collider->world_half_extents());
        float smallest = std::max(std::min({half.x, half.y, half.z}), kMinExtent);
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        if (b.mass != 0 || !b.in_world) {
            body.setMassProps(0, btVector3(0, 0, 0));
            b.mass = 0;
        }
    }
    body.setCollisionFlags(flags);

    bool moved = !b.in_world || pos != b.pos || rot != b.rot || center != b.center;
    if (moved && b.in_world && b.role == BodyRole::Static && !b.moved_once) {
        // Something moves this shape (a walking character, a door): from now
        // on it is kinematic, so that the static world and static triggers feel it.
        b.moved_once = true;
        b.role = BodyRole::Kinematic;
        remove(b);
        sync_body(b);
        return;
    }
    const bool kinematic = b.role == BodyRole::Kinematic;
    if (moved) {
        if (kinematic) world_->kinematic_moves(b);
        btTransform t(to_bt(rot), to_bt(pos + rot * (center * scale)));
        body.setWorldTransform(t);
        // A kinematic body keeps its previous pose for one step: Bullet turns
        // the difference into the velocity with which it pushes others.
        // A jump of metres in one step is a teleport, not a motion to push others with.
        bool teleport = !b.in_world || glm::distance(pos, b.pos) > kTeleportDistance;
        if (b.role != BodyRole::Kinematic || teleport) body.setInterpolationWorldTransform(t);
        if (b.role == BodyRole::Dynamic && b.in_world) body.activate(true);
        if (b.in_world) {
            world_->updateSingleAabb(&body);
            world_->placed(body);
        }
        b.pos = pos;
        b.rot = rot;
        b.center = center;
    }
    if (!b.in_world) insert(b);
    if (moved && kinematic) world_->kinematic_moved(body);
    if (b.role == BodyRole::Dynamic) {
        vec3 g = b.rigidbody->useGravity ? gravity_ : vec3(0);
        if (g != b.gravity) {
            body.setGravity(to_bt(g));
            b.gravity = g;
        }
    }
}

void PhysicsWorld::insert(PhysicsBody& b) {
    ++epoch_;
    auto& moving = world_->moving_bodies();
    const int listed = moving.size();
    world_->addRigidBody(b.body.get(), b.group(), b.mask());
    set_listed_at(*b.body, moving.size() > listed ? listed : -1);
    b.in_world = true;
    if (b.role == BodyRole::Dynamic) world_->add_dynamic(b);
    world_->placed(*b.body);
    if (b.role == BodyRole::Dynamic) {
        b.body->activate(true);
        b.gravity = vec3(NAN);  // set again below
        if (b.rigidbody) {
            vec3 g = b.rigidbody->useGravity ? gravity_ : vec3(0);
            b.body->setGravity(to_bt(g));
            b.gravity = g;
        }
    } else if (b.role == BodyRole::Kinematic || b.trigger) {
        // Moving shapes and triggers stay awake: Bullet tests a pair only
        // while one side is awake, and a trigger must see even static shapes.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    }
}

void PhysicsWorld::remove(PhysicsBody& b) {
    if (!b.in_world) return;
    ++epoch_;
    take_out(*b.body);
    b.in_world = false;
}

// Bullet keeps its moving bodies in a list that it searches from the front to
// take one out; each body here knows its place in it (user index 3, -1 when
// not listed), so a body leaves at a cost of its own and the list keeps
// Bullet's order (the last one fills the gap).
void PhysicsWorld::take_out(btRigidBody& body) {
    if (PhysicsBody* b = body_of(&body)) world_->drop_dynamic(*b);
    auto& moving = world_->moving_bodies();
    const int at = listed_at(body);
    if (at >= 0 && at < moving.size() && moving[at] == &body) {
        moving[at] = moving[moving.size() - 1];
        set_listed_at(*moving[at], at);
        moving.pop_back();
    } else if (at >= 0) {
        moving.remove(&body);
    }
    set_listed_at(body, -1);
    world_->btCollisionWorld::removeCollisionObject(&body);
}

}  // namespace zd
