// The physics world's public face and its step: colliders and rigid bodies
// coming and going, then, once per engine physics step, the forces asked
// for handed to Bullet, one Bullet step, its results handed back to the
// objects, and the contacts delivered. What the service promises is said in
// physics_world.h; the work is in physics_mirror.cpp (the scene into Bullet),
// physics_contacts.cpp (pairs and their events), physics_queries.cpp
// (sweeps, penetrations, rays, boxes), bullet_glue.* (our subclasses of
// Bullet's) and physics_shapes.* (shapes and the exact tests between them).
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"

namespace zd {

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<PhysicsDispatcher>(config_.get())),
      pair_cache_(make_pair_cache()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pair_cache_.get())),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      filter_(make_pair_filter()),
      world_(std::make_unique<PhysicsDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                    solver_.get(), config_.get())) {
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Resting static shapes sleep; the physics world refreshes their bounds when they move.
    world_->setForceUpdateAllAabbs(false);
    // A moving shape's box in the broadphase reaches a little ahead of it, so
    // that a character walking refits Bullet's tree every few steps, not on
    // every other one.
    static_cast<btDbvtBroadphase&>(*broadphase_).setVelocityPrediction(0.5f);
    world_->setGravity(to_bt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& b : bodies_) {
        if (!b) continue;
        if (b->in_world) take_out(*b->body);
        b->collider->physics_ = nullptr;
        b->collider->body_ = nullptr;
        if (!b->object->destroyed()) {
            b->object->watch_moves(false);
            b->object->set_move_note(nullptr);
        }
    }
    bodies_.clear();
    for (Rigidbody* rb : rigidbodies_) {
        rb->physics_ = nullptr;
        rb->driven_ = nullptr;
    }
    if (watched_) watched_->set_move_watcher(nullptr);
}

void PhysicsWorld::set_gravity(vec3 g) {
    gravity_ = g;
    world_->setGravity(to_bt(g));
}

std::size_t PhysicsWorld::simulated_colliders() const {
    std::size_t n = 0;
    for (auto& b : bodies_) n += b && b->in_world ? 1 : 0;
    return n;
}

void PhysicsWorld::attach(Collider& c) {
    if (c.physics_ == this) {
        changed(c);
        return;
    }
    if (!watched_) {
        watched_ = &c.world();
        watched_->set_move_watcher(this);
    }
    auto b = std::make_unique<PhysicsBody>();
    b->collider = &c;
    b->id = c.creation_id();
    b->object = &c.object();
    b->kind = c.shape();
    b->slot = bodies_.size();
    c.physics_ = this;
    c.body_ = b.get();
    b->object->watch_moves(true);
    if (auto* at = static_cast<PhysicsBody*>(b->object->move_note())) {
        while (at->next_here) at = at->next_here;
        at->next_here = b.get();
    } else {
        b->object->set_move_note(b.get());
    }
    if (!bodies_.empty() && (!bodies_.back() || bodies_.back()->id > b->id)) bodies_unsorted_ = true;
    index_[b->id] = b.get();
    queue(*b);
    queue_roles(*b->object);
    bodies_.push_back(std::move(b));
}

void PhysicsWorld::detach(Collider& c) {
    PhysicsBody* b = c.body_;
    if (!b || c.physics_ != this) return;
    if (b->in_world) take_out(*b->body);
    world_->forget(*b);
    ++epoch_;
    if (b->queued >= 0) queue_[static_cast<std::size_t>(b->queued)] = nullptr;
    if (b->rigidbody && b->rigidbody->driven_ == b) {
        b->rigidbody->driven_ = nullptr;
        b->rigidbody->drives_collider_ = false;
    }
    set_rigidbody(*b, nullptr);
    Object& here = *b->object;
    if (auto* at = static_cast<PhysicsBody*>(here.move_note()); at == b) {
        here.set_move_note(b->next_here);
    } else {
        while (at && at->next_here != b) at = at->next_here;
        if (at) at->next_here = b->next_here;
    }
    // A collider removed from a live object leaves its siblings to work out
    // their roles again; a dying object takes them all.
    Object& o = *b->object;
    if (!o.destroyed()) {
        o.watch_moves(false);
        queue_roles(o);
    }
    index_.erase(b->id);
    bodies_[b->slot].reset();
    bodies_holes_ = true;
    c.physics_ = nullptr;
    c.body_ = nullptr;
    // Pairs of the detached collider end silently at the next dispatch.
    ++detach_count_;
}

void PhysicsWorld::changed(Collider& c) {
    if (c.physics_ == this && c.body_) queue(*c.body_);
}

void PhysicsWorld::object_moved(Object& o) {
    for (auto* b = static_cast<PhysicsBody*>(o.move_note()); b; b = b->next_here) queue(*b);
}

void PhysicsWorld::object_listens(Object& o) {
    for (auto* b = static_cast<PhysicsBody*>(o.move_note()); b; b = b->next_here) {
        remove(*b);
        queue(*b);
    }
}

void PhysicsWorld::queue(PhysicsBody& b) {
    if (b.queued >= 0) return;
    b.queued = static_cast<int>(queue_.size());
    queue_.push_back(&b);
}

void PhysicsWorld::queue_roles(Object& o) { role_queue_.emplace_back(&o); }

void PhysicsWorld::attach(Rigidbody& rb) {
    if (rb.physics_ == this) return;
    rb.physics_ = this;
    rb.slot_ = rigidbodies_.size();
    rigidbodies_.push_back(&rb);
    queue_roles(rb.object());
    touch(rb);  // what was asked of it before it came
}

void PhysicsWorld::touch(Rigidbody& rb) {
    rb.touched_ = true;
    touched_.push_back(&rb);
}

void PhysicsWorld::detach(Rigidbody& rb) {
    if (rb.physics_ != this) return;
    if (PhysicsBody* b = rb.driven_) {
        set_rigidbody(*b, nullptr);
        rb.driven_ = nullptr;
    }
    Rigidbody* last = rigidbodies_.back();
    rigidbodies_[rb.slot_] = last;
    last->slot_ = rb.slot_;
    rigidbodies_.pop_back();
    if (rb.touched_) std::erase(touched_, &rb);
    rb.touched_ = false;
    rb.physics_ = nullptr;
    if (!rb.object().destroyed()) queue_roles(rb.object());
}

void PhysicsWorld::apply_pending(PhysicsBody& b) {
    Rigidbody* rb = b.rigidbody;
    if (!rb) return;
    if (b.role != BodyRole::Dynamic || !b.in_world) {
        if (b.role != BodyRole::Dynamic) {  // kinematic bodies take no forces
            rb->pending_accel_ = rb->pending_dv_ = vec3(0);
            rb->velocity_set_ = rb->angular_set_ = rb->wake_ = false;
        }
        return;
    }
    btRigidBody& body = *b.body;
    if (rb->velocity_set_) body.setLinearVelocity(to_bt(rb->velocity_));
    if (rb->angular_set_) body.setAngularVelocity(to_bt(rb->angular_velocity_));
    if (rb->pending_dv_ != vec3(0))
        body.setLinearVelocity(body.getLinearVelocity() + to_bt(rb->pending_dv_));
    if (rb->pending_accel_ != vec3(0)) body.applyCentralForce(to_bt(rb->pending_accel_ * b.mass));
    // A push wakes a sleeping body; it does not hold an awake one up from
    // resting, which Bullet judges by speed (a balloon pressed under a beam rests).
    if (rb->wake_ && !body.isActive()) body.activate(true);
    rb->pending_accel_ = rb->pending_dv_ = vec3(0);
    rb->velocity_set_ = rb->angular_set_ = rb->wake_ = false;
}

// Dynamic bodies move their objects, in creation order. A kinematic body's
// velocity changes only when it moves or stops (or the step's length
// changes), and a velocity set by hand gives way to it: those alone are
// copied, not every body's on every step.
void PhysicsWorld::after_step(float step) {
    dynamic_driven_.clear();
    for (btRigidBody* x : world_->dynamic)
        if (PhysicsBody* b = body_of(x); b && b->rigidbody) dynamic_driven_.push_back(b);
    std::sort(dynamic_driven_.begin(), dynamic_driven_.end(),
              [](const PhysicsBody* x, const PhysicsBody* y) { return x->id < y->id; });
    for (PhysicsBody* b : dynamic_driven_) {
        Rigidbody& rb = *b->rigidbody;
        btRigidBody& body = *b->body;
        if (body.isActive()) {
            if (rb.drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1 + rb.drag * step));
            if (rb.angularDrag > 0)
                body.setAngularVelocity(body.getAngularVelocity() / (1 + rb.angularDrag * step));
            const btTransform& t = body.getWorldTransform();
            quat rot = to_glm(t.getRotation());
            vec3 pos = to_glm(t.getOrigin()) - rot * (b->center * b->scale);
            Object& o = *b->object;
            o.set_rotation(rot);
            o.set_position(pos);
            b->pos = o.position();
            b->rot = o.rotation();
        }
        rb.sleeping_ = !body.isActive();
        rb.velocity_ = to_glm(body.getLinearVelocity());
        rb.angular_velocity_ = to_glm(body.getAngularVelocity());
    }
    auto follow = [](const PhysicsBody* b) {
        if (!b || !b->in_world || !b->rigidbody || b->role == BodyRole::Dynamic) return;
        b->rigidbody->velocity_ = to_glm(b->body->getLinearVelocity());
        b->rigidbody->angular_velocity_ = to_glm(b->body->getAngularVelocity());
    };
    if (world_->every_velocity_changed) {
        for (PhysicsBody* b : driven_) follow(b);
    } else {
        for (PhysicsBody* b : world_->moved_before) follow(b);
        for (PhysicsBody* b : world_->stopped) follow(b);
    }
    for (Rigidbody* rb : taken_up_) follow(rb->driven_);
}

void PhysicsWorld::move_free_bodies(float step) {
    for (Rigidbody* rb : rigidbodies_) {
        if (rb->drives_collider_ || !rb->active_and_enabled()) continue;
        vec3 v = rb->velocity_;
        if (!rb->isKinematic) {
            v += rb->pending_dv_;
            v += (rb->pending_accel_ + (rb->useGravity ? gravity_ : vec3(0))) * step;
            v /= 1 + std::max(rb->drag, 0.0f) * step;
            Object& o = rb->object();
            o.set_position(o.position() + v * step);
        }
        rb->velocity_ = rb->isKinematic ? vec3(0) : v;
        rb->pending_accel_ = rb->pending_dv_ = vec3(0);
        rb->velocity_set_ = rb->angular_set_ = rb->wake_ = false;
    }
}

void PhysicsWorld::physics_step(World& world, float step) {
    scene_ = &world;
    if (!scanned_) scan(world);
    compact_bodies();
    sync();
    // Only a body asked for something has anything to take up.
    taken_up_.swap(touched_);
    touched_.clear();
    for (Rigidbody* rb : taken_up_) {
        rb->touched_ = false;
        if (PhysicsBody* b = rb->driven_; b && b->rigidbody == rb) apply_pending(*b);
    }
    dispatcher_->touching_triggers.clear();
    // One Bullet step of exactly the engine's step: no sub-stepping, no interpolation.
    world_->stepSimulation(step, 0, step);
    ++world_->step_stamp;
    ++epoch_;  // bodies moved by the simulation
    after_step(step);
    taken_up_.clear();
    move_free_bodies(step);
    auto now = collect_pairs();
    dispatch(now);
}

}  // namespace zd
