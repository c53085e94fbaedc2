#pragma once
// The physics service: a Bullet world that mirrors the live colliders of the
// scene, steps once per engine physics step, and then tells components about
// trigger and solid contacts.
//
// Events, after each step, to every live component of both objects of a pair:
//   trigger enter / exit when a trigger and a solid collider start / stop
//   overlapping, and trigger stay on every step they overlap (the entry step
//   included); collision begin / end when two solid colliders start / stop
//   touching. A pair needs one side that moves: a rigid body, or a shape that
//   its object has moved since it was placed (walls and the ground never
//   pair with each other nor with a trigger standing on them). Two triggers
//   never pair, nor do two colliders of one object.
// Order: pairs by the creation ids of their colliders; every pair's end comes
// before any beginning, stays follow their pair's enter; of a pair, the
// objects hear in collider creation order.
// When a collider stops (disabled, its object deactivated) its pairs end on
// the next step: the other side hears the exit / end, the stopped collider's
// own object hears nothing more; a side switched off by the other's enter
// handler, before it heard the enter itself, hears no exit either. A
// destroyed collider's pairs end silently. A collider that turns trigger (or
// solid) ends its contacts and begins its overlaps on the next step.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

class btBroadphaseInterface;
class btCapsuleShape;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btOverlappingPairCache;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace zd {

class Collider;
class Rigidbody;
enum class ColliderShape;
struct PhysicsBody;
struct PhysicsDispatcher;
struct PhysicsDynamicsWorld;

// What a query looks at. Queries never see disabled colliders or inactive objects.
struct QueryFilter {
    bool triggers = true;
    bool dynamic_bodies = true;
    // Colliders on this object and its descendants are left out.
    const Object* ignore = nullptr;
};

struct RayHit {
    Collider* collider = nullptr;
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
};

struct SweepHit {
    Collider* collider = nullptr;
    float fraction = 1;  // of the way from start to end where the shapes first touch
    vec3 point{0};
    vec3 normal{0};  // pointing away from the collider that was hit
};

struct Penetration {
    Collider* collider = nullptr;
    vec3 normal{0};   // direction that moves the probe out
    float depth = 0;  // > 0
};

class PhysicsWorld : public Service, public MoveWatcher {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    vec3 gravity() const { return gravity_; }
    void set_gravity(vec3 g);

    // Every live collider overlapping the world-aligned box, sorted by creation id.
    std::vector<Collider*> overlap_box(vec3 center, vec3 half_extents, QueryFilter filter = {});
    // overlap_box one collider at a time, for a caller that needs only part
    // of its answer: the live colliders whose boxes meet the box, sorted by
    // creation id. overlap_box answers those of them that box_touches finds
    // touching it; that test, the costly part, is run only on the ones asked.
    std::vector<Collider*> box_candidates(vec3 center, vec3 half_extents, QueryFilter filter = {});
    bool box_touches(vec3 center, vec3 half_extents, const Collider& c);
    // The nearest hit along the segment.
    std::optional<RayHit> raycast(vec3 from, vec3 to, QueryFilter filter = {});
    // The first hit of an upright capsule (height end to end) moved from one
    // centre to another; starting contacts are not hits (see penetrations).
    std::optional<SweepHit> sweep_capsule(float radius, float height, vec3 from, vec3 to,
                                          QueryFilter filter = {});
    // Where an upright capsule at centre overlaps solid colliders.
    std::vector<Penetration> capsule_penetrations(float radius, float height, vec3 center,
                                                  QueryFilter filter = {});

    // Brings the simulation up to date with the scene: colliders switched on
    // or off, objects moved, and collider or body fields changed. Each step
    // calls it; queries bring only what moved or switched up to date, so a
    // field edited by hand is seen from the next step on.
    void sync();
    std::size_t tracked_colliders() const { return index_.size(); }
    std::size_t simulated_colliders() const;

    void physics_step(World& world, float step) override;
    void object_moved(Object& o) override;
    void object_listens(Object& o) override;

    // --- used by Collider ---
    void attach(Collider& c);
    void detach(Collider& c);
    void changed(Collider& c);  // switched on or off
    // --- used by Rigidbody: colliders work out their roles again ---
    void attach(Rigidbody& rb);
    void detach(Rigidbody& rb);
    void touch(Rigidbody& rb);  // a force, a velocity or a wake-up for the next step

  private:
    // Two colliders in contact, a < b by creation id.
    struct Pair {
        std::uint64_t a = 0, b = 0;
        bool trigger = false;
        PhysicsBody* pa = nullptr;
        PhysicsBody* pb = nullptr;
        std::uint64_t epoch = 0;  // detach count when pa / pb were looked up
        // A pair whose collider turns trigger (or solid) is another pair: the
        // contact ends and the overlap begins.
        bool operator<(const Pair& o) const {
            if (a != o.a) return a < o.a;
            if (b != o.b) return b < o.b;
            return trigger < o.trigger;
        }
        bool same(const Pair& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
    };

    void scan(World& world);
    void sync_moved();
    void sync_one(PhysicsBody& b);
    void queue(PhysicsBody& b);
    void queue_roles(Object& o);
    bool fields_changed(const PhysicsBody& b) const;
    void compact_bodies();
    void resolve_roles();
    void resolve_object_roles(Object& o);
    void sync_body(PhysicsBody& b);
    bool update_shape(PhysicsBody& b, vec3 scale);
    void insert(PhysicsBody& b);
    void remove(PhysicsBody& b);
    void apply_pending(PhysicsBody& b);
    void after_step(float step);
    void move_free_bodies(float step);
    std::vector<Pair> collect_pairs();
    void dispatch(std::vector<Pair>& now);
    bool resolve(Pair& p) const;  // false when a side was destroyed
    static bool contains(const std::vector<Pair>& sorted, const Pair& p);
    enum class Event { Enter, Stay, Exit, Begin, End };
    void deliver(Collider& to, Collider& other, Event ev);
    PhysicsBody* find_body(std::uint64_t id) const;
    btCapsuleShape& probe_capsule(float radius, float height);
    void set_rigidbody(PhysicsBody& b, Rigidbody* rb);  // keeps driven_
    std::shared_ptr<btCollisionShape> shared_shape(ColliderShape kind, vec3 size);
    void take_out(btRigidBody& body);  // out of Bullet's world, at a cost of its own pairs

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<PhysicsDispatcher> dispatcher_;
    std::unique_ptr<btOverlappingPairCache> pair_cache_;  // outlives the broadphase that uses it
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<PhysicsDynamicsWorld> world_;
    vec3 gravity_{0, -9.81f, 0};
    World* scene_ = nullptr;
    bool scanned_ = false;
    World* watched_ = nullptr;  // the world whose moves this one hears of
    std::vector<std::pair<Component*, Life>> receivers_;  // scratch for one delivery
    // By creation id; a detached body leaves an empty slot until the next step.
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    bool bodies_holes_ = false;
    bool bodies_unsorted_ = false;
    std::unordered_map<std::uint64_t, PhysicsBody*> index_;
    // Bodies to bring up to date (moved, switched, reshaped); nullptr = detached since.
    std::vector<PhysicsBody*> queue_;
    // Objects whose colliders work out their roles again (a collider or body came or went).
    std::vector<ObjectRef> role_queue_;
    std::vector<Pair> pairs_;  // sorted; pairs whose beginning was delivered
    std::vector<Rigidbody*> rigidbodies_;
    std::vector<PhysicsBody*> driven_;  // bodies that drive a Rigidbody, by creation id
    // Rigid bodies asked for something since the last step, and those the
    // step at hand takes up; the step's dynamic bodies by creation id.
    std::vector<Rigidbody*> touched_, taken_up_;
    std::vector<PhysicsBody*> dynamic_driven_;
    std::uint64_t detach_count_ = 0;
    std::uint64_t fields_seen_ = static_cast<std::uint64_t>(-1);  // watched_writes() at the last look
    bool dispatching_ = false;
    struct ProbeCapsule {
        float radius, height;
        std::unique_ptr<btCapsuleShape> shape;
    };
    std::vector<ProbeCapsule> probe_capsules_;  // shapes of capsule queries by size
    // The shapes of bodies, by kind and the bits of their size; an entry
    // goes with the last body of its shape.
    using ShapeKey = std::array<std::uint32_t, 4>;
    std::map<ShapeKey, std::weak_ptr<btCollisionShape>> shapes_;

    // The shapes around the last capsule query, gathered from the broadphase
    // with room to spare: a character's move asks several queries about one
    // small place (stepping out, sliding, falling, snapping to the ground),
    // and they share one walk of Bullet's trees while nothing in the
    // broadphase changed in between.
    struct QueryArea {
        vec3 lo{0}, hi{0};
        bool valid = false;
        std::uint64_t epoch = 0;
        bool triggers = false, dynamic_bodies = false;
        const Object* ignore = nullptr;
        std::vector<btCollisionObject*> found;  // in the broadphase's own order
    };
    // The shapes that the filter lets through whose broadphase box meets
    // lo..hi, in the order Bullet's own walk of its trees finds them.
    const std::vector<btCollisionObject*>& shapes_in(vec3 lo, vec3 hi, const QueryFilter& filter);
    QueryArea area_;
    std::vector<btCollisionObject*> in_box_;  // scratch for shapes_in
    std::uint64_t epoch_ = 0;  // counts changes to the broadphase: moves, insertions, removals
};

}  // namespace zd
