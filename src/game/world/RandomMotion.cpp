#include "game/world/RandomMotion.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"

namespace zd::game {

namespace {
constexpr float kDegToRad = 0.017453292f;
// The agent comes to rest within a millimetre of its stopping point; an
// exact comparison would leave an animal short of "arrived" for good.
constexpr float kArrivalSlack = 1e-3f;
}  // namespace

void RandomMotion::describe(ClassBuilder<RandomMotion>& c) {
    c.field("MovementRang", &RandomMotion::MovementRang)
        .field("minTimeToKeepSameBehaviour", &RandomMotion::minTimeToKeepSameBehaviour)
        .field("MaxTimeToKeepSameBehaviour", &RandomMotion::MaxTimeToKeepSameBehaviour)
        .field("isThereAnyThingToEat", &RandomMotion::isThereAnyThingToEat)
        .field("EatingPosition", &RandomMotion::EatingPosition)
        .field("distanceForFood", &RandomMotion::distanceForFood)
        .enum_field(
            "myBehaviour", &RandomMotion::myBehaviour,
            {"walking", "goingToEat", "eating", "idle", "goingToSleep", "idleForSleep", "sleeping"})
        .field("timer", &RandomMotion::timer)
        .sequence("myUpdate", &RandomMotion::myUpdate);
}

void RandomMotion::on_created() {
    navMeshPath.clear();
    agent = object().get_component<NavAgent>();
    animator = object().get_component<Animator>();
}

void RandomMotion::on_first_active() {
    if (agent) previousStoppingDistance = agent->stoppingDistance;
}

void RandomMotion::on_enabled() {
    start_sequence("myUpdate");
}

// One tick loop at a time: a component switched off and on again must not
// leave the old loop ticking beside the new one.
void RandomMotion::on_disabled() {
    stop_sequences();
}

void RandomMotion::on_frame() {
    timer -= time().delta;
}

Sequence RandomMotion::myUpdate() {
    for (;;) {
        co_await wait(kTick);
        tick();
    }
}

float RandomMotion::random_duration() {
    return world().random().range(minTimeToKeepSameBehaviour, MaxTimeToKeepSameBehaviour);
}

void RandomMotion::set_anim(const char* param, bool on) {
    if (animator) animator->set_bool(param, on);
}

bool RandomMotion::arrived() const {
    if (agent->remaining_distance() > agent->stoppingDistance + kArrivalSlack) return false;
    const vec3 v = agent->velocity();
    return !agent->has_path() || glm::dot(v, v) == 0.0f;
}

void RandomMotion::tick() {
    if (!agent) return;
    // 1. Arrival.
    if (!agent->path_pending() &&
        (myBehaviour == Behaviour::walking || myBehaviour == Behaviour::goingToEat) && arrived()) {
        if (myBehaviour == Behaviour::walking) {
            SetNewPos(false);
        } else {
            agent->stop();
            agent->reset_path();
            set_anim("IsWalking", false);
            set_anim("IsEating", true);
            myBehaviour = Behaviour::eating;
            agent->stoppingDistance = previousStoppingDistance;
            timer = random_duration() * 1.8f;
        }
    }
    // 2. The meal.
    if (myBehaviour == Behaviour::eating) {
        if (timer <= 0) {
            isThereAnyThingToEat = false;
            set_anim("IsEating", false);
            SetNewPos(true);
            lookatcount = 0;
        } else if (lookatcount++ <= 4) {
            if (Object* food = EatingPosition.get()) {
                // Face the food upright: a fruit on the ground must not tip the animal over.
                vec3 at = food->position();
                at.y = object().position().y;
                if (glm::distance(at, object().position()) > 1e-4f) object().look_at(at);
            }
        }
    }
    // 3. A food request.
    if (isThereAnyThingToEat) {
        if (myBehaviour != Behaviour::idle && myBehaviour != Behaviour::walking) return;
        Object* food = EatingPosition.get();
        previousStoppingDistance = agent->stoppingDistance;
        agent->stoppingDistance = distanceForFood;
        set_anim("IsWalking", true);
        myBehaviour = Behaviour::goingToEat;
        if (food) agent->set_destination(food->position());
    }
    // 4. The walk is over.
    if (myBehaviour == Behaviour::walking && timer <= 0) {
        agent->stop();
        agent->reset_path();
        set_anim("IsWalking", false);
        myBehaviour = Behaviour::idle;
        timer = random_duration();
    }
    // 5. Idle long enough.
    if (myBehaviour == Behaviour::idle && timer <= 0) SetNewPos(true);
}

vec3 RandomMotion::RandomCircle(vec3 center, float radius) {
    // The offset goes to x and the height; the path query sorts out which
    // candidates lie on the ground.
    const float angle = world().random().value() * 360.0f * kDegToRad;
    return {center.x + std::sin(angle) * radius, center.y + std::cos(angle) * radius, center.z};
}

bool RandomMotion::CalculateNewPath() {
    return agent->compute_path(targetPosition, navMeshPath) == NavPathStatus::Complete;
}

void RandomMotion::SetNewPos(bool resetTimer) {
    bool found = false;
    if (agent->path_can_start()) {
        for (int i = 0; i < kCandidates && !found; ++i) {
            targetPosition = RandomCircle(object().position(), MovementRang);
            found = CalculateNewPath();
        }
    } else {
        // Standing off the mesh, no candidate has a path: the same values are
        // drawn (one a candidate) and the last candidate is kept, as trying
        // them all would.
        for (int i = 1; i < kCandidates; ++i) (void)world().random().value();
        targetPosition = RandomCircle(object().position(), MovementRang);
        navMeshPath.clear();
    }
    myBehaviour = Behaviour::walking;
    if (!found) {
        // The agent keeps whatever path it had; the timer runs on.
        set_anim("IsWalking", false);
        return;
    }
    set_anim("IsWalking", true);
    agent->set_destination(targetPosition);
    if (resetTimer) timer = random_duration();
}

}  // namespace zd::game
