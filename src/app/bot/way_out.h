#pragma once
// A body pressed against a wall or a fence, off the walking mesh (a child
// who ran off the path ends up there): the mesh's nearest point may lie on
// the wall's other side, so its path leads straight into the wall. The way
// out is a short step to a place from which the path's next turn can be
// walked to without running into anything.
#include <optional>

#include "engine/object/math.h"

namespace zd {
class Object;
class World;
}  // namespace zd

namespace zd::app::bot {

inline constexpr float kStepAside = 0.8f;  // metres

// The way (unit, flat) to step for body to walk on to goal, trying the ways
// nearest to want first; nothing when every way is shut.
std::optional<vec3> way_out(World& world, Object& body, vec3 goal, vec3 want);

// In the house a shut door stands in the way as a wall would (the walking
// mesh runs through doorways): the number label of the door or drawer part
// right ahead of body, going dir, when the finder has labelled it; a tap on
// it opens the door. Null when what stops the body is no labelled part.
Object* door_label_ahead(World& world, Object& body, vec3 dir);

}  // namespace zd::app::bot
