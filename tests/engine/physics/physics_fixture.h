/*
 * Builds a fresh world for each test, in which the test sets up a scene, advances it in fixed
 * steps and then checks poses or recorded contact lines. An object starts as a bare collider and
 * becomes a rigid body or a listener when handed to the matching helper. The listeners made here
 * append to one shared list, so it also keeps the order of events across objects.
 */
#pragma once
// A world with the physics and input services, helpers to build boxes and
// bodies, and a component that writes down every contact event it hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controllers/register.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"

namespace zd::test {

// Lines are "<own object>:<event>:<other object>".
class ContactLog : public Component {
  public:
    std::vector<std::string>* out = nullptr;
    void note(const char* ev, Collider& other) {
        // With no list attached the event is dropped.
        if (out) out->push_back(object().name() + ":" + ev + ":" + other.object().name());
    }

  protected:
    void on_trigger_enter(Collider& o) override { note("enter", o); }
    void on_trigger_stay(Collider& o) override { note("stay", o); }
    void on_trigger_exit(Collider& o) override { note("exit", o); }
    void on_collision_begin(Collider& o) override { note("begin", o); }
    void on_collision_end(Collider& o) override { note("end", o); }
};

// Matches whole lines, so "A:enter:W1" does not count "A:enter:W10".
inline std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

class PhysicsTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 0.02f;  // one frame = one physics step

    PhysicsTest() {
        // The registry is global but the fixture is constructed anew for each test, so a static
        // initializer registers the types once per process.
        static bool registered = [] {
            register_physics(Registry::global());
            register_controllers(Registry::global());
            return true;
        }();
        (void)registered;
        physics = &world.add_service<PhysicsWorld>();
        input = &world.add_service<Input>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kStep);
    }
    // Adding a half rounds to the nearest frame; plain truncation could lose one when the quotient
    // lands just under a whole number. 0.5 s gives 25 frames.
    void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f)); }

    Object* box(const std::string& name, vec3 pos, vec3 size, bool trigger = false) {
        Object* o = world.create_object(name);
        o->set_position(pos);
        auto* c = o->add_component<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    // Centred half its height below zero, so its top face lies at y = 0.
    Object* ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

    Rigidbody* body(Object* o, float mass = 1, bool kinematic = false, bool gravity = true) {
        auto* rb = o->add_component<Rigidbody>();
        rb->mass = mass;
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    ContactLog* log_on(Object* o) {
        auto* l = o->add_component<ContactLog>();
        l->out = &lines;
        return l;
    }

    World world;
    PhysicsWorld* physics = nullptr;
    Input* input = nullptr;
    std::vector<std::string> lines;
};

}  // namespace zd::test
