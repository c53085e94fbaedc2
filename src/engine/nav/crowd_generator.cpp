/*
 * Scatters copies of a template over the navigation mesh inside a box and keeps them strolling.
 * Spawning clears the old crowd, picks a mesh point per walker, and fits each copy with an agent
 * that moves it and a walker component that decides where to go. Each frame that component lets
 * the agent finish its path, counts down a rest, then asks its generator for a new point reachable
 * from where it stands. Random numbers come from the world's generator, so adding or reordering a
 * draw changes the rest of a seeded run.
 */
#include "engine/nav/crowd_generator.h"

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/trace/log.h"

namespace zd {

namespace {
constexpr int kPointTries = 12;
}

void CrowdGenerator::describe(ClassBuilder<CrowdGenerator>& c) {
    c.field("walker", &CrowdGenerator::walker)
        .field("count", &CrowdGenerator::count)
        .field("areaSize", &CrowdGenerator::areaSize)
        .field("areaCenter", &CrowdGenerator::areaCenter)
        .field("populateOnStart", &CrowdGenerator::populateOnStart)
        .field("speedMin", &CrowdGenerator::speedMin)
        .field("speedMax", &CrowdGenerator::speedMax)
        .field("pauseMin", &CrowdGenerator::pauseMin)
        .field("pauseMax", &CrowdGenerator::pauseMax)
        .op("Regenerate", &CrowdGenerator::regenerate)
        .op("Clear", &CrowdGenerator::clear);
}

void CrowdGenerator::on_first_active() {
    if (populateOnStart) regenerate();
}

std::vector<Object*> CrowdGenerator::population() const {
    std::vector<Object*> out;
    for (auto& w : walkers_)
        if (Object* o = w.try_get(); o && !o->destroyed()) out.push_back(o);
    return out;
}

void CrowdGenerator::clear() {
    for (auto& w : walkers_)
        if (Object* o = w.try_get()) world().destroy(o);
    walkers_.clear();
}

bool CrowdGenerator::random_area_point(const NavMesh& mesh, vec3& out, const vec3* from) const {
    Random& rng = world().random();
    // With the default areaSize of 20 x 4 x 20, h is (10, 2, 10): x and z are drawn within 10 of
    // the centre, and the snap reach is 2.
    const vec3 h = areaSize * 0.5f;
    // Snap no farther than the area is tall (at least a metre), so points of
    // a floor above or below the area are not taken.
    const float snap = std::max(1.0f, h.y);
    for (int i = 0; i < kPointTries; ++i) {
        vec3 local = areaCenter + vec3(rng.range(-h.x, h.x), 0, rng.range(-h.z, h.z));
        NavHit hit;
        if (!mesh.sample_position(object().transform_point(local), snap, hit)) continue;
        if (from) {
            NavPath p;
            // A Partial path would strand the walker short of the point, so it counts as a miss.
            // out is written only on success.
            if (mesh.find_path(*from, hit.position, p) != NavPathStatus::Complete) continue;
        }
        out = hit.position;
        return true;
    }
    return false;
}

void CrowdGenerator::regenerate() {
    clear();
    // The old crowd is gone and the count raised before the checks below, so a failed call leaves
    // no walkers but still counts as a generation.
    ++generations_;
    Object* tmpl = walker.try_get();
    if (!tmpl) {
        log_error("CrowdGenerator on " + object().path() + ": no walker template set");
        return;
    }
    NavMesh* mesh = world().service<NavMesh>();
    if (mesh) mesh->update(world());
    if (!mesh || !mesh->ready()) {
        log_error("CrowdGenerator on " + object().path() +
                  ": no navigation mesh; no walkers spawned");
        return;
    }
    Random& rng = world().random();
    int spawned = 0;
    for (int i = 0; i < count; ++i) {
        vec3 pos;
        if (!random_area_point(*mesh, pos)) continue;
        quat rot = euler_degrees({0, rng.range(0.0f, 360.0f), 0});
        Object* w = world().instantiate(*tmpl, &object(), pos, rot);
        auto* agent = w->get_component<NavAgent>();
        if (!agent) agent = w->add_component<NavAgent>();
        agent->speed = rng.range(std::min(speedMin, speedMax), std::max(speedMin, speedMax));
        auto* brain = w->get_component<CrowdWalker>();
        if (!brain) brain = w->add_component<CrowdWalker>();
        brain->pauseMin = pauseMin;
        brain->pauseMax = pauseMax;
        // Staggers the first departures, so the crowd does not set off in one frame.
        brain->timer = rng.range(0.0f, std::max(0.0f, pauseMax));
        brain->owner_ = this;
        // Templates usually sit hidden in the scene.
        w->set_active(true);
        walkers_.emplace_back(w);
        ++spawned;
    }
    if (spawned < count)
        log_warning("CrowdGenerator on " + object().path() + ": found room for " +
                    std::to_string(spawned) + " of " + std::to_string(count) + " walkers");
}

void CrowdWalker::describe(ClassBuilder<CrowdWalker>& c) {
    c.field("pauseMin", &CrowdWalker::pauseMin)
        .field("pauseMax", &CrowdWalker::pauseMax)
        .field("timer", &CrowdWalker::timer);
}

NavAgent* CrowdWalker::agent() {
    const std::uint64_t shape = world().shape_version();
    // agent_kept_ also remembers a search that found nothing, so a null agent_ is not looked up
    // again each frame.
    if (!agent_kept_ || agent_shape_ != shape || (agent_ && agent_->removed())) {
        agent_ = object().get_component<NavAgent>();
        agent_shape_ = shape;
        agent_kept_ = true;
    }
    return agent_;
}

void CrowdWalker::on_frame() {
    NavAgent* agent = this->agent();
    if (!agent || time().delta <= 0) return;
    // The slack of 0.01 is wider than the 0.001 at which the agent itself stops; were it narrower,
    // a halted agent could count as walking forever.
    const bool walking =
        agent->has_path() && (agent->remaining_distance() > agent->stoppingDistance + 0.01f);
    if (walking) return;
    timer -= time().delta;
    if (timer > 0) return;
    CrowdGenerator* gen = owner_.try_get();
    NavMesh* mesh = world().service<NavMesh>();
    if (!gen || !mesh) return;
    vec3 from = object().position();
    vec3 target;
    if (gen->random_area_point(*mesh, target, &from)) agent->set_destination(target);
    // Drawn even when no point was found, so a failed search is tried again after a rest, not on
    // the next frame.
    timer = world().random().range(std::min(pauseMin, pauseMax), std::max(pauseMin, pauseMax));
}

}  // namespace zd
