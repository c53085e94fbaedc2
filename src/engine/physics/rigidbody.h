#pragma once
// A simulated body on the object of its collider (the first collider of the
// object that is not a trigger). Dynamic bodies move their object; kinematic
// bodies are moved by their object and push dynamic bodies out of the way.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {

class PhysicsWorld;
struct PhysicsBody;

enum class ForceMode : int {
    Force,           // newtons, over one physics step
    Acceleration,    // m/s², over one physics step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

enum class Space : int { World, Local };

class Rigidbody : public Component {
  public:
    ~Rigidbody() override;

    Watched<float> mass = 1.0f;
    float drag = 0;  // linear: each second, velocity is divided by (1 + drag)
    float angularDrag = 0.05f;
    Watched<bool> useGravity = true;
    Watched<bool> isKinematic = false;
    Watched<bool> freezeRotation = false;

    static void describe(ClassBuilder<Rigidbody>& c) {
        c.field("mass", &Rigidbody::mass)
            .field("drag", &Rigidbody::drag)
            .field("angularDrag", &Rigidbody::angularDrag)
            .field("useGravity", &Rigidbody::useGravity)
            .field("isKinematic", &Rigidbody::isKinematic)
            .field("freezeRotation", &Rigidbody::freezeRotation);
    }

    // Local space is the body's own rotation (its object's world rotation).
    // Forces accumulate until the next physics step applies them.
    void add_force(vec3 force, ForceMode mode = ForceMode::Force, Space space = Space::World);
    void add_relative_force(vec3 force, ForceMode mode = ForceMode::Force) {
        add_force(force, mode, Space::Local);
    }

    vec3 velocity() const { return velocity_; }
    void set_velocity(vec3 v);
    vec3 angular_velocity() const { return angular_velocity_; }  // radians per second
    void set_angular_velocity(vec3 w);
    // A dynamic body at rest stops being simulated until something touches or pushes it.
    bool sleeping() const { return sleeping_; }
    void wake_up();

  protected:
    void on_enabled() override;

  private:
    friend class PhysicsWorld;
    vec3 velocity_{0};
    vec3 angular_velocity_{0};
    // What the next step adds: an acceleration held for that step and an
    // immediate change of velocity, both already divided by the mass.
    vec3 pending_accel_{0};
    vec3 pending_dv_{0};
    bool velocity_set_ = false;
    bool angular_set_ = false;
    bool wake_ = false;
    bool sleeping_ = false;
    bool drives_collider_ = false;
    bool touched_ = false;             // listed for the next step: something was asked of it
    void touch();
    PhysicsBody* driven_ = nullptr;    // the collider's body it drives, when it drives one
    std::size_t slot_ = 0;             // in the physics world's list of bodies
    PhysicsWorld* physics_ = nullptr;  // set while a physics world tracks this body
};

}  // namespace zd
