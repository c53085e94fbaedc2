#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"

namespace zd {

namespace {
// Closer than this to the stopping point counts as there, so float dust never
// leaves an agent creeping forever.
constexpr float kArriveSlack = 1e-3f;
}  // namespace

void NavAgent::describe(ClassBuilder<NavAgent>& c) {
    c.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("autoBraking", &NavAgent::autoBraking)
        .op("Stop", &NavAgent::stop)
        .op("Resume", &NavAgent::resume)
        .op("ResetPath", &NavAgent::reset_path);
}

NavMesh* NavAgent::mesh() const {
    NavMesh* m = world().service<NavMesh>();
    // Surfaces added this frame count already.
    if (m) m->update(world());
    return m;
}

vec3 NavAgent::on_mesh() const {
    return object().position() - vec3(0, y_offset_, 0);
}

NavPathStatus NavAgent::compute_path(vec3 target, NavPath& path) const {
    NavMesh* m = mesh();
    if (!m) {
        path.clear();
        return path.status;
    }
    return m->find_path(object().position(), target, path);
}

bool NavAgent::path_can_start() const {
    const NavMesh* m = mesh();
    return m && m->path_can_start(object().position());
}

bool NavAgent::set_destination(vec3 target) {
    NavPath p;
    if (compute_path(target, p) == NavPathStatus::Invalid) return false;
    destination_ = target;
    return set_path(p);
}

bool NavAgent::set_path(const NavPath& path) {
    if (path.status == NavPathStatus::Invalid || path.corners.empty()) return false;
    path_ = path;
    remaining_kept_ = false;
    legs_.assign(path_.corners.size(), 0.0f);
    for (std::size_t i = 1; i < path_.corners.size(); ++i)
        legs_[i] = glm::distance(path_.corners[i - 1], path_.corners[i]);
    // The mesh lies up to a cell height above the real ground; keep the
    // object's own height above the mesh so feet stay where the scene put them.
    y_offset_ = std::clamp(object().position().y - path_.corners.front().y, -0.5f, 0.5f);
    // The first corner is where the agent stands.
    corner_ = path_.corners.size() > 1 ? 1 : 0;
    stopped_ = false;
    destination_ = path_.corners.back();
    return true;
}

vec3 NavAgent::destination() const {
    return has_path() ? path_.corners.back() : destination_;
}

float NavAgent::remaining_distance() const {
    if (!has_path() || corner_ >= path_.corners.size()) return 0;
    return remaining_from(on_mesh());
}

float NavAgent::remaining_from(vec3 from) const {
    // Bit for bit the same place gives the same sum.
    if (remaining_kept_ && remaining_corner_ == corner_ && std::memcmp(&from, &remaining_from_, sizeof from) == 0)
        return remaining_;
    float sum = glm::distance(from, path_.corners[corner_]);
    for (std::size_t i = corner_ + 1; i < path_.corners.size(); ++i) sum += legs_[i];
    remaining_kept_ = true;
    remaining_from_ = from;
    remaining_corner_ = corner_;
    remaining_ = sum;
    return sum;
}

void NavAgent::stop() {
    stopped_ = true;
    velocity_ = vec3(0);
}

void NavAgent::resume() {
    stopped_ = false;
}

void NavAgent::reset_path() {
    path_.clear();
    remaining_kept_ = false;
    legs_.clear();
    corner_ = 0;
    y_offset_ = 0;
    velocity_ = vec3(0);
}

bool NavAgent::warp(vec3 p) {
    NavMesh* m = mesh();
    NavHit hit;
    if (!m || !m->find_nearest(p, m->endpoint_extents(), hit)) return false;
    object().set_position(hit.position);
    reset_path();
    return true;
}

void NavAgent::on_frame() {
    // At time scale 0 the delta is 0: the agent holds its place and its velocity.
    const float dt = time().delta;
    if (dt <= 0) return;
    advance(dt);
}

void NavAgent::advance(float dt) {
    if (stopped_ || !has_path()) {
        velocity_ = vec3(0);
        return;
    }
    vec3 pos = on_mesh();
    const float left =
        (corner_ < path_.corners.size() ? remaining_from(pos) : 0.0f) - stoppingDistance;
    if (left <= kArriveSlack) {
        velocity_ = vec3(0);
        return;
    }
    float target_speed = speed;
    // Brake on the curve v^2 = 2 a d, which ends at rest on the stopping point.
    if (autoBraking && acceleration > 0)
        target_speed = std::min(target_speed, std::sqrt(2 * acceleration * left));
    float current = glm::length(velocity_);
    if (acceleration > 0 && current < target_speed)
        current = std::min(target_speed, current + acceleration * dt);
    else
        current = target_speed;

    float step = std::min(current * dt, left);
    vec3 dir{0};
    while (step > 0 && corner_ < path_.corners.size()) {
        vec3 to = path_.corners[corner_] - pos;
        float len = glm::length(to);
        if (len > 1e-6f) dir = to / len;
        if (len <= step) {
            pos = path_.corners[corner_];
            step -= len;
            ++corner_;
        } else {
            pos += dir * step;
            step = 0;
        }
    }
    object().set_position(pos + vec3(0, y_offset_, 0));
    const bool arrived = remaining_distance() - stoppingDistance <= kArriveSlack;
    velocity_ = arrived ? vec3(0) : dir * current;

    vec3 flat{dir.x, 0, dir.z};
    if (glm::length(flat) > 1e-4f && angularSpeed > 0) turn(flat, angularSpeed * dt);
}

namespace {
template <class T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

void NavAgent::turn(vec3 flat, float max_degrees) {
    Object& o = object();
    const quat from = o.rotation();
    const bool same_heading = turn_.kept && same_bits(flat, turn_.flat);
    if (!same_heading) {
        turn_.kept = true;
        turn_.flat = flat;
        turn_.want = look_rotation(glm::normalize(flat));
    }
    if (!same_heading || !same_bits(from, turn_.from) || !same_bits(max_degrees, turn_.max_degrees)) {
        turn_.from = from;
        turn_.max_degrees = max_degrees;
        turn_.to = rotate_towards(from, turn_.want, max_degrees);
    }
    // set_rotation of the same rotation under the same parent rotation stores
    // the same local rotation; when the object holds that already, there is
    // nothing to do. advance() read the position (freshening the object) and
    // set it just before, so the move is noted already, children and watchers
    // included.
    const Object* parent = o.parent();
    const quat parent_rot = parent ? parent->rotation() : quat(1, 0, 0, 0);
    if (turn_.stored && same_bits(turn_.to, turn_.stored_to) && parent == turn_.parent &&
        same_bits(parent_rot, turn_.parent_rot) && same_bits(o.local_rotation(), turn_.local))
        return;
    o.set_rotation(turn_.to);
    turn_.stored = true;
    turn_.stored_to = turn_.to;
    turn_.parent = parent;
    turn_.parent_rot = parent_rot;
    turn_.local = o.local_rotation();
}

}  // namespace zd
