#include "game/world/Pointer.h"

#include <cmath>
#include <limits>

#include "engine/core/object.h"

namespace zd::game {

namespace {
vec3 flat(vec3 v) {
    return {v.x, 0, v.z};
}
// Pieces this far ahead of the nearest one known are looked at each frame: a
// rider never gets further in one frame, and a trail that doubles back near
// itself is not jumped along.
constexpr std::size_t kSearchAhead = 6;
}  // namespace

bool Pointer::aim(vec3& out) {
    Object* t = target.try_get();
    Object* route = trail.try_get();
    if (route != pieces_of_) {
        pieces_.clear();
        if (route)
            for (std::size_t i = 0; i < route->child_count(); ++i)
                pieces_.push_back(route->child(i)->position());
        pieces_of_ = route;
        nearest_ = std::numeric_limits<std::size_t>::max();
    }
    if (pieces_.empty()) {
        if (!t) return false;
        out = t->position();
        return true;
    }
    const vec3 here = flat(object().position());
    auto dist = [&](std::size_t i) { return glm::length(flat(pieces_[i]) - here); };
    // The first look, and any look from far off the trail, searches it all.
    std::size_t from = 0, to = pieces_.size();
    if (nearest_ < pieces_.size() && dist(nearest_) < lookAhead) {
        from = nearest_ > 0 ? nearest_ - 1 : 0;
        to = std::min(pieces_.size(), nearest_ + kSearchAhead);
    }
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i)
        if (dist(i) < dist(best)) best = i;
    nearest_ = best;
    // Walk on along the trail from the nearest piece.
    float left = lookAhead;
    vec3 at = pieces_[best];
    for (std::size_t i = best + 1; i < pieces_.size(); ++i) {
        float step = glm::length(flat(pieces_[i] - at));
        if (step >= left) {
            out = at + (pieces_[i] - at) * (left / step);
            return true;
        }
        left -= step;
        at = pieces_[i];
    }
    out = t ? t->position() : at;
    return true;
}

void Pointer::on_frame() {
    vec3 goal;
    if (!aim(goal)) return;
    vec3 dir = flat(goal - object().position());
    if (glm::length(dir) < 1e-3f) return;
    quat want = look_rotation(glm::normalize(dir), kUp) *
                glm::angleAxis(glm::radians(-pitch), vec3(1, 0, 0));
    float dt = time().delta;
    if (turnSpeed > 0 && turned_) want = rotate_towards(object().rotation(), want, turnSpeed * dt);
    object().set_rotation(want);
    turned_ = true;
}

}  // namespace zd::game
