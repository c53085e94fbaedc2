// Rigid bodies: the force modes, forces in the body's own axes, gravity, and
// bodies that come to rest on the ground.
#include <functional>

#include "physics_fixture.h"

namespace zd::test {
namespace {

struct ModeCase {
    const char* name;
    ForceMode mode;
    float mass;
    float expected_dv;  // after one step, for a push of 10 along +X
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ForceModes, OneStepVelocityChange) {
    const ModeCase& c = GetParam();
    Object* o = box("Body", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = body(o, c.mass, false, false);
    frames(1);
    rb->add_force({10, 0, 0}, c.mode);
    frames(1);
    EXPECT_NEAR(rb->velocity().x, c.expected_dv, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f);
    frames(1);
    EXPECT_NEAR(rb->velocity().x, c.expected_dv, 1e-4f)
        << "a push lasts one step, then the body coasts";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModes,
    ::testing::Values(ModeCase{"force_m1", ForceMode::Force, 1, 10 * 0.02f},
                      ModeCase{"force_m4", ForceMode::Force, 4, 10 * 0.02f / 4},
                      ModeCase{"acceleration_m1", ForceMode::Acceleration, 1, 10 * 0.02f},
                      ModeCase{"acceleration_m4", ForceMode::Acceleration, 4, 10 * 0.02f},
                      ModeCase{"impulse_m1", ForceMode::Impulse, 1, 10},
                      ModeCase{"impulse_m4", ForceMode::Impulse, 4, 10.0f / 4},
                      ModeCase{"velocity_change_m4", ForceMode::VelocityChange, 4, 10}),
    [](auto& p) { return std::string(p.param.name); });

// The launch of thrown food: two accelerations added as the body first becomes
// active (after that frame's physics), applied together over the next step.
class Launch : public Component {
  public:
    vec3 facing{0, 0, 1};

  protected:
    void on_first_active() override {
        auto* rb = object().get_component<Rigidbody>();
        rb->add_force(kUp * 250.0f, ForceMode::Acceleration);
        rb->add_force(facing * 500.0f, ForceMode::Acceleration);
    }
};

TEST_F(PhysicsTest, AccelerationLaunchDoesNotDependOnMass) {
    std::vector<vec3> velocities;
    for (float mass : {0.2f, 1.0f, 25.0f}) {
        Object* o = world.create_object("Fruit");
        o->set_position({mass * 10, 50, 0});
        o->add_component<SphereCollider>()->radius = 0.1f;
        body(o, mass);
        o->add_component<Launch>();
        frames(2);
        velocities.push_back(o->get_component<Rigidbody>()->velocity());
    }
    // One step of 250 up and 500 forward (5 and 10 m/s), less a step or two of gravity.
    for (vec3 v : velocities) {
        EXPECT_NEAR(v.z, 10, 1e-3f);
        EXPECT_NEAR(v.y, 5 - 1.5f * 9.81f * 0.02f, 0.15f);
    }
    EXPECT_NEAR(velocities[0].y, velocities[1].y, 1e-4f);
    EXPECT_NEAR(velocities[0].y, velocities[2].y, 1e-4f);
}

// The floating balloon: each step, (mass + 1) x |gravity| along the body's own up.
class Balloon : public Component {
  protected:
    void on_physics_step() override {
        auto* rb = object().get_component<Rigidbody>();
        float lift = (rb->mass + 1) * std::abs(world().service<PhysicsWorld>()->gravity().y);
        rb->add_relative_force(kUp * lift);
    }
};

TEST_F(PhysicsTest, BalloonForceFollowsTheBodysOwnUp) {
    struct Case {
        const char* name;
        vec3 euler;
        vec3 expected_velocity;  // after one second
    };
    const float g = 9.81f;
    const Case cases[] = {
        {"upright", {0, 0, 0}, {0, g / 2, 0}},  // net lift |g| on mass 2
        {"tipped onto its side",
         {0, 0, 90},
         {-1.5f * g, -g, 0}},  // lift turned to -X, gravity stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = world.create_object("Balloon");
        o->set_euler(c.euler);
        o->add_component<SphereCollider>()->radius = 0.3f;
        Rigidbody* rb = body(o, 2);
        rb->freezeRotation = true;
        rb->angularDrag = 0;
        o->add_component<Balloon>();
        seconds(1);
        EXPECT_NEAR(rb->velocity().x, c.expected_velocity.x, 0.35f);
        EXPECT_NEAR(rb->velocity().y, c.expected_velocity.y, 0.35f);
        EXPECT_NEAR(rb->velocity().z, 0, 1e-3f);
        world.destroy_immediate(o);
    }
}

// Held still under a beam, a balloon pushed up every step is at rest: it
// falls asleep like any resting body, and the next push wakes it again.
TEST_F(PhysicsTest, BodyPushedAgainstABeamSleepsAndAPushWakesIt) {
    box("Beam", {0, 2, 0}, {4, 0.4f, 4});
    Object* o = world.create_object("Balloon");
    o->set_position({0.3f, 1, 0});
    o->add_component<SphereCollider>()->radius = 0.3f;
    Rigidbody* rb = body(o, 0.4f);
    o->add_component<Balloon>();
    int steps = 0;
    while (!rb->sleeping() && steps < 250) frames(1), ++steps;
    ASSERT_TRUE(rb->sleeping()) << "still awake after five seconds";
    EXPECT_NEAR(o->position().y, 2 - 0.2f - 0.3f, 0.05f) << "resting against the beam";
    frames(1);
    EXPECT_FALSE(rb->sleeping()) << "the next push woke it";
}

TEST_F(PhysicsTest, GravityIsTheWorldsAndCanBeSwitchedOffPerBody) {
    physics->set_gravity({0, -2, 0});
    Object* falling = box("Falling", {0, 10, 0}, {1, 1, 1});
    Rigidbody* a = body(falling, 3);
    Object* floating = box("Floating", {5, 10, 0}, {1, 1, 1});
    Rigidbody* b = body(floating, 3, false, false);
    seconds(1);
    EXPECT_NEAR(a->velocity().y, -2, 0.05f);
    EXPECT_NEAR(falling->position().y, 9, 0.05f);
    EXPECT_EQ(b->velocity(), vec3(0));
    EXPECT_EQ(floating->position(), vec3(5, 10, 0));
}

TEST_F(PhysicsTest, ThrownBodiesLandOnTheGroundAndStay) {
    struct Case {
        const char* name;
        std::function<Collider*(Object*)> shape;
        float rest_height;
    };
    const Case cases[] = {
        {"box",
         [](Object* o) {
             auto* c = o->add_component<BoxCollider>();
             c->size = vec3(0.3f);
             return c;
         },
         0.15f},
        {"sphere",
         [](Object* o) {
             auto* c = o->add_component<SphereCollider>();
             c->radius = 0.15f;
             return c;
         },
         0.15f},
    };
    ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = world.create_object("Thrown");
        o->set_position({0, 1.2f, 0});
        c.shape(o);
        Rigidbody* rb = body(o, 0.5f);
        rb->add_force({0, 250, 500}, ForceMode::Acceleration);  // the game's launch
        seconds(6);
        vec3 landed = o->position();
        EXPECT_NEAR(landed.y, c.rest_height, 0.02f);
        EXPECT_GT(landed.z, 2.0f) << "it flew forward first";
        EXPECT_LT(std::abs(landed.x), 0.5f);
        seconds(3);
        EXPECT_NEAR(glm::distance(o->position(), landed), 0, 0.02f)
            << "and then stays where it landed";
        EXPECT_LT(glm::length(rb->velocity()), 0.05f);
        world.destroy_immediate(o);
    }
}

// With no collider a body is a point: gravity and pushes move it, nothing stops it.
TEST_F(PhysicsTest, BodyWithoutColliderStillMoves) {
    ground();
    Object* o = world.create_object("Point");
    o->set_position({0, 1, 0});
    Rigidbody* rb = body(o, 3);
    frames(1);
    rb->add_force({0, 0, 50}, ForceMode::Acceleration);
    seconds(1);
    EXPECT_NEAR(rb->velocity().z, 1, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 1.02f, 0.05f);
    EXPECT_LT(o->position().y, -3.0f) << "it passed through the ground";
}

// A dynamic body carries its object; moving the object by hand moves the body.
TEST_F(PhysicsTest, DynamicBodyMovesItsObjectAndFollowsATeleport) {
    ground();
    Object* o = box("Crate", {0, 3, 0}, {1, 1, 1});
    o->get_component<BoxCollider>()->center = {0, 0.5f, 0};  // pivot at the bottom face
    body(o);
    seconds(2);
    EXPECT_NEAR(o->position().y, 0, 0.02f);
    o->set_position({4, 3, 0});
    seconds(2);
    EXPECT_NEAR(o->position().x, 4, 0.02f);
    EXPECT_NEAR(o->position().y, 0, 0.02f);
}

// A kinematic body moved into a resting crate pushes it out of the way.
TEST_F(PhysicsTest, KinematicBodyPushesDynamicBodies) {
    ground();
    Object* crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    body(crate, 1);
    Object* pusher = box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    body(pusher, 1, true);
    seconds(0.5f);
    for (int i = 0; i < 100; ++i) {
        pusher->set_position(pusher->position() + vec3(0.03f, 0, 0));
        frames(1);
    }
    EXPECT_NEAR(pusher->position().x, 0, 1e-4f) << "nothing stops a kinematic body";
    EXPECT_GT(crate->position().x, 0.9f);
}

}  // namespace
}  // namespace zd::test
