// Wandering animals on a walking mesh: when they walk, idle and eat, how a
// food request is taken up, and what happens where no wander point is usable.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/register.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/register.h"
#include "game/world/RandomMotion.h"
#include "game/world/register.h"

namespace zd::test {
namespace {

using game::RandomMotion;
using B = RandomMotion::Behaviour;

void register_classes() {
    static bool done = [] {
        Registry& r = Registry::global();
        register_nav(r);
        register_anim(r);
        game::register_game_world(r);
        r.resolve_targets();
        return true;
    }();
    (void)done;
}

// A 40 x 40 m enclosure floor with its top at y = 0.
NavGeometry enclosure() {
    NavGeometry g;
    g.add_box(mat4(1), {40, 0.4f, 40}, {0, -0.2f, 0});
    return g;
}

class RandomMotionTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    RandomMotionTest() { register_classes(); }

    void build(const NavGeometry& g) { ASSERT_TRUE(world.add_service<NavMesh>().build(g)); }

    struct Beast {
        RandomMotion* m;
        NavAgent* agent;
        Animator* anim;
        Object* food;
        bool walking_anim() const { return anim->get_bool("IsWalking"); }
        bool eating_anim() const { return anim->get_bool("IsEating"); }
    };

    // An animal with its agent, an animator with the two bools, and the
    // wandering behaviour, placed at p, with its food 8 m along x. Active at once.
    Beast animal(vec3 p, float min_time = 2, float max_time = 2, float range = 6) {
        Object* o = world.create_object("Animal");
        o->set_position(p);
        auto* agent = o->add_component<NavAgent>();
        agent->speed = 20;
        agent->acceleration = 200;
        nlohmann::json j = {
            {"kind", "animator"},
            {"parameters",
             {{{"name", "IsWalking"}, {"type", "bool"}}, {{"name", "IsEating"}, {"type", "bool"}}}},
            {"states", {{{"name", "Idle"}, {"clip", {{"length", 1.0}}}}}}};
        std::string error;
        auto* animator = o->add_component<Animator>();
        animator->controller = AnimatorController::from_json(j, &error);
        EXPECT_TRUE(animator->controller) << error;
        auto* m = o->add_component<RandomMotion>();
        m->minTimeToKeepSameBehaviour = min_time;
        m->MaxTimeToKeepSameBehaviour = max_time;
        m->MovementRang = range;
        Object* food = world.create_object("Food");
        food->set_position(p + vec3(8, 0, 0));
        m->EatingPosition = food;
        m->distanceForFood = 1.5f;
        return {m, agent, animator, food};
    }

    double now() const { return world.time().game; }
    void run_until(double t) {
        for (int guard = 0; now() < t - 1e-6 && guard < 100000; ++guard) world.frame(kFrame);
    }
    void run_for(double seconds) { run_until(now() + seconds); }
    // Runs until the behaviour is `b`, at most `limit` seconds; false if never.
    bool run_until_behaviour(RandomMotion* m, B b, double limit) {
        const double end = now() + limit;
        while (now() < end) {
            if (m->myBehaviour == b) return true;
            world.frame(kFrame);
        }
        return m->myBehaviour == b;
    }

    World world;
};

TEST_F(RandomMotionTest, FirstTickStartsAWalkWithAFreshTimer) {
    build(enclosure());
    Beast a = animal({0, 0, 0}, 3, 5);
    run_until(0.08);
    EXPECT_EQ(a.m->myBehaviour, B::idle);
    EXPECT_FALSE(a.walking_anim());
    run_until(0.12);
    EXPECT_EQ(a.m->myBehaviour, B::walking);
    EXPECT_TRUE(a.walking_anim());
    EXPECT_TRUE(a.agent->has_path());
    // A fresh timer from the bounds, less the frames since the tick.
    EXPECT_GE(a.m->timer, 3 - 0.05f);
    EXPECT_LE(a.m->timer, 5.0f);
    // The wander point lies MovementRang away across x and the height; z is kept.
    const vec3 target = a.m->target_position();
    EXPECT_NEAR(glm::distance(vec2(target.x, target.y), vec2(0, 0)), 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(target.z, 0);
}

// min = max = 2 s: a walk ends on the first tick after 2 s, and the idle
// that follows lasts 2 s again.
TEST_F(RandomMotionTest, WalkAndIdleLastTheirTime) {
    build(enclosure());
    Beast a = animal({0, 0, 0});
    run_until(0.12);  // the first tick, at 0.1 s, started the walk
    ASSERT_EQ(a.m->myBehaviour, B::walking);
    run_until(2.05);
    EXPECT_EQ(a.m->myBehaviour, B::walking);
    run_until(2.25);
    EXPECT_EQ(a.m->myBehaviour, B::idle);
    EXPECT_FALSE(a.walking_anim());
    EXPECT_FALSE(a.agent->has_path());
    run_until(4.05);
    EXPECT_EQ(a.m->myBehaviour, B::idle);
    run_until(4.45);
    EXPECT_EQ(a.m->myBehaviour, B::walking);
}

// How many values were drawn from the world's generator, found by replaying a copy.
int draws_between(const Random& before, const Random& after) {
    Random probe = before;
    for (int n = 0; n < 1000; ++n) {
        Random x = probe, y = after;
        if (x.next_u64() == y.next_u64() && x.next_u64() == y.next_u64()) return n;
        probe.next_u64();
    }
    return -1;
}

// The animal stands on a 3 x 3 m patch; every candidate 20 m away either
// misses the mesh or lies on the big ground beside it, which it cannot reach
// (a partial path). Neither counts.
TEST_F(RandomMotionTest, NoCompletePathKeepsTryingUntilTheTimerTurnsItIdle) {
    NavGeometry g;
    g.add_box(mat4(1), {3, 0.4f, 3}, {0, -0.2f, 0});
    g.add_box(mat4(1), {30, 0.4f, 40}, {25, -0.2f, 0});
    build(g);
    Beast a = animal({0, 0, 0}, 1, 1, 20);

    run_until(0.08);
    const Random before = world.random();
    run_until(0.12);
    // One SetNewPos: 26 candidates, and no timer drawn as none worked.
    EXPECT_EQ(draws_between(before, world.random()), RandomMotion::kCandidates);
    EXPECT_EQ(a.m->myBehaviour, B::walking);
    EXPECT_FALSE(a.walking_anim());
    EXPECT_FALSE(a.agent->has_path());
    EXPECT_LE(a.m->timer, 0);

    // Next tick it counts as arrived and tries again; the expired timer then
    // turns it idle with a fresh one.
    run_until(0.22);
    EXPECT_EQ(a.m->myBehaviour, B::idle);
    EXPECT_GT(a.m->timer, 0.9f);
    // After the idle it tries again, still in vain, and has not moved.
    run_until(1.32);
    EXPECT_EQ(a.m->myBehaviour, B::walking);
    EXPECT_FALSE(a.walking_anim());
    EXPECT_LT(glm::length(a.m->object().position()), 1.5f);
}

// Off the mesh no candidate can have a path: the animal still draws one value
// for each of the 26 and keeps the last as its target, as trying them would.
TEST_F(RandomMotionTest, OffTheMeshTheDrawsAndTheLastCandidateAreTheSame) {
    build(enclosure());
    const vec3 at{100, 0, 100};
    Beast a = animal(at, 1, 1, 6);
    run_until(0.08);
    const Random before = world.random();
    run_until(0.12);
    EXPECT_EQ(draws_between(before, world.random()), RandomMotion::kCandidates);
    Random replay = before;
    for (int i = 1; i < RandomMotion::kCandidates; ++i) (void)replay.value();
    const float angle = replay.value() * 360.0f * 0.017453292f;
    const vec3 last{at.x + std::sin(angle) * 6, at.y + std::cos(angle) * 6, at.z};
    EXPECT_EQ(a.m->target_position(), last);
    EXPECT_EQ(a.m->myBehaviour, B::walking);
    EXPECT_FALSE(a.agent->has_path());
}

// A request reaches an idle or a walking animal at its next tick and sends it
// to the food with the food's stopping distance; its own comes back at the meal.
TEST_F(RandomMotionTest, FoodRequestFromIdleOrWalkingGoesToTheFood) {
    build(enclosure());
    Beast idle = animal({-10, 0, -10}, 5, 5);
    Beast walking = animal({-10, 0, 10}, 5, 5);
    idle.agent->stoppingDistance = 0.25f;
    walking.agent->stoppingDistance = 0.25f;
    run_until(0.12);
    // Turn the first one idle: a walk cut short by its timer.
    idle.m->timer = 0;
    run_until(0.22);
    ASSERT_EQ(idle.m->myBehaviour, B::idle);
    ASSERT_EQ(walking.m->myBehaviour, B::walking);

    for (Beast* b : {&idle, &walking}) b->m->isThereAnyThingToEat = true;
    run_for(0.1);
    for (Beast* b : {&idle, &walking}) {
        SCOPED_TRACE(b == &idle ? "from idle" : "from walking");
        EXPECT_EQ(b->m->myBehaviour, B::goingToEat);
        EXPECT_TRUE(b->walking_anim());
        EXPECT_FLOAT_EQ(b->agent->stoppingDistance, 1.5f);
        EXPECT_LT(glm::distance(b->agent->destination(), b->food->position()), 0.5f);
    }
    for (Beast* b : {&idle, &walking}) {
        SCOPED_TRACE(b == &idle ? "from idle" : "from walking");
        ASSERT_TRUE(run_until_behaviour(b->m, B::eating, 5));
        EXPECT_FALSE(b->walking_anim());
        EXPECT_TRUE(b->eating_anim());
        EXPECT_FLOAT_EQ(b->agent->stoppingDistance, 0.25f);
        EXPECT_NEAR(glm::distance(b->m->object().position(), b->food->position()), 1.5f, 0.2f);
    }
}

// A second request while the animal walks to the food or eats starts nothing:
// the stopping distance it keeps for afterwards is still its own.
TEST_F(RandomMotionTest, RequestWhileGoingToEatOrEatingChangesNothing) {
    build(enclosure());
    Beast a = animal({0, 0, 0}, 2, 2);
    a.agent->speed = 2;  // slow enough to catch it on the way
    a.agent->stoppingDistance = 0.25f;
    run_until(0.12);
    a.m->isThereAnyThingToEat = true;
    run_for(0.1);
    ASSERT_EQ(a.m->myBehaviour, B::goingToEat);
    const vec3 was_going_to = a.agent->destination();
    a.food->set_position({-8, 0, 0});  // moved, and asked again: ignored
    a.m->isThereAnyThingToEat = true;
    run_for(0.3);
    EXPECT_EQ(a.m->myBehaviour, B::goingToEat);
    EXPECT_LT(glm::distance(a.agent->destination(), was_going_to), 1e-3f);
    a.food->set_position(was_going_to);

    ASSERT_TRUE(run_until_behaviour(a.m, B::eating, 10));
    a.m->isThereAnyThingToEat = true;
    run_for(0.3);
    EXPECT_EQ(a.m->myBehaviour, B::eating);
    EXPECT_FLOAT_EQ(a.agent->stoppingDistance, 0.25f);
    EXPECT_FLOAT_EQ(a.m->previous_stopping_distance(), 0.25f);
}

// With min = max = 2 a meal lasts 3.6 s; clearing the flag meanwhile does not
// cut it short, and afterwards the flag is down and the animal wanders: one
// request, one meal.
TEST_F(RandomMotionTest, MealRunsItsFullTimeAndEndsTheRequest) {
    build(enclosure());
    Beast a = animal({0, 0, 0});
    run_until(0.12);
    a.m->isThereAnyThingToEat = true;
    ASSERT_TRUE(run_until_behaviour(a.m, B::eating, 5));
    const double started = now();
    // It faces the food while it eats.
    run_for(0.6);
    vec3 to_food = a.food->position() - a.m->object().position();
    to_food.y = 0;
    EXPECT_GT(glm::dot(glm::normalize(to_food), a.m->object().forward()), 0.99f);
    a.m->isThereAnyThingToEat = false;
    run_until(started + 3.5);
    EXPECT_EQ(a.m->myBehaviour, B::eating);
    EXPECT_TRUE(a.eating_anim());
    run_until(started + 3.75);
    EXPECT_EQ(a.m->myBehaviour, B::walking);
    EXPECT_FALSE(a.eating_anim());
    EXPECT_FALSE(a.m->isThereAnyThingToEat);
    EXPECT_EQ(a.m->look_at_count(), 0);
    // Wandering on, it never goes back for another meal.
    for (int i = 0; i < 80; ++i) {
        run_for(0.1);
        ASSERT_NE(a.m->myBehaviour, B::goingToEat) << "at " << now();
    }
}

// Switched off and on again, it ticks once per 0.1 s, not twice.
TEST_F(RandomMotionTest, ReenabledAnimalKeepsOneTickLoop) {
    build(enclosure());
    Beast a = animal({0, 0, 0});
    run_until(0.12);
    a.m->set_enabled(false);
    a.m->set_enabled(true);
    run_for(0.25);
    EXPECT_EQ(a.m->running_sequences(), 1);
}

}  // namespace
}  // namespace zd::test
