#pragma once
// Our subclasses of Bullet's world, dispatcher, pair cache and pair filter:
// each keeps Bullet's answers and order and saves a pass or a walk that a
// crowd of walking characters among stations paid most for (why, at each
// one). The physics world owns one of each. Internal to the physics module.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/physics_body.h"

namespace zd {

// A pair cache that finds a body's pairs without a walk over all of them.
std::unique_ptr<btOverlappingPairCache> make_pair_cache();
// Which proxies Bullet may pair at all.
std::unique_ptr<btOverlapFilterCallback> make_pair_filter();

// Bullet's dispatcher, except that a trigger pair of a box and a round shape
// (a character in a station's volume, a ball in a goal) is answered by the
// exact test of physics_shapes.h rather than by Bullet's general one, whose depth search
// for shapes that overlap is what a crowd among stations paid most for.
// Such pairs keep no contact manifold: they are listed for the step instead.
struct PhysicsDispatcher : btCollisionDispatcher {
    explicit PhysicsDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&PhysicsDispatcher::near);
    }
    std::vector<std::pair<PhysicsBody*, PhysicsBody*>> touching_triggers;

    static void near(btBroadphasePair& pair, btCollisionDispatcher& d,
                     const btDispatcherInfo& info);
};

// A body's place in Bullet's list of moving bodies is kept in its third user
// index. Bullet 2.88 (the browser build's) has two; there the first one,
// which nothing else here uses, keeps it.
#if BT_BULLET_VERSION >= 289
inline int listed_at(const btCollisionObject& o) {
    return o.getUserIndex3();
}
inline void set_listed_at(btCollisionObject& o, int at) {
    o.setUserIndex3(at);
}
#else
inline int listed_at(const btCollisionObject& o) {
    return o.getUserIndex();
}
inline void set_listed_at(btCollisionObject& o, int at) {
    o.setUserIndex(at);
}
#endif

// Bullet refreshes the broadphase box of every awake shape at the start of a
// step. The physics world refreshes a static or kinematic shape's box itself
// when it places the shape, and nothing else moves those: a shape placed
// since the last step (stamped with this step's number) needs no second
// pass. Walking characters are kept awake, so in a crowd the pass was a
// second walk over every one of them. Shapes not placed since still get
// Bullet's pass, which keeps them in its tree of moving shapes as before.
struct PhysicsDynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    int step_stamp = 0;  // goes up by one after each step

    // Bullet's list of moving bodies (2.88 has no public getter for it).
    btAlignedObjectArray<btRigidBody*>& moving_bodies() { return m_nonStaticRigidBodies; }

    // The shape's broadphase box was worked out for its current pose.
    void placed(btCollisionObject& o) const { o.setUserIndex2(step_stamp); }

    void updateAabbs() override;

    // Bullet gives each kinematic body, at the start of a step, the velocity
    // that took it from its pose at the last step (which it keeps as its
    // interpolation pose) to its pose now, in a pass over every shape in the
    // world. Here a body works that out as it moves, by the same routine of
    // Bullet's, and the pass looks only at the bodies that moved for the last
    // step and not for this one: their velocity goes back to the one of
    // standing still. A body still for longer already has that one. The
    // interpolation pose is brought up to the last step's pose when the body
    // next moves, before anything reads it.
    int kinematic_step = 0;        // counts the steps that saved kinematic velocities
    btScalar kinematic_dt = 0;     // the length of the last one
    std::vector<PhysicsBody*> moved_now, moved_before;  // for this step, the last one; nullptr = detached

    // Before a kinematic body's pose changes.
    void kinematic_moves(PhysicsBody& b) {
        if (b.moved_for == kinematic_step) return;
        // Bullet's pass at the last step would have left it here.
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.moved_before_at = b.moved_for == kinematic_step - 1 ? b.moved_at : -1;
        b.moved_for = kinematic_step;
        b.moved_at = static_cast<int>(moved_now.size());
        moved_now.push_back(&b);
    }
    // After it: the velocity Bullet's pass would give it now.
    void kinematic_moved(btRigidBody& body) const {
        const btTransform from = body.getInterpolationWorldTransform();
        body.saveKinematicState(kinematic_dt);
        body.setInterpolationWorldTransform(from);
    }
    void forget(PhysicsBody& b) {
        if (b.moved_for == kinematic_step) {
            moved_now[static_cast<std::size_t>(b.moved_at)] = nullptr;
            if (b.moved_before_at >= 0) moved_before[static_cast<std::size_t>(b.moved_before_at)] = nullptr;
        } else if (b.moved_for == kinematic_step - 1) {
            moved_before[static_cast<std::size_t>(b.moved_at)] = nullptr;
        }
        b.moved_for = -2;
    }

    // The kinematic bodies whose velocity the last step changed: those that
    // moved for it (moved_before, once it is done) and these, or all of
    // them when every_velocity_changed.
    std::vector<PhysicsBody*> stopped;
    bool every_velocity_changed = false;

    void saveKinematicState(btScalar dt) override;

    // Bullet's passes over its moving bodies around the solver (gravity,
    // damping, predictive contacts, integration, falling asleep, motion
    // states, clearing forces) do nothing to a kinematic body, which here
    // never sleeps and takes no forces; in a crowd of walking characters they
    // were six walks over every one of them. The step shows those passes the
    // dynamic bodies alone, in the order in which Bullet keeps them.
    std::vector<btRigidBody*> dynamic;  // in the world; the order is Bullet's place (user index 3)
    btAlignedObjectArray<btRigidBody*> all_moving, dynamic_moving;

    void add_dynamic(PhysicsBody& b) {
        b.dynamic_at = static_cast<int>(dynamic.size());
        dynamic.push_back(b.body.get());
    }
    void drop_dynamic(PhysicsBody& b) {
        if (b.dynamic_at < 0) return;
        btRigidBody* last = dynamic.back();
        dynamic[static_cast<std::size_t>(b.dynamic_at)] = last;
        body_of(last)->dynamic_at = b.dynamic_at;
        dynamic.pop_back();
        b.dynamic_at = -1;
    }

    int stepSimulation(btScalar dt, int max_steps, btScalar fixed_dt) override;
};

}  // namespace zd
