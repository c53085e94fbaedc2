/*
 * Moves its object towards the current waypoint each frame, turns it and picks the next waypoint,
 * looping at the end. The route is looked up afresh every frame, so a missing waypoint only stands
 * the walker still until one is there again.
 */
#include "game/rides/MoveOnPathScript.h"

#include "engine/core/object.h"
#include "engine/trace/log.h"

namespace zd::game {

void MoveOnPathScript::describe(ClassBuilder<MoveOnPathScript>& c) {
    c.field("PathToFollow", &MoveOnPathScript::PathToFollow)
        .field("CurrentWayPointID", &MoveOnPathScript::CurrentWayPointID)
        .field("speed", &MoveOnPathScript::speed)
        .field("reachDistance", &MoveOnPathScript::reachDistance)
        .field("rotationSpeed", &MoveOnPathScript::rotationSpeed)
        .field("last_Position", &MoveOnPathScript::last_Position)
        .field("current_Position", &MoveOnPathScript::current_Position);
}

void MoveOnPathScript::on_first_active() { last_Position = object().position(); }

void MoveOnPathScript::on_frame() {
    EditorPathScript* route = PathToFollow.get();
    Object* waypoint = nullptr;
    if (route && CurrentWayPointID >= 0 &&
        static_cast<std::size_t>(CurrentWayPointID) < route->path_objs.size())
        waypoint = route->path_objs[static_cast<std::size_t>(CurrentWayPointID)].try_get();
    if (!waypoint) {
        // A broken route stands the walker still; say so once.
        if (!warned_)
            log_warning(object().path() + ": MoveOnPathScript has no waypoint " +
                        std::to_string(CurrentWayPointID) + " on its route");
        warned_ = true;
        return;
    }
    Object& self = object();
    const vec3 goal = waypoint->position();
    // Measured before the move, so a step that brings the walker within reach counts only in the
    // next frame.
    const float distance = glm::length(goal - self.position());
    self.set_position(move_towards(self.position(), goal, speed * time().delta));
    const vec3 look = goal - self.position();
    // At the goal itself there is no direction left to face. With rotationSpeed 5 and a frame of
    // 0.02 s, a tenth of the remaining turn is made.
    if (glm::length(look) > 1e-5f)
        self.set_rotation(slerp(self.rotation(), look_rotation(look), clamp01(rotationSpeed * time().delta)));
    if (distance <= reachDistance) ++CurrentWayPointID;
    // On a route of 4, waypoint 3 is followed by 0.
    if (static_cast<std::size_t>(CurrentWayPointID) >= route->path_objs.size()) CurrentWayPointID = 0;
}

}  // namespace zd::game
