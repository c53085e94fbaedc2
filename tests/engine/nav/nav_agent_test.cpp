#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "nav_fixture.h"

namespace zd::test {
namespace {

class NavAgentTest : public NavWorld {
  protected:
    NavAgent* make_agent(vec3 at = {-10, 0, -10}) {
        Object* o = world.create_object("Walker");
        o->set_position(at);
        auto* a = o->add_component<NavAgent>();
        a->speed = 4;
        a->acceleration = 8;
        return a;
    }
    // Runs until the agent comes to rest (or the time runs out); seconds taken.
    float run_until_rest(NavAgent* a, float limit = 30) {
        const float dt = 1.0f / 60;
        float t = 0;
        do {
            world.frame(dt);
            t += dt;
        } while (t < limit && glm::length(a->velocity()) > 0);
        return t;
    }
};

TEST_F(NavAgentTest, ComesToRestWithinItsStoppingDistance) {
    const vec3 target{10, 0, -10};
    for (float stop : {0.0f, 1.0f, 5.0f}) {
        SCOPED_TRACE(stop);
        NavAgent* a = make_agent();
        a->stoppingDistance = stop;
        ASSERT_TRUE(a->set_destination(target));
        EXPECT_FALSE(a->path_pending());
        EXPECT_TRUE(a->has_path());
        EXPECT_NEAR(a->remaining_distance(), 20, 0.05f);

        float top_speed = 0;
        const float dt = 1.0f / 60;
        world.frame(dt);
        // Starts from rest: one frame of acceleration, not full speed at once.
        EXPECT_NEAR(glm::length(a->velocity()), a->acceleration * dt, 1e-3f);
        float last_speed = 0;
        for (int i = 0; i < 3000 && glm::length(a->velocity()) > 0; ++i) {
            last_speed = glm::length(a->velocity());
            world.frame(dt);
            top_speed = std::max(top_speed, glm::length(a->velocity()));
        }
        EXPECT_LE(top_speed, a->speed + 1e-4f);
        // Braked into the stop rather than halting from full speed.
        EXPECT_LT(last_speed, 0.5f);
        EXPECT_GT(top_speed, a->speed * 0.95f);
        // At rest: exactly zero velocity, the path still held, no farther than
        // the stopping distance and no nearer either.
        EXPECT_EQ(glm::length(a->velocity()), 0.0f);
        EXPECT_TRUE(a->has_path());
        EXPECT_LE(a->remaining_distance(), stop + 0.01f);
        EXPECT_NEAR(flat_distance(a->object().position(), target), stop, 0.05f);
        // Feet stay on the ground, not on the mesh's slightly higher surface.
        EXPECT_NEAR(a->object().position().y, 0.0f, 1e-4f);
        // Faces the way it walked (+x).
        EXPECT_GT(a->object().forward().x, 0.99f);
        // And stays there.
        vec3 rest = a->object().position();
        run(0.5f);
        EXPECT_EQ(a->object().position(), rest);
        a->object().destroy();
    }
}

// A walker heading straight down its path keeps its last turn; whatever turns
// it aside between frames, it turns back at its angular speed from there.
TEST_F(NavAgentTest, TurnedAsideWhileWalkingItTurnsBackAtItsAngularSpeed) {
    const float dt = 1.0f / 60;
    // Degrees between where the object faces and the +x it walks along.
    auto off_course = [](const Object& o) {
        const vec3 f = o.forward();
        return glm::degrees(std::atan2(std::abs(f.z), f.x));
    };
    const quat facing_z = look_rotation(kForward);
    struct Case {
        const char* what;
        std::function<void(NavAgent&)> turn_aside;
    };
    const Case cases[] = {
        {"turned by someone else", [&](NavAgent& a) { a.object().set_rotation(facing_z); }},
        {"turned through its local rotation",
         [&](NavAgent& a) { a.object().set_local_rotation(facing_z); }},
        {"carried round by a parent",
         [&](NavAgent& a) {
             Object* cart = world.create_object("Cart");
             cart->set_position(a.object().position());
             a.object().set_parent(cart);
             cart->set_rotation(glm::angleAxis(glm::radians(-90.0f), kUp));
         }},
        // Too slow for a turn to change a bit: the rotation stays as it is
        // frame after frame until the speed comes back.
        {"held by a turn too slow to show, then sped up",
         [&](NavAgent& a) {
             a.object().set_rotation(a.object().rotation() *
                                     glm::angleAxis(glm::radians(1.0f), kUp));
             a.angularSpeed = 1e-8f;
             run(0.1f);
             a.angularSpeed = 120;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavAgent* a = make_agent({-15, 0, -10});
        ASSERT_TRUE(a->set_destination({15, 0, -10}));
        run(1.5f);
        ASSERT_LT(off_course(a->object()), 1e-4f);
        c.turn_aside(*a);
        const float aside = off_course(a->object());
        ASSERT_GT(aside, 0.5f);
        world.frame(dt);
        EXPECT_NEAR(off_course(a->object()), std::max(0.0f, aside - a->angularSpeed * dt), 1e-3f);
        run(1.0f);
        EXPECT_LT(off_course(a->object()), 1e-4f);
        a->object().destroy();
    }
}

TEST_F(NavAgentTest, ATargetInsideTheStoppingDistanceIsReachedWhereItStands) {
    NavAgent* a = make_agent();
    a->stoppingDistance = 6;
    ASSERT_TRUE(a->set_destination({-7, 0, -10}));
    const vec3 start = a->object().position();
    run(0.5f);
    EXPECT_EQ(a->object().position(), start);
    EXPECT_EQ(glm::length(a->velocity()), 0.0f);
    EXPECT_TRUE(a->has_path());
    EXPECT_NEAR(a->remaining_distance(), 3, 0.05f);
}

TEST_F(NavAgentTest, StopHaltsAndResumeGoesOn) {
    NavAgent* a = make_agent();
    ASSERT_TRUE(a->set_destination({0, 0, 10}));  // round the wall
    run(1.0f);
    ASSERT_GT(glm::length(a->velocity()), 0);
    const float left = a->remaining_distance();

    a->stop();
    EXPECT_TRUE(a->is_stopped());
    EXPECT_EQ(glm::length(a->velocity()), 0.0f);
    const vec3 held = a->object().position();
    run(1.0f);
    EXPECT_EQ(a->object().position(), held);
    EXPECT_TRUE(a->has_path());
    EXPECT_FLOAT_EQ(a->remaining_distance(), left);

    a->resume();
    run_until_rest(a);
    EXPECT_LT(flat_distance(a->object().position(), {0, 0, 10}), 0.05f);

    // A new destination after a stop walks again by itself.
    a->stop();
    ASSERT_TRUE(a->set_destination({-10, 0, 10}));
    EXPECT_FALSE(a->is_stopped());
    run_until_rest(a);
    EXPECT_LT(flat_distance(a->object().position(), {-10, 0, 10}), 0.05f);
}

TEST_F(NavAgentTest, StandsStillAtTimeScaleZero) {
    NavAgent* a = make_agent();
    ASSERT_TRUE(a->set_destination({10, 0, -10}));
    run(0.5f);
    const vec3 before = a->object().position();
    const float left = a->remaining_distance();
    world.set_time_scale(0);
    run(2.0f);
    EXPECT_EQ(a->object().position(), before);
    EXPECT_FLOAT_EQ(a->remaining_distance(), left);
    world.set_time_scale(1);
    run(0.2f);
    EXPECT_GT(a->object().position().x, before.x);
}

TEST_F(NavAgentTest, ResetPathAndFailedDestinations) {
    NavAgent* a = make_agent();
    ASSERT_TRUE(a->set_destination({10, 0, -10}));
    run(0.5f);

    // No path at all: refused, the walk goes on.
    EXPECT_FALSE(a->set_destination({300, 0, 300}));
    EXPECT_TRUE(a->has_path());
    EXPECT_NEAR(a->destination().x, 10, 0.01f);

    a->reset_path();
    EXPECT_FALSE(a->has_path());
    EXPECT_EQ(a->remaining_distance(), 0.0f);
    EXPECT_EQ(glm::length(a->velocity()), 0.0f);
    const vec3 held = a->object().position();
    run(0.5f);
    EXPECT_EQ(a->object().position(), held);

    // The island is out of reach: the agent walks to the nearest edge instead.
    NavPath p;
    EXPECT_EQ(a->compute_path({60, 0, 0}, p), NavPathStatus::Partial);
    EXPECT_FALSE(a->has_path());  // computing alone does not move it
    ASSERT_TRUE(a->set_destination({60, 0, 0}));
    EXPECT_EQ(a->path_status(), NavPathStatus::Partial);
    run_until_rest(a);
    EXPECT_NEAR(a->object().position().x, 19.5f, 0.6f);
}

// The remaining distance is kept between asks: whatever changes the place,
// the path or the corner ahead shows at the very next ask. All the paths here
// are straight (south of the wall), so it is the flat way to the end.
TEST_F(NavAgentTest, RemainingDistanceFollowsEveryChange) {
    NavAgent* a = make_agent();
    ASSERT_TRUE(a->set_destination({10, 0, -10}));
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a frame's step", [&] { run(1.0f / 60); }},
        {"another path from the same place", [&] { a->set_destination({0, 0, -10}); }},
        {"moved by someone else between frames", [&] { a->object().set_position({-5, 0, -10}); }},
        {"walked on from there", [&] { run(0.5f); }},
        {"a path of its own computing", [&] {
             NavPath p;
             ASSERT_EQ(a->compute_path({-5, 0, -2}, p), NavPathStatus::Complete);
             a->set_path(p);
         }},
        {"the path dropped", [&] { a->reset_path(); }},
        {"a walk again from where it was dropped", [&] { a->set_destination({-5, 0, -15}); }},
        {"warped and sent off", [&] {
             ASSERT_TRUE(a->warp({5, 0, -15}));
             a->set_destination({5, 0, -12});
         }},
        {"carried along by a parent", [&] {
             a->object().set_parent(world.create_object("Cart"));
             a->object().parent()->set_position({1, 0, 0});
         }},
    };
    for (auto& [what, change] : changes) {
        (void)a->remaining_distance();  // kept before the change
        change();
        const float want = a->has_path() ? flat_distance(a->object().position(), a->destination()) : 0;
        EXPECT_NEAR(a->remaining_distance(), want, 0.02f) << what;
    }
}

TEST_F(NavAgentTest, WithoutAMeshEveryPathIsInvalid) {
    World bare;
    Object* o = bare.create_object("Lost");
    auto* a = o->add_component<NavAgent>();
    NavPath p;
    EXPECT_EQ(a->compute_path({1, 0, 1}, p), NavPathStatus::Invalid);
    EXPECT_FALSE(a->set_destination({1, 0, 1}));
    EXPECT_FALSE(a->has_path());
    bare.frame(0.1f);
    EXPECT_EQ(o->position(), vec3(0));
}

TEST_F(NavAgentTest, RegisteredUnderTheSceneName) {
    const ClassInfo* info = Registry::global().find("NavMeshAgent");
    ASSERT_NE(info, nullptr);
    for (const char* f : {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius"})
        EXPECT_NE(info->field(f), nullptr) << f;
    // Copies of a template keep the agent's settings.
    NavAgent* a = make_agent();
    a->stoppingDistance = 2.5f;
    Object* copy = world.instantiate(a->object());
    ASSERT_NE(copy->get_component<NavAgent>(), nullptr);
    EXPECT_EQ(copy->get_component<NavAgent>()->stoppingDistance, 2.5f);
}

}  // namespace
}  // namespace zd::test
